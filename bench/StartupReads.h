#pragma once

// The statements Velquin's start-up runs on its database, in its order (the check
// of the file, the index of the steps made where missing, the display window's load
// of the message 'Velquin' of the default settings), for bench_startup and its bare
// yardstick probe_bare, which so reads with the same indexes.

namespace vlq::bench {

struct StartupRead
{
    const char *what;
    const char *sql;
    bool pageCheck; // looks at the file, reads no row the program uses
};

inline constexpr StartupRead kStartupReads[] = {
    {"header + catalogue check", "SELECT COUNT(*) FROM sqlite_master", true},
    {"layout test", "SELECT * FROM Velq12 LIMIT 1", false},
    {"step index, if missing", "CREATE INDEX IF NOT EXISTS 暗示_順番 ON 暗示 ( ｸﾞﾙｰﾌﾟ, 順番 )",
     false},
    {"settings row", "SELECT S_LEFT,S_TOP,WIDTH,HEIGHT,SCHEDULE,MES FROM 設定", false},
    {"any message", "SELECT 1 FROM 暗示 WHERE ｸﾞﾙｰﾌﾟ <> '' LIMIT 1", false},
    {"step count", "SELECT COUNT(*) AS CNT FROM 暗示 WHERE ｸﾞﾙｰﾌﾟ = 'Velquin'", false},
    {"first step", "SELECT ﾒｯｾｰｼﾞ,時間 FROM 暗示 WHERE ｸﾞﾙｰﾌﾟ = 'Velquin' AND 順番 = '0000'",
     false},
    {"component message", "SELECT * FROM Velq12 WHERE ﾀｲﾄﾙ = 'Velquin_100'", false},
};

} // namespace vlq::bench
