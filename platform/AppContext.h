#pragma once

// What the program runs on: its clock and timers, its message boxes, the way it
// ends, its sound device, the flash limit, the screen's resolution, the wait for
// a locked database. The program's main installs the real one once; a test or a
// benchmark installs a whole other one for as long as a ScopedAppContext lives.
// A part left empty takes the default named beside it.

#include <QString>

#include <functional>
#include <memory>

namespace vlq {

class DialogService;
class Runtime;
class WavePlayer;

struct AppContext
{
    // Every timer, the clock and the random source; nullptr: the real ones.
    Runtime *runtime = nullptr;
    // Every message box and input box; nullptr: reported on stderr, answered Cancel.
    DialogService *dialogs = nullptr;
    // How the program ends; empty: its event loop stops with the status.
    std::function<void(int exitCode)> endProgram;
    // The sound device of a window that plays sounds, made as the window is made or
    // loads; empty: Qt Multimedia's.
    std::function<std::unique_ptr<WavePlayer>()> makeWavePlayer;
    // Told each time the display shows an item (true) or takes it away (false).
    std::function<void(bool shown)> itemObserver;
    // Told at each picture decode, on the thread that decodes; tests make decodes take long.
    std::function<void(const QString &path)> onDecode;
    // Flashes per second the display's background may make; 0: no limit.
    double maxFlashRate = 0;
    // The logical resolution twips are converted at, dots per inch; 0: the screen's.
    double logicalDpi = 0;
    // How long each open of the database waits for another program's lock, ms.
    static constexpr int kDefaultBusyTimeoutMs = 3000;
    int busyTimeoutMs = kDefaultBusyTimeoutMs;
};

// The context in place.
const AppContext &appContext();
// The program's own, installed once by its main.
void installAppContext(AppContext context);
// The user's change of the flash limit while the program runs, in the context in place.
void changeMaxFlashRate(double rate);

// Puts a context in place for its lifetime; the one before comes back at its end.
// Scopes end in the reverse order of their start.
class ScopedAppContext final
{
public:
    explicit ScopedAppContext(AppContext context);
    ~ScopedAppContext();
    ScopedAppContext(const ScopedAppContext &) = delete;
    ScopedAppContext &operator=(const ScopedAppContext &) = delete;

private:
    AppContext m_previous;
};

} // namespace vlq
