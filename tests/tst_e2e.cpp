// The velquin program started as a user starts it, its windows read from
// outside as the window system has them (x11-utils, xdotool).
#include "TestSupport.h"
#include "XSession.h"

#include "platform/Twips.h"

#include "platform/Dialogs.h"
#include "platform/Version.h"

#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontMetrics>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTime>

class tst_E2E : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void withoutDisplaySaysSoInOneLine();
    void commandLine_data();
    void commandLine();
    void playsUnderX();
    void firstStartChoosesAMessageAndEnds();
    void cancelAtCreationCreatesNothing();
    void fatalStartEndsTheProcess_data();
    void fatalStartEndsTheProcess();
    void titlesAreTheCaptionsAlone();
    void frameTitleFollowsTheScreen();
    void scheduleUnderX_data();
    void scheduleUnderX();
};

namespace {

using vlq::test::Program;
using vlq::test::xdotool;

// The display window's title: the component message, the version, date and time, and nothing more.
QString displayTitle(const QString &part)
{
    return QStringLiteral("^%1 V\\d{6} \\(\\d\\d-\\d\\d-\\d{4} \\d\\d:\\d\\d:\\d\\d\\) $")
        .arg(part);
}
const QString kMessageBox = QStringLiteral("^Velquin$");
// The frame with the message selection screen: its title names the screen.
const QString kFrame = QStringLiteral("^Velquin V\\d{6} - \\[ﾒｯｾｰｼﾞ設定\\]$");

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

// A point of a settings screen's panel (twips inside it) in the frame's client area,
// the panel centred as the screens place it: 140 twips above the middle, never past
// the top or left edge.
QPoint onPanel(const QRect &client, const QSizeF &panel, double x, double y)
{
    using vlq::Twips::fromPx;
    const double left = std::max(0.0, fromPx(client.width()) / 2.0 - panel.width() / 2);
    const double top = std::max(0.0, fromPx(client.height()) / 2.0 - panel.height() / 2 - 140);
    return QPoint(vlq::Twips::toPx(left + x), vlq::Twips::toPx(top + y));
}

// The whole title fits the box's title bar: in the window manager's title font (openbox's
// own default, sans 8 bold) the title is centred, with the window's icon on one side and
// three buttons on the other, each about as wide as the title bar is high.
void titleFits(const QString &box, const QString &title)
{
    const QMargins frame = Program::frameExtents(box);
    QVERIFY(frame.top() > 0);
    const int outer = Program::geometry(box).width() + frame.left() + frame.right();
    QFont font(QStringLiteral("Sans"));
    font.setPointSizeF(8);
    font.setBold(true);
    const int needed = QFontMetrics(font).horizontalAdvance(title) + 6 * frame.top();
    QVERIFY2(outer >= needed, qPrintable(QStringLiteral("%1: the box is %2 pixels wide, its title "
                                                        "needs %3")
                                             .arg(title)
                                             .arg(outer)
                                             .arg(needed)));
}

// The top of the chosen row's highlight in the list (-1: none), read at the list's right
// edge, where no text is drawn.
int highlightTop(const QImage &image, const QRect &list)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    const int x = list.right() - 3;
    if (x < 0 || x >= rgb.width()) return -1;
    for (int y = std::max(0, list.top()); y <= list.bottom() && y < rgb.height(); ++y) {
        const QRgb c = rgb.pixel(x, y);
        if (qBlue(c) > qRed(c) + 60) return y;
    }
    return -1;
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
    QVERIFY(p.waitForFinished(vlq::test::kPatienceMs));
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
    if (exitCode != 0) env.insert(QStringLiteral("DISPLAY"), display);
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(dir.path());
    p.start(QStringLiteral(VLQ_VELQUIN_BINARY), arguments);
    QVERIFY(p.waitForFinished(vlq::test::kPatienceMs));
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), exitCode);
    QVERIFY(QString::fromUtf8(p.readAllStandardOutput()).contains(out));
    QStringList lines =
        QString::fromUtf8(p.readAllStandardError()).split(u'\n', Qt::SkipEmptyParts);
    // Qt's own remark on a missing runtime folder is not ours.
    lines.removeIf(
        [](const QString &l) { return l.startsWith(QStringLiteral("QStandardPaths:")); });
    QCOMPARE(lines, err.isEmpty() ? QStringList{} : QStringList{err});
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("Velquin.MDB"))));
}

