// Writes the starting corpus of fuzz_dbcheck into the folder given: a database of
// the current layout made by the start-up check, one of an older layout, and a
// few damaged forms of them.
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

#include <cstdio>

using namespace vlq;

namespace {

QByteArray readAll(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool write(const QDir &out, const QString &name, const QByteArray &bytes)
{
    QFile f(out.filePath(name));
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_seeds <folder>\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    QDir().mkpath(out.path());
    QTemporaryDir work;
    QDir::setCurrent(work.path());
    ScriptedDialogs dialogs;
    AppContext context;
    context.dialogs = &dialogs;
    // The check's return value is tested below, so the request to end needs no action here.
    context.endProgram = [](int) {};
    installAppContext(std::move(context));

    // The work folder is empty, so the check asks whether to create a database; the answer must be
    // waiting before the call.
    dialogs.answers << Answer::Ok;
    if (!DB_CHECK()) return 1;
    const QByteArray current = readAll(DB_FILE);

    // Layout 6: its component message table with one row, and nothing else.
    QFile::remove(QStringLiteral("old.MDB"));
    {
        auto db = Database::create(QStringLiteral("old.MDB"));
        if (!db) return 1;
        // The same column list makes the table, the row and the insert, so the values line up with
        // their columns.
        const QStringList cols = schema::layoutColumns(6);
        db->exec(schema::createTable(T_OLD_N(6), cols));
        QVariantList row;
        for (const QString &c : cols)
            row << (c == QStringLiteral("ﾀｲﾄﾙ") ? QStringLiteral("古い") : QStringLiteral("1"));
        db->exec(schema::insertInto(T_OLD_N(6), cols), row);
    }
    // Read only after the block has closed the database, so the bytes are those of a finished
    // file.
    const QByteArray old = readAll(QStringLiteral("old.MDB"));

    QByteArray flipped = current;
    // SQLite's header fills the first 100 bytes, so byte 100 is the first page's type: a leaf's
    // 0x0D turns into 0xF2, which is no valid type, while the header itself stays as it was.
    flipped[100] = char(flipped[100] ^ 0xFF);
    // The chain stops at the first failed write, and the exit status is then 1.
    const bool ok =
        write(out, QStringLiteral("current"), current) &&
        write(out, QStringLiteral("layout6"), old) &&
        write(out, QStringLiteral("current-truncated"), current.left(current.size() / 2)) &&
        write(out, QStringLiteral("current-flipped"), flipped) &&
        write(out, QStringLiteral("header-only"), current.left(100)) &&
        write(out, QStringLiteral("text"), QByteArrayLiteral("SQLite format 3"));
    return ok ? 0 : 1;
}
