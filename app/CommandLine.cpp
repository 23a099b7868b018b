/*
 * Turns the program's arguments into a CommandLineOptions, and holds the help text.
 * parseCommandLine reads from left to right and stops at the first mistake with error set, so a
 * caller has to look at error before it uses the other fields. asksForHelp is a separate scan that
 * judges no other argument.
 */
#include "app/CommandLine.h"

#include <cmath>

namespace vlq {

namespace {

const QString kMaxFlashRate = QStringLiteral("--max-flash-rate");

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
        QString value;
        if (a == kMaxFlashRate) {
            if (i + 1 >= arguments.size()) {
                o.error = QStringLiteral("velquin: %1 needs a number of flashes per second")
                              .arg(kMaxFlashRate);
                return o;
            }
            // The next argument is the value whatever it looks like; ++i steps over it so that the
            // loop does not take it for an option.
            value = arguments.at(++i);
        } else if (a.startsWith(kMaxFlashRate + u'=')) {
            // The 1 is the equals sign: --max-flash-rate=3 leaves 3, and --max-flash-rate= leaves
            // an empty text that the number check below refuses.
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
        // Given twice, the option keeps its last value.
        o.maxFlashRate = rate;
    }
    return o;
}

QString commandLineHelp()
{
    return QStringLiteral(
        "Usage: velquin [--max-flash-rate N]\n"
        "\n"
        "Plays the chosen message in the display window; its 設定 button leads to the\n"
        "settings. The data is kept in Velquin.MDB in the current directory.\n"
        "\n"
        "Options:\n"
        "  --max-flash-rate N  Let no part of the background (the whole window, a\n"
        "                      ring of the circles, the spirals) flash more than N\n"
        "                      times a second: each change of its colour waits\n"
        "                      1/(2N) s after the last change of the same pixels.\n"
        "                      Flashing can provoke seizures in people with\n"
        "                      photosensitive epilepsy; 3 is the common guideline.\n"
        "                      Without this option the messages play exactly as they\n"
        "                      are set (ポケ50 flashes 10 times a second, the spirals\n"
        "                      swap their colours about 17 times).\n"
        "  -h, --help          Show this help and end.\n");
}

} // namespace vlq
