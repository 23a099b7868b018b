// Which schedule entry covers a time of day.
#include "display/logic/ScheduleMatch.h"

#include <QTest>

using namespace vlq;

namespace {
// Entries as (title, start, end).
using Entries = QList<QStringList>;
// The first entry starts later than it ends and so runs over midnight. The two meet without a gap
// or an overlap: 0700 is followed by 0701, 2259 by 2300.
const Entries kDefault = {{"睡眠薬", "2300", "0700"}, {"強壮剤", "0701", "2259"}};
} // namespace

class tst_ScheduleMatch : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void findEntry_data();
    void findEntry();
    void timeOfDay_data();
    void timeOfDay();
};

void tst_ScheduleMatch::findEntry_data()
{
    QTest::addColumn<Entries>("entries");
    QTest::addColumn<QString>("now");
    // The index of the covering entry, or -1 when none covers the time.
    QTest::addColumn<int>("expected");

    QTest::newRow("default, 23:00 sleeps") << kDefault << "2300" << 0;
    QTest::newRow("default, 07:00 still sleeps") << kDefault << "0700" << 0;
    QTest::newRow("default, 07:01 wakes") << kDefault << "0701" << 1;
    QTest::newRow("default, 22:59 awake") << kDefault << "2259" << 1;
    QTest::newRow("default, midnight") << kDefault << "0000" << 0;

    // Read as a plain range, 1200 to 1200 would cover a single minute; the rule is that it covers
    // the whole day.
    const Entries allDay = {{"A", "1200", "1200"}};
    QTest::newRow("equal ends cover the day, at the start") << allDay << "1200" << 0;
    QTest::newRow("equal ends cover the day, before") << allDay << "1159" << 0;
    QTest::newRow("equal ends cover the day, after") << allDay << "1201" << 0;
    QTest::newRow("equal ends cover the day, 00:00") << allDay << "0000" << 0;
    QTest::newRow("equal ends cover the day, 23:59") << allDay << "2359" << 0;

    // Covered from 1300 on or up to 1200, which leaves only 1201 to 1259 free.
    const Entries overNight = {{"A", "1300", "1200"}};
    QTest::newRow("over midnight, its start") << overNight << "1300" << 0;
    QTest::newRow("over midnight, 23:59") << overNight << "2359" << 0;
    QTest::newRow("over midnight, 00:00") << overNight << "0000" << 0;
    QTest::newRow("over midnight, its end") << overNight << "1200" << 0;
    QTest::newRow("over midnight, a minute after its end") << overNight << "1201" << -1;
    QTest::newRow("over midnight, a minute before its start") << overNight << "1259" << -1;

    const Entries day = {{"A", "0900", "1700"}};
    QTest::newRow("both ends included, start") << day << "0900" << 0;
    QTest::newRow("both ends included, end") << day << "1700" << 0;
    QTest::newRow("a minute early") << day << "0859" << -1;
    QTest::newRow("a minute late") << day << "1701" << -1;

    // At 1100 both entries fit and the lower index wins; at 1300 only B still does.
    const Entries overlap = {{"A", "0800", "1200"}, {"B", "1000", "1400"}};
    QTest::newRow("overlap, the first wins") << overlap << "1100" << 0;
    QTest::newRow("overlap, the second after the first") << overlap << "1300" << 1;

    const Entries gap = {{"A", "0000", "1159"}, {"B", "1300", "2359"}};
    QTest::newRow("gap, its first minute") << gap << "1200" << -1;
    QTest::newRow("gap, its last minute") << gap << "1259" << -1;
    QTest::newRow("gap, after it") << gap << "1300" << 1;

    QTest::newRow("no entries") << Entries{} << "1200" << -1;
    // A title of spaces counts as blank and stops the search. The blank entry and B both cover
    // 1200, yet the result is -1, so B is never reached.
    QTest::newRow("a blank title ends the entries")
        << Entries{{"A", "0000", "0100"}, {"  ", "0000", "2359"}, {"B", "0000", "2359"}} << "1200"
        << -1;
}

void tst_ScheduleMatch::findEntry()
{
    QFETCH(Entries, entries);
    QFETCH(QString, now);
    QFETCH(int, expected);
    // The function takes three parallel lists, so each entry must hold exactly its title, start
    // and end in that order.
    QList<QString> titles, starts, ends;
    for (const QStringList &e : entries) {
        titles << e.at(0);
        starts << e.at(1);
        ends << e.at(2);
    }
    QCOMPARE(findScheduleEntry(titles, starts, ends, now), expected);
}

void tst_ScheduleMatch::timeOfDay_data()
{
    QTest::addColumn<QTime>("time");
    QTest::addColumn<QString>("text");
    // Cut off, not rounded: 23:59:59 stays 2359. With inclusive ends, an entry ending at 0700
    // therefore lasts through 07:00:59.
    QTest::newRow("seconds are dropped") << QTime(7, 0, 30) << "0700";
    QTest::newRow("midnight") << QTime(0, 0, 0) << "0000";
    QTest::newRow("last second of the day") << QTime(23, 59, 59) << "2359";
    QTest::newRow("afternoon on the 24-hour clock") << QTime(13, 5, 0) << "1305";
}

void tst_ScheduleMatch::timeOfDay()
{
    QFETCH(QTime, time);
    QFETCH(QString, text);
    QCOMPARE(scheduleTime(time), text);
}

// The functions tested need no application object, so none is created.
QTEST_APPLESS_MAIN(tst_ScheduleMatch)
#include "tst_schedule_match.moc"
