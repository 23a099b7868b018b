// The schedule table as the registration screen changes it: the time checks,
// the limit of entries, the overlap with stored entries, and change and delete
// of the selected entry, each against a small database of its own.

#include "TestSupport.h"

#include "app/core/SetCore.h"
#include "db/Database.h"
#include "frame/logic/ScheduleEntries.h"

#include <QFile>
#include <QTest>

using namespace vlq;
using namespace vlq::test;

// Makes the outcome a type QTest can store in a data column, so a row can name the field that
// should get the focus.
Q_DECLARE_METATYPE(vlq::ScheduleOutcome)

namespace {

// A relative name, resolved against the current directory. The tests that remove this file depend
// on init() having created it there.
const QString kDb = QStringLiteral("Velquin.MDB");
const QString kOverlap = QStringLiteral("開始時刻と終了時刻は重ならないように設定して下さい");
const QString kFourDigits = QStringLiteral("開始時刻と終了時刻は時分を4桁で設定して下さい");

using Rows = QList<QStringList>;

// The schedule as title, start and end, in start order.
Rows schedule()
{
    // The times are compared as text, which gives the order of the day because they are four
    // digits with leading zeros: 0701 comes before 2259. The title settles equal starts, so the
    // result can be compared row by row.
    return rawRows(kDb, QStringLiteral("SELECT ﾀｲﾄﾙ,開始,終了 FROM ｽｹｼﾞｭｰﾙ ORDER BY 開始,ﾀｲﾄﾙ"));
}

// Empties the table first, so a test starts from exactly the rows given. Each row must hold title,
// start and end in that order; the column before them is written as an empty text.
void replaceSchedule(const Rows &rows)
{
    QStringList sql{QStringLiteral("DELETE FROM ｽｹｼﾞｭｰﾙ")};
    // One arg() call with three values replaces all the markers in a single pass, so a percent
    // sign inside a title is not taken for a marker.
    for (const QStringList &r : rows)
        sql << QStringLiteral("INSERT INTO ｽｹｼﾞｭｰﾙ VALUES ('', '%1', '%2', '%3')")
                   .arg(r.at(0), r.at(1), r.at(2));
    rawExec(kDb, sql);
}

// Turns a minute of the day into four digits: 1386 / 60 is 23 and 1386 % 60 is 6, giving 2306. The
// caller must stay within 0 to 1439, as 1440 would give 2400, which is no time of day.
QString hhmm(int minute)
{
    return QStringLiteral("%1%2")
        .arg(minute / 60, 2, 10, QChar(u'0'))
        .arg(minute % 60, 2, 10, QChar(u'0'));
}

// The rows of the default database in the order schedule() returns them. Both ends count, so they
// hold 959 and 481 minutes, together all 1440 of the day; no new entry fits until the table is
// replaced.
const Rows kDefaults{{u"強壮剤"_qs, u"0701"_qs, u"2259"_qs},
                     {u"睡眠薬"_qs, u"2300"_qs, u"0700"_qs}};

} // namespace

class tst_Vlq3Entries : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void timesAreChecked_data();
    void timesAreChecked();
    void refusedTimesNeedNoDatabase();
    void registerEntry_data();
    void registerEntry();
    void limitOfEntries_data();
    void limitOfEntries();
    void changeEntry_data();
    void changeEntry();
    void failedChangeKeepsTable();
    void deleteEntry_data();
    void deleteEntry();
    void deleteTwice();
    void missingDatabaseIsReported();

private:
    // Rebuilt by init() for every data row, so neither table changes nor recorded dialogs carry
    // over to the next one.
    std::unique_ptr<Sandbox> m_box;
};

void tst_Vlq3Entries::init()
{
    // The sandbox has to exist before the database is created through it.
    m_box = std::make_unique<Sandbox>();
    m_box->createDefaultDatabase();
}

void tst_Vlq3Entries::cleanup()
{
    // QTest calls cleanup() after a failed check too, so the sandbox is gone before the next
    // init() makes another.
    m_box.reset();
}

