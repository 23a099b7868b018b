#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace vlq {

// What the command line asks for. The program needs no option: one makes the
// display gentler to eyes that flashing can harm, the other gives it a folder of
// its own when a desktop menu starts it (it would work in the home folder).
struct CommandLineOptions
{
    bool help = false;
    double maxFlashRate = 0; // flashes per second; 0: as the component messages say
    // Set: work in this folder instead of the current one (empty: the user's data folder).
    std::optional<QString> dataFolder;
    QString error; // not empty: the arguments are wrong, and this says why
};

// The arguments after the program's name (Qt's own options already taken out).
CommandLineOptions parseCommandLine(const QStringList &arguments);

// True when the arguments ask for the help, which needs no display.
bool asksForHelp(const QStringList &arguments);

QString commandLineHelp();

} // namespace vlq
