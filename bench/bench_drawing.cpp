// Plays each kind of background for 10 s in real time at the default window size
// and prints the frames painted per second, the drawing loop's yields per second
// against its pace, the processor time per second, and how exactly the items kept
// their times meanwhile, beside a run without drawing. The items are short
// (表示時間 20, 表示間隔 20), so that a pass gives some hundred times for its p99;
// each figure says how many it comes from. Then the repaints: how long each took
// (p50/p99/max), the area each covered, and how often the 設定 button and the
// label were repainted with it. Then the same once more on a loaded machine:
// stress-ng keeps N processors busy (8 unless told; 0 leaves the loaded run out),
// started and stopped here.
//
// Needs an X display (DISPLAY, e.g. an Xvfb: bench/on_xvfb.sh); without one it runs
// offscreen and says so.
//
// --overlay: once more with the display as the overlay (60 % opaque, covering the
// screen), and the processor time of both side by side.
//
// For the items later than 0.5 ms, what the GUI thread was doing at the instant each
// fell due: which event ran then (with its wall and thread processor time: a wall far
// above the processor time is the thread not running), or none (the wake-up itself
// came late). The GUI thread's involuntary context switches per second beside them.
//
// Usage: bench_drawing [seconds per kind] [--load N] [--overlay]
#include "BenchSupport.h"
#include "app/Navigator.h"
#include "app/core/SetCore.h"
#include "db/DbCheck.h"
#include "display/Overlay.h"
#include "display/VLQ_M.h"
#include "platform/AppContext.h"
#include "platform/Coro.h"
#include "platform/Dialogs.h"
#include "platform/Program.h"
#include "platform/qt/QtWavePlayer.h"
#include "platform/qt/ScreenConnection.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QPaintEvent>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <vector>

using namespace vlq;
using namespace vlq::bench;

namespace {

constexpr int kShowMs = 20, kIntervalMs = 20;

// Processor time of the calling thread, ms.
double threadCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1000.0 + double(ts.tv_nsec) / 1e6;
}

// Involuntary context switches of the calling thread so far.
long involuntarySwitches()
{
    rusage ru{};
    getrusage(RUSAGE_THREAD, &ru);
    return ru.ru_nivcsw;
}

// Times each event the event loop hands out (not the ones sent from inside
// another): while one runs, a timer that falls due waits for it.
class TimedApplication final : public QApplication
{
public:
    using QApplication::QApplication;
    enum Class { Paint, TimerTick, Posted, Other, kClasses };
    static constexpr const char *kClassNames[kClasses] = {"paint", "timer tick", "posted", "other"};
    bool recording = false;
    std::vector<double> ms[kClasses];
    // Paint events of the display window and of its children, and the pixels they covered.
    QWidget *window = nullptr;
    long long windowPaints = 0, windowPixels = 0, childPaints = 0;
    std::vector<double> windowPaintMs, childPaintMs; // their paint events alone
    struct Span
    {
        double from, to, cpuMs;
        Class what;
    };
    std::vector<Span> spans; // every event handed out while recording, in order

    bool notify(QObject *receiver, QEvent *event) override
    {
        if (recording && event->type() == QEvent::Paint && window) {
            const bool own = receiver == window;
            if (own) {
                ++windowPaints;
                for (const QRect &r : static_cast<QPaintEvent *>(event)->region())
                    windowPixels += (long long)r.width() * r.height();
            } else if (receiver->parent() == window) {
                ++childPaints;
            }
            const double t0 = monoMs();
            const bool done = QApplication::notify(receiver, event);
            (own ? windowPaintMs : childPaintMs).push_back(monoMs() - t0);
            return done;
        }
        if (m_depth > 0 || !recording) return QApplication::notify(receiver, event);
        ++m_depth;
        const double t0 = monoMs(), c0 = threadCpuMs();
        const bool done = QApplication::notify(receiver, event);
        const double t1 = monoMs();
        --m_depth;
        Class what = Other;
        switch (event->type()) {
        case QEvent::UpdateRequest: // the window's repaint, its children's included
            what = Paint;
            break;
        case QEvent::SockAct: // the runtime's timerfd
        case QEvent::Timer:
            what = TimerTick;
            break;
        case QEvent::MetaCall: // work posted from a tick (a parked loop resumed)
            what = Posted;
            break;
        default:
            break;
        }
        ms[what].push_back(t1 - t0);
        spans.push_back({t0, t1, threadCpuMs() - c0, what});
        return done;
    }
    void reset()
    {
        for (auto &v : ms)
            v.clear();
        windowPaints = windowPixels = childPaints = 0;
        windowPaintMs.clear();
        childPaintMs.clear();
        spans.clear();
    }

private:
    int m_depth = 0;
};

