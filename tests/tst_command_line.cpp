// The program's command line: the flash limit and the help.
#include "app/CommandLine.h"

#include <QTest>

using namespace vlq;

class tst_CommandLine : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void parse_data();
    void parse();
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
    QTest::newRow("negative rate")
        << QStringList{"--max-flash-rate", "-3"} << false << 0.0 << "above 0";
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
    QCOMPARE(asksForHelp(arguments), help);
}

QTEST_APPLESS_MAIN(tst_CommandLine)
#include "tst_command_line.moc"
