// The velquin program started as a user starts it.
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

class tst_E2E : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void withoutDisplaySaysSoInOneLine();
    void commandLine_data();
    void commandLine();
    void playsUnderX();
};

void tst_E2E::withoutDisplaySaysSoInOneLine()
{
    QTemporaryDir dir;
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(dir.path());
    p.start(QStringLiteral(VLQ_VELQUIN_BINARY), {});
    QVERIFY(p.waitForFinished(10000));
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QVERIFY(p.exitCode() != 0);
    const QStringList lines =
        QString::fromUtf8(p.readAllStandardError()).split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 1);
    QVERIFY(lines.first().contains(QStringLiteral("no display")));
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("Velquin.MDB"))));
}

void tst_E2E::commandLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out"); // a piece of stdout
    QTest::addColumn<QString>("err"); // the one line on stderr; empty: nothing
    QTest::newRow("help needs no display")
        << QStringList{"--help"} << 0 << "--max-flash-rate N" << QString();
    QTest::newRow("help names the guideline") << QStringList{"-h"} << 0 << "3 is" << QString();
    QTest::newRow("bad rate") << QStringList{"--max-flash-rate", "x"} << 2 << QString()
                              << "velquin: --max-flash-rate needs a number of flashes per second "
                                 "above 0, not \"x\"";
}

void tst_E2E::commandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    QFETCH(QString, err);
    const QString display = qEnvironmentVariable("VLQ_XVFB_DISPLAY");
    if (exitCode != 0 && display.isEmpty())
        QSKIP("no private X server (the test command starts one)");
    QTemporaryDir dir;
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    if (exitCode != 0)
        env.insert(QStringLiteral("DISPLAY"), display);
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(dir.path());
    p.start(QStringLiteral(VLQ_VELQUIN_BINARY), arguments);
    QVERIFY(p.waitForFinished(10000));
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), exitCode);
    QVERIFY(QString::fromUtf8(p.readAllStandardOutput()).contains(out));
    QStringList lines =
        QString::fromUtf8(p.readAllStandardError()).split(u'\n', Qt::SkipEmptyParts);
    // Qt's own remark on a missing runtime folder is not ours.
    lines.removeIf([](const QString &l) { return l.startsWith(QStringLiteral("QStandardPaths:")); });
    QCOMPARE(lines, err.isEmpty() ? QStringList{} : QStringList{err});
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("Velquin.MDB"))));
}

void tst_E2E::playsUnderX()
{
    const QString display = qEnvironmentVariable("VLQ_XVFB_DISPLAY");
    if (display.isEmpty())
        QSKIP("no private X server (the test command starts one)");
    // A database made by the program's own check, and the sample media beside it.
    QString folder;
    {
        vlq::test::Sandbox sb;
        sb.createDefaultDatabase();
        sb.copySampleMedia();
        QTemporaryDir keep;
        keep.setAutoRemove(false);
        folder = keep.path();
        for (const QString &name : QDir(sb.path()).entryList(QDir::Files))
            QVERIFY(QFile::copy(sb.path(name), QDir(folder).filePath(name)));
    }
    const QByteArray before = vlq::test::fileBytes(QDir(folder).filePath(QStringLiteral("Velquin.MDB")));
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(folder);
    p.start(QStringLiteral(VLQ_VELQUIN_BINARY), {});
    QVERIFY(p.waitForStarted(5000));
    // Items, the sound (every 4 s, with or without an audio device) and the step change at 15 s.
    QVERIFY2(!p.waitForFinished(5000), p.readAllStandardError().constData());
    QCOMPARE(p.state(), QProcess::Running);
    p.terminate();
    QVERIFY(p.waitForFinished(5000));
    // The database was not asked anything and not rewritten on the way.
    QCOMPARE(vlq::test::fileBytes(QDir(folder).filePath(QStringLiteral("Velquin.MDB"))), before);
    QDir(folder).removeRecursively();
}

QTEST_GUILESS_MAIN(tst_E2E)
#include "tst_e2e.moc"
