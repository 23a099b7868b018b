/*
 * Gives a test its own folder, program state and application context, and reads or changes SQLite
 * files directly. A Sandbox must exist before code that uses the current directory or the context
 * runs, and it puts both back at its end. The raw functions share withRaw(), which opens and drops
 * a connection for each call and aborts the test run on an SQL failure.
 */
#include "TestSupport.h"

#include "app/core/SetCore.h"
#include "db/DbCheck.h"
#include "platform/Program.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

#include <atomic>

namespace vlq::test {

Sandbox::Sandbox() : sim(std::make_unique<SimRuntime>())
{
    m_previous = QDir::currentPath();
    QDir::setCurrent(m_dir.path());
    resetProgramVars();
    resetProgramEnded();
    // What a suite installed for all its cases (a shorter wait for locks) stays.
    AppContext context = appContext();
    // The context points into this Sandbox (runtime, dialogs and the end counter), so it must not
    // stay installed after the object is gone.
    context.runtime = sim.get();
    context.dialogs = &dialogs;
    context.endProgram = [this](int code) {
        ++endCount;
        lastExitCode = code;
    };
    context.logicalDpi = 96.0;
    m_context.emplace(std::move(context));
}

Sandbox::~Sandbox()
{
    // Leaves the folder first, because m_dir removes it after this body has run.
    QDir::setCurrent(m_previous);
    m_context.reset();
    resetProgramEnded();
}

AppContext changedContext(const std::function<void(AppContext &)> &change)
{
    AppContext context = appContext();
    change(context);
    return context;
}

QString Sandbox::path(const QString &name) const
{
    return name.isEmpty() ? m_dir.path() : m_dir.filePath(name);
}

void Sandbox::createDefaultDatabase()
{
    // Queued beforehand for the question DB_CHECK may ask; clearing the shown list afterwards
    // leaves a test with only its own dialogs.
    dialogs.answers << Answer::Ok;
    const bool ok = DB_CHECK();
    dialogs.shown.clear();
    if (!ok)
        QTest::qFail("the default database could not be made", __FILE__, __LINE__);
}

void Sandbox::copySampleMedia()
{
    const QDir media(qEnvironmentVariable("VLQ_MEDIA_DIR"));
    for (const QString &name : media.entryList(QDir::Files))
        QFile::copy(media.filePath(name), path(name));
}

namespace {
std::atomic<int> g_raw{0};

template <class F> void withRaw(const QString &file, F &&fn)
{
    // A new name for each call (raw-1, raw-2, …) keeps connections apart, even nested ones.
    const QString name = QStringLiteral("raw-%1").arg(++g_raw);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        if (!db.open())
            qFatal("raw open failed: %s", qPrintable(db.lastError().text()));
        fn(db);
        db.close();
    }
    // Only after the block above has destroyed db: Qt warns when a connection is removed while a
    // handle still uses it.
    QSqlDatabase::removeDatabase(name);
}
} // namespace

QList<QStringList> rawRows(const QString &file, const QString &sql)
{
    QList<QStringList> out;
    withRaw(file, [&](QSqlDatabase &db) {
        QSqlQuery q(db);
        if (!q.exec(sql))
            qFatal("raw query failed: %s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
        while (q.next()) {
            QStringList row;
            // NULL gets its own mark, so it stays distinct from an empty text.
            for (int i = 0; i < q.record().count(); ++i)
                row << (q.value(i).isNull() ? QStringLiteral("<NULL>") : q.value(i).toString());
            out << row;
        }
    });
    return out;
}

void rawExec(const QString &file, const QStringList &statements)
{
    withRaw(file, [&](QSqlDatabase &db) {
        for (const QString &sql : statements) {
            QSqlQuery q(db);
            if (!q.exec(sql))
                qFatal("raw exec failed: %s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
        }
    });
}

QByteArray fileBytes(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

} // namespace vlq::test
