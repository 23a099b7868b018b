#pragma once

// Clocks and a silent sound device shared by the benchmark programs.

#include "app/core/SetCore.h"
#include "db/Database.h"
#include "db/Schema.h"
#include "platform/WavePlayer.h"

#include <QHash>

#include <ctime>
#include <sys/resource.h>

namespace vlq::bench {

// Wall time, ms, from a clock that never jumps.
inline double monoMs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) * 1000.0 + double(ts.tv_nsec) / 1e6;
}

// Processor time of the process so far, user and system, s.
inline double cpuSeconds()
{
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    return double(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) +
           double(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
}

// Plays nothing: the figures leave the sound out.
struct Silent final : WavePlayer
{
    void open() override {}
    void play(const QString &) override {}
    void close() override {}
};

// Stores component message BENCH (表示時間 100, 表示間隔 200, twenty texts of size
// 20) with the columns of overrides set as given, as the one step of message B,
// and makes B the message played.
inline void addBenchMessage(const QHash<QString, QString> &overrides)
{
    auto db = Database::open(DB_FILE);
    QVariantList v;
    for (const QString &c : schema::partsColumns()) {
        QString value = QStringLiteral("");
        if (overrides.contains(c))
            value = overrides.value(c);
        else if (c == QStringLiteral("ﾀｲﾄﾙ"))
            value = QStringLiteral("BENCH");
        else if (c == QStringLiteral("表示時間"))
            value = QStringLiteral("100");
        else if (c == QStringLiteral("表示間隔"))
            value = QStringLiteral("200");
        else if (c.startsWith(QStringLiteral("ﾒｯｾｰｼﾞ")) && c.size() == 8)
            value = QStringLiteral("ことば") + c.right(2);
        else if (c == QStringLiteral("文字ｻｲｽﾞMIN") || c == QStringLiteral("文字ｻｲｽﾞMAX"))
            value = QStringLiteral("20");
        v << value;
    }
    db->exec(schema::insertInto(T_PARTS, schema::partsColumns()), v);
    db->exec(schema::insertInto(T_MES, schema::messageColumns()),
             {QStringLiteral("B"), QStringLiteral("B"), QStringLiteral("0000"),
              QStringLiteral("BENCH"), QStringLiteral("60000")});
    db->exec(QStringLiteral("UPDATE 設定 SET MES = 'B'"));
}

} // namespace vlq::bench
