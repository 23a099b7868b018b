// The velquin program started as a user starts it.
#include "TestSupport.h"
#include "XSession.h"

#include "platform/Twips.h"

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
    void playsUnderX();
    void firstStartChoosesAMessageAndEnds();
    void cancelAtCreationCreatesNothing();
};

namespace {

using vlq::test::Program;

// The display window's title: the component message, the version, date and time, and nothing more.
QString displayTitle(const QString &part)
{
    return QStringLiteral("^%1 V\\d{6} \\(\\d\\d-\\d\\d-\\d{4} \\d\\d:\\d\\d:\\d\\d\\) $")
        .arg(part);
}
const QString kMessageBox = QStringLiteral("^Velquin$");
const QString kFrame = QStringLiteral("^Velquin V\\d{6}$");

// Pixels above the bottom rows (where the 設定 button is) that the test accepts.
template <class Accept> int countPixels(const QImage &image, Accept accept)
{
    int n = 0;
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height() - 40; ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x)
            n += accept(line[x]) ? 1 : 0;
    }
    return n;
}

// The white list box in the left part of the image: the rows that are white over at
// least half of that part, and the extent of that white.
QRect listBox(const QImage &image, int maxX)
{
    QRect box;
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    maxX = std::min(maxX, rgb.width());
    for (int y = 0; y < rgb.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
        int runStart = 0, bestStart = 0, best = 0;
        for (int x = 0; x <= maxX; ++x) {
            if (x < maxX && (line[x] & 0xFFFFFF) == 0xFFFFFF) continue;
            if (x - runStart > best) {
                best = x - runStart;
                bestStart = runStart;
            }
            runStart = x + 1;
        }
        if (best >= maxX / 2) box |= QRect(bestStart, y, best, 1);
    }
    return box;
}

} // namespace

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
    if (display.isEmpty()) QSKIP("no private X server (the test command starts one)");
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
    const QByteArray before =
        vlq::test::fileBytes(QDir(folder).filePath(QStringLiteral("Velquin.MDB")));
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