struct Kind
{
    const char *name;
    const char16_t *disc, *gradation, *step;
};

struct Timing
{
    double median = 0, p99 = 0, max = 0;
    std::size_t n = 0;
};

Timing timing(std::vector<double> errors)
{
    Timing t;
    t.n = errors.size();
    if (errors.empty()) return t;
    for (double &e : errors)
        e = std::abs(e);
    std::sort(errors.begin(), errors.end());
    t.median = errors[errors.size() / 2];
    t.p99 = errors[std::size_t(std::ceil(0.99 * double(errors.size()))) - 1];
    t.max = errors.back();
    return t;
}

void addMessage(const Kind &kind)
{
    addBenchMessage({{QStringLiteral("渦1色"), QStringLiteral("255")},
                     {QStringLiteral("渦2色"), QStringLiteral("16711680")},
                     {QStringLiteral("ﾃﾞｨｽｸ種別"), QString::fromUtf16(kind.disc)},
                     {QStringLiteral("渦ｸﾞﾗﾃﾞｰｼｮﾝ"), QString::fromUtf16(kind.gradation)},
                     {QStringLiteral("ｸﾞﾗﾃﾞｰｼｮﾝ間隔"), QString::fromUtf16(kind.step)},
                     {QStringLiteral("表示時間"), QString::number(kShowMs)},
                     {QStringLiteral("表示間隔"), QString::number(kIntervalMs)}});
}

const Kind kKinds[] = {
    {"no drawing", u"2", u"0", u"0"}, // flashing at interval 0: the background stays still
    {"spirals", u"0", u"0", u"254"},  {"spirals, gradation", u"0", u"2", u"10"},
    {"circles", u"1", u"2", u"254"},  {"flashing (50 ms)", u"2", u"0", u"50"},
};
constexpr int kKindCount = int(std::size(kKinds));

void printTiming(const char *what, const Timing &t)
{
    std::printf("  %-10s median %7.3f  p99 %7.3f  max %7.3f ms  (n=%zu)\n", what, t.median, t.p99,
                t.max, t.n);
}

