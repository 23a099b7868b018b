// Plays the default messages for 12 hours of simulated time: every disc kind,
// the steps of Velquin and ポケ(^^), a schedule that changes the message every
// ten minutes, and 設定 and back every minute (choosing the next message and
// switching the schedule on and off). Prints the peak memory after the first
// round of all of them, after 1 h, 6 h and at the end, and the coroutines and
// timers alive at the end, while playing and after the window has gone.
//
// The run is made twice, each in a child process: once as the program runs, and
// once with Qt's pixmap cache switched off. Qt 6.4 keeps every text key that
// cache was ever given, also after the pixmap is gone, and its style's keys
// carry the palette's serial number, which is new for each new window; the
// windows are shown again instead (app/Navigator), so 設定 and back leaves no
// keys behind. The second run measures the growth of everything else, our own
// memory included. Of that, about 0.1 kB a round trip is the offscreen platform's
// own: it keeps a note of every native window it was given, and a window that is
// closed loses its native window and gets a new one when shown again.
//
// bench_soak [hours] [--pixmap-cache=on|off]: one run in this process.
#include "app/Navigator.h"
#include "app/StartUp.h"
#include "app/core/SetCore.h"
#include "db/Database.h"
#include "db/DbCheck.h"
#include "db/Schema.h"
#include "display/VLQ_M.h"
#include "frame/VLQ_F.h"
#include "platform/AppContext.h"
#include "platform/Coro.h"
#include "platform/Dialogs.h"
#include "platform/Program.h"
#include "platform/WavePlayer.h"
#include "platform/qt/Fonts.h"
#include "platform/qt/QtWavePlayer.h"
#include "platform/qt/ScreenConnection.h"
#include "screens/VLQ_0.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPixmapCache>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <malloc.h>

using namespace vlq;

namespace {

struct Counts
{
    long long items = 0, sounds = 0, parts = 0, schedules = 0;
};
Counts g_counts;

struct CountingPlayer final : WavePlayer
{
    void open() override {}
    void play(const QString &) override { ++g_counts.sounds; }
    void close() override {}
};

// kB from /proc/self/status ("VmHWM" is the peak resident size, "VmRSS" the current one).
long statusKb(const char *key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    const QByteArray prefix = QByteArray(key) + ':';
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').first().toLong();
    return -1;
}

double cpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// Qt's style caches pixmaps (up to its limit) and empties the cache on a timer of real time,
// which hardly passes here; it is emptied before each measurement instead.
long heapKb()
{
    QPixmapCache::clear();
    return long(mallinfo2().uordblks / 1024);
}

void settle()
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QString hhmm(int minute)
{
    minute %= 24 * 60;
    return QStringLiteral("%1%2")
        .arg(minute / 60, 2, 10, QChar(u'0'))
        .arg(minute % 60, 2, 10, QChar(u'0'));
}

void printMemory(const char *when)
{
    const long heap = heapKb();
    std::printf("%-22s peak %6ld kB, resident %6ld kB, heap in use %6ld kB\n", when,
                statusKb("VmHWM"), statusKb("VmRSS"), heap);
    std::fflush(stdout);
}

// Both runs, one after the other, in children of this process.
int runBoth(const char *self, int hours)
{
    int worst = 0;
    for (const char *mode : {"on", "off"}) {
        std::printf("== Qt's pixmap cache %s ==\n", mode);
        std::fflush(stdout);
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(
            QString::fromLocal8Bit(self),
            {QString::number(hours), QStringLiteral("--pixmap-cache=") + QLatin1String(mode)});
        if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit) {
            std::fprintf(stderr, "the run with the pixmap cache %s did not finish\n", mode);
            return 1;
        }
        worst = std::max(worst, child.exitCode());
    }
    return worst;
}

} // namespace