void tst_Vlq3Entries::timesAreChecked_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::addColumn<QString>("message");
    QTest::addColumn<ScheduleOutcome>("focus");

    const QString same = QStringLiteral("開始時刻と終了時刻が同じでは登録できません");
    QTest::newRow("start equals end") << "1200"
                                      << "1200" << same << ScheduleOutcome::FocusStart;
    // Two empty texts are not times either, yet the message is the one for equal times: equality
    // is checked before the four digits.
    QTest::newRow("both empty") << ""
                                << "" << same << ScheduleOutcome::FocusStart;
    QTest::newRow("three-character start") << "930"
                                           << "1000" << kFourDigits << ScheduleOutcome::FocusStart;
    QTest::newRow("letters in the start") << "99AA"
                                          << "1000" << kFourDigits << ScheduleOutcome::FocusStart;
    // Four digits are not enough; the minute part must stay below 60.
    QTest::newRow("minute 60 in the start") << "2460"
                                            << "1000" << kFourDigits << ScheduleOutcome::FocusStart;
    QTest::newRow("three-character end") << "0900"
                                         << "930" << kFourDigits << ScheduleOutcome::FocusEnd;
    QTest::newRow("hour 24 in the end") << "0900"
                                        << "2400" << kFourDigits << ScheduleOutcome::FocusEnd;
    // One message is shown, not two: the check stops at the start and the end is not reported.
    QTest::newRow("both wrong: the start first")
        << "99AA"
        << "2460" << kFourDigits << ScheduleOutcome::FocusStart;
}

void tst_Vlq3Entries::timesAreChecked()
{
    QFETCH(QString, start);
    QFETCH(QString, end);
    QFETCH(QString, message);
    QFETCH(ScheduleOutcome, focus);

    // The same checks guard registering and changing; neither touches the table.
    const ScheduleEntry selected{u"睡眠薬"_qs, u"2300"_qs, u"0700"_qs};
    QCOMPARE(registerScheduleEntry({u"Velquin"_qs, start, end}), focus);
    QCOMPARE(changeScheduleEntry(selected, {u"Velquin"_qs, start, end}), focus);
    // One message for each of the two calls. A confirmation question would show up here as an
    // extra text.
    QCOMPARE(m_box->dialogs.texts(), QStringList({message, message}));
    QCOMPARE(schedule(), kDefaults);
}

void tst_Vlq3Entries::refusedTimesNeedNoDatabase()
{
    // The database is gone: the refusal comes first, and nothing reports its loss.
    QVERIFY(QFile::remove(kDb));
    QCOMPARE(registerScheduleEntry({u"Velquin"_qs, u"1200"_qs, u"1200"_qs}),
             ScheduleOutcome::FocusStart);
    QCOMPARE(m_box->dialogs.texts(),
             QStringList{QStringLiteral("開始時刻と終了時刻が同じでは登録できません")});
    // SQLite creates a missing file when it opens one for writing, so the file would be back if
    // the refused call had opened the database that way.
    QVERIFY(!QFile::exists(kDb));
}

void tst_Vlq3Entries::registerEntry_data()
{
    QTest::addColumn<Rows>("stored");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::addColumn<bool>("accepted");

    const Rows one{{u"A"_qs, u"0900"_qs, u"1000"_qs}};
    // 1200-1300 lies inside the stored 0701-2259.
    QTest::newRow("default rows refuse a range") << kDefaults << "1200"
                                                 << "1300" << false;
    // 0000-0001 lies in the part of 2300-0700 after midnight, so a stored range that wraps must be
    // followed into the next day.
    QTest::newRow("default rows refuse a minute") << kDefaults << "0000"
                                                  << "0001" << false;
    QTest::newRow("encloses a stored range") << one << "0800"
                                             << "1200" << false;
    // The end minute belongs to a range: 0900-1000 and 1000-1100 both cover 1000. The next row
    // starts one minute later and is accepted.
    QTest::newRow("touches a stored range") << one << "1000"
                                            << "1100" << false;
    QTest::newRow("beside a stored range") << one << "1001"
                                           << "1100" << true;
    // The new range runs from 1001 to 2359 and on from 0000 to 0859, which leaves exactly the
    // stored 0900-1000 free.
    QTest::newRow("over midnight beside a stored range") << one << "1001"
                                                         << "0859" << true;
    QTest::newRow("empty table") << Rows{} << "1200"
                                 << "1300" << true;
    // Rows without a title are ignored everywhere on this screen.
    QTest::newRow("a row without title") << Rows{{u""_qs, u"0000"_qs, u"2359"_qs}} << "1200"
                                         << "1300" << true;
    // Stored times have to be trimmed before they are compared; 0930-0931 then lies inside
    // 0900-1000.
    QTest::newRow("stored blanks around the times")
        << Rows{{u"A"_qs, u" 0900 "_qs, u" 1000 "_qs}} << "0930"
        << "0931" << false;
}

