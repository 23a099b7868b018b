// The tray icon, its menu, the overlay and the start at login, on the test
// command's X server with a tray host (trayer) that the suite starts itself.

#include "TestSupport.h"
#include "XSession.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

#include <memory>

using namespace vlq::test;

namespace {

// What the screen shows in the rectangle (of the root window: whichever window is on top).
QImage screenAt(const QRect &r)
{
    // The crop is written as width x height + x + y: a rectangle of 200 by 150 at 300,300 gives
    // 200x150+300+300. When the tool delivers no picture the result is a null image, which callers
    // have to check. One fixed pixel format lets two grabs be compared with ==.
    QProcess p;
    p.setProcessEnvironment(xProcessEnvironment());
    p.start(QStringLiteral("import"),
            {QStringLiteral("-window"), QStringLiteral("root"), QStringLiteral("-crop"),
             QStringLiteral("%1x%2+%3+%4").arg(r.width()).arg(r.height()).arg(r.x()).arg(r.y()),
             QStringLiteral("png:-")});
    p.waitForFinished(kPatienceMs);
    return QImage::fromData(p.readAllStandardOutput(), "PNG").convertToFormat(QImage::Format_RGB32);
}

// The menu's items from the top, as the Down key reaches them.
enum Item { Pause = 1, Settings, Overlay, Opacity, FlashLimit, FlashRate, Autostart, Quit };

const QString kOpaque60 = QStringLiteral("2576980377"); // 0.6 of 0xffffffff

QString run(const QString &program, const QStringList &args, int *code = nullptr)
{
    // Standard output comes first, then standard error, joined in one text, so a caller that wants
    // silence can test the whole result for being empty. A crash is told as code -1.
    QProcess p;
    p.setProcessEnvironment(xProcessEnvironment());
    p.start(program, args);
    p.waitForFinished(kPatienceMs);
    if (code) *code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
}

QString xprop(const QString &window, const QString &property)
{
    return run(QStringLiteral("xprop"), {QStringLiteral("-id"), window, property});
}

// A value of the options table, or "-" when the row or the table is missing.
QString option(const QString &folder, const QString &key)
{
    QString value = QStringLiteral("-");
    {
        // The inner block is needed: the query and the database handle must be gone before
        // removeDatabase(), or Qt warns that the connection is still in use. Removing the name
        // each time lets callers poll this function in a loop.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("o"));
        db.setDatabaseName(folder + QStringLiteral("/Velquin.MDB"));
        if (db.open()) {
            QSqlQuery q(db);
            q.prepare(QStringLiteral("SELECT 値 FROM ｵﾌﾟｼｮﾝ WHERE キー = ?"));
            q.addBindValue(key);
            if (q.exec() && q.next()) value = q.value(0).toString();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("o"));
    return value;
}

} // namespace

// Drives the real program from outside: xdotool sends clicks and keys, and the results are read
// from window properties, pixels, the database and the program's output. Every test gets a fresh
// folder from init(); those that use the menu call startTrayHost() before startProgram(), then
// choose(). The program acts in its own time, so its effects are mostly awaited with waitFor() and
// not read once.
class tst_Companion : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void menuItemsAct_data();
    void menuItemsAct();
    void overlayLetsClicksThrough();
    void settingsAndQuit();
    void pauseStopsAndResumes_data();
    void pauseStopsAndResumes();
    void pauseKeyHeldElsewhere();
    void withoutTrayHostNothingChanges();

private:
    bool startTrayHost();
    bool startProgram();
    QString trayIcon();
    QString displayWindow() { return m_program->waitWindow(QStringLiteral("V980628 \\(")); }
    bool choose(Item item);
    bool displayStill(const QString &window);

    QString m_folder;
    QString m_config;
    // A member and not a local, so that cleanup() can stop the host even when a failed QVERIFY has
    // left the test early.
    QProcess m_trayHost;
    std::unique_ptr<Program> m_program;
};

void tst_Companion::init()
{
    if (xDisplay().isEmpty()) QSKIP("no X server (VLQ_XVFB_DISPLAY)");
    m_folder = makeFolder(true, true);
    QVERIFY(!m_folder.isEmpty());
    // Lies inside the test's folder, so the start at login entry never reaches the user's real
    // configuration and goes away with the folder.
    m_config = m_folder + QStringLiteral("/config");
}

