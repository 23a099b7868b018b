// Plays a component message with 表示時間 100 and 表示間隔 200 in real time and
// prints how exactly each item's time on screen and each gap were kept.
#include "BenchSupport.h"
#include "app/Navigator.h"
#include "app/core/SetCore.h"
#include "db/DbCheck.h"
#include "display/VLQ_M.h"
#include "platform/AppContext.h"
#include "platform/Dialogs.h"
#include "platform/Program.h"
#include "platform/qt/QtWavePlayer.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

using namespace vlq;
using namespace vlq::bench;

namespace {

// Sorts by size regardless of sign, so early and late changes count alike. The list must not be
// empty. The index is rounded down: of 310 values the p99 is the one at index 305.
void summarize(const char *name, std::vector<double> errors)
{
    std::sort(errors.begin(), errors.end(), [](double a, double b) { return std::abs(a) < std::abs(b); });
    const auto at = [&](double q) { return std::abs(errors[std::size_t(q * double(errors.size() - 1))]); };
    std::printf("%-18s n=%4zu  median %7.3f ms  p99 %7.3f ms  max %7.3f ms\n", name, errors.size(),
                at(0.5), at(0.99), std::abs(errors.back()));
}

} // namespace

int main(int argc, char *argv[])
{
    // Has to be set before the QApplication is constructed, which picks its platform then.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int items = argc > 1 ? std::max(10, std::atoi(argv[1])) : 310;

    QTemporaryDir dir;
    QDir::setCurrent(dir.path());
    ScriptedDialogs dialogs;
    std::vector<double> shows, hides;
    AppContext context;
    context.dialogs = &dialogs;
    context.makeWavePlayer = [] { return std::make_unique<Silent>(); };
    context.itemObserver = [&](bool shown) {
        (shown ? shows : hides).push_back(monoMs());
        // Quitting through a timer lets the observer return to the display before the event loop
        // ends.
        if (int(hides.size()) >= items)
            QTimer::singleShot(0, &app, [] { QCoreApplication::quit(); });
    };
    context.endProgram = [](int) {};
    installAppContext(std::move(context));
    if (!DB_CHECK())
        return 1;
    addBenchMessage({{QStringLiteral("ﾃﾞｨｽｸ種別"), QStringLiteral("0")}});

    double cpu0 = 0, wall0 = 0;
    // Starts the figures and the display from inside the running event loop, so the set-up above
    // is not counted.
    QTimer::singleShot(0, &app, [&] {
        cpu0 = cpuSeconds();
        wall0 = monoMs();
        showVLQ_M();
    });
    std::printf("playing %d items of 100 ms with 200 ms between them (about %.0f s)...\n", items,
                items * 0.3 + 1);
    std::fflush(stdout);
    app.exec();
    const double cpu = cpuSeconds() - cpu0;
    const double wall = (monoMs() - wall0) / 1000.0;
    destroyVLQ_M();

    std::vector<double> onScreen, gaps;
    // Show i and hide i belong to the same item. Shown at 1000.0, hidden at 1100.4 and followed at
    // 1300.1, it gives +0.4 on screen and -0.3 for the gap.
    for (std::size_t i = 0; i < hides.size(); ++i) {
        onScreen.push_back(hides[i] - shows[i] - 100.0);
        if (i + 1 < shows.size())
            gaps.push_back(shows[i + 1] - hides[i] - 200.0);
    }
    summarize("time on screen", onScreen);
    summarize("gap", gaps);
    // Spans first show to last show: 310 shows enclose 309 periods of 300 ms, or 92.7 s. Errors
    // that add up from item to item appear here even when each one is small.
    const double expectedSpan = double(shows.size() - 1) * 300.0;
    std::printf("drift over %zu items (%.1f s): %+.3f ms\n", shows.size(), expectedSpan / 1000.0,
                (shows.back() - shows.front()) - expectedSpan);
    // Processor time covers all threads of the process, so the share can exceed 100 %.
    std::printf("CPU: %.3f s in %.1f s wall = %.2f %% of one core\n", cpu, wall, 100.0 * cpu / wall);
    return 0;
}
