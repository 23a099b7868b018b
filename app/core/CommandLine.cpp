/*
 * Turns the argument list into a CommandLineOptions and carries out an export or import through
 * the pack functions. parseCommandLine walks the list once with an index that option values also
 * advance, and returns at the first bad argument with the reason in error. asksForHelp and
 * asksForPack are plain scans that main runs on the raw list before any application object exists,
 * to choose its route. runPackCommand takes the parsed options, hands its text back through out or
 * err and returns the exit status, so printing stays with the caller.
 */
#include "app/core/CommandLine.h"

#include "app/core/SetCore.h"
#include "db/Pack.h"

#include <cmath>

namespace vlq {

namespace {

// Compared whole and case-sensitively: a shortened name such as --exp ends as an unknown argument.
const QString kMaxFlashRate = QStringLiteral("--max-flash-rate");
const QString kDataFolder = QStringLiteral("--data-folder");
const QString kExport = QStringLiteral("--export");
const QString kImport = QStringLiteral("--import");
const QString kOnClash = QStringLiteral("--on-clash");

bool isHelp(const QString &a)
{
    return a == QStringLiteral("-h") || a == QStringLiteral("--help");
}

} // namespace

// Knows nothing of which words are values, so --help counts even right after an option that takes
// one. Words behind a bare "--" are not looked at.
bool asksForHelp(const QStringList &arguments)
{
    for (const QString &a : arguments) {
        if (a == QStringLiteral("--")) break;
        if (isHelp(a)) return true;
    }
    return false;
}

namespace {

// "--name value" or "--name=value"; false when a is not the option.
bool takeValue(const QStringList &arguments, qsizetype &i, const QString &name, QString *value,
               bool *missing)
{
    const QString &a = arguments.at(i);
    *missing = false;
    // The next word is taken as the value whatever it looks like, even with leading dashes. i is
    // left on the value, so the caller's ++i reaches the next option: for {"--on-clash", "rename"}
    // it goes from 0 to 1 here, then to 2.
    if (a == name) {
        // Still true, because the option was recognised: the caller can then report a missing
        // value instead of an unknown argument.
        if (i + 1 >= arguments.size()) {
            *missing = true;
            return true;
        }
        *value = arguments.at(++i);
        return true;
    }
    // The "=" is part of the prefix, so a longer name that merely begins alike does not match. For
    // "--on-clash=rename" the name has 10 characters and mid(11) gives "rename"; with nothing
    // after the "=" the value is empty and missing stays false.
    if (a.startsWith(name + u'=')) {
        *value = a.mid(name.size() + 1);
        return true;
    }
    return false;
}

QString usage(const QString &what)
{
    return QStringLiteral("velquin: ") + what +
           QStringLiteral(" (velquin --help lists the options)");
}

} // namespace

CommandLineOptions parseCommandLine(const QStringList &arguments)
{
    CommandLineOptions o;
    // Needed because onClash already starts as Cancel: the value alone cannot tell an explicit
    // "cancel" from no option.
    bool onClashGiven = false;
    bool rateGiven = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &a = arguments.at(i);
        if (isHelp(a)) {
            o.help = true;
            continue;
        }
        // The folder is optional, so it only ever comes after "=": a word after the
        // option is never taken for it.
        if (a == kDataFolder) {
            // An empty string still sets the optional and means the user's data folder; an unset
            // optional means staying in the current one.
            o.dataFolder = QString();
            continue;
        }
        if (a.startsWith(kDataFolder + u'=')) {
            o.dataFolder = a.mid(kDataFolder.size() + 1);
            // An empty name has to be refused here, since stored as it is it would select the
            // user's data folder.
            if (o.dataFolder->isEmpty()) {
                o.error =
                    QStringLiteral("velquin: %1= needs the name of a folder").arg(kDataFolder);
                return o;
            }
            continue;
        }
        if (a == kExport || a == kImport) {
            // Also catches the same option given twice, as the fields hold one message and one
            // file.
            if (o.pack != CommandLineOptions::Pack::None) {
                o.error = usage(QStringLiteral("only one of --export and --import at a time"));
                return o;
            }
            const bool exporting = a == kExport;
            const int needed = exporting ? 2 : 1;
            // Checked before any value is read, so the at(++i) calls below stay in range.
            // {"--export", "M"} gives 0 + 2 >= 2 and is refused; a third word makes it pass.
            if (i + needed >= arguments.size()) {
                o.error = usage(exporting ? QStringLiteral("--export needs a message and a file")
                                          : QStringLiteral("--import needs a file"));
                return o;
            }
            o.pack =
                exporting ? CommandLineOptions::Pack::Export : CommandLineOptions::Pack::Import;
            // The order of these two reads is the order on the command line: message first, then
            // file.
            if (exporting) o.packMessage = arguments.at(++i);
            o.packFile = arguments.at(++i);
            continue;
        }
        QString value;
        bool missing = false;
        if (takeValue(arguments, i, kOnClash, &value, &missing)) {
            // Must stay in the order of the OnClash enumerators, because the index found is cast
            // to that type: "rename" is at 2, which is OnClash::Rename.
            static const QStringList answers{QStringLiteral("cancel"), QStringLiteral("overwrite"),
                                             QStringLiteral("rename")};
            const qsizetype answer = answers.indexOf(value);
            // A missing value leaves the string empty, which is not in the list either; missing
            // then only picks the wording.
            if (missing || answer < 0) {
                o.error =
                    usage(QStringLiteral("%1 needs overwrite, rename or cancel%2")
                              .arg(kOnClash, missing ? QString()
                                                     : QStringLiteral(", not \"%1\"").arg(value)));
                return o;
            }
            o.onClash = CommandLineOptions::OnClash(answer);
            onClashGiven = true;
            continue;
        }
        // The last option tried, so whatever fails to match here is unknown, stray words included.
        // A new option has to be tested above this point.
        if (!takeValue(arguments, i, kMaxFlashRate, &value, &missing)) {
            o.error = QStringLiteral("velquin: unknown argument \"%1\" (velquin --help lists the "
                                     "options)")
                          .arg(a);
            return o;
        }
        if (missing) {
            o.error = QStringLiteral("velquin: %1 needs a number of flashes per second")
                          .arg(kMaxFlashRate);
            return o;
        }
        bool ok = false;
        const double rate = value.trimmed().toDouble(&ok);
        // The conversion also accepts "inf" and "nan", hence the isfinite test. Zero is refused
        // because maxFlashRate uses 0 for "no limit given".
        if (!ok || !std::isfinite(rate) || rate <= 0) {
            o.error = QStringLiteral("velquin: %1 needs a number of flashes per second above 0, "
                                     "not \"%2\"")
                          .arg(kMaxFlashRate, value);
            return o;
        }
        o.maxFlashRate = rate;
        rateGiven = true;
    }
    // Checked after the loop so that the options may come in either order. A request for help
    // overrides both complaints.
    if (onClashGiven && o.pack != CommandLineOptions::Pack::Import && !o.help)
        o.error = usage(QStringLiteral("--on-clash goes with --import"));
    else if (rateGiven && o.pack != CommandLineOptions::Pack::None && !o.help)
        o.error = usage(QStringLiteral("--max-flash-rate is for the display, not for --export or "
                                       "--import"));
    return o;
}