void tst_Companion::cleanup()
{
    // The program goes first, before the tray host that holds its icon and the folder that holds
    // its database.
    m_program.reset();
    if (m_trayHost.state() != QProcess::NotRunning) {
        m_trayHost.kill();
        m_trayHost.waitForFinished(kPatienceMs);
    }
    if (!m_folder.isEmpty()) removeFolder(m_folder);
    m_folder.clear();
}

bool tst_Companion::startTrayHost()
{
    m_trayHost.setProcessEnvironment(xProcessEnvironment());
    // A strip of 100 by 32 pixels in the top right corner. On a screen 1280 wide it covers x from
    // 1180 and y up to 32, well away from the window that overlayLetsClicksThrough() opens at
    // 300,300.
    m_trayHost.start(QStringLiteral("trayer"),
                     {QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--align"),
                      QStringLiteral("right"), QStringLiteral("--widthtype"),
                      QStringLiteral("pixel"), QStringLiteral("--width"), QStringLiteral("100"),
                      QStringLiteral("--height"), QStringLiteral("32")});
    if (!m_trayHost.waitForStarted(kPatienceMs)) return false;
    // Up once its panel shows; it owns the tray selection by then.
    return waitFor([&] {
        return !xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                         QStringLiteral("--pid"), QString::number(m_trayHost.processId())})
                    .isEmpty();
    });
}

bool tst_Companion::startProgram()
{
    // Replaces the Program of an earlier run, so a test may start the program twice on one folder.
    // The environment must be set before start(), since a running process would not see the
    // change.
    m_program = std::make_unique<Program>(m_folder);
    m_program->setEnv(QStringLiteral("XDG_CONFIG_HOME"), m_config);
    return m_program->start() && !displayWindow().isEmpty();
}

QString tst_Companion::trayIcon()
{
    // The icon's window is the program's small one named after it.
    return m_program->waitWindow([](const QString &w) {
        // The title alone isn't enough, as another window may carry it too; the width below 64
        // pixels singles out the icon.
        return Program::title(w) == QStringLiteral("Velquin") && Program::geometry(w).width() < 64;
    });
}

bool tst_Companion::choose(Item item)
{
    // Opens the icon's menu with the right button, walks to the item with the keyboard and waits
    // for the menu to close. True means only that the menu came and went: what the item did is for
    // the caller to check.
    const QString icon = trayIcon();
    if (icon.isEmpty()) return false;
    // Taken before the click, so that the menu can be told as a window that was not there. The
    // height above 100 keeps a small new window, such as a tooltip, from being taken for it.
    const QStringList shown = m_program->windows();
    const QSet<QString> before(shown.cbegin(), shown.cend());
    QString menu;
    const bool opened = repeatUntil(
        [&] {
            xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), icon,
                     QStringLiteral("8"), QStringLiteral("8"), QStringLiteral("click"),
                     QStringLiteral("3")});
        },
        [&] {
            for (const QString &w : m_program->windows())
                if (!before.contains(w) && Program::geometry(w).height() > 100) menu = w;
            return !menu.isEmpty();
        });
    if (!opened) return false;
    QStringList keys{QStringLiteral("key")};
    // The first Down lands on the first item, which is why the enum starts at 1: Overlay is 3 and
    // gives Down, Down, Down, Return. An item added to the menu needs its place in the enum, or
    // the later ones are missed by one.
    for (int i = 0; i < int(item); ++i)
        keys << QStringLiteral("Down");
    keys << QStringLiteral("Return");
    xdotool(keys);
    return waitFor([&] { return !m_program->windows().contains(menu); });
}

bool tst_Companion::displayStill(const QString &window)
{
    // Still: the same pixels at ten looks in a row, with no item among them.
    QImage last;
    // Counts grabs equal to the one before. The first has only a null image to compare with and
    // gives 0, so reaching 10 takes eleven equal grabs. Any change starts the count again, and so
    // does a failed grab, since two null images would otherwise pass as equal.
    int same = 0;
    return waitFor([&] {
        const QImage now = Program::grab(window);
        same = (!now.isNull() && now == last) ? same + 1 : 0;
        last = now;
        return same >= 10;
    });
}

void tst_Companion::menuItemsAct_data()
{
    QTest::addColumn<int>("item");
    QTest::addColumn<QString>("key");
    QTest::newRow("overlay") << int(Overlay) << "overlay";
    QTest::newRow("flash limit") << int(FlashLimit) << "flash_limit";
    QTest::newRow("start at login") << int(Autostart) << "autostart";
}

