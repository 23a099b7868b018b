// The program's command line: the flash limit, the help, export and import.
#include "app/core/CommandLine.h"

#include <QTest>

using namespace vlq;

// Runs parseCommandLine() on one argument list per table row and compares the fields it returns. A
// row whose error column holds text ends early: the message must contain that text and begin with
// the program's name, and the columns before it are fillers that are not compared. The raw-list
// checks asksForHelp() and asksForPack() are held against the same rows, so they and the parser
// can't drift apart.
class tst_CommandLine : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void parse_data();
    void parse();
    void packOptions_data();
    void packOptions();
};

void tst_CommandLine::parse_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("help");
    QTest::addColumn<double>("rate");
    QTest::addColumn<QString>("error"); // a piece of the message; empty: no error
    QTest::newRow("none") << QStringList{} << false << 0.0 << QString();
    QTest::newRow("rate as the next argument")
        << QStringList{"--max-flash-rate", "3"} << false << 3.0 << QString();
    QTest::newRow("rate after =") << QStringList{"--max-flash-rate=2.5"} << false << 2.5
                                  << QString();
    QTest::newRow("help") << QStringList{"--help"} << true << 0.0 << QString();
    QTest::newRow("short help with a rate")
        << QStringList{"--max-flash-rate", "3", "-h"} << true << 3.0 << QString();
    QTest::newRow("rate missing") << QStringList{"--max-flash-rate"} << false << 0.0
                                  << "needs a number";
    QTest::newRow("rate not a number")
        << QStringList{"--max-flash-rate", "fast"} << false << 0.0 << "not \"fast\"";
    QTest::newRow("rate 0") << QStringList{"--max-flash-rate=0"} << false << 0.0 << "above 0";
    // The -3 starts with a dash but must still be taken as the option's value: the expected
    // complaint is about its size, not about a missing number or an unknown argument.
    QTest::newRow("negative rate")
        << QStringList{"--max-flash-rate", "-3"} << false << 0.0 << "above 0";
    // Infinity is greater than 0, so comparing with 0 alone would let it through. The row wants
    // the same refusal as for 0 and -3.
    QTest::newRow("infinite rate")
        << QStringList{"--max-flash-rate", "inf"} << false << 0.0 << "above 0";
    QTest::newRow("unknown option")
        << QStringList{"--flash"} << false << 0.0 << "unknown argument \"--flash\"";
    QTest::newRow("stray word") << QStringList{"Velquin.MDB"} << false << 0.0 << "unknown argument";
}

void tst_CommandLine::parse()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, help);
    QFETCH(double, rate);
    QFETCH(QString, error);
    const CommandLineOptions o = parseCommandLine(arguments);
    if (!error.isEmpty()) {
        QVERIFY2(o.error.contains(error), qPrintable(o.error));
        QVERIFY(o.error.startsWith(QStringLiteral("velquin: ")));
        return;
    }
    QCOMPARE(o.error, QString());
    QCOMPARE(o.help, help);
    QCOMPARE(o.maxFlashRate, rate);
    // Reached only by rows without an error, so nothing is laid down here about asksForHelp() on a
    // faulty line.
    QCOMPARE(asksForHelp(arguments), help);
}

using Pack = CommandLineOptions::Pack;
using OnClash = CommandLineOptions::OnClash;
// Lets the two enums serve as column types for addColumn() and QFETCH. It has to stand at file
// scope, ahead of their use.
Q_DECLARE_METATYPE(Pack)
Q_DECLARE_METATYPE(OnClash)

