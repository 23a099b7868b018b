// How often the background changes colour where it changes most: each kind of
// background plays for a while in simulated time, without a flash limit and
// with --max-flash-rate 3, and every pixel of the window's picture is looked at
// each millisecond. Prints the colour changes per second of the busiest pixel
// and of the median one (of those that change; for the spirals without
// gradation it is the number of spirals a second, as each swaps the colours),
// and the least time between two changes of any one pixel.
//
// The window has the size stored in a new database (6435 x 6345 twips) unless a
// row says otherwise. Offscreen the whole of it is client area; under a window
// manager (DISPLAY set) its frame takes its share, as on a desktop.
#include "BenchSupport.h"
#include "app/Navigator.h"
#include "app/core/SetCore.h"
#include "db/DbCheck.h"
#include "display/VLQ_M.h"
#include "display/logic/Spirals.h"
#include "platform/AppContext.h"
#include "platform/Dialogs.h"
#include "platform/Program.h"
#include "platform/Runtime.h"
#include "platform/qt/QtWavePlayer.h"
#include "platform/qt/ScreenConnection.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QImage>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

using namespace vlq;
using namespace vlq::bench;

namespace {

struct Row
{
    const char *name;
    const char16_t *disc, *gradation, *step;
    const char16_t *width, *height; // the stored outer size, twips
};

struct Figures
{
    double busiestPerSecond = 0;
    double medianPerSecond = 0; // over the pixels that changed at all
    double leastGapMs = 0;      // 0: no pixel changed twice
    QSize client;
};

Figures play(const Row &row, double maxRate, double seconds)
{
    addBenchMessage({{QStringLiteral("渦1色"), QStringLiteral("255")},
                     {QStringLiteral("渦2色"), QStringLiteral("16711680")},
                     {QStringLiteral("ﾃﾞｨｽｸ種別"), QString::fromUtf16(row.disc)},
                     {QStringLiteral("渦ｸﾞﾗﾃﾞｰｼｮﾝ"), QString::fromUtf16(row.gradation)},
                     {QStringLiteral("ｸﾞﾗﾃﾞｰｼｮﾝ間隔"), QString::fromUtf16(row.step)}});
    {
        auto db = Database::open(DB_FILE);
        db->exec(QStringLiteral("UPDATE 設定 SET WIDTH = ?, HEIGHT = ?"),
                 {QString::fromUtf16(row.width), QString::fromUtf16(row.height)});
    }
    SimRuntime sim;
    AppContext simulated = appContext();
    simulated.runtime = &sim;
    simulated.maxFlashRate = maxRate;
    ScopedAppContext inSimulatedTime(std::move(simulated));
    showVLQ_M();
    Form1 *f = VLQ_M();
    // A window manager frames the window a little after it is shown.
    QElapsedTimer framing;
    framing.start();
    while (f->frameGeometry().size() == f->size() && framing.elapsed() < 2000 &&
           QGuiApplication::platformName() != QStringLiteral("offscreen"))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    QCoreApplication::processEvents();
    sim.advance(1000); // the drawing begins a second after the load

    Figures out;
    out.client = f->size();
    QImage last = f->surface().copy();
    const std::size_t pixels = std::size_t(last.width()) * std::size_t(last.height());
    std::vector<double> changedAt(pixels, -1);
    std::vector<int> changes(pixels, 0);
    double least = 1e300;
    const int steps = int(seconds * 1000);
    for (int t = 0; t < steps; ++t) {
        sim.advance(1);
        const QImage &now = f->surface();
        if (now.size() != last.size()) break;
        if (std::memcmp(now.constBits(), last.constBits(), std::size_t(now.sizeInBytes())) == 0)
            continue;
        const auto *a = reinterpret_cast<const quint32 *>(last.constBits());
        const auto *b = reinterpret_cast<const quint32 *>(now.constBits());
        for (std::size_t i = 0; i < pixels; ++i) {
            if (a[i] == b[i]) continue;
            if (changedAt[i] >= 0) least = std::min(least, sim.simTime() - changedAt[i]);
            changedAt[i] = sim.simTime();
            ++changes[i];
        }
        last = now.copy();
    }
    out.busiestPerSecond = double(*std::max_element(changes.begin(), changes.end())) / seconds;
    std::vector<int> changed;
    for (const int n : changes)
        if (n > 0) changed.push_back(n);
    if (!changed.empty()) {
        std::nth_element(changed.begin(), changed.begin() + std::ptrdiff_t(changed.size() / 2),
                         changed.end());
        out.medianPerSecond = double(changed[changed.size() / 2]) / seconds;
    }
    out.leastGapMs = least < 1e300 ? least : 0;
    destroyVLQ_M();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return out;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("DISPLAY")) qputenv("QT_QPA_PLATFORM", "offscreen");
    prepareScreenConnection(); // as the program connects
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    const double seconds = argc > 1 ? std::max(1.0, std::atof(argv[1])) : 10.0;
    std::printf("platform %s, %.0f s of simulated time per row, each pixel looked at every ms\n",
                qPrintable(QApplication::platformName()), seconds);

    ScriptedDialogs dialogs;
    AppContext context;
    context.dialogs = &dialogs;
    context.makeWavePlayer = [] { return std::make_unique<Silent>(); };
    context.endProgram = [](int) {};
    installAppContext(std::move(context));

    // Kinds as the samples have them, and the circles of ｸﾞﾗﾃﾞｰｼｮﾝ間隔 254 and 255 in short
    // windows.
    const Row rows[] = {
        {"spirals (Velquin_100)", u"0", u"2", u"254", u"6435", u"6345"},
        {"spirals (睡眠薬)", u"0", u"1", u"40", u"6435", u"6345"},
        {"spirals, no gradation", u"0", u"0", u"254", u"6435", u"6345"},
        {"circles (強壮剤)", u"1", u"2", u"254", u"6435", u"6345"},
        {"circles 254", u"1", u"0", u"254", u"6435", u"6345"},
        {"circles 254, short", u"1", u"0", u"254", u"6435", u"1300"},
        {"circles 254, smallest", u"1", u"0", u"254", u"0", u"0"},
        {"circles 255, smallest", u"1", u"0", u"255", u"0", u"0"},
        {"flashing (ポケ50)", u"2", u"0", u"50", u"6435", u"6345"},
    };
    std::printf("%-24s %-11s %-10s %14s %14s %13s\n", "kind", "client px", "limit", "busiest px /s",
                "median px /s", "least gap ms");
    for (const Row &row : rows) {
        for (const double rate : {0.0, 3.0}) {
            QTemporaryDir dir;
            QDir::setCurrent(dir.path());
            resetProgramVars();
            resetProgramEnded();
            dialogs.answers << Answer::Ok;
            if (!DB_CHECK()) return 1;
            const Figures fig = play(row, rate, seconds);
            const QString client =
                QStringLiteral("%1x%2").arg(fig.client.width()).arg(fig.client.height());
            std::printf("%-*s %-11s %-10s %14.1f %14.1f %13.1f\n",
                        int(24 + std::strlen(row.name) - QString::fromUtf8(row.name).size()),
                        row.name, qPrintable(client), rate > 0 ? "3 a second" : "none",
                        fig.busiestPerSecond, fig.medianPerSecond, fig.leastGapMs);
            std::fflush(stdout);
            QDir::setCurrent(QDir::tempPath());
        }
    }
    return 0;
}
