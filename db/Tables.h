#pragma once

// Names of the database file and its tables. They never change; every statement
// names its table through these.

#include <QString>

#include <array>

namespace vlq {

inline const QString DB_FILE = QStringLiteral("Velquin.MDB");
inline const QString T_PARTS = QStringLiteral("Velq12");
inline const QString T_MES = QStringLiteral("暗示");
inline const QString T_SCHED = QStringLiteral("ｽｹｼﾞｭｰﾙ");
inline const QString T_SET = QStringLiteral("設定");
inline const QString T_SET2 = QStringLiteral("設定2");
// The program's own options as key/value rows; made at the first change of one.
inline const QString T_OPTIONS = QStringLiteral("ｵﾌﾟｼｮﾝ");
// The component messages of the older layouts 6 … 11.
inline const std::array<QString, 6> T_OLD{QStringLiteral("Velq6"),  QStringLiteral("Velq7"),
                                          QStringLiteral("Velq8"),  QStringLiteral("Velq9"),
                                          QStringLiteral("Velq10"), QStringLiteral("Velq11")};
inline const QString &T_OLD_N(int layout)
{
    return T_OLD.at(std::size_t(layout - 6));
}

} // namespace vlq
