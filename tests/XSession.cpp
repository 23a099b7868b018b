/*
 * Starts the program as a child process on the test's X display and watches and drives it with
 * command-line tools. Each look at a window runs a tool through run() and parses its output, so
 * window ids travel as text. Keys, text and clicks first pass through activate(), which waits for
 * the focus. The waits of a Program poll against a deadline and also stop when the process ends.
 * Free functions prepare the folder the program runs in and dump its database for comparison.
 */
#include "XSession.h"

#include "TestSupport.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QThread>

#include <optional>

#include <unistd.h>

namespace vlq::test {

namespace {

QProcessEnvironment xEnvironment()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), xDisplay());
    // A platform plugin chosen for the test process must not be inherited, since the program has
    // to open real X windows.
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    return env;
}

// Runs one tool to its end and returns what it wrote on standard output. A tool still running
// after 15000 ms is killed, which counts as a crash and so gives the exit code -1.
QByteArray run(const QString &program, const QStringList &args, int *exitCode = nullptr)
{
    QProcess p;
    p.setProcessEnvironment(xEnvironment());
    p.start(program, args);
    if (!p.waitForFinished(15000)) {
        p.kill();
        p.waitForFinished();
    }
    if (exitCode) *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return p.readAllStandardOutput();
}

// A text property's bytes as numbers: no locale can garble them on the way.
// Nothing when the window has no such property.
std::optional<QString> textProperty(const QString &window, const QString &property)
{
    // The format prints each byte as a decimal number, so the text Hi arrives as " = 72, 105" and
    // is rebuilt from the numbers after the equals sign.
    const QString out = QString::fromUtf8(
        run(QStringLiteral("xprop"),
            {QStringLiteral("-id"), window, QStringLiteral("-notype"), QStringLiteral("-f"),
             property, QStringLiteral("8i"), QStringLiteral(" = $0+\n"), property}));
    const qsizetype eq = out.indexOf(u'=');
    if (eq < 0) return std::nullopt;
    QByteArray bytes;
    for (const QString &n : out.mid(eq + 1).split(u',', Qt::SkipEmptyParts)) {
        bool ok = false;
        const int v = n.trimmed().toInt(&ok);
        // The format is signed, so bytes from 0x80 up come as negative numbers; the mask restores
        // them: -29 & 0xff is 227.
        if (ok) bytes.append(char(v & 0xff));
    }
    return QString::fromUtf8(bytes);
}

// Pause between two looks at what is awaited.
constexpr int kPollMs = 50;
// How long an action (a key to a box, a close) is given to show its effect before it is
// given again.
constexpr int kRetryMs = 3000;

// The window exists and is mapped (shown) on the screen.
bool viewable(const QString &window)
{
    int code = 0;
    const QByteArray out = run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), window}, &code);
    return code == 0 && out.contains("IsViewable");
}

bool sameWindow(const QString &a, const QString &b)
{
    bool okA = false, okB = false;
    // Base 0 accepts both notations the tools use, so "0x10" equals "16". Text that is no number,
    // such as the empty output of a failed query, matches nothing.
    const qulonglong ia = a.toULongLong(&okA, 0), ib = b.toULongLong(&okB, 0);
    return okA && okB && ia == ib;
}

} // namespace

QString xDisplay()
{
    return qEnvironmentVariable("VLQ_XVFB_DISPLAY");
}

QProcessEnvironment xProcessEnvironment() { return xEnvironment(); }

QString xdotool(const QStringList &args, int *exitCode)
{
    return QString::fromUtf8(run(QStringLiteral("xdotool"), args, exitCode)).trimmed();
}

bool waitFor(const std::function<bool()> &pass, int ms)
{
    const QDeadlineTimer deadline(ms);
    // The condition is tested before the deadline, so it gets one look even with ms 0 and a last
    // one after the final pause.
    while (!pass()) {
        if (deadline.hasExpired()) return false;
        QTest::qWait(kPollMs); // events are handled meanwhile (process output, for one)
    }
    return true;
}

bool repeatUntil(const std::function<void()> &act, const std::function<bool()> &seen, int ms)
{
    const QDeadlineTimer deadline(ms);
    while (true) {
        act();
        // Each round waits for the effect for 3000 ms or for what is left. With ms 7000 and a
        // quick act, the rounds last about 3000, 3000 and 1000 ms, so act runs three times.
        const QDeadlineTimer again(std::min<qint64>(kRetryMs, deadline.remainingTime()));
        if (waitFor(seen, int(again.remainingTime()))) return true;
        if (deadline.hasExpired()) return false;
    }
}