void tst_E2E::firstStartChoosesAMessageAndEnds()
{
    if (vlq::test::xDisplay().isEmpty()) QSKIP("no private X server (the test command starts one)");
    const QString folder = vlq::test::makeFolder(false, false);
    const QString db = QDir(folder).filePath(QStringLiteral("Velquin.MDB"));
    const QString reference = vlq::test::makeFolder(true, false);
    auto expected = vlq::test::dumpTables(QDir(reference).filePath(QStringLiteral("Velquin.MDB")));
    vlq::test::removeFolder(reference);

    {
        Program p(folder);
        QVERIFY(p.start());
        // The creation question, answered OK with the keyboard.
        const QString question = p.waitWindow(kMessageBox);
        QVERIFY2(!question.isEmpty(), qPrintable(p.output()));
        Program::key(question, QStringLiteral("Return"));

        // The display: its title is the caption alone; an item and the spirals are on screen.
        const QString display = p.waitWindow(displayTitle(QStringLiteral("Velquin_100")));
        QVERIFY2(!display.isEmpty(), qPrintable(p.output()));
        int bestText = 0, bestSpiral = 0;
        for (int i = 0; i < 30 && (bestText < 20 || bestSpiral < 200); ++i) {
            const QImage shot = Program::grab(display);
            // The text is white (ﾒｯｾｰｼﾞ文字色); the spirals run through shades of red (渦1色 255).
            bestText = std::max(bestText, countPixels(shot, [](QRgb c) {
                                    return qRed(c) == 255 && qGreen(c) == 255 && qBlue(c) == 255;
                                }));
            bestSpiral = std::max(bestSpiral, countPixels(shot, [](QRgb c) {
                                      return qRed(c) >= 128 && qGreen(c) < 80 && qBlue(c) < 80;
                                  }));
            QTest::qWait(150);
        }
        QVERIFY2(bestText >= 20, "no text item seen in white");
        QVERIFY2(bestSpiral >= 200, "no spiral seen in red");

        // 設定 (bottom right of the window) opens the frame with the message selection.
        const QRect client = Program::geometry(display);
        Program::click(display, QPoint(client.width() - 15, client.height() - 10));
        const QString frame = p.waitWindow(kFrame);
        QVERIFY2(!frame.isEmpty(), qPrintable(p.output()));
        QTRY_VERIFY_WITH_TIMEOUT(p.windows().size() == 1, 5000);

        // List2 is the white list on the left: its size gives the scale of the twips layout.
        QImage shot;
        QRect list;
        for (int i = 0; i < 20 && list.height() < 100; ++i) {
            QTest::qWait(150);
            shot = Program::grab(frame);
            list = listBox(shot, shot.width() / 3);
        }
        QVERIFY2(list.height() >= 100, "the message list is not on screen");
        const double scale = list.height() / 5340.0; // List2 is 5340 twips high
        Program::click(frame, list.topLeft() + QPoint(list.width() / 2, 8)); // the first row
        Program::type(frame, QStringLiteral("睡"));
        // 開始: 30, 6120, 1215 x 375 twips, where List2 is at 60, 720.
        const QPointF start((30 + 1215 / 2.0 - 60) * scale, (6120 + 375 / 2.0 - 720) * scale);
        Program::click(frame, list.topLeft() + start.toPoint());

        const QString again = p.waitWindow(displayTitle(QStringLiteral("睡眠薬")));
        QVERIFY2(!again.isEmpty(), qPrintable(p.output()));
        QCOMPARE(p.windows().size(), 1);

        Program::closeByWindowManager(again);
        QVERIFY(p.waitForExit(10000));
        QVERIFY2(p.exitedWith(0), qPrintable(p.output()));
    }

    // The choice is stored; every other row is as the program made it.
    expected[QStringLiteral("設定")][0][6] = QStringLiteral("睡眠薬");
    QCOMPARE(vlq::test::integrity(db), QStringLiteral("ok"));
    const auto after = vlq::test::dumpTables(db);
    QCOMPARE(after.keys(), expected.keys());
    for (const QString &table : expected.keys())
        QCOMPARE(after.value(table), expected.value(table));

    // A second run asks nothing: the display comes at once and is the only window.
    {
        Program p(folder);
        QVERIFY(p.start());
        const QString display = p.waitWindow(displayTitle(QStringLiteral("睡眠薬")));
        QVERIFY2(!display.isEmpty(), qPrintable(p.output()));
        QCOMPARE(p.windows().size(), 1);
        Program::closeByWindowManager(display);
        QVERIFY(p.waitForExit(10000));
        QVERIFY2(p.exitedWith(0), qPrintable(p.output()));
    }
    vlq::test::removeFolder(folder);
}

void tst_E2E::cancelAtCreationCreatesNothing()
{
    if (vlq::test::xDisplay().isEmpty()) QSKIP("no private X server (the test command starts one)");
    const QString folder = vlq::test::makeFolder(false, false);
    Program p(folder);
    QVERIFY(p.start());
    const QString question = p.waitWindow(kMessageBox);
    QVERIFY2(!question.isEmpty(), qPrintable(p.output()));
    Program::key(question, QStringLiteral("Escape"));
    // The program says why it ends, and ends.
    QTRY_VERIFY_WITH_TIMEOUT(!p.windows().contains(question), 5000);
    const QString why = p.waitWindow(kMessageBox, 5000);
    QVERIFY(!why.isEmpty());
    Program::key(why, QStringLiteral("Return"));
    QVERIFY(p.waitForExit(10000));
    QCOMPARE(p.process().exitStatus(), QProcess::NormalExit);
    QVERIFY(p.process().exitCode() != 0);
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList());
    vlq::test::removeFolder(folder);
}

QTEST_GUILESS_MAIN(tst_E2E)
#include "tst_e2e.moc"