void tst_Vlq3Entries::registerEntry()
{
    QFETCH(Rows, stored);
    QFETCH(QString, start);
    QFETCH(QString, end);
    QFETCH(bool, accepted);

    replaceSchedule(stored);
    // Read back instead of taken from the column, because schedule() sorts the rows.
    const Rows before = schedule();
    const auto outcome = registerScheduleEntry({u"強壮剤"_qs, start, end});
    if (accepted) {
        QCOMPARE(outcome, ScheduleOutcome::Changed);
        QVERIFY(m_box->dialogs.shown.isEmpty());
        // The first column is expected empty, as in the rows replaceSchedule() writes. The query
        // can look the entry up by its start because no accepted case stores another row with that
        // start.
        const Rows added{{u""_qs, u"強壮剤"_qs, start, end}};
        QCOMPARE(rawRows(kDb, u"SELECT * FROM ｽｹｼﾞｭｰﾙ WHERE 開始 = '"_qs + start + u"'"_qs), added);
        QCOMPARE(schedule().size(), before.size() + 1);
    } else {
        QCOMPARE(outcome, ScheduleOutcome::Unchanged);
        QCOMPARE(m_box->dialogs.texts(), QStringList{kOverlap});
        // A refusal must leave the rows themselves alone, not just their number.
        QCOMPARE(schedule(), before);
    }
}

void tst_Vlq3Entries::limitOfEntries_data()
{
    QTest::addColumn<int>("titled");
    QTest::addColumn<int>("untitled");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("the 100th entry") << 99 << 0 << true;
    QTest::newRow("the 101st entry") << 100 << 0 << false;
    // The table holds 104 rows here, but only the 99 with a title count towards the limit, so the
    // new entry is the 100th.
    QTest::newRow("rows without title do not count") << 99 << 5 << true;
}

void tst_Vlq3Entries::limitOfEntries()
{
    QFETCH(int, titled);
    QFETCH(int, untitled);
    QFETCH(bool, accepted);

    // One-minute entries 14 minutes apart leave 23:55 onwards free.
    Rows stored;
    // The last of 100 entries has i = 99 and runs from 2306 to 2307, so none reaches the range
    // tried below.
    for (int i = 0; i < titled; ++i)
        stored << QStringList{u"E"_qs + QString::number(i), hhmm(i * 14), hhmm(i * 14 + 1)};
    // Five minutes after a titled start, these fall into the gaps between the titled entries: i =
    // 4 gives 0101-0102.
    for (int i = 0; i < untitled; ++i)
        stored << QStringList{u""_qs, hhmm(i * 14 + 5), hhmm(i * 14 + 6)};
    replaceSchedule(stored);

    // This range is free in every case, so a refusal can only be due to the number of entries.
    const auto outcome = registerScheduleEntry({u"Velquin"_qs, u"2355"_qs, u"2358"_qs});
    const qsizetype after = schedule().size();
    if (accepted) {
        QCOMPARE(outcome, ScheduleOutcome::Changed);
        QCOMPARE(after, stored.size() + 1);
    } else {
        QCOMPARE(outcome, ScheduleOutcome::Unchanged);
        QCOMPARE(m_box->dialogs.texts(),
                 QStringList{QStringLiteral("ｽｹｼﾞｭｰﾙ登録は最大100までです")});
        QCOMPARE(after, stored.size());
    }
}