QString captionPart(const QString &title)
{
    // The first group is greedy, so the last version mark in the title ends the name; a name that
    // itself contains such a mark is kept whole.
    static const QRegularExpression re(QStringLiteral("^(.*) V\\d{6} \\("));
    const auto m = re.match(title);
    return m.hasMatch() ? m.captured(1) : QString();
}

QDateTime captionTime(const QString &title)
{
    // The pattern includes the space after the closing bracket, so a caption that stops at the
    // bracket gives an invalid time.
    static const QRegularExpression re(
        QStringLiteral(" V\\d{6} \\((\\d\\d-\\d\\d-\\d{4} \\d\\d:\\d\\d:\\d\\d)\\) "));
    const auto m = re.match(title);
    return m.hasMatch()
               ? QDateTime::fromString(m.captured(1), QStringLiteral("MM-dd-yyyy HH:mm:ss"))
               : QDateTime();
}

QString makeFolder(bool withDatabase, bool withMedia, const QStringList &sql)
{
    // Used only to create a folder with a unique name; without auto-removal it outlives this
    // function.
    QTemporaryDir keep;
    keep.setAutoRemove(false);
    const QString folder = keep.path();
    // Open to everyone, because the program may run as another user than the test and must create
    // files here.
    QFile::setPermissions(
        folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                    QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther |
                    QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup);
    if (!withDatabase && !withMedia) return folder;
    // The database is made inside a Sandbox, as that step needs its current directory and scripted
    // dialogs. The Sandbox folder vanishes on return, so its files are copied out first.
    Sandbox sb;
    if (withDatabase) sb.createDefaultDatabase();
    if (!sql.isEmpty()) rawExec(sb.path(QStringLiteral("Velquin.MDB")), sql);
    if (withMedia) sb.copySampleMedia();
    for (const QString &name : QDir(sb.path()).entryList(QDir::Files)) {
        const QString to = QDir(folder).filePath(name);
        if (!QFile::copy(sb.path(name), to)) {
            removeFolder(folder);
            return {};
        }
        QFile::setPermissions(to, QFile::permissions(to) | QFileDevice::WriteOther |
                                      QFileDevice::ReadOther);
    }
    return folder;
}

void removeFolder(const QString &folder)
{
    QDir(folder).removeRecursively();
}