void tst_Companion::menuItemsAct()
{
    QFETCH(int, item);
    QFETCH(QString, key);
    QVERIFY(startTrayHost());
    QVERIFY2(startProgram(), qPrintable(m_program->state()));
    QVERIFY2(!trayIcon().isEmpty(), "no tray icon");
    const QString entry = m_config + QStringLiteral("/autostart/velquin.desktop");
    // The same item is chosen twice: the first time must store 1, the second 0. The row has to
    // stay with its 0, because option() gives "-" for a missing one.
    for (const bool on : {true, false}) {
        QVERIFY(choose(Item(item)));
        const QString want = on ? QStringLiteral("1") : QStringLiteral("0");
        QVERIFY2(waitFor([&] { return option(m_folder, key) == want; }),
                 qPrintable(option(m_folder, key)));
        if (item == Overlay) {
            // The window is made anew with its new flags.
            QString w;
            // The window is looked up again on each try, as an id found before the switch may
            // belong to the window that was replaced. The later checks use the id whose state
            // already fits.
            QVERIFY(waitFor([&] {
                w = displayWindow();
                return !w.isEmpty() &&
                       xprop(w, QStringLiteral("_NET_WM_STATE"))
                               .contains(QStringLiteral("_NET_WM_STATE_ABOVE")) == on;
            }));
            const QString opacity = xprop(w, QStringLiteral("_NET_WM_WINDOW_OPACITY"));
            if (on) {
                QVERIFY2(opacity.contains(kOpaque60), qPrintable(opacity));
                // As an overlay it fills the whole 1280 by 1024 screen and has no frame; switched
                // off, it must get its title bar back, seen as a top frame above 0.
                QVERIFY(waitFor([&] { return Program::geometry(w) == QRect(0, 0, 1280, 1024); }));
                QVERIFY(Program::frameExtents(w).isNull());
            } else {
                QVERIFY2(!opacity.contains(kOpaque60), qPrintable(opacity));
                QVERIFY(waitFor([&] { return Program::frameExtents(w).top() > 0; }));
            }
        } else if (item == Autostart) {
            QVERIFY(waitFor([&] { return QFile::exists(entry) == on; }));
            if (on) {
                int code = -1;
                // Exit code 0 is not enough: the validator must also print nothing, so a mere
                // warning fails the test.
                const QString said = run(QStringLiteral("desktop-file-validate"), {entry}, &code);
                QVERIFY2(code == 0 && said.trimmed().isEmpty(), qPrintable(said));
                QFile f(entry);
                QVERIFY(f.open(QIODevice::ReadOnly));
                const QString text = QString::fromUtf8(f.readAll());
                // The newlines on both sides make this match a whole line; an argument added after
                // the program's path would fail it.
                QVERIFY2(text.contains(QStringLiteral("\nExec=") +
                                       QStringLiteral(VLQ_VELQUIN_BINARY) + u'\n'),
                         qPrintable(text));
                // Either spelling of the folder will do, since the path of a temporary folder can
                // run through a symbolic link.
                QVERIFY2(text.contains(QStringLiteral("\nPath=") + QDir(m_folder).canonicalPath() +
                                       u'\n') ||
                             text.contains(QStringLiteral("\nPath=") + m_folder + u'\n'),
                         qPrintable(text));
            }
        }
    }
    QVERIFY(m_program->running());
}