int main(int argc, char *argv[])
{
    int hours = 12;
    const char *cacheMode = nullptr;
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (arg.startsWith("--pixmap-cache="))
            cacheMode = argv[i] + std::strlen("--pixmap-cache=");
        else
            hours = std::max(1, std::atoi(argv[i]));
    }
    if (!cacheMode) {
        QCoreApplication app(argc, argv);
        return runBoth(argv[0], hours);
    }
    const bool cacheOn = std::strcmp(cacheMode, "off") != 0;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static long long warnings = 0;
    qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext &, const QString &) { ++warnings; });
    prepareScreenConnection(); // as the program connects
    QApplication app(argc, argv);
    installFontSubstitutes();
    if (!cacheOn) QPixmapCache::setCacheLimit(0);

    QTemporaryDir dir;
    QDir::setCurrent(dir.path());
    ScriptedDialogs dialogs;
    const int startMinute = 20 * 60;
    SimRuntime sim(QDateTime(QDate(1998, 6, 28), QTime(startMinute / 60, startMinute % 60)));
    bool ended = false;
    AppContext context;
    context.runtime = &sim;
    context.dialogs = &dialogs;
    context.endProgram = [&](int) { ended = true; };
    context.makeWavePlayer = [] { return std::make_unique<CountingPlayer>(); };
    context.itemObserver = [](bool shown) { g_counts.items += shown ? 1 : 0; };
    ScopedAppContext scope(std::move(context));

    const QStringList messages{QStringLiteral("Velquin"), QStringLiteral("ポケ(^^)"),
                               QStringLiteral("睡眠薬"), QStringLiteral("強壮剤")};
    dialogs.answers << Answer::Ok;
    if (!DB_CHECK()) return 1;
    {
        // A schedule of ten-minute entries over the whole run, the messages in turn.
        auto db = Database::open(DB_FILE);
        db->transaction([&] {
            db->exec(QStringLiteral("DELETE FROM ") + T_SCHED + QStringLiteral(" ;"));
            for (int k = 0; k < 100; ++k)
                db->exec(schema::insertInto(T_SCHED, schema::scheduleColumns()),
                         {QString(), messages.at(k % messages.size()), hhmm(startMinute + 10 * k),
                          hhmm(startMinute + 10 * k + 9)});
        });
    }
    if (!START_UP()) return 1;
    settle();

    const double cpu0 = cpuSeconds();
    long peakAtStart = 0, rssAtStart = 0;
    qsizetype widgetsAtStart = 0;
    long heapAtStart = 0;
    QString lastPart, lastActive;
    int frameVisits = 0;
    for (int minute = 0; minute < hours * 60 && !ended; ++minute) {
        for (int t = 0; t < 60000; t += 250) {
            sim.advance(250);
            settle();
            if (G.CUR_PART != lastPart) {
                lastPart = G.CUR_PART;
                ++g_counts.parts;
            }
            if (G.ACTIVE_TITLE != lastActive) {
                lastActive = G.ACTIVE_TITLE;
                ++g_counts.schedules;
            }
        }
        // 設定, then the next message (and the schedule switch) and 開始.
        if (!VLQ_M()) {
            std::fprintf(stderr, "minute %d: the display window is gone\n", minute);
            return 1;
        }
        VLQ_M()->Command2_Click();
        settle();
        Form9_0 *screen = VLQ_0();
        if (!screen) {
            std::fprintf(stderr, "minute %d: 設定 did not open the message selection\n", minute);
            return 1;
        }
        ++frameVisits;
        const auto found =
            screen->List2->findItems(messages.at(minute % messages.size()), Qt::MatchExactly);
        if (!found.isEmpty()) screen->List2->setCurrentItem(found.first());
        const bool scheduled = (minute / messages.size()) % 2 == 1;
        if (screen->Check1->isChecked() != scheduled) screen->Check1->click();
        screen->Command2_Click();
        settle();
        if (minute == 2 * int(messages.size()) - 1) {
            peakAtStart = statusKb("VmHWM");
            widgetsAtStart = QApplication::allWidgets().size();
            heapAtStart = heapKb();
            rssAtStart = statusKb("VmRSS");
            printMemory("after the first round");
        }
        if (minute + 1 == 60 || (minute + 1 == 6 * 60 && hours > 6)) {
            const QByteArray when = QByteArray::number((minute + 1) / 60) + " h";
            printMemory(when.constData());
        }
    }
    // Five seconds into the last message, so that its loops are running.
    for (int t = 0; t < 5000; t += 250) {
        sim.advance(250);
        settle();
    }
    const double cpu = cpuSeconds() - cpu0;
    printMemory(QByteArray::number(hours).append(" h, the end").constData());
    const long peakAtEnd = statusKb("VmHWM");
    const long rssAtEnd = statusKb("VmRSS");
    const long long framesPlaying = Task::liveFrames();
    const qsizetype widgetsAtEnd = QApplication::allWidgets().size();
    const long heapAtEnd = heapKb();
    const std::size_t timersPlaying = runtime().armedTimers();
    destroyVLQ_M();
    settle();

    std::printf("simulated %d h in %.1f s of CPU%s\n", hours, cpu,
                ended ? " (the program ended early)" : "");
    std::printf("items shown %lld, sounds %lld, component messages loaded %lld, schedule entries "
                "entered %lld, "
                "設定 and back %d times, message boxes %lld\n",
                g_counts.items, g_counts.sounds, g_counts.parts, g_counts.schedules, frameVisits,
                (long long)dialogs.shown.size());
    for (const auto &s : dialogs.shown.mid(0, 5))
        std::printf("  message box: %s\n", s.text.toUtf8().constData());
    std::printf("Qt warnings: %lld\n", warnings);
    std::printf("peak memory after the first round: %ld kB (resident %ld kB)\n", peakAtStart,
                rssAtStart);
    std::printf("peak memory at the end:            %ld kB (resident %ld kB)\n", peakAtEnd,
                rssAtEnd);
    std::printf("growth of the peak: %+ld kB (goal: below 1024 kB)\n", peakAtEnd - peakAtStart);
    if (cacheOn)
        std::printf("(Qt's pixmap cache, limit %d kB, emptied before each measurement)\n",
                    QPixmapCache::cacheLimit());
    else
        std::printf("(Qt's pixmap cache switched off: the growth of our own memory)\n");
    std::printf("heap in use after the first round %ld kB, at the end %ld kB\n", heapAtStart,
                heapAtEnd);
    std::printf("widgets alive after the first round %lld, at the end %lld\n",
                (long long)widgetsAtStart, (long long)widgetsAtEnd);
    std::printf("at the end, playing: %lld coroutine frames, %zu timers armed\n", framesPlaying,
                timersPlaying);
    std::printf("after the window is gone: %lld coroutine frames, %zu timers armed\n",
                Task::liveFrames(), runtime().armedTimers());
    return 0;
}