// Where the time of each late item went, from its due instant to its change: an event
// still running at the due instant (its class; its wall beside its processor time),
// the wake-up (the thread asleep or not scheduled until its next event began), and
// from there to the change (the tick, the work it posted, and any other event between).
void printLate(const TimedApplication &app, const std::vector<std::pair<double, double>> &late,
               double switchesPerSecond)
{
    using Span = TimedApplication::Span;
    int heldBy[TimedApplication::kClasses] = {}, between[TimedApplication::kClasses] = {};
    double held = 0, heldWall = 0, heldCpu = 0, wake = 0, after = 0, by = 0;
    for (const auto &[due, lateness] : late) {
        const double changed = due + lateness;
        by += lateness;
        auto it = std::upper_bound(app.spans.begin(), app.spans.end(), due,
                                   [](double t, const Span &s) { return t < s.from; });
        double t = due;
        if (it != app.spans.begin() && std::prev(it)->to > due) {
            const Span &s = *std::prev(it);
            ++heldBy[s.what];
            held += std::min(s.to, changed) - due;
            heldWall += s.to - s.from;
            heldCpu += s.cpuMs;
            t = s.to;
        }
        if (it != app.spans.end() && it->from < changed) {
            wake += std::max(0.0, it->from - t);
            after += changed - std::max(t, it->from);
            // The item's own tick and posted work aside, what else ran before its change.
            for (auto j = it; j != app.spans.end() && j->to <= changed; ++j)
                if (j->what == TimedApplication::Paint || j->what == TimedApplication::Other)
                    ++between[j->what];
        }
    }
    const double n = std::max<double>(1, double(late.size()));
    std::printf("  late >0.5 ms: %zu, mean %.2f ms = held by an event running at the due instant "
                "%.2f + wake-up %.2f + tick to change %.2f; GUI thread preempted %.0f/s\n",
                late.size(), by / n, held / n, wake / n, after / n, switchesPerSecond);
    int anyHeld = 0;
    for (int c : heldBy)
        anyHeld += c;
    if (anyHeld)
        std::printf("    held %d times (events of %.2f ms wall, %.2f ms processor on average):",
                    anyHeld, heldWall / anyHeld, heldCpu / anyHeld);
    for (int c = 0; c < TimedApplication::kClasses; ++c)
        if (heldBy[c]) std::printf(" %s %d;", TimedApplication::kClassNames[c], heldBy[c]);
    if (anyHeld) std::printf("\n");
    // Whether late wake-ups follow repaints (the X server then takes in what was sent):
    // the share of them within kAfterMs of a repaint's end, beside the share of all time.
    constexpr double kAfterMs = 3;
    int wakes = 0, afterPaint = 0;
    for (const auto &[due, lateness] : late) {
        auto it = std::upper_bound(app.spans.begin(), app.spans.end(), due,
                                   [](double t, const Span &s) { return t < s.from; });
        if (it != app.spans.begin() && std::prev(it)->to > due) continue; // held, not asleep
        ++wakes;
        for (auto j = it; j != app.spans.begin();) {
            --j;
            if (j->what != TimedApplication::Paint) continue;
            if (due - j->to <= kAfterMs) ++afterPaint;
            break;
        }
    }
    double covered = 0, until = 0;
    for (const Span &s : app.spans)
        if (s.what == TimedApplication::Paint) {
            const double from = std::max(s.to, until);
            until = s.to + kAfterMs;
            covered += std::max(0.0, until - from);
        }
    const double total = app.spans.empty() ? 0 : app.spans.back().to - app.spans.front().from;
    if (wakes)
        std::printf("    late wake-ups within %.0f ms after a repaint: %d of %d (that time is "
                    "%.0f%% of the run)\n",
                    kAfterMs, afterPaint, wakes, total > 0 ? 100.0 * covered / total : 0.0);
    if (between[TimedApplication::Paint] || between[TimedApplication::Other])
        std::printf("    before the change also ran: %d repaints, %d other events\n",
                    between[TimedApplication::Paint], between[TimedApplication::Other]);
}

