#include "app/core/SetCore.h"

#include "db/Database.h"
#include "db/DefaultData.h"
#include "db/Messages.h"
#include "db/Schedule.h"
#include "platform/Dialogs.h"
#include "platform/Program.h"
#include "platform/TextRules.h"

namespace vlq {

ProgramVars G;

namespace {

// A user action is told once that another program holds the database; what the
// action does after that fails at once instead of waiting for the lock again.
bool g_busyTold = false;

} // namespace

void resetProgramVars()
{
    G = ProgramVars{};
    g_busyTold = false;
}

void beginUserAction()
{
    g_busyTold = false;
}
bool busyToldInThisAction()
{
    return g_busyTold;
}
void noteBusyTold()
{
    g_busyTold = true;
}

namespace {

std::unique_ptr<Database> openOrThrow(const QString &file)
{
    QString error;
    Database::OpenError kind = Database::OpenError::None;
    auto db = Database::open(file, &error, &kind);
    if (!db) throw SqlError(openFailureText(kind, file, error));
    if (g_busyTold) db->setBusyTimeout(0);
    return db;
}

} // namespace

std::unique_ptr<Database> openProgramDatabase()
{
    return openOrThrow(DB_FILE);
}

std::unique_ptr<Database> openOrSay()
{
    try {
        return openOrThrow(DB_FILE);
    } catch (const SqlError &e) {
        MsgBox(e.text());
        return nullptr;
    }
}

long long CNT_ROWS(const QString &file, const QString &table)
{
    auto db = openOrThrow(file);
    return rowCount(*db, table);
}

void CNT_STEPS(const QString &group, long long &count)
{
    auto db = openOrThrow(DB_FILE);
    try {
        count = stepCount(*db, group);
        return;
    } catch (const SqlError &e) {
        // Only a missing table is repaired; any other failure is reported as it is.
        if (e.busy() || db->hasTable(T_MES)) throw;
    }
    MsgBox(T_MES + QStringLiteral("がありません､新規作成します"));
    db->transaction([&] {
        MK_MES(*db);
        // The schedule names messages of the new table; a lost one is made afresh.
        if (db->hasTable(T_SCHED)) {
            clearSchedule(*db);
            addDefaultSchedule(*db);
        } else {
            MK_SCHED(*db);
        }
    });
    db.reset();
    db = openOrThrow(DB_FILE);
    count = stepCount(*db, group);
}

int CHK_TEXT(const QString &text)
{
    if (text.contains(QChar(u'\''))) {
        MsgBox(QStringLiteral("ANKの(')は使用できません"));
        return 1;
    }
    if (text.contains(QChar(u'|'))) {
        MsgBox(QStringLiteral("ANKの(|)は使用できません"));
        return 1;
    }
    return 0;
}

long long STR_LEN(const QString &text)
{
    long long bytes = 0;
    for (const char32_t c : text.toUcs4()) {
        const bool single = c < 0x80 || (c >= 0xFF61 && c <= 0xFF9F);
        bytes += single ? 1 : 2;
    }
    return bytes;
}

QString STR_LEFT(const QString &text, long long n)
{
    if (n <= 0)
        return {};
    return text.left(qsizetype(std::min<long long>(n, text.size())));
}

QString STR_RIGHT(const QString &text, long long n)
{
    if (n <= 0)
        return {};
    return text.right(qsizetype(std::min<long long>(n, text.size())));
}

QString STR_MID(const QString &text, long long start, long long length)
{
    if (start < 1 || length <= 0 || start > text.size())
        return {};
    return text.mid(qsizetype(start - 1), qsizetype(std::min<long long>(length, text.size())));
}

} // namespace vlq