QMap<QString, QList<QStringList>> dumpTables(const QString &file)
{
    QMap<QString, QList<QStringList>> out;
    const QList<QStringList> tables = rawRows(
        file, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"));
    // Tables come sorted by name and rows by rowid, so two dumps of the same content compare
    // equal.
    for (const QStringList &t : tables)
        out.insert(
            t.first(),
            rawRows(file, QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid").arg(t.first())));
    return out;
}

QString integrity(const QString &file)
{
    const QList<QStringList> rows = rawRows(file, QStringLiteral("PRAGMA integrity_check"));
    // The check returns one row for each problem it finds; only the first is reported.
    return rows.isEmpty() ? QString() : rows.first().join(u' ');
}

Program::Program(QString folder, bool unprivileged)
    : m_folder(std::move(folder)), m_unprivileged(unprivileged)
{}

Program::~Program()
{
    if (running()) {
        m_process.kill();
        // Waits for the killed process, so that it is normally gone before the caller removes its
        // folder.
        m_process.waitForFinished(kPatienceMs);
    }
}

bool Program::start()
{
    QProcessEnvironment env = xEnvironment();
    for (auto i = m_env.cbegin(); i != m_env.cend(); ++i)
        env.insert(i.key(), i.value());
    m_process.setWorkingDirectory(m_folder);
    // Only root can switch to another user; otherwise the program simply runs as the current one.
    if (m_unprivileged && ::geteuid() == 0) {
        // The home and runtime folders inherited from root are closed to nobody, so both point to
        // the program's own folder. They are set last and win over the same names given to
        // setEnv().
        env.insert(QStringLiteral("HOME"), m_folder);
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_folder);
        m_process.setProcessEnvironment(env);
        // setpriv replaces itself with the program, so the process id stays the one windows()
        // searches for.
        m_process.start(QStringLiteral("setpriv"),
                        {QStringLiteral("--reuid=nobody"), QStringLiteral("--regid=nogroup"),
                         QStringLiteral("--clear-groups"), QStringLiteral(VLQ_VELQUIN_BINARY)});
    } else {
        m_process.setProcessEnvironment(env);
        m_process.start(QStringLiteral(VLQ_VELQUIN_BINARY), {});
    }
    return m_process.waitForStarted(kPatienceMs);
}

bool Program::waitForExit(int ms)
{
    // The state is checked first, because waitForFinished() returns false for a process that has
    // already ended.
    return m_process.state() == QProcess::NotRunning || m_process.waitForFinished(ms);
}

bool Program::exitedWith(int code) const
{
    return m_process.state() == QProcess::NotRunning &&
           m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == code;
}

QString Program::output()
{
    // Reading empties the process's buffer, so the text is collected in m_stderr and each call
    // returns all of it from the start.
    m_stderr += QString::fromUtf8(m_process.readAllStandardError());
    return m_stderr;
}

QString Program::state()
{
    QString seen;
    if (running()) {
        QStringList shown;
        for (const QString &w : windows())
            shown << QStringLiteral("%1 \"%2\"").arg(w, title(w));
        seen = shown.isEmpty()
                   ? QStringLiteral("running, no window shown")
                   : QStringLiteral("running, windows ") + shown.join(QStringLiteral(", "));
    } else if (m_process.exitStatus() == QProcess::CrashExit) {
        seen = QStringLiteral("ended by a signal");
    } else {
        seen = QStringLiteral("ended with exit code %1").arg(m_process.exitCode());
    }
    const QString err = output().trimmed();
    return err.isEmpty() ? seen : seen + QStringLiteral("; stderr: ") + err;
}

QStringList Program::windows() const
{
    // Without a running process there is no process id to search for.
    if (!running()) return {};
    // --all: the process id and the (empty) name must both match.
    return xdotool({QStringLiteral("search"), QStringLiteral("--all"),
                    QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                    QString::number(m_process.processId()), QStringLiteral("--name"),
                    QStringLiteral("")})
        .split(u'\n', Qt::SkipEmptyParts);
}

QString Program::waitWindow(const std::function<bool(const QString &window)> &pass, int ms)
{
    const QDeadlineTimer deadline(ms);
    while (running()) {
        // The windows are looked at before the deadline is checked, so a window already there is
        // found even with ms 0. An empty result means a timeout or that the program ended.
        for (const QString &w : windows())
            if (pass(w)) return w;
        if (deadline.hasExpired()) break;
        m_process.waitForFinished(kPollMs); // returns at once when the program ends
    }
    return {};
}

QString Program::waitWindow(const QString &titlePattern, int ms)
{
    const QRegularExpression re(titlePattern);
    return waitWindow([&](const QString &w) { return re.match(title(w)).hasMatch(); }, ms);
}

bool Program::waitTitle(const QString &window,
                        const std::function<bool(const QString &title)> &pass, int ms,
                        QString *last)
{
    const QDeadlineTimer deadline(ms);
    while (running()) {
        const QString t = title(window);
        if (last) *last = t;
        if (pass(t)) return true;
        // An empty title alone does not end the wait, as a window may not have its title yet; it
        // ends early only when the window is also no longer viewable.
        if (deadline.hasExpired() || (t.isEmpty() && !viewable(window))) break;
        m_process.waitForFinished(kPollMs);
    }
    return false;
}

// Also true when the program ends, since its box is then gone too. The result of key() is ignored,
// because a failed attempt is simply repeated. One attempt may wait up to 15000 ms for the focus,
// so the call can last longer than ms.
bool Program::answer(const QString &box, const QString &keys, int ms)
{
    const QDeadlineTimer deadline(ms);
    // Starts expired, so the keys go out in the first round and then again after each 3000 ms.
    QDeadlineTimer again(0);
    while (running() && viewable(box)) {
        if (deadline.hasExpired()) return false;
        if (again.hasExpired()) {
            key(box, keys);
            again.setRemainingTime(kRetryMs);
        }
        m_process.waitForFinished(kPollMs);
    }
    return true;
}

bool Program::close(const QString &window, int ms)
{
    const QDeadlineTimer deadline(ms);
    QDeadlineTimer again(0);
    while (running()) {
        const QStringList shown = windows();
        if (!shown.contains(window)) return true;
        // Any second visible window ends the attempt, including one that was open before the call,
        // so no further close is sent while a message box waits for its answer.
        if (shown.size() > 1 || deadline.hasExpired()) return false;
        if (again.hasExpired()) {
            closeByWindowManager(window);
            again.setRemainingTime(kRetryMs);
        }
        m_process.waitForFinished(kPollMs);
    }
    return true;
}

QString Program::title(const QString &window)
{
    // What the window manager shows: its own visible name when it set one.
    if (auto visible = textProperty(window, QStringLiteral("_NET_WM_VISIBLE_NAME")))
        return *visible;
    return name(window);
}

QString Program::name(const QString &window)
{
    // A missing property and an empty name both give an empty text here.
    return textProperty(window, QStringLiteral("_NET_WM_NAME")).value_or(QString());
}

QRect Program::geometry(const QString &window)
{
    QRect r;
    const QString shell =
        xdotool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), window});
    // The tool prints lines such as X=10 and WIDTH=300. Moving an edge keeps the size and setting
    // a size keeps the left and top edges, so the lines may come in any order. Without such lines
    // the rectangle stays null.
    for (const QString &line : shell.split(u'\n')) {
        const auto kv = line.split(u'=');
        if (kv.size() != 2) continue;
        const int v = kv.at(1).toInt();
        if (kv.at(0) == QStringLiteral("X")) r.moveLeft(v);
        if (kv.at(0) == QStringLiteral("Y")) r.moveTop(v);
        if (kv.at(0) == QStringLiteral("WIDTH")) r.setWidth(v);
        if (kv.at(0) == QStringLiteral("HEIGHT")) r.setHeight(v);
    }
    return r;
}

