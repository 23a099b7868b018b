// Time ranges of the schedule: which texts are times of day, and when two
// ranges of the 24-hour circle share a minute.

#include "display/logic/ScheduleMatch.h"
#include "frame/logic/ScheduleOverlap.h"

#include <QRandomGenerator>
#include <QTest>

#include <vector>

using namespace vlq;

namespace {

QString hhmm(int minute)
{
    return QStringLiteral("%1%2")
        .arg(minute / 60, 2, 10, QChar(u'0'))
        .arg(minute % 60, 2, 10, QChar(u'0'));
}

// All 1440 times in order, built on the first call and then shared. The index is the minute of the
// day: entry 570 is 0930.
const std::vector<QString> &allTimes()
{
    static const std::vector<QString> times = [] {
        std::vector<QString> t;
        for (int m = 0; m < 24 * 60; ++m)
            t.push_back(hhmm(m));
        return t;
    }();
    return times;
}

// Minute by minute: the two ranges share a minute that both cover.
bool shareAMinute(const QString &s1, const QString &e1, const QString &s2, const QString &e2)
{
    for (const QString &t : allTimes()) {
        // For 0900-1000 and 1000-1100 the only time that passes both tests is 1000, which is
        // enough for an overlap.
        if (rangeCovers(s1, e1, t) && rangeCovers(s2, e2, t)) return true;
    }
    return false;
}

} // namespace

// Hand-picked cases pin down the edges; the last two tests then compare the rules over large
// numbers of ranges, where a mistake around midnight would show.
class tst_Vlq3Overlap : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void timeOfDay_data();
    void timeOfDay();
    void overlap_data();
    void overlap();
    void defaultRowsCoverTheDay();
    void agreesWithMinuteByMinute();
};

void tst_Vlq3Overlap::timeOfDay_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::newRow("midnight") << "0000" << true;
    QTest::newRow("last minute") << "2359" << true;
    QTest::newRow("morning") << "0930" << true;
    QTest::newRow("three characters") << "930" << false;
    QTest::newRow("letters") << "99AA" << false;
    // Both parts are out of range here; 2400 and 1260 below test the hour and the minute
    // separately.
    QTest::newRow("minute 60") << "2460" << false;
    QTest::newRow("hour 24") << "2400" << false;
    QTest::newRow("minute 60 in the day") << "1260" << false;
    QTest::newRow("five digits") << "12000" << false;
    QTest::newRow("empty") << "" << false;
    // A plain conversion to a number accepts a sign, and the text has four characters, so each
    // character has to be checked as a digit.
    QTest::newRow("sign") << "+930" << false;
    QTest::newRow("blank inside") << "09 0" << false;
    // These are digits to Unicode and there are four of them, so a general digit test would let
    // them through. Only 0 to 9 in ASCII count.
    QTest::newRow("full-width digits") << "１２００" << false;
}

void tst_Vlq3Overlap::timeOfDay()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QCOMPARE(isTimeOfDay(text), valid);
}

void tst_Vlq3Overlap::overlap_data()
{
    QTest::addColumn<QString>("newStart");
    QTest::addColumn<QString>("newEnd");
    QTest::addColumn<QString>("storedStart");
    QTest::addColumn<QString>("storedEnd");
    QTest::addColumn<bool>("overlaps");

    QTest::newRow("touching at the shared minute") << "0900"
                                                   << "1000"
                                                   << "1000"
                                                   << "1100" << true;
    QTest::newRow("encloses a stored range") << "0800"
                                             << "1200"
                                             << "0900"
                                             << "1000" << true;
    QTest::newRow("inside a stored range") << "0900"
                                           << "1000"
                                           << "0800"
                                           << "1200" << true;
    // 1000 is the last minute of the stored range and 1001 the first of the new one, so ranges may
    // follow each other without a gap.
    QTest::newRow("next minute") << "1001"
                                 << "1100"
                                 << "0900"
                                 << "1000" << false;
    QTest::newRow("before") << "0600"
                            << "0659"
                            << "0700"
                            << "0800" << false;

    // A start later than its end means the range passes midnight: 2300-0700 covers 2300-2359 and
    // 0000-0700, and 0600-0630 lies in the second part.
    QTest::newRow("early part of a midnight range") << "0600"
                                                    << "0630"
                                                    << "2300"
                                                    << "0700" << true;
    QTest::newRow("late part of a midnight range") << "2330"
                                                   << "2359"
                                                   << "2300"
                                                   << "0700" << true;
    QTest::newRow("encloses a midnight range") << "2200"
                                               << "0800"
                                               << "2300"
                                               << "0700" << true;
    // These are the two default rows. They meet at 0700/0701 and at 2259/2300 without sharing a
    // minute.
    QTest::newRow("the day around a midnight range") << "0701"
                                                     << "2259"
                                                     << "2300"
                                                     << "0700" << false;
    // 0100-0030 covers everything except 0031-0059, so it holds both minutes of 2359-0000. Two
    // ranges that pass midnight always overlap, as both include 2359 and 0000.
    QTest::newRow("two midnight ranges") << "2359"
                                         << "0000"
                                         << "0100"
                                         << "0030" << true;
    QTest::newRow("midnight range beside a day range") << "2200"
                                                       << "0100"
                                                       << "0101"
                                                       << "2159" << false;
    // The shared minutes, 0030 to 0100, all lie after midnight.
    QTest::newRow("midnight range meeting a morning") << "2200"
                                                      << "0100"
                                                      << "0030"
                                                      << "0200" << true;

    // Equal start and end stand for the whole day, not a single minute. Registration refuses such
    // a pair, but a stored row may still hold one.
    QTest::newRow("stored whole day") << "0100"
                                      << "0101"
                                      << "1200"
                                      << "1200" << true;
}