void tst_E2E::playsUnderX()
{
    if (vlq::test::xDisplay().isEmpty()) QSKIP("no private X server (the test command starts one)");
    // A database made by the program's own check, and the sample media beside it.
    const QString folder = vlq::test::makeFolder(true, true);
    QVERIFY(!folder.isEmpty());
    const auto remove = qScopeGuard([&] { vlq::test::removeFolder(folder); });
    const QByteArray before =
        vlq::test::fileBytes(QDir(folder).filePath(QStringLiteral("Velquin.MDB")));
    Program p(folder);
    QVERIFY(p.start());
    // Items and the sound (every 4 s, with or without an audio device): five seconds on
    // by the display's own captions.
    const QString display = p.waitWindow(displayTitle(QStringLiteral("Velquin_100")));
    QVERIFY2(!display.isEmpty(), qPrintable(u"awaited the display; seen "_qs + p.state()));
    QString last = Program::title(display);
    const QDateTime later = vlq::test::captionTime(last).addSecs(5);
    QVERIFY2(p.waitTitle(
                 display, [&](const QString &t) { return vlq::test::captionTime(t) >= later; },
                 vlq::test::kPatienceMs, &last),
             qPrintable(u"awaited a caption stamped after %1; seen \"%2\", "_qs.arg(
                            later.toString(Qt::ISODate), last) +
                        p.state()));
    p.process().terminate();
    QVERIFY2(p.waitForExit(), qPrintable(u"awaited the end; seen "_qs + p.state()));
    // The database was not asked anything and not rewritten on the way.
    QCOMPARE(vlq::test::fileBytes(QDir(folder).filePath(QStringLiteral("Velquin.MDB"))), before);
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
        QVERIFY2(!question.isEmpty(), qPrintable(u"awaited the question; seen "_qs + p.state()));
        QVERIFY2(p.answer(question, QStringLiteral("Return")),
                 qPrintable(u"awaited the question to go; seen "_qs + p.state()));

        // The display: its title is the caption alone; an item and the spirals are on screen.
        const QString display = p.waitWindow(displayTitle(QStringLiteral("Velquin_100")));
        QVERIFY2(!display.isEmpty(), qPrintable(u"awaited the display; seen "_qs + p.state()));
        int bestText = 0, bestSpiral = 0;
        vlq::test::waitFor([&] {
            const QImage shot = Program::grab(display);
            // The text is white (ﾒｯｾｰｼﾞ文字色); the spirals run through shades of red (渦1色 255).
            bestText = std::max(bestText, countPixels(shot, [](QRgb c) {
                                    return qRed(c) == 255 && qGreen(c) == 255 && qBlue(c) == 255;
                                }));
            bestSpiral = std::max(bestSpiral, countPixels(shot, [](QRgb c) {
                                      return qRed(c) >= 128 && qGreen(c) < 80 && qBlue(c) < 80;
                                  }));
            return bestText >= 20 && bestSpiral >= 200;
        });
        QVERIFY2(bestText >= 20, "no text item seen in white");
        QVERIFY2(bestSpiral >= 200, "no spiral seen in red");

        // 設定 (bottom right of the window) opens the frame with the message selection.
        const QRect client = Program::geometry(display);
        Program::click(display, QPoint(client.width() - 15, client.height() - 10));
        const QString frame = p.waitWindow(kFrame);
        QVERIFY2(!frame.isEmpty(), qPrintable(u"awaited the frame; seen "_qs + p.state()));
        QVERIFY2(vlq::test::waitFor([&] { return p.windows().size() == 1; }),
                 qPrintable(u"awaited the frame alone; seen "_qs + p.state()));

        // List2 is the white list on the left: its size gives the scale of the twips layout.
        QImage shot;
        QRect list;
        QVERIFY2(vlq::test::waitFor([&] {
                     shot = Program::grab(frame);
                     list = listBox(shot, shot.width() / 3);
                     return list.height() >= 100;
                 }),
                 "the message list is not on screen");
        const double scale = list.height() / 5340.0; // List2 is 5340 twips high
        // The list is in reading order: 強壮剤, 睡眠薬, … (a typed kanji is unreliable under X).
        // The first row is chosen with a click (the current message, Velquin, is the third)
        // and the second with the arrow key, each seen by its highlight.
        const QPoint firstRow = list.topLeft() + QPoint(list.width() / 2, 8);
        int top = -1;
        QVERIFY2(
            vlq::test::repeatUntil([&] { Program::click(frame, firstRow); },
                                   [&] {
                                       top = highlightTop(Program::grab(frame), list);
                                       return top >= 0 && top <= firstRow.y();
                                   }),
            qPrintable(u"awaited the first row chosen; seen the highlight at %1, "_qs.arg(top) +
                       p.state()));
        QVERIFY(Program::key(frame, QStringLiteral("Down")));
        QVERIFY2(
            vlq::test::waitFor([&] {
                top = highlightTop(Program::grab(frame), list);
                return top > firstRow.y();
            }),
            qPrintable(u"awaited the second row chosen; seen the highlight at %1, "_qs.arg(top) +
                       p.state()));
        // 開始: 30, 6120, 1215 x 375 twips, where List2 is at 60, 720.
        const QPointF start((30 + 1215 / 2.0 - 60) * scale, (6120 + 375 / 2.0 - 720) * scale);
        Program::click(frame, list.topLeft() + start.toPoint());

        const QString again = p.waitWindow(displayTitle(QStringLiteral("睡眠薬")));
        QVERIFY2(!again.isEmpty(),
                 qPrintable(u"awaited the display of 睡眠薬; seen "_qs + p.state()));
        QCOMPARE(p.windows().size(), 1);

        QVERIFY2(p.close(again), qPrintable(u"awaited the close; seen "_qs + p.state()));
        QVERIFY2(p.waitForExit(), qPrintable(u"awaited the end; seen "_qs + p.state()));
        QVERIFY2(p.exitedWith(0), qPrintable(p.state()));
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
        QVERIFY2(!display.isEmpty(), qPrintable(u"awaited the display; seen "_qs + p.state()));
        QCOMPARE(p.windows().size(), 1);
        QVERIFY2(p.close(display), qPrintable(u"awaited the close; seen "_qs + p.state()));
        QVERIFY2(p.waitForExit(), qPrintable(u"awaited the end; seen "_qs + p.state()));
        QVERIFY2(p.exitedWith(0), qPrintable(p.state()));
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
    QVERIFY2(!question.isEmpty(), qPrintable(u"awaited the question; seen "_qs + p.state()));
    QVERIFY2(p.answer(question, QStringLiteral("Escape")),
             qPrintable(u"awaited the question to go; seen "_qs + p.state()));
    // The program says why it ends, and ends.
    const QString why = p.waitWindow(kMessageBox);
    QVERIFY2(!why.isEmpty(), qPrintable(u"awaited the reason; seen "_qs + p.state()));
    QVERIFY2(p.answer(why, QStringLiteral("Return")),
             qPrintable(u"awaited the reason to go; seen "_qs + p.state()));
    QVERIFY2(p.waitForExit(), qPrintable(u"awaited the end; seen "_qs + p.state()));
    QCOMPARE(p.process().exitStatus(), QProcess::NormalExit);
    QVERIFY(p.process().exitCode() != 0);
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList());
    vlq::test::removeFolder(folder);
}