QMargins Program::frameExtents(const QString &window)
{
    // "_NET_FRAME_EXTENTS(CARDINAL) = left, right, top, bottom"
    const QString out =
        QString::fromUtf8(run(QStringLiteral("xprop"), {QStringLiteral("-id"), window,
                                                        QStringLiteral("_NET_FRAME_EXTENTS")}));
    const qsizetype eq = out.indexOf(u'=');
    const QStringList v = eq < 0 ? QStringList() : out.mid(eq + 1).split(u',');
    if (v.size() != 4) return {};
    // X lists left, right, top, bottom, but QMargins takes left, top, right, bottom. So "1, 2, 20,
    // 3" becomes left 1, top 20, right 2, bottom 3.
    return QMargins(v.at(0).trimmed().toInt(), v.at(2).trimmed().toInt(), v.at(1).trimmed().toInt(),
                    v.at(3).trimmed().toInt());
}

QImage Program::grab(const QString &window)
{
    // The picture comes through standard output without a file; output that is no PNG gives a null
    // image.
    return QImage::fromData(
        run(QStringLiteral("import"), {QStringLiteral("-window"), window, QStringLiteral("png:-")}),
        "PNG");
}

bool Program::activate(const QString &window, int ms)
{
    // Not windowactivate --sync: it waits without a limit, and for ever when the window
    // manager gives the focus to a box over the window instead.
    const QDeadlineTimer deadline(ms);
    QDeadlineTimer again(0);
    while (true) {
        // Asked before anything is sent, so a window that is already active gets no request. A
        // window that is no longer viewable ends the wait at once.
        if (sameWindow(xdotool({QStringLiteral("getactivewindow")}), window)) return true;
        if (deadline.hasExpired() || !viewable(window)) return false;
        if (again.hasExpired()) {
            xdotool({QStringLiteral("windowactivate"), window});
            again.setRemainingTime(1000);
        }
        // Sleeps without handling events: this function is static and has no process to wait on.
        QThread::msleep(kPollMs);
    }
}

bool Program::key(const QString &window, const QString &keys)
{
    if (!activate(window)) return false;
    // Held modifiers are released for the key, so it arrives as written. True means that it was
    // sent, not that the window acted on it.
    xdotool({QStringLiteral("key"), QStringLiteral("--clearmodifiers"), keys});
    return true;
}

bool Program::type(const QString &window, const QString &text)
{
    if (!activate(window)) return false;
    // The pause of 50 ms between characters counts towards the 15000 ms limit of run(), so a text
    // must stay well below 300 characters.
    xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("50"), text});
    return true;
}

bool Program::click(const QString &window, QPoint at, int button, const QString &modifier)
{
    if (!activate(window)) return false;
    // Move, modifier, click and release form one xdotool command, in this order, so the modifier
    // is down during the click and released by the same command.
    QStringList args{QStringLiteral("mousemove"), QStringLiteral("--window"), window,
                     QString::number(at.x()), QString::number(at.y())};
    if (!modifier.isEmpty()) args << QStringLiteral("keydown") << modifier;
    args << QStringLiteral("click") << QString::number(button);
    if (!modifier.isEmpty()) args << QStringLiteral("keyup") << modifier;
    xdotool(args);
    return true;
}

bool Program::closeByWindowManager(const QString &window)
{
    // The close of the window manager's own key binding, as a user would give it.
    return key(window, QStringLiteral("alt+F4"));
}

} // namespace vlq::test