void tst_Companion::overlayLetsClicksThrough()
{
    QVERIFY(startTrayHost());
    // A window of another program that tells each press it gets.
    QProcess below;
    below.setProcessEnvironment(xProcessEnvironment());
    const auto stopBelow = [&] {
        below.kill();
        below.waitForFinished(kPatienceMs);
    };
    // Stops xev on an early return as well. Declared after the process, it runs before the process
    // object is destroyed.
    const auto stopAtEnd = qScopeGuard(stopBelow);
    QString xev;
    const auto startBelow = [&] {
        below.start(QStringLiteral("xev"),
                    {QStringLiteral("-geometry"), QStringLiteral("200x150+300+300"),
                     QStringLiteral("-event"), QStringLiteral("button")});
        // xev names no process: found by its title.
        return below.waitForStarted(kPatienceMs) && waitFor([&] {
                   xev = xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                  QStringLiteral("--name"), QStringLiteral("^Event Tester$")})
                             .section(u'\n', 0, 0);
                   return !xev.isEmpty();
               });
    };
    // Its look on its own, then it is closed.
    QVERIFY(startBelow());
    const QRect r = Program::geometry(xev);
    QVERIFY(r.width() >= 100 && r.height() >= 100);
    // The reference picture: what these pixels look like when xev lies uncovered. It must be taken
    // before the overlay exists.
    const QImage own = screenAt(r);
    QVERIFY(!own.isNull());
    stopBelow();

    QVERIFY2(startProgram(), qPrintable(m_program->state()));
    QVERIFY(choose(Overlay));
    QVERIFY(waitFor([&] { return option(m_folder, QStringLiteral("overlay")) == u'1'; }));
    QString w;
    QVERIFY(waitFor([&] {
        w = displayWindow();
        return !w.isEmpty() && Program::geometry(w) == QRect(0, 0, 1280, 1024);
    }));
    // Opened after the overlay, the window still comes up below it: the screen there
    // is not that window's, at ten looks in a row.
    const auto overlayOnTop = [&](const char *what) {
        // One look that equals the reference sets the count back to 0, so a window that comes to
        // the front now and then is noticed too.
        int looks = 0;
        const bool onTop = waitFor([&] {
            looks = screenAt(r) != own ? looks + 1 : 0;
            return looks >= 10;
        });
        if (!onTop) qWarning("%s came over the overlay", what);
        return onTop;
    };
    QVERIFY(startBelow());
    // The later looks compare the pixels of r with the reference, which means something only if
    // the second xev stands exactly where the first one stood.
    QCOMPARE(Program::geometry(xev), r);
    QVERIFY(overlayOnTop("a window opened later"));

    // A press at a point of the overlay reaches the window below.
    const QPoint at = r.center();
    xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
             QStringLiteral("click"), QStringLiteral("1")});
    QString told;
    QVERIFY2(waitFor([&] {
                 // The output can arrive in pieces, so it is gathered; a word cut between two
                 // reads is still found.
                 told += QString::fromUtf8(below.readAllStandardOutput());
                 return told.contains(QStringLiteral("ButtonPress"));
             }),
             qPrintable(told));

    // Made the active one by the window manager, it still lies below.
    xdotool({QStringLiteral("windowactivate"), xev});
    QVERIFY(waitFor([&] { return xdotool({QStringLiteral("getactivewindow")}) == xev; }));
    QVERIFY(overlayOnTop("the active window"));
    QVERIFY(m_program->running());
}

void tst_Companion::settingsAndQuit()
{
    QVERIFY(startTrayHost());
    const QString file = m_folder + QStringLiteral("/Velquin.MDB");
    // Read before the program starts, to have the rows as they were before it could save anything.
    const auto stored = dumpTables(file).value(QStringLiteral("設定"));
    QVERIFY2(startProgram(), qPrintable(m_program->state()));
    const QString w = displayWindow();
    QVERIFY2(!w.isEmpty(), qPrintable(m_program->state()));
    // Moved, then ended from the menu: the place is saved as the close box saves it.
    xdotool({QStringLiteral("windowmove"), w, QStringLiteral("400"), QStringLiteral("300")});
    // At least 400 and not exactly 400, as the window manager's frame can push the contents
    // further right.
    QVERIFY(waitFor([&] { return Program::geometry(w).x() >= 400; }));
    QVERIFY(choose(Quit));
    QVERIFY(m_program->waitForExit());
    QVERIFY2(m_program->exitedWith(0), qPrintable(m_program->state()));
    const auto rows = dumpTables(file).value(QStringLiteral("設定"));
    // Must come before the next check, whose message takes the first row and needs one to be
    // there.
    QVERIFY(!rows.isEmpty());
    QVERIFY2(rows != stored, qPrintable(rows.first().join(u',')));

    // 設定 leaves the display for the settings, as its button does.
    QVERIFY2(startProgram(), qPrintable(m_program->state()));
    QVERIFY(choose(Settings));
    QVERIFY2(!m_program->waitWindow(QStringLiteral("ﾒｯｾｰｼﾞ設定")).isEmpty(),
             qPrintable(m_program->state()));
}

void tst_Companion::pauseStopsAndResumes_data()
{
    QTest::addColumn<QString>("by");
    QTest::newRow("tray menu") << "tray";
    QTest::newRow("Escape") << "Escape";
    // Grabbed on the whole display: no window of the program needs the keyboard.
    QTest::newRow("Pause key") << "Pause";
}