void tst_E2E::fatalStartEndsTheProcess_data()
{
    QTest::addColumn<bool>("database");
    QTest::addColumn<QStringList>("sql");
    QTest::addColumn<QStringList>("keys"); // one for each box, in the order they come
    QTest::newRow("settings row deleted")
        << true << QStringList{u"DELETE FROM 設定"_qs} << QStringList{u"Return"_qs};
    QTest::newRow("settings table dropped")
        << true << QStringList{u"DROP TABLE 設定"_qs} << QStringList{u"Return"_qs};
    QTest::newRow("creation refused")
        << false << QStringList{} << QStringList{u"Escape"_qs, u"Return"_qs};
    QTest::newRow("layout not known")
        << true << QStringList{u"DROP TABLE Velq12"_qs} << QStringList{u"Return"_qs};
}

void tst_E2E::fatalStartEndsTheProcess()
{
    QFETCH(bool, database);
    QFETCH(QStringList, sql);
    QFETCH(QStringList, keys);
    if (vlq::test::xDisplay().isEmpty()) QSKIP("no private X server (the test command starts one)");
    const QString folder = vlq::test::makeFolder(database, true, sql);
    QVERIFY(!folder.isEmpty());
    const auto remove = qScopeGuard([&] { vlq::test::removeFolder(folder); });
    Program p(folder);
    QVERIFY(p.start());
    QSet<QString> answered;
    for (const QString &key : keys) {
        // Each box is a new window with the program's title and nothing appended.
        const QString box = p.waitWindow([&](const QString &w) {
            return !answered.contains(w) && Program::name(w) == vlq::applicationTitle();
        });
        QVERIFY2(!box.isEmpty(),
                 qPrintable(u"awaited a box for %1; seen "_qs.arg(key) + p.state()));
        answered << box;
        QVERIFY2(p.answer(box, key),
                 qPrintable(u"awaited the box to go after %1; seen "_qs.arg(key) + p.state()));
    }
    QVERIFY2(p.waitForExit(),
             qPrintable(u"the program lives on after its fatal message: "_qs + p.state()));
    QCOMPARE(p.process().exitStatus(), QProcess::NormalExit);
    QVERIFY(p.process().exitCode() != 0);
}