void tst_Vlq3Overlap::overlap()
{
    QFETCH(QString, newStart);
    QFETCH(QString, newEnd);
    QFETCH(QString, storedStart);
    QFETCH(QString, storedEnd);
    QFETCH(bool, overlaps);
    QCOMPARE(rangesOverlap(newStart, newEnd, storedStart, storedEnd), overlaps);
    // Swapping the ranges must not change the answer, so every row also tests the opposite
    // direction.
    QCOMPARE(rangesOverlap(storedStart, storedEnd, newStart, newEnd), overlaps);
}

void tst_Vlq3Overlap::defaultRowsCoverTheDay()
{
    // 2300-0700 and 0701-2259 leave no minute free: every range meets one of them.
    const auto &times = allTimes();
    for (const QString &start : times) {
        // Every start is tried, but only every seventh end: 206 ends for each of 1440 starts,
        // close to 300,000 pairs.
        for (std::size_t j = 0; j < times.size(); j += 7) {
            const QString &end = times[j];
            // Equal times are skipped because registration refuses them before it looks at the
            // stored rows.
            if (start == end) continue;
            const bool met = rangesOverlap(start, end, u"2300"_qs, u"0700"_qs) ||
                             rangesOverlap(start, end, u"0701"_qs, u"2259"_qs);
            if (!met)
                QFAIL(qPrintable(start + QChar(u'-') + end + u" meets neither default row"_qs));
        }
    }
}

void tst_Vlq3Overlap::agreesWithMinuteByMinute()
{
    // A fixed seed gives the same ranges on every run, so a failure can be repeated.
    QRandomGenerator random(20261221);
    const auto &times = allTimes();
    // The bound is exclusive, so the index stays within the table.
    auto pick = [&] { return times[random.bounded(int(times.size()))]; };
    for (int i = 0; i < 3000; ++i) {
        // Short ranges as well as long ones, so that near misses occur.
        const QString s1 = pick();
        // Odd rounds take any end. Even rounds take one 0 to 89 minutes after the start, wrapped
        // at midnight: 2330 is minute 1410, and 45 more give 1455 % 1440 = 15, or 0015. An
        // addition of 0 produces equal times, so the whole-day rule is compared as well.
        const QString e1 =
            i % 2 ? pick()
                  : times[(s1.left(2).toInt() * 60 + s1.right(2).toInt() + random.bounded(90)) %
                          times.size()];
        const QString s2 = pick();
        const QString e2 = pick();
        const bool expected = shareAMinute(s1, e1, s2, e2);
        // The message names both ranges, which is enough to add the failing pair to
        // overlap_data().
        if (rangesOverlap(s1, e1, s2, e2) != expected)
            QFAIL(qPrintable(s1 + QChar(u'-') + e1 + u" against "_qs + s2 + QChar(u'-') + e2));
    }
}

// Runs without any application object; the functions tested here only compare texts.
QTEST_APPLESS_MAIN(tst_Vlq3Overlap)
#include "tst_vlq3_overlap.moc"