void tst_Companion::pauseStopsAndResumes()
{
    QFETCH(QString, by);
    QVERIFY(startTrayHost());
    QVERIFY2(startProgram(), qPrintable(m_program->state()));
    const QString w = displayWindow();
    QString first;
    // Waits for a caption with a valid time first. Without it, a display that has not begun yet
    // would pass as a stopped one.
    QVERIFY(m_program->waitTitle(
        w, [&](const QString &t) { return captionTime(t).isValid(); }, kPatienceMs, &first));
    if (by == QStringLiteral("Escape"))
        QVERIFY(Program::key(w, QStringLiteral("Escape")));
    else if (by == QStringLiteral("Pause"))
        xdotool({QStringLiteral("key"), QStringLiteral("Pause")});
    else
        QVERIFY(choose(Pause));
    QVERIFY2(displayStill(w), "the display still changes");
    const QString paused = Program::title(w);
    // The Pause key must undo itself. The tray and Escape rows both resume from the menu, so a
    // stop made with Escape must be one that the menu item can lift.
    if (by == QStringLiteral("Pause"))
        xdotool({QStringLiteral("key"), QStringLiteral("Pause")});
    else
        QVERIFY(choose(Pause)); // now 再開
    // A new title with a valid time proves that the display moves on; displayStill() has shown
    // that it stood still at the old one.
    QVERIFY2(m_program->waitTitle(
                 w, [&](const QString &t) { return t != paused && captionTime(t).isValid(); }),
             qPrintable(paused));
}

void tst_Companion::pauseKeyHeldElsewhere()
{
    // A second copy (of another folder) finds the key grabbed by the first: it goes
    // on without it and says nothing, and the key still stops the first.
    QVERIFY2(startProgram(), qPrintable(m_program->state()));
    const QString w = displayWindow();
    QVERIFY(m_program->waitTitle(w, [&](const QString &t) { return captionTime(t).isValid(); }));
    const QString otherFolder = makeFolder(true, true);
    QVERIFY(!otherFolder.isEmpty());
    // Declared before the second program, so it runs after that one's destructor and the folder is
    // not removed under it.
    const auto removeOther = qScopeGuard([&] { removeFolder(otherFolder); });
    Program other(otherFolder);
    other.setEnv(QStringLiteral("XDG_CONFIG_HOME"), otherFolder + QStringLiteral("/config"));
    QVERIFY(other.start());
    const QString w2 = other.waitWindow(QStringLiteral("V980628 \\("));
    QVERIFY2(!w2.isEmpty(), qPrintable(other.state()));
    QVERIFY(other.waitTitle(w2, [&](const QString &t) { return captionTime(t).isValid(); }));

    xdotool({QStringLiteral("key"), QStringLiteral("Pause")});
    QVERIFY2(displayStill(w), "the first copy still changes");
    // Read after the key press, so a later title shows that the second copy went on past it.
    const QString moving = Program::title(w2);
    QVERIFY2(other.waitTitle(
                 w2, [&](const QString &t) { return t != moving && captionTime(t).isValid(); }),
             qPrintable(moving));
    QVERIFY(other.close(w2));
    QVERIFY(other.waitForExit());
    QVERIFY(other.exitedWith(0));
    // Nothing more than the first copy says, which holds the key.
    const QStringList own = m_program->output().split(u'\n', Qt::SkipEmptyParts);
    // Whole lines are compared: a line that the first copy did not print as well, such as a
    // complaint about the key, fails the test.
    for (const QString &line : other.output().split(u'\n', Qt::SkipEmptyParts))
        QVERIFY2(own.contains(line), qPrintable(line));
}

void tst_Companion::withoutTrayHostNothingChanges()
{
    QVERIFY2(startProgram(), qPrintable(m_program->state()));
    const QString w = displayWindow();
    QVERIFY(m_program->waitTitle(w, [&](const QString &t) { return captionTime(t).isValid(); }));
    // The display must be the program's sole window, which rules out an icon left floating without
    // a tray and a message box about it.
    QCOMPARE(m_program->windows(), QStringList{w});
    QVERIFY(m_program->close(w));
    QVERIFY(m_program->waitForExit());
    QVERIFY(m_program->exitedWith(0));
    const QString said = m_program->output();
    QVERIFY2(!said.contains(QStringLiteral("QSystemTrayIcon")), qPrintable(said));
    QStringList lines = said.split(u'\n', Qt::SkipEmptyParts);
    lines.removeDuplicates();
    // No line may come twice: A, B, A shrinks from 3 lines to 2 and fails.
    QCOMPARE(lines.size(), said.split(u'\n', Qt::SkipEmptyParts).size());
    // No option was chosen: the database has no table of them.
    QVERIFY(
        !dumpTables(m_folder + QStringLiteral("/Velquin.MDB")).contains(QStringLiteral("ｵﾌﾟｼｮﾝ")));
}

VLQ_X_TEST_MAIN(tst_Companion)
#include "tst_companion.moc"
