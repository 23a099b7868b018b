#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace vlq {

// What the command line asks for. The program needs no option: --max-flash-rate
// makes the display gentler to eyes that flashing can harm, --data-folder gives it
// a folder of its own when a desktop menu starts it (it would work in the home
// folder), and --export and --import share a message as a pack file without
// opening a window.
struct CommandLineOptions
{
    enum class Pack { None, Export, Import };
    enum class OnClash { Cancel, Overwrite, Rename };

    bool help = false;
    double maxFlashRate = 0; // flashes per second; 0: as the component messages say
    Pack pack = Pack::None;
    QString packMessage; // --export: the message
    QString packFile;    // --export, --import: the pack file
    OnClash onClash = OnClash::Cancel;
    // Set: work in this folder instead of the current one (empty: the user's data folder).
    std::optional<QString> dataFolder;
    QString error; // not empty: the arguments are wrong, and this says why
};

// The arguments after the program's name (Qt's own options already taken out).
CommandLineOptions parseCommandLine(const QStringList &arguments);

// True when the arguments ask for the help, which needs no display.
bool asksForHelp(const QStringList &arguments);

QString commandLineHelp();

// True when the arguments ask for --export or --import, which need no display.
bool asksForPack(const QStringList &arguments);

// Exit statuses of --export and --import.
inline constexpr int kExitDone = 0;
inline constexpr int kExitRefused = 1; // the pack, the message or the database: nothing written
inline constexpr int kExitUsage = 2;
inline constexpr int kExitClash = 3; // names exist and --on-clash=cancel: nothing written

// Runs --export or --import on Velquin.MDB in the current folder. out receives
// the closing words, err why it failed; returns the exit status.
int runPackCommand(const CommandLineOptions &options, QString *out, QString *err);

} // namespace vlq