// Plays every kind for the given time; the item timing p99 of each (over the times
// on screen and the gaps together), or an empty list when the display could not be made.
// The processor time per second of each goes to *cpuShare when asked.
std::vector<double> runPass(TimedApplication &app, ScriptedDialogs &dialogs, double seconds,
                            bool overlay = false, std::vector<double> *cpuShare = nullptr)
{
    std::vector<double> itemP99;
    double baseP99 = 0;
    for (const Kind &kind : kKinds) {
        QTemporaryDir dir;
        QDir::setCurrent(dir.path());
        resetProgramVars();
        resetProgramEnded();
        dialogs.answers << Answer::Ok;
        if (!DB_CHECK()) return {};
        addMessage(kind);

        std::vector<double> shows, hides;
        AppContext observed = appContext();
        observed.itemObserver = [&](bool shown) { (shown ? shows : hides).push_back(monoMs()); };
        std::optional<ScopedAppContext> observing(std::in_place, std::move(observed));
        showVLQ_M();
        Form1 *f = VLQ_M();
        if (!f) return {};
        app.window = f;
        if (overlay) applyOverlay(*f, true, 60, {});
        // The first item and the drawing begin a second after the load.
        double wall0 = 0, cpu0 = 0;
        long switches0 = 0;
        long long yields0 = 0;
        std::size_t items0 = 0;
        QTimer::singleShot(1000, &app, [&] {
            wall0 = monoMs();
            cpu0 = cpuSeconds();
            switches0 = involuntarySwitches();
            yields0 = f->drawingYields();
            items0 = shows.size();
            app.reset();
            app.recording = true;
            QTimer::singleShot(int(seconds * 1000), &app, [] { QCoreApplication::exit(0); });
        });
        app.exec();
        app.recording = false;
        const double wall = (monoMs() - wall0) / 1000.0;
        const double cpu = cpuSeconds() - cpu0;
        const double switches = double(involuntarySwitches() - switches0) / wall;
        const double yps = double(f->drawingYields() - yields0) / wall;
        const double windowPx = double(f->width()) * f->height();
        observing.reset();
        app.window = nullptr;
        destroyVLQ_M();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        // Only the items shown while recording: the first ones meet a display still starting.
        std::vector<double> onScreen, gaps, all;
        std::vector<std::pair<double, double>> late; // (due instant, lateness) beyond 0.5 ms
        for (std::size_t i = items0; i < hides.size() && i < shows.size(); ++i) {
            onScreen.push_back(hides[i] - shows[i] - kShowMs);
            if (onScreen.back() > 0.5) late.push_back({shows[i] + kShowMs, onScreen.back()});
            if (i + 1 < shows.size()) {
                gaps.push_back(shows[i + 1] - hides[i] - kIntervalMs);
                if (gaps.back() > 0.5) late.push_back({hides[i] + kIntervalMs, gaps.back()});
            }
        }
        all = onScreen;
        all.insert(all.end(), gaps.begin(), gaps.end());
        const Timing item = timing(all);
        const double pace = yps > 0 ? 100.0 * (yps * kYieldSliceMs / 1000.0 - 1.0) : 0.0;
        char paceText[16] = "-";
        if (yps > 0) std::snprintf(paceText, sizeof paceText, "%+.2f%%", pace);
        std::printf("%s: %.1f frames/s, %.0f yields/s (pace %s), CPU %.1f%%\n", kind.name,
                    double(app.windowPaints) / wall, yps, paceText, 100.0 * cpu / wall);
        printTiming("on screen", timing(onScreen));
        printTiming("gap", timing(gaps));
        printTiming("item", item);
        printLate(app, late, switches);
        const Timing repaint = timing(app.ms[TimedApplication::Paint]);
        std::printf("  repaint    p50 %7.3f  p99 %7.3f  max %7.3f ms  (n=%zu); %.1f%% of the "
                    "window each, children %.1f/s\n",
                    repaint.median, repaint.p99, repaint.max, repaint.n,
                    app.windowPaints
                        ? 100.0 * double(app.windowPixels) / double(app.windowPaints) / windowPx
                        : 0.0,
                    double(app.childPaints) / wall);
        const Timing own = timing(app.windowPaintMs), children = timing(app.childPaintMs);
        std::printf("  of which   the window's paint event p50 %.3f p99 %.3f max %.3f ms, "
                    "its children's p50 %.3f p99 %.3f max %.3f ms\n",
                    own.median, own.p99, own.max, children.median, children.p99, children.max);
        // What a due timer may have waited for: the longest events of the pass.
        std::printf("  longest events:");
        for (int c = 0; c < TimedApplication::kClasses; ++c) {
            const Timing t = timing(app.ms[c]);
            if (!app.ms[c].empty())
                std::printf(" %s p99 %.2f max %.2f ms (%.0f/s);", TimedApplication::kClassNames[c],
                            t.p99, t.max, double(app.ms[c].size()) / wall);
        }
        std::printf("\n");
        itemP99.push_back(item.p99);
        if (cpuShare) cpuShare->push_back(100.0 * cpu / wall);
        if (baseP99 == 0)
            baseP99 = itemP99.back();
        else
            std::printf("  p99 of the item timing %+.3f ms against no drawing\n",
                        itemP99.back() - baseP99);
        std::fflush(stdout);
        QDir::setCurrent(QDir::tempPath());
    }
    return itemP99;
}

// Keeps `workers` processors busy until stopped (and for at most `seconds`).
class Load
{
public:
    bool start(int workers, double seconds)
    {
        const QString program = QStandardPaths::findExecutable(QStringLiteral("stress-ng"));
        if (program.isEmpty()) return false;
        m_p.setProgram(program);
        m_p.setArguments({QStringLiteral("--cpu"), QString::number(workers),
                          QStringLiteral("--timeout"), QString::number(int(seconds) + 30),
                          QStringLiteral("--quiet")});
        m_p.setProcessChannelMode(QProcess::ForwardedChannels);
        m_p.start();
        return m_p.waitForStarted();
    }
    ~Load()
    {
        if (m_p.state() == QProcess::NotRunning) return;
        m_p.terminate(); // stress-ng stops its workers on SIGTERM
        if (!m_p.waitForFinished(10000)) m_p.kill();
    }

private:
    QProcess m_p;
};

} // namespace

