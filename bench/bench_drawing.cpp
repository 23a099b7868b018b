// Plays each kind of background for 10 s in real time at the default window size
// and prints the frames painted per second, the drawing loop's yields per second
// against its pace, the processor time per second, and how exactly the items kept
// their times meanwhile (表示時間 100, 表示間隔 200), beside a run without drawing.
//
// Needs an X display (DISPLAY, e.g. an Xvfb); without one it runs offscreen and says so.
#include "BenchSupport.h"
#include "app/Navigator.h"
#include "app/core/SetCore.h"
#include "db/DbCheck.h"
#include "display/VLQ_M.h"
#include "platform/Coro.h"
#include "platform/Dialogs.h"
#include "platform/Program.h"
#include "platform/qt/QtWavePlayer.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

using namespace vlq;
using namespace vlq::bench;

namespace {

struct PaintCounter final : QObject
{
    int paints = 0;
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Paint) ++paints;
        return false;
    }
};

struct Kind
{
    const char *name;
    const char16_t *disc, *gradation, *step;
};

struct Timing
{
    double median = 0, p99 = 0, max = 0;
};

Timing timing(std::vector<double> errors)
{
    Timing t;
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
                     {QStringLiteral("ｸﾞﾗﾃﾞｰｼｮﾝ間隔"), QString::fromUtf16(kind.step)}});
}

} // namespace

int main(int argc, char *argv[])
{
    const bool onX = !qEnvironmentVariableIsEmpty("DISPLAY");
    if (!onX) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    const double seconds = argc > 1 ? std::max(1.0, std::atof(argv[1])) : 10.0;
    std::printf("platform %s, %.0f s per kind, pace %.0f yields/s\n",
                qPrintable(QApplication::platformName()), seconds, 1000.0 / kYieldSliceMs);
    if (!onX) std::printf("(no DISPLAY: offscreen; start an Xvfb for figures of a real screen)\n");

    ScriptedDialogs dialogs;
    setDialogService(&dialogs);
    setWavePlayerFactory([] { return std::make_unique<Silent>(); });
    setProgramEndHandler([](int) {});

    const Kind kinds[] = {
        {"no drawing", u"2", u"0", u"0"}, // flashing at interval 0: the background stays still
        {"spirals", u"0", u"0", u"254"},  {"spirals, gradation", u"0", u"2", u"10"},
        {"circles", u"1", u"2", u"254"},  {"flashing (50 ms)", u"2", u"0", u"50"},
    };
    std::printf("%-20s %9s %10s %8s %6s  %-26s %-26s\n", "kind", "frames/s", "yields/s", "pace",
                "CPU", "on screen: median p99 max", "gap: median p99 max");
    double baseP99 = 0;
    for (const Kind &kind : kinds) {
        QTemporaryDir dir;
        QDir::setCurrent(dir.path());
        resetProgramVars();
        resetProgramEnded();
        dialogs.answers << Answer::Ok;
        if (!DB_CHECK()) return 1;
        addMessage(kind);

        std::vector<double> shows, hides;
        setItemObserver([&](bool shown) { (shown ? shows : hides).push_back(monoMs()); });
        PaintCounter counter;
        showVLQ_M();
        Form1 *f = VLQ_M();
        if (!f) return 1;
        f->installEventFilter(&counter);
        // The first item and the drawing begin a second after the load.
        double wall0 = 0, cpu0 = 0;
        long long yields0 = 0;
        int paints0 = 0;
        QTimer::singleShot(1000, &app, [&] {
            wall0 = monoMs();
            cpu0 = cpuSeconds();
            yields0 = f->drawingYields();
            paints0 = counter.paints;
            QTimer::singleShot(int(seconds * 1000), &app, [] { QCoreApplication::exit(0); });
        });
        app.exec();
        const double wall = (monoMs() - wall0) / 1000.0;
        const double cpu = cpuSeconds() - cpu0;
        const double yps = double(f->drawingYields() - yields0) / wall;
        const double fps = double(counter.paints - paints0) / wall;
        setItemObserver({});
        destroyVLQ_M();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        std::vector<double> onScreen, gaps;
        for (std::size_t i = 0; i < hides.size() && i < shows.size(); ++i) {
            onScreen.push_back(hides[i] - shows[i] - 100.0);
            if (i + 1 < shows.size()) gaps.push_back(shows[i + 1] - hides[i] - 200.0);
        }
        const Timing on = timing(onScreen), gap = timing(gaps);
        const double pace = yps > 0 ? 100.0 * (yps * kYieldSliceMs / 1000.0 - 1.0) : 0.0;
        char paceText[16] = "-";
        if (yps > 0) std::snprintf(paceText, sizeof paceText, "%+.2f%%", pace);
        std::printf("%-20s %9.1f %10.0f %8s %5.1f%%  %7.3f %7.3f %7.3f ms  %7.3f %7.3f %7.3f ms\n",
                    kind.name, fps, yps, paceText, 100.0 * cpu / wall, on.median, on.p99, on.max,
                    gap.median, gap.p99, gap.max);
        if (baseP99 == 0)
            baseP99 = std::max(on.p99, gap.p99);
        else
            std::printf("%-20s p99 of the item timing %+.3f ms against no drawing\n", "",
                        std::max(on.p99, gap.p99) - baseP99);
        std::fflush(stdout);
        QDir::setCurrent(QDir::tempPath());
    }
    return 0;
}
