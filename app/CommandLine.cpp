#include "app/CommandLine.h"

#include <cmath>

namespace vlq {

namespace {

const QString kMaxFlashRate = QStringLiteral("--max-flash-rate");
const QString kDataFolder = QStringLiteral("--data-folder");

bool isHelp(const QString &a)
{
    return a == QStringLiteral("-h") || a == QStringLiteral("--help");
}

} // namespace

bool asksForHelp(const QStringList &arguments)
{
    for (const QString &a : arguments) {
        if (a == QStringLiteral("--")) break;
        if (isHelp(a)) return true;
    }
    return false;
}

CommandLineOptions parseCommandLine(const QStringList &arguments)
{
    CommandLineOptions o;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &a = arguments.at(i);
        if (isHelp(a)) {
            o.help = true;
            continue;
        }
        // The folder is optional, so it only ever comes after "=": a word after the
        // option is never taken for it.
        if (a == kDataFolder) {
            o.dataFolder = QString();
            continue;
        }
        if (a.startsWith(kDataFolder + u'=')) {
            o.dataFolder = a.mid(kDataFolder.size() + 1);
            if (o.dataFolder->isEmpty()) {
                o.error =
                    QStringLiteral("velquin: %1= needs the name of a folder").arg(kDataFolder);
                return o;
            }
            continue;
        }
        QString value;
        if (a == kMaxFlashRate) {
            if (i + 1 >= arguments.size()) {
                o.error = QStringLiteral("velquin: %1 needs a number of flashes per second")
                              .arg(kMaxFlashRate);
                return o;
            }
            value = arguments.at(++i);
        } else if (a.startsWith(kMaxFlashRate + u'=')) {
            value = a.mid(kMaxFlashRate.size() + 1);
        } else {
            o.error = QStringLiteral("velquin: unknown argument \"%1\" (velquin --help lists the "
                                     "options)")
                          .arg(a);
            return o;
        }
        bool ok = false;
        const double rate = value.trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(rate) || rate <= 0) {
            o.error = QStringLiteral("velquin: %1 needs a number of flashes per second above 0, "
                                     "not \"%2\"")
                          .arg(kMaxFlashRate, value);
            return o;
        }
        o.maxFlashRate = rate;
    }
    return o;
}

QString commandLineHelp()
{
    return QStringLiteral(
        "Usage: velquin [--data-folder[=DIR]] [--max-flash-rate N]\n"
        "\n"
        "Plays the chosen message in the display window; its 設定 button leads to the\n"
        "settings. The data is kept in Velquin.MDB in the current directory.\n"
        "\n"
        "Options:\n"
        "  --data-folder[=DIR] Work in DIR instead, by default in the user's data\n"
        "                      folder ($XDG_DATA_HOME/Velquin, normally\n"
        "                      ~/.local/share/Velquin), made when it is missing. When\n"
        "                      the program creates Velquin.MDB there, it puts its\n"
        "                      sample sounds and picture beside it. The menu entry\n"
        "                      starts the program this way.\n"
        "  --max-flash-rate N  Let the background flash, and the spirals swap their\n"
        "                      colours, at most N times a second (each change waits\n"
        "                      1/(2N) s after the one before). Flashing can provoke\n"
        "                      seizures in people with photosensitive epilepsy; 3 is\n"
        "                      the common guideline. Without this option the messages\n"
        "                      play exactly as they are set (ポケ50 flashes 10 times\n"
        "                      a second).\n"
        "  -h, --help          Show this help and end.\n");
}

} // namespace vlq