int main(int argc, char *argv[])
{
    const bool onX = !qEnvironmentVariableIsEmpty("DISPLAY");
    if (!onX) qputenv("QT_QPA_PLATFORM", "offscreen");
    prepareScreenConnection(); // as the program connects
    TimedApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    double seconds = 10.0;
    int workers = 8;
    bool overlay = false;
    for (int i = 1; i < argc; ++i) {
        if (qstrcmp(argv[i], "--overlay") == 0)
            overlay = true;
        else if (qstrcmp(argv[i], "--load") == 0 && i + 1 < argc)
            workers = std::max(0, std::atoi(argv[++i]));
        else
            seconds = std::max(1.0, std::atof(argv[i]));
    }
    std::printf("platform %s, %.0f s per kind, pace %.0f yields/s, QT_XCB_NO_MITSHM=%s\n",
                qPrintable(QApplication::platformName()), seconds, 1000.0 / kYieldSliceMs,
                qgetenv("QT_XCB_NO_MITSHM").constData());
    if (!onX) std::printf("(no DISPLAY: offscreen; start an Xvfb for figures of a real screen)\n");

    ScriptedDialogs dialogs;
    AppContext context;
    context.dialogs = &dialogs;
    context.makeWavePlayer = [] { return std::make_unique<Silent>(); };
    context.endProgram = [](int) {};
    installAppContext(std::move(context));

    std::vector<double> plainCpu, overlayCpu;
    const std::vector<double> idle = runPass(app, dialogs, seconds, false, &plainCpu);
    if (idle.size() != std::size_t(kKindCount)) return 1;
    if (overlay) {
        std::printf("\nthe same as the overlay (60 %% opaque, the whole screen):\n");
        std::fflush(stdout);
        if (runPass(app, dialogs, seconds, true, &overlayCpu).size() != std::size_t(kKindCount))
            return 1;
        std::printf("\nprocessor time per second, idle machine\n%-20s %14s %14s\n", "kind",
                    "plain window", "overlay");
        for (int k = 0; k < kKindCount; ++k)
            std::printf("%-20s %13.1f%% %13.1f%%\n", kKinds[k].name, plainCpu[std::size_t(k)],
                        overlayCpu[std::size_t(k)]);
        std::fflush(stdout);
    }
    if (workers == 0) return 0;

    std::vector<double> loaded;
    {
        Load load;
        if (!load.start(workers, kKindCount * (seconds + 1.5))) {
            std::printf("\nno stress-ng (apt-get install stress-ng): the run on a loaded machine "
                        "is left out\n");
            return 0;
        }
        std::printf("\nthe same with stress-ng --cpu %d running:\n", workers);
        std::fflush(stdout);
        loaded = runPass(app, dialogs, seconds);
    }
    if (loaded.size() != std::size_t(kKindCount)) return 1;

    std::printf("\nitem timing p99 while drawing, beside the same run without drawing (goal: "
                "within +0.5 ms)\n");
    std::printf("%-20s %28s %28s\n", "kind", "idle machine: p99 (diff)",
                "loaded machine: p99 (diff)");
    std::printf("%-20s %20.3f ms %27.3f ms\n", kKinds[0].name, idle[0], loaded[0]);
    for (int k = 1; k < kKindCount; ++k)
        std::printf("%-20s %12.3f ms (%+7.3f) %12.3f ms (%+7.3f)  %s\n", kKinds[k].name,
                    idle[std::size_t(k)], idle[std::size_t(k)] - idle[0], loaded[std::size_t(k)],
                    loaded[std::size_t(k)] - loaded[0],
                    std::max(idle[std::size_t(k)] - idle[0], loaded[std::size_t(k)] - loaded[0]) <=
                            0.5
                        ? "met"
                        : "NOT met");
    return 0;
}
