// The velquin program started as a user starts it.
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTime>

namespace {

// A folder (left for the caller to remove) with a database made by the program's
// own check and the sample media beside it.
QString programFolder()
{
    vlq::test::Sandbox sb;
    sb.createDefaultDatabase();
    sb.copySampleMedia();
    QTemporaryDir keep;
    keep.setAutoRemove(false);
    const QString folder = keep.path();
    for (const QString &name : QDir(sb.path()).entryList(QDir::Files))
        if (!QFile::copy(sb.path(name), QDir(folder).filePath(name)))
            qFatal("cannot copy %s", qPrintable(name));
    return folder;
}

QString toolOutput(const QString &display, const QString &program, const QStringList &args)
{
    QProcess tool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    tool.setProcessEnvironment(env);
    tool.start(program, args);
    if (!tool.waitForFinished(5000))
        return {};
    return QString::fromUtf8(tool.readAllStandardOutput());
}

// The titles of the process's windows, as X holds them for the window manager.
QStringList windowTitles(const QString &display, qint64 pid)
{
    QStringList titles;
    const QStringList ids = toolOutput(display, QStringLiteral("xdotool"),
                                       {QStringLiteral("search"), QStringLiteral("--pid"),
                                        QString::number(pid)})
                                .split(u'\n', Qt::SkipEmptyParts);
    static const QRegularExpression quoted(QStringLiteral("^_NET_WM_NAME = \"(.*)\"\\s*$"));
    for (const QString &id : ids) {
        const QString line = toolOutput(display, QStringLiteral("xprop"),
                                        {QStringLiteral("-id"), id, QStringLiteral("-notype"),
                                         QStringLiteral("_NET_WM_NAME")});
        const QRegularExpressionMatch m = quoted.match(line);
        if (m.hasMatch())
            titles << m.captured(1);
    }
    return titles;
}

} // namespace

class tst_E2E : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void withoutDisplaySaysSoInOneLine();
    void playsUnderX();
    void scheduleUnderX_data();
    void scheduleUnderX();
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

void tst_E2E::playsUnderX()
{
    const QString display = qEnvironmentVariable("VLQ_XVFB_DISPLAY");
    if (display.isEmpty())
        QSKIP("no private X server (the test command starts one)");
    const QString folder = programFolder();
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

void tst_E2E::scheduleUnderX_data()
{
    // Entries as "title start end", in minutes from the time of day the test runs at.
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QString>("caption"); // the whole title, as a pattern
    const QString stamp = QStringLiteral(" V980628 \\(\\d\\d-\\d\\d-\\d{4} \\d\\d:\\d\\d:\\d\\d\\) ");
    QTest::newRow("the entry of the time plays")
        << QStringList{"睡眠薬 60 90", "強壮剤 -5 30"}
        << QStringLiteral("強壮剤") + stamp + QStringLiteral("ｽｹｼﾞｭｰﾙ実行");
    QTest::newRow("no entry: idle") << QStringList{"睡眠薬 60 90"}
                                    << QStringLiteral("Velquin") + stamp +
                                           QStringLiteral("今の時間はｽｹｼﾞｭｰﾙ実行ﾒｯｾｰｼﾞがありません");
}

void tst_E2E::scheduleUnderX()
{
    QFETCH(QStringList, entries);
    QFETCH(QString, caption);
    const QString display = qEnvironmentVariable("VLQ_XVFB_DISPLAY");
    if (display.isEmpty())
        QSKIP("no private X server (the test command starts one)");
    const QString folder = programFolder();
    const auto cleanup = qScopeGuard([&] { QDir(folder).removeRecursively(); });
    const QString db = QDir(folder).filePath(QStringLiteral("Velquin.MDB"));
    // The clock is the machine's: the ranges are placed around the time of day now.
    const QTime now = QTime::currentTime();
    QStringList sql{QStringLiteral("UPDATE 設定 SET SCHEDULE = '1'"),
                    QStringLiteral("DELETE FROM ｽｹｼﾞｭｰﾙ")};
    for (const QString &e : entries) {
        const QStringList f = e.split(u' ');
        const auto at = [&](const QString &minutes) {
            return now.addSecs(60 * minutes.toInt()).toString(QStringLiteral("HHmm"));
        };
        sql << QStringLiteral("INSERT INTO ｽｹｼﾞｭｰﾙ VALUES ('', '%1', '%2', '%3')")
                   .arg(f.at(0), at(f.at(1)), at(f.at(2)));
    }
    vlq::test::rawExec(db, sql);

    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(folder);
    p.start(QStringLiteral(VLQ_VELQUIN_BINARY), {});
    QVERIFY(p.waitForStarted(5000));
    const auto stop = qScopeGuard([&] {
        p.kill();
        p.waitForFinished(5000);
    });
    const QRegularExpression expected(QStringLiteral("^") + caption + QStringLiteral("$"));
    QStringList titles;
    for (int i = 0; i < 50; ++i) {
        QTest::qWait(200);
        titles = windowTitles(display, p.processId());
        if (titles.size() == 1 && expected.match(titles.first()).hasMatch())
            break;
    }
    QVERIFY2(p.state() == QProcess::Running,
             qPrintable(QStringLiteral("ended with %1: %2")
                            .arg(p.exitCode())
                            .arg(QString::fromUtf8(p.readAllStandardError()))));
    QCOMPARE(titles.size(), 1);
    QVERIFY2(expected.match(titles.first()).hasMatch(), qPrintable(titles.first()));
}

QTEST_GUILESS_MAIN(tst_E2E)
#include "tst_e2e.moc"