// Matches the bare words anywhere in the list, without checking that the rest is valid; mistakes
// come out later through parseCommandLine and runPackCommand.
bool asksForPack(const QStringList &arguments)
{
    for (const QString &a : arguments) {
        if (a == kExport || a == kImport) return true;
    }
    return false;
}

namespace {

// Only CR LF pairs are changed; a lone carriage return stays.
QString forTerminal(QString text)
{
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

} // namespace

// Expects an export or import to have been chosen: anything but Export is run as an import. The
// caller enters the data folder first, since the database is looked for in the current one.
int runPackCommand(const CommandLineOptions &o, QString *out, QString *err)
{
    // Stops before the database or the pack file is touched.
    if (!o.error.isEmpty()) {
        *err = o.error;
        return kExitUsage;
    }
    if (o.pack == CommandLineOptions::Pack::Export) {
        const pack::ExportResult r = pack::exportMessage(DB_FILE, o.packMessage, o.packFile);
        if (!r.ok) {
            *err = QStringLiteral("velquin: ") + forTerminal(r.error);
            return kExitRefused;
        }
        *out = forTerminal(pack::exportReport(o.packMessage, o.packFile, r));
        return kExitDone;
    }
    // No one to ask on a terminal: the option answers, and without it nothing is written.
    bool clashed = false;
    // The callback supplies the answer for clashing names and notes in clashed that it was asked,
    // which decides the hint given further down.
    const pack::ImportResult r =
        pack::importPack(o.packFile, DB_FILE, [&](const pack::Clashes &) {
            clashed = true;
            switch (o.onClash) {
            case CommandLineOptions::OnClash::Overwrite:
                return pack::Clash::Overwrite;
            case CommandLineOptions::OnClash::Rename:
                return pack::Clash::Rename;
            // Leaves the switch for the Cancel below it, which also answers for a value outside
            // the enumeration.
            case CommandLineOptions::OnClash::Cancel:
                break;
            }
            return pack::Clash::Cancel;
        });
    switch (r.status) {
    case pack::ImportResult::Status::Imported:
        *out = forTerminal(r.text);
        return kExitDone;
    // The hint about --on-clash is added only when the callback ran, so it appears only if names
    // really clashed.
    case pack::ImportResult::Status::Cancelled:
        *err = QStringLiteral("velquin: ") + forTerminal(r.text) +
               (clashed ? QStringLiteral("\nvelquin: the names exist already; --on-clash=overwrite "
                                         "(上書き) or --on-clash=rename (名前を変えて読み込む) "
                                         "decides")
                        : QString());
        return kExitClash;
    case pack::ImportResult::Status::Refused:
    // Both share the ending below: the reason goes to err and the status is kExitRefused.
    case pack::ImportResult::Status::Failed:
        break;
    }
    *err = QStringLiteral("velquin: ") + forTerminal(r.text);
    return kExitRefused;
}

// Kept by hand in step with parseCommandLine and the kExit constants. It ends with its own line
// break because main prints it with fputs, which adds none.
QString commandLineHelp()
{
    return QStringLiteral(
        "Usage: velquin [--data-folder[=DIR]] [--max-flash-rate N]\n"
        "       velquin [--data-folder[=DIR]] --export MESSAGE FILE\n"
        "       velquin [--data-folder[=DIR]] --import FILE [--on-clash=cancel|overwrite|rename]\n"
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
        "  --max-flash-rate N  Let no part of the background (the whole window, a\n"
        "                      ring of the circles, the spirals) flash more than N\n"
        "                      times a second: each change of its colour waits\n"
        "                      1/(2N) s after the last change of the same pixels.\n"
        "                      Flashing can provoke seizures in people with\n"
        "                      photosensitive epilepsy; 3 is the common guideline.\n"
        "                      Without this option the messages play exactly as they\n"
        "                      are set (ポケ50 flashes 10 times a second, the spirals\n"
        "                      swap their colours about 17 times).\n"
        "  --export MESSAGE FILE\n"
        "                      Write the message, its component messages and their\n"
        "                      pictures and sounds into the new pack file FILE\n"
        "                      (.vlqpack); an existing FILE is not replaced. Files\n"
        "                      that cannot be read are named and left out.\n"
        "  --import FILE       Add the message of the pack FILE to Velquin.MDB; its\n"
        "                      pictures and sounds go into media/ beside it. A pack\n"
        "                      that fails a check is refused with nothing written.\n"
        "  --on-clash=ANSWER   When a name of the pack exists already: cancel (the\n"
        "                      default: nothing is written), overwrite, or rename\n"
        "                      (the pack's names get a number, as 睡眠薬(2)).\n"
        "  -h, --help          Show this help and end.\n"
        "\n"
        "Exit status of --export and --import: 0 done, 1 refused or failed (nothing\n"
        "written), 2 wrong arguments, 3 names exist and the answer was cancel.\n");
}

} // namespace vlq