void tst_Vlq3Entries::changeEntry_data()
{
    QTest::addColumn<QStringList>("selected");
    QTest::addColumn<QStringList>("entry");
    QTest::addColumn<QList<Answer>>("answers");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<Rows>("after");

    const QString ask = QStringLiteral("変更してよろしいですか?");
    const QStringList sleep{u"睡眠薬"_qs, u"2300"_qs, u"0700"_qs};
    // 2300-0600 overlaps the old range of the same entry, so the row being changed must be left
    // out of the overlap check.
    QTest::newRow("shorter, the other row left alone")
        << sleep << QStringList{u"睡眠薬"_qs, u"2300"_qs, u"0600"_qs} << QList<Answer>{Answer::Ok}
        << QStringList{ask}
        << Rows{{u"睡眠薬"_qs, u"2300"_qs, u"0600"_qs}, {u"強壮剤"_qs, u"0701"_qs, u"2259"_qs}};
    QTest::newRow("another message for the same range")
        << sleep << QStringList{u"Velquin"_qs, u"2300"_qs, u"0700"_qs} << QList<Answer>{Answer::Ok}
        << QStringList{ask}
        << Rows{{u"強壮剤"_qs, u"0701"_qs, u"2259"_qs}, {u"Velquin"_qs, u"2300"_qs, u"0700"_qs}};
    QTest::newRow("cancelled") << sleep << QStringList{u"睡眠薬"_qs, u"2300"_qs, u"0600"_qs}
                               << QList<Answer>{Answer::Cancel} << QStringList{ask} << kDefaults;
    // The new range meets 0701-2259 from 2200 to 2259. The overlap is found before the question is
    // asked, so no answer is prepared and the overlap message stands alone.
    QTest::newRow("meets the other row")
        << sleep << QStringList{u"睡眠薬"_qs, u"2200"_qs, u"0700"_qs} << QList<Answer>{}
        << QStringList{kOverlap} << kDefaults;
    QTest::newRow("nothing selected")
        << QStringList{u""_qs, u""_qs, u""_qs} << QStringList{u"睡眠薬"_qs, u"2300"_qs, u"0600"_qs}
        << QList<Answer>{} << QStringList{QStringLiteral("変更ﾃﾞｰﾀを選択して下さい")} << kDefaults;
    QTest::newRow("no message for the entry")
        << sleep << QStringList{u""_qs, u"2300"_qs, u"0600"_qs} << QList<Answer>{}
        << QStringList{QStringLiteral("ﾒｯｾｰｼﾞを選択して下さい")} << kDefaults;
    // The title and start match a stored row but the end does not, so all three have to match.
    // 2300-0500 also overlaps the stored 2300-0700, yet the missing entry is what gets reported.
    QTest::newRow("selected entry no longer stored")
        << QStringList{u"睡眠薬"_qs, u"2300"_qs, u"0600"_qs}
        << QStringList{u"睡眠薬"_qs, u"2300"_qs, u"0500"_qs} << QList<Answer>{}
        << QStringList{QStringLiteral("変更するするﾃﾞｰﾀがﾘｽﾄにありません")} << kDefaults;
}

void tst_Vlq3Entries::changeEntry()
{
    QFETCH(QStringList, selected);
    QFETCH(QStringList, entry);
    QFETCH(QList<Answer>, answers);
    QFETCH(QStringList, messages);
    QFETCH(Rows, after);

    // The answers must be in place before the call, which asks its question while it runs.
    m_box->dialogs.answers = answers;
    const auto outcome = changeScheduleEntry({selected[0], selected[1], selected[2]},
                                             {entry[0], entry[1], entry[2]});
    QCOMPARE(m_box->dialogs.texts(), messages);
    // The expected outcome follows from the table: a case that expects the default rows also
    // expects Unchanged.
    const bool changed = after != kDefaults;
    QCOMPARE(outcome, changed ? ScheduleOutcome::Changed : ScheduleOutcome::Unchanged);
    Rows sorted = after;
    // The cases may list their rows in either order; sorting by start brings them into the order
    // of schedule(). No two expected rows share a start.
    std::sort(sorted.begin(), sorted.end(),
              [](const QStringList &a, const QStringList &b) { return a[1] < b[1]; });
    QCOMPARE(schedule(), sorted);
}

