#pragma once

#include <QString>
#include <QStringList>

namespace vlq {

// What the command line asks for. The program needs no option; the one it has
// makes the display gentler to eyes that flashing can harm.
struct CommandLineOptions
{
    bool help = false;
    double maxFlashRate = 0; // flashes per second; 0: as the component messages say
    QString error;           // not empty: the arguments are wrong, and this says why
};

// The arguments after the program's name (Qt's own options already taken out).
CommandLineOptions parseCommandLine(const QStringList &arguments);

// True when the arguments ask for the help, which needs no display.
bool asksForHelp(const QStringList &arguments);

QString commandLineHelp();

} // namespace vlq
