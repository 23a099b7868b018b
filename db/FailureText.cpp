/*
 * Builds the Japanese texts shown for database failures by adding a fixed phrase to a file name or
 * message, then the reason if there is one; nothing here touches a database.
 */
#include "db/FailureText.h"

#include "db/Tables.h"

namespace vlq {

QString databaseBusyText()
{
    return DB_FILE + QStringLiteral("は他のﾌﾟﾛｸﾞﾗﾑが使用中です");
}

QString openFailureText(Database::OpenError kind, const QString &file, const QString &error)
{
    switch (kind) {
    case Database::OpenError::Missing:
        return file + QStringLiteral("がありません");
    // In this case `error` carries the link's target, not an engine message, so it is labelled as
    // such.
    case Database::OpenError::DanglingLink:
        return file + QStringLiteral("はﾘﾝｸ先のないｼﾝﾎﾞﾘｯｸﾘﾝｸです") +
               (error.isEmpty() ? QString() : QStringLiteral("(ﾘﾝｸ先: ") + error + u')');
    case Database::OpenError::LinkLoop:
        return file + QStringLiteral("はﾙｰﾌﾟしたｼﾝﾎﾞﾘｯｸﾘﾝｸです(ﾘﾝｸをたどってもﾌｧｲﾙに着きません)");
    case Database::OpenError::CannotOpen:
    case Database::OpenError::None:
        break;
    }
    return file + QStringLiteral("を開けません") +
           (error.isEmpty() ? QString() : QStringLiteral("(") + error + u')');
}

QString withDetail(const QString &message, const QString &detail)
{
    const QString d = detail.trimmed();
    // A detail of blanks only counts as none, so the message does not end in an empty 詳細 line.
    if (d.isEmpty()) return message;
    return message + QStringLiteral("\r\n") + QStringLiteral("詳細: ") + d;
}

QString databaseFailureText(const QString &detail)
{
    return withDetail(QStringLiteral("ﾃﾞｰﾀﾍﾞｰｽの処理に失敗しました"), detail);
}

} // namespace vlq