void tst_Vlq3Entries::failedChangeKeepsTable()
{
    // The new row cannot be written after the old one was deleted.
    rawExec(kDb, {QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON ｽｹｼﾞｭｰﾙ "
                                 "BEGIN SELECT RAISE(ABORT, 'disk full'); END")});
    // Without the confirmation the change would end before it writes anything.
    m_box->dialogs.answers << Answer::Ok;
    // Records that the exception came, since a call that returned normally would skip the checks
    // in the handler.
    bool thrown = false;
    try {
        changeScheduleEntry({u"睡眠薬"_qs, u"2300"_qs, u"0700"_qs},
                            {u"睡眠薬"_qs, u"2300"_qs, u"0600"_qs});
    } catch (const SqlError &e) {
        thrown = true;
        QVERIFY2(e.text().contains(u"disk full"_qs), qPrintable(e.text()));
    }
    QVERIFY(thrown);
    QCOMPARE(schedule(), kDefaults);
}

void tst_Vlq3Entries::deleteEntry_data()
{
    QTest::addColumn<QStringList>("selected");
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<QString>("message");
    QTest::addColumn<Rows>("after");

    const QString ask = QStringLiteral("削除してよろしいですか?");
    const QStringList sleep{u"睡眠薬"_qs, u"2300"_qs, u"0700"_qs};
    QTest::newRow("confirmed") << sleep << Answer::Ok << ask
                               << Rows{{u"強壮剤"_qs, u"0701"_qs, u"2259"_qs}};
    QTest::newRow("cancelled") << sleep << Answer::Cancel << ask << kDefaults;
    // No question is expected here, so the prepared answer goes unused.
    QTest::newRow("nothing selected") << QStringList{u""_qs, u""_qs, u""_qs} << Answer::Ok
                                      << QStringLiteral("削除ﾃﾞｰﾀを選択して下さい") << kDefaults;
    // The title alone does not pick the row to delete: the stored entry ends at 0700, not 0600,
    // and stays.
    QTest::newRow("another range of the same message")
        << QStringList{u"睡眠薬"_qs, u"2300"_qs, u"0600"_qs} << Answer::Ok
        << QStringLiteral("削除するするﾃﾞｰﾀがﾘｽﾄにありません") << kDefaults;
}

void tst_Vlq3Entries::deleteEntry()
{
    QFETCH(QStringList, selected);
    QFETCH(Answer, answer);
    QFETCH(QString, message);
    QFETCH(Rows, after);

    m_box->dialogs.answers << answer;
    const auto outcome = deleteScheduleEntry({selected[0], selected[1], selected[2]});
    QCOMPARE(m_box->dialogs.texts(), QStringList{message});
    QCOMPARE(outcome, after != kDefaults ? ScheduleOutcome::Changed : ScheduleOutcome::Unchanged);
    QCOMPARE(schedule(), after);
}

void tst_Vlq3Entries::deleteTwice()
{
    const ScheduleEntry sleep{u"睡眠薬"_qs, u"2300"_qs, u"0700"_qs};
    // No answer is prepared, so this relies on the scripted dialogs confirming when they have none
    // left.
    QCOMPARE(deleteScheduleEntry(sleep), ScheduleOutcome::Changed);
    // The row is looked for before the question, so the second call shows only the message that it
    // is gone.
    QCOMPARE(deleteScheduleEntry(sleep), ScheduleOutcome::Unchanged);
    QCOMPARE(m_box->dialogs.texts(),
             QStringList({QStringLiteral("削除してよろしいですか?"),
                          QStringLiteral("削除するするﾃﾞｰﾀがﾘｽﾄにありません")}));
    const Rows left{{u"強壮剤"_qs, u"0701"_qs, u"2259"_qs}};
    QCOMPARE(schedule(), left);
}

void tst_Vlq3Entries::missingDatabaseIsReported()
{
    QVERIFY(QFile::remove(kDb));
    // The times are valid and differ, so the call gets past the checks that
    // refusedTimesNeedNoDatabase() stops at and has to read the table.
    QVERIFY_THROWS_EXCEPTION(SqlError, registerScheduleEntry({u"A"_qs, u"1200"_qs, u"1300"_qs}));
    // The failed call must not leave a new, empty database behind.
    QVERIFY(!QFile::exists(kDb));
}

// Creates a core application without a GUI; the dialogs are scripted, so no window is needed.
QTEST_GUILESS_MAIN(tst_Vlq3Entries)
#include "tst_vlq3_entries.moc"