void tst_CommandLine::packOptions_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<Pack>("pack");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("file");
    QTest::addColumn<OnClash>("onClash");
    QTest::addColumn<QString>("error"); // a piece of the message; empty: no error
    QTest::newRow("export") << QStringList{"--export", "睡眠薬", "a.vlqpack"} << Pack::Export
                            << "睡眠薬"
                            << "a.vlqpack" << OnClash::Cancel << QString();
    // The two words after --export are taken by position: --help-me becomes the message and is not
    // looked up as an option.
    QTest::newRow("message that looks like an option")
        << QStringList{"--export", "--help-me", "a.vlqpack"} << Pack::Export << "--help-me"
        << "a.vlqpack" << OnClash::Cancel << QString();
    QTest::newRow("import, cancel by default")
        << QStringList{"--import", "a.vlqpack"} << Pack::Import << QString() << "a.vlqpack"
        << OnClash::Cancel << QString();
    QTest::newRow("import, overwrite")
        << QStringList{"--import", "a.vlqpack", "--on-clash=overwrite"} << Pack::Import << QString()
        << "a.vlqpack" << OnClash::Overwrite << QString();
    // The answer may come before --import, so whether --on-clash has its partner can be judged
    // only once the whole list is read.
    QTest::newRow("import, rename before")
        << QStringList{"--on-clash", "rename", "--import", "a.vlqpack"} << Pack::Import << QString()
        << "a.vlqpack" << OnClash::Rename << QString();
    QTest::newRow("export without a file")
        << QStringList{"--export", "睡眠薬"} << Pack::None << QString() << QString()
        << OnClash::Cancel << "--export needs a message and a file";
    QTest::newRow("import without a file")
        << QStringList{"--import"} << Pack::None << QString() << QString() << OnClash::Cancel
        << "--import needs a file";
    // Each option has all its words here, a for --import, m and b for --export, so the pairing is
    // the one thing left to refuse.
    QTest::newRow("both") << QStringList{"--import", "a", "--export", "m", "b"} << Pack::None
                          << QString() << QString() << OnClash::Cancel << "only one of";
    QTest::newRow("unknown answer")
        << QStringList{"--import", "a", "--on-clash=ask"} << Pack::None << QString() << QString()
        << OnClash::Cancel << "overwrite, rename or cancel, not \"ask\"";
    QTest::newRow("answer missing")
        << QStringList{"--import", "a", "--on-clash"} << Pack::None << QString() << QString()
        << OnClash::Cancel << "needs overwrite, rename or cancel";
    QTest::newRow("answer without import")
        << QStringList{"--export", "m", "b", "--on-clash=rename"} << Pack::None << QString()
        << QString() << OnClash::Cancel << "--on-clash goes with --import";
    // A rate of 3 is valid by itself, as parse_data() shows; it is refused here because of the
    // --export beside it.
    QTest::newRow("flash rate with export")
        << QStringList{"--max-flash-rate", "3", "--export", "m", "b"} << Pack::None << QString()
        << QString() << OnClash::Cancel << "--max-flash-rate is for the display";
}

void tst_CommandLine::packOptions()
{
    QFETCH(QStringList, arguments);
    QFETCH(Pack, pack);
    QFETCH(QString, message);
    QFETCH(QString, file);
    QFETCH(OnClash, onClash);
    QFETCH(QString, error);
    // Must hold for the faulty rows too: a bare --import is still a pack command, though parsing
    // it then fails.
    QVERIFY(asksForPack(arguments));
    const CommandLineOptions o = parseCommandLine(arguments);
    if (!error.isEmpty()) {
        QVERIFY2(o.error.contains(error), qPrintable(o.error));
        QVERIFY(o.error.startsWith(QStringLiteral("velquin: ")));
        QString out, err;
        // Options that carry an error must give the usage exit code and hand back the same message
        // unchanged. Rows without an error never run the command, so the files they name need not
        // exist.
        QCOMPARE(runPackCommand(o, &out, &err), kExitUsage);
        QCOMPARE(err, o.error);
        return;
    }
    QCOMPARE(o.error, QString());
    QCOMPARE(o.pack, pack);
    QCOMPARE(o.packMessage, message);
    QCOMPARE(o.packFile, file);
    QCOMPARE(o.onClash, onClash);
}

QTEST_APPLESS_MAIN(tst_CommandLine)
#include "tst_command_line.moc"