void tst_E2E::titlesAreTheCaptionsAlone()
{
    if (vlq::test::xDisplay().isEmpty()) QSKIP("no private X server (the test command starts one)");
    const QString folder = vlq::test::makeFolder(true, true);
    QVERIFY(!folder.isEmpty());
    const auto remove = qScopeGuard([&] { vlq::test::removeFolder(folder); });
    Program p(folder);
    QVERIFY(p.start());

    // The display window: component message, version, date and time, then the suffix (none).
    const QRegularExpression caption(u"^Velquin_100"_qs +
                                     QRegularExpression::escape(vlq::versionSuffix()) +
                                     u" \\(\\d\\d-\\d\\d-\\d{4} \\d\\d:\\d\\d:\\d\\d\\) $"_qs);
    const QString form = p.waitWindow(
        [](const QString &w) { return Program::name(w).startsWith(u"Velquin_100"_qs); });
    QVERIFY2(!form.isEmpty(), qPrintable(u"awaited the display; seen "_qs + p.state()));
    const QString formTitle = Program::name(form);
    QVERIFY2(caption.match(formTitle).hasMatch(), qPrintable(formTitle));

    // A help box is titled by its element alone: Shift + right button on the 設定
    // button, in the bottom right corner (a point relative to the window).
    const QRect client = Program::geometry(form);
    const QPoint button(client.width() - 8, client.height() - 8);
    Program::click(form, button, 3, u"shift"_qs);
    const QString help = p.waitWindow(
        [&](const QString &w) { return w != form && Program::name(w).startsWith(u"設定ﾎﾞﾀﾝ"_qs); });
    QVERIFY2(!help.isEmpty(), qPrintable(u"awaited the help box; seen "_qs + p.state()));
    QCOMPARE(Program::name(help), u"設定ﾎﾞﾀﾝ"_qs);
    QVERIFY2(p.answer(help, u"Return"_qs),
             qPrintable(u"awaited the help box to go; seen "_qs + p.state()));

    // The 設定 button leads to the frame window, titled by the program and its version.
    Program::click(form, button);
    const QString frame = p.waitWindow([&](const QString &w) {
        return Program::name(w).startsWith(vlq::applicationTitle() + vlq::versionSuffix());
    });
    QVERIFY2(!frame.isEmpty(), qPrintable(u"awaited the frame; seen "_qs + p.state()));
    QCOMPARE(Program::name(frame),
             vlq::applicationTitle() + vlq::versionSuffix() + u" - [ﾒｯｾｰｼﾞ設定]"_qs);
}

