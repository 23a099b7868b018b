#pragma once

// The real velquin program on the test command's X server (VLQ_XVFB_DISPLAY),
// under its window manager, seen and driven from outside: windows found by the
// program's process id, their titles as the window manager reads them, their
// pixels, and real key and mouse events through xdotool.
//
// Nothing here waits a fixed time for the program: every wait polls what it waits
// for, up to kPatienceMs, and an action whose effect does not come is repeated.

#include <QCoreApplication>
#include <QDateTime>
#include <QImage>
#include <QMap>
#include <QMargins>
#include <QProcess>
#include <QRect>
#include <QGuiApplication>
#include <QString>
#include <QStringList>
#include <QTest>

#include <functional>

namespace vlq::test {

// The longest a test waits for the program to get somewhere. Generous: a loaded
// machine or a sanitizer build is many times slower than an idle one, and a test
// that passes never waits it out.
constexpr int kPatienceMs = 60000;

// The display of the test command, or empty (the test then skips).
QString xDisplay();

// Polls pass() until it holds; false when ms passed first.
bool waitFor(const std::function<bool()> &pass, int ms = kPatienceMs);

// Does act, then again every few seconds, until seen() holds; false when ms passed
// first. For an action that may be lost and does no harm when given twice.
bool repeatUntil(const std::function<void()> &act, const std::function<bool()> &seen,
                 int ms = kPatienceMs);

// A new folder that stays until removeFolder(); with the default database made
// by the program's own check (then changed by sql), and the sample media, when
// asked. Empty when a file could not be copied there.
QString makeFolder(bool withDatabase, bool withMedia, const QStringList &sql = {});
void removeFolder(const QString &folder);

// Every row of every table, as text, for comparing a database before and after.
QMap<QString, QList<QStringList>> dumpTables(const QString &file);
// PRAGMA integrity_check's answer ("ok" for a sound file).
QString integrity(const QString &file);

// The display window's caption is "<component message> V<version> (MM-dd-yyyy HH:mm:ss) ...",
// stamped when an item is shown: its component message, and the time of that item
// (invalid when the title is no such caption).
QString captionPart(const QString &title);
QDateTime captionTime(const QString &title);

class Program
{
public:
    // unprivileged: runs as the user nobody when the tests run as root.
    explicit Program(QString folder, bool unprivileged = false);
    ~Program(); // kills it if it still runs

    bool start();
    // Set before start(): one more variable in the program's environment.
    void setEnv(const QString &name, const QString &value) { m_env.insert(name, value); }
    QProcess &process() { return m_process; }
    bool running() const { return m_process.state() != QProcess::NotRunning; }
    // Waits for the end; false on a timeout.
    bool waitForExit(int ms = kPatienceMs);
    // Normal exit with this code (never a crash or a signal).
    bool exitedWith(int code) const;
    QString output(); // what it wrote on stderr so far
    // What the test sees of it, for a failure message: running with these windows and
    // titles, or how it ended; and its stderr so far.
    QString state();

    // Visible top-level windows of the program.
    QStringList windows() const;
    // Waits, while the program runs, for a visible window of it that passes.
    QString waitWindow(const std::function<bool(const QString &window)> &pass,
                       int ms = kPatienceMs);
    // ... whose title matches the pattern (a regular expression).
    QString waitWindow(const QString &titlePattern, int ms = kPatienceMs);
    // Waits, while the program runs and the window stands, for its title to pass;
    // the last title read goes to *last.
    bool waitTitle(const QString &window, const std::function<bool(const QString &title)> &pass,
                   int ms = kPatienceMs, QString *last = nullptr);

    // Gives the keys to a message box until it is gone (a key may be lost, or come
    // before the box takes input); false when it still stands after ms.
    bool answer(const QString &box, const QString &keys, int ms = kPatienceMs);
    // Closes the window through the window manager, again until it is gone or the
    // program ended; false when it still stands after ms, or when another window of the
    // program came up meanwhile (a message box, which the caller answers).
    bool close(const QString &window, int ms = kPatienceMs);

    static QString title(const QString &window);  // as the window manager shows it
    static QString name(const QString &window);   // _NET_WM_NAME, as the program set it
    static QRect geometry(const QString &window); // the client area, on the screen
    // What the window manager adds around the client area (its title bar is the top).
    static QMargins frameExtents(const QString &window);
    static QImage grab(const QString &window);    // the client area's pixels
    // Makes the window the active one (the one with the keyboard), waiting until the
    // window manager reports it so; false when it did not become so within ms.
    static bool activate(const QString &window, int ms = kPatienceMs / 4);
    // Input goes out only once the window is active; false when it never became so.
    static bool key(const QString &window, const QString &keys);
    static bool type(const QString &window, const QString &text);
    // A button (1 left, 3 right) at window coordinates, with a modifier held ("shift") if given.
    static bool click(const QString &window, QPoint at, int button = 1,
                      const QString &modifier = {});
    // One close through the window manager's own key binding (alt+F4), given only while
    // the window itself is active: not to a message box that has come up over it.
    static bool closeByWindowManager(const QString &window);

private:
    QString m_folder;
    bool m_unprivileged;
    QProcess m_process;
    QString m_stderr;
    QMap<QString, QString> m_env;
};

// The environment of what a test starts on its X server.
QProcessEnvironment xProcessEnvironment();

// Runs xdotool on the test display; its standard output, trimmed.
QString xdotool(const QStringList &args, int *exitCode = nullptr);

// The exit status of a suite that drives the program: its failures, or, when there is
// no X server and so the cases that start the program skipped, CTest's skip code.
inline int xSuiteResult(int failures)
{
    if (failures != 0) return failures;
    if (!xDisplay().isEmpty()) return 0;
#ifdef VLQ_X_SKIP_CODE
    qInfo("no private X server (the test command starts one): the program was not started");
    return VLQ_X_SKIP_CODE;
#else
    return 0;
#endif
}

} // namespace vlq::test

// QTEST_GUILESS_MAIN for the suites that drive the program, with xSuiteResult's status
// (a QGuiApplication, so that a suite may measure text as the window manager draws it).
#define VLQ_X_TEST_MAIN(TestObject)                                                                \
    int main(int argc, char *argv[])                                                               \
    {                                                                                              \
        QTest::Internal::callInitMain<TestObject>();                                               \
        QGuiApplication app(argc, argv);                                                           \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                   \
        TestObject tc;                                                                             \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return vlq::test::xSuiteResult(QTest::qExec(&tc, argc, argv));                             \
    }
