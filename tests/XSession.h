#pragma once

// The real velquin program on the test command's X server (VLQ_XVFB_DISPLAY),
// under its window manager, seen and driven from outside: windows found by the
// program's process id, their titles as the window manager reads them, their
// pixels, and real key and mouse events through xdotool.

#include <QImage>
#include <QMap>
#include <QMargins>
#include <QProcess>
#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>

namespace vlq::test {

// The display of the test command, or empty (the test then skips).
QString xDisplay();

// A new folder that stays until removeFolder(); with the default database made
// by the program's own check (then changed by sql), and the sample media, when
// asked. Empty when a file could not be copied there.
QString makeFolder(bool withDatabase, bool withMedia, const QStringList &sql = {});
void removeFolder(const QString &folder);

// Every row of every table, as text, for comparing a database before and after.
QMap<QString, QList<QStringList>> dumpTables(const QString &file);
// PRAGMA integrity_check's answer ("ok" for a sound file).
QString integrity(const QString &file);

class Program
{
public:
    // unprivileged: runs as the user nobody when the tests run as root.
    explicit Program(QString folder, bool unprivileged = false);
    ~Program(); // kills it if it still runs

    bool start();
    QProcess &process() { return m_process; }
    bool running() const { return m_process.state() != QProcess::NotRunning; }
    // Waits for the end; false on a timeout.
    bool waitForExit(int ms);
    // Normal exit with this code (never a crash or a signal).
    bool exitedWith(int code) const;
    QString output(); // what it wrote on stderr so far

    // Visible top-level windows of the program.
    QStringList windows() const;
    // Waits, while the program runs, for a visible window of it that passes.
    QString waitWindow(const std::function<bool(const QString &window)> &pass, int ms = 15000);
    // ... whose title matches the pattern (a regular expression).
    QString waitWindow(const QString &titlePattern, int ms = 15000);

    static QString title(const QString &window);  // as the window manager shows it
    static QString name(const QString &window);   // _NET_WM_NAME, as the program set it
    static QRect geometry(const QString &window); // the client area, on the screen
    // What the window manager adds around the client area (its title bar is the top).
    static QMargins frameExtents(const QString &window);
    static QImage grab(const QString &window);    // the client area's pixels
    static void key(const QString &window, const QString &keys);
    static void type(const QString &window, const QString &text);
    // A button (1 left, 3 right) at window coordinates, with a modifier held ("shift") if given.
    static void click(const QString &window, QPoint at, int button = 1,
                      const QString &modifier = {});
    static void closeByWindowManager(const QString &window);

private:
    QString m_folder;
    bool m_unprivileged;
    QProcess m_process;
};

// Runs xdotool on the test display; its standard output, trimmed.
QString xdotool(const QStringList &args, int *exitCode = nullptr);

} // namespace vlq::test