void tst_E2E::frameTitleFollowsTheScreen()
{
    if (vlq::test::xDisplay().isEmpty()) QSKIP("no private X server (the test command starts one)");
    const QString folder = vlq::test::makeFolder(true, true);
    QVERIFY(!folder.isEmpty());
    const auto remove = qScopeGuard([&] { vlq::test::removeFolder(folder); });
    Program p(folder);
    QVERIFY(p.start());
    const QString form = p.waitWindow(
        [](const QString &w) { return Program::name(w).startsWith(u"Velquin_100"_qs); });
    QVERIFY2(!form.isEmpty(), qPrintable(p.output()));
    const QRect display = Program::geometry(form);
    Program::click(form, QPoint(display.width() - 8, display.height() - 8)); // 設定
    const QString head = vlq::applicationTitle() + vlq::versionSuffix();
    const auto titled = [&](const QString &caption) { return head + u" - ["_qs + caption + u']'; };
    const QString frame =
        p.waitWindow([&](const QString &w) { return Program::name(w).startsWith(head); });
    QVERIFY2(!frame.isEmpty(), qPrintable(p.output()));
    QTRY_COMPARE_WITH_TIMEOUT(Program::name(frame), titled(u"ﾒｯｾｰｼﾞ設定"_qs), 5000);
    // The frame at the size 設定2 keeps, 9840 x 7350 twips, title bar and edges included.
    const QMargins edges = Program::frameExtents(frame);
    QTRY_COMPARE_WITH_TIMEOUT(Program::geometry(frame).size().grownBy(edges),
                              QSize(vlq::Twips::toPx(9840), vlq::Twips::toPx(7350)), 5000);
    const QRect client = Program::geometry(frame);
    const QSizeF panel0(9615, 6975), panel1(9615, 6975), panel2(9615, 6960), panel3(9630, 6945),
        panel5(9615, 6975);
    const auto button = [&](const QSizeF &panel, double l, double t, double w, double h) {
        return onPanel(client, panel, l + w / 2, t + h / 2);
    };

    // ﾒﾝﾃﾅﾝｽ under the component messages, then the sound field's double click.
    Program::click(frame, button(panel0, 8265, 6120, 1215, 375));
    QTRY_COMPARE_WITH_TIMEOUT(Program::name(frame), titled(u"構成ﾒｯｾｰｼﾞ登録"_qs), 5000);
    const QPoint sound = button(panel1, 120 + 480 + 840, 1680 + 3240 + 240, 3315, 405);
    xdotool({u"mousemove"_qs, u"--window"_qs, frame, QString::number(sound.x()),
             QString::number(sound.y()), u"click"_qs, u"--repeat"_qs, u"2"_qs, u"1"_qs});
    QTRY_COMPARE_WITH_TIMEOUT(Program::name(frame), titled(u"音選択"_qs), 5000);
    Program::click(frame, button(panel2, 3015, 6240, 1110, 465)); // 戻る
    QTRY_COMPARE_WITH_TIMEOUT(Program::name(frame), titled(u"構成ﾒｯｾｰｼﾞ登録"_qs), 5000);
    Program::click(frame, button(panel1, 8760, 6405, 855, 375)); // 戻る
    QTRY_COMPARE_WITH_TIMEOUT(Program::name(frame), titled(u"ﾒｯｾｰｼﾞ設定"_qs), 5000);

    // ｽｹｼﾞｭｰﾙ, then ｽｹｼﾞｭｰﾘﾝｸﾞ; the screen's help on a bare spot of its panel.
    Program::click(frame, button(panel0, 2745, 6120, 1125, 345));
    Program::click(frame, button(panel0, 3825, 6120, 1215, 375));
    QTRY_COMPARE_WITH_TIMEOUT(Program::name(frame), titled(u"ｽｹｼﾞｭｰﾙ登録"_qs), 5000);
    Program::click(frame, onPanel(client, panel3, 4000, 1000), 3, u"shift"_qs);
    const QString help =
        p.waitWindow([](const QString &w) { return Program::name(w) == u"ｽｹｼﾞｭｰﾙ登録画面"_qs; });
    QVERIFY(!help.isEmpty());
    titleFits(help, u"ｽｹｼﾞｭｰﾙ登録画面"_qs);
    Program::key(help, u"Return"_qs);
    QTRY_VERIFY_WITH_TIMEOUT(!p.windows().contains(help), 5000);
    Program::click(frame, button(panel3, 7860, 1920, 1650, 500)); // 戻る
    QTRY_COMPARE_WITH_TIMEOUT(Program::name(frame), titled(u"ﾒｯｾｰｼﾞ設定"_qs), 5000);

    // ﾒﾝﾃﾅﾝｽ under the messages (Velquin is chosen), and back.
    Program::click(frame, button(panel0, 1425, 6120, 1215, 375));
    QTRY_COMPARE_WITH_TIMEOUT(Program::name(frame), titled(u"ﾒｯｾｰｼﾞ登録"_qs), 5000);
    Program::click(frame, button(panel5, 2040, 4560, 1560, 510), 3, u"shift"_qs);
    const QString backHelp =
        p.waitWindow([](const QString &w) { return Program::name(w) == u"戻るﾎﾞﾀﾝ"_qs; });
    QVERIFY(!backHelp.isEmpty());
    titleFits(backHelp, u"戻るﾎﾞﾀﾝ"_qs);
    Program::key(backHelp, u"Return"_qs);
    QTRY_VERIFY_WITH_TIMEOUT(!p.windows().contains(backHelp), 5000);
    Program::click(frame, button(panel5, 2040, 4560, 1560, 510));
    QTRY_COMPARE_WITH_TIMEOUT(Program::name(frame), titled(u"ﾒｯｾｰｼﾞ設定"_qs), 5000);
}

