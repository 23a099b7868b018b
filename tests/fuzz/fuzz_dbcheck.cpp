// The start-up check on an arbitrary file named Velquin.MDB: it never crashes,
// and it leaves the file as it was unless it converted an older layout (then the
// copy it keeps holds the original, and the result is a sound current database).
#include "FuzzSupport.h"

#include "app/core/SetCore.h"
#include "db/Database.h"
#include "db/DbCheck.h"
#include "db/Schema.h"
#include "platform/AppContext.h"
#include "platform/Dialogs.h"
#include "platform/Program.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace vlq;

namespace {

QTemporaryDir *g_dir = nullptr;
ScriptedDialogs g_dialogs;
int g_ends = 0;

QByteArray readAll(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool isCurrentLayout(const QString &file)
{
    auto db = Database::open(file);
    if (!db) return false;
    QList<QSqlRecord> check;
    if (!db->trySelect(QStringLiteral("PRAGMA integrity_check ;"), {}, &check) ||
        check.size() != 1 || check.first().value(0).toString() != QStringLiteral("ok"))
        return false;
    const QString test = schema::selectColumns(schema::partsColumns()) + QStringLiteral(" FROM ") +
                         T_PARTS + QStringLiteral(" ;");
    return db->trySelect(test, {}, nullptr);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    g_dir = new QTemporaryDir;
    QDir::setCurrent(g_dir->path());
    AppContext context;
    context.dialogs = &g_dialogs;
    context.endProgram = [](int) { ++g_ends; };
    installAppContext(std::move(context));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    QDir dir(g_dir->path());
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden))
        dir.remove(name);
    const QByteArray original(reinterpret_cast<const char *>(data), qsizetype(size));
    {
        QFile f(QStringLiteral("Velquin.MDB"));
        if (!f.open(QIODevice::WriteOnly) || f.write(original) != original.size()) std::abort();
    }
    resetProgramVars();
    resetProgramEnded();
    g_dialogs.clear();
    g_ends = 0;

    const bool usable = DB_CHECK();

    const QString shown = g_dialogs.texts().join(u'|');
    VLQ_FUZZ_CHECK(usable == (g_ends == 0), shown);
    // The file exists, so creating one is never offered.
    VLQ_FUZZ_CHECK(!shown.contains(QStringLiteral("新規作成")), shown);
    const QByteArray after = readAll(QStringLiteral("Velquin.MDB"));
    if (!usable) {
        VLQ_FUZZ_CHECK(after == original, shown);
    } else if (after != original) {
        VLQ_FUZZ_CHECK(readAll(QStringLiteral("Velquin.MDB.bak")) == original, shown);
        VLQ_FUZZ_CHECK(isCurrentLayout(QStringLiteral("Velquin.MDB")), shown);
    }
    // No journal is left behind for the next open to play back.
    const QStringList left = dir.entryList(QDir::Files | QDir::Hidden);
    for (const QString &name : left)
        VLQ_FUZZ_CHECK(name == QStringLiteral("Velquin.MDB") ||
                           name == QStringLiteral("Velquin.MDB.bak"),
                       name);
    return 0;
}