void tst_E2E::scheduleUnderX_data()
{
    // Entries as "title start end", in minutes from the time of day the test runs at.
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QString>("head"); // the title is head, version, date and time, tail
    QTest::addColumn<QString>("tail");
    QTest::newRow("the entry of the time plays")
        << QStringList{u"睡眠薬 60 90"_qs, u"強壮剤 -5 30"_qs} << u"強壮剤"_qs << u"ｽｹｼﾞｭｰﾙ実行"_qs;
    QTest::newRow("no entry: idle") << QStringList{u"睡眠薬 60 90"_qs} << vlq::applicationTitle()
                                    << u"今の時間はｽｹｼﾞｭｰﾙ実行ﾒｯｾｰｼﾞがありません"_qs;
}

void tst_E2E::scheduleUnderX()
{
    QFETCH(QStringList, entries);
    QFETCH(QString, head);
    QFETCH(QString, tail);
    if (vlq::test::xDisplay().isEmpty()) QSKIP("no private X server (the test command starts one)");
    // The program reads the machine's clock: the ranges are placed around the time of day now.
    const QTime now = QTime::currentTime();
    QStringList sql{u"UPDATE 設定 SET SCHEDULE = '1'"_qs, u"DELETE FROM ｽｹｼﾞｭｰﾙ"_qs};
    for (const QString &e : entries) {
        const QStringList f = e.split(u' ');
        const auto at = [&](const QString &minutes) {
            return now.addSecs(60 * minutes.toInt()).toString(u"HHmm"_qs);
        };
        sql << u"INSERT INTO ｽｹｼﾞｭｰﾙ VALUES ('', '%1', '%2', '%3')"_qs.arg(f.at(0), at(f.at(1)),
                                                                           at(f.at(2)));
    }
    const QString folder = vlq::test::makeFolder(true, true, sql);
    QVERIFY(!folder.isEmpty());
    const auto remove = qScopeGuard([&] { vlq::test::removeFolder(folder); });
    Program p(folder);
    QVERIFY(p.start());
    // The idle caption comes with the first check, the playing one with the first item.
    const QString start = head + vlq::versionSuffix() + u" ("_qs;
    const QString form =
        p.waitWindow([&](const QString &w) { return Program::name(w).startsWith(start); });
    QVERIFY2(!form.isEmpty(),
             qPrintable(u"awaited a window titled %1...; seen "_qs.arg(start) + p.state()));
    const QRegularExpression caption(u"^"_qs + QRegularExpression::escape(start) +
                                     u"\\d\\d-\\d\\d-\\d{4} \\d\\d:\\d\\d:\\d\\d\\) "_qs +
                                     QRegularExpression::escape(tail) + u"$"_qs);
    const QString formTitle = Program::name(form);
    QVERIFY2(caption.match(formTitle).hasMatch(), qPrintable(formTitle));
}

VLQ_X_TEST_MAIN(tst_E2E)
#include "tst_e2e.moc"
