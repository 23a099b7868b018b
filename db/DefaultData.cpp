/*
 * Fills a new database with its tables and the default rows. Each sample in a constant table is
 * flattened into one long row of values, which a single prepared INSERT binds for every sample;
 * settings, schedule and messages follow the same pattern of creating the table first and then
 * inserting literal rows. Nothing here opens a transaction or catches SqlError, so a failure goes
 * up to the caller, which has to wrap the calls to get all or nothing. The rows refer to one
 * another by title text alone, so a renamed sample has to be renamed in the message steps too.
 */
#include "db/DefaultData.h"

#include "db/Database.h"
#include "db/Schema.h"
#include "db/Tables.h"

#include <QVariantList>

namespace vlq {

namespace {

// Filled by position, and nearly every member has the same pointer type, so two swapped values in
// kSamples still compile and end up in the wrong columns.
struct Sample
{
    const char16_t *title;
    const char16_t *reading;
    const char16_t *sizeMin, *sizeMax, *interval, *showTime;
    const char16_t *screen, *disc1, *disc2, *textBack, *textColor;
    const char16_t *discKind, *sound, *soundInterval, *gradation, *gradationStep, *textGradation;
    // At most 20 entries, the number of item columns. The list's array lives as long as the Sample
    // because kSamples is initialised in place; a list assigned later would dangle.
    std::initializer_list<const char16_t *> items;
    int pictureSlot; // -1: none
    // Null takes the standard size that sampleValues puts in every other slot.
    const char16_t *pictureWidth, *pictureHeight;
};

// First item of the two Velquin samples.
constexpr char16_t kVelquinWords[] = u"こころがやすらぐ";

const Sample kSamples[] = {
    {u"Velquin_200", u"ﾍﾞﾙｸｲﾝ_200", u"10", u"20", u"200", u"100", u"0", u"255", u"0", u"0",
     u"16777215", u"1", u"U_θ.WAV", u"4000", u"2", u"254", u"0", {kVelquinWords, u"Velquin.BMP"},
     1, u"5535", u"4200"},
    {u"強壮剤", u"ｷｮｳｿｳｻﾞｲ", u"15", u"15", u"200", u"100", u"0", u"255", u"0", u"0", u"16777215",
     u"1", u"U_α.WAV", u"4000", u"2", u"254", u"0", {u"目がさめる", u"すっきりと"}, -1, nullptr,
     nullptr},
    {u"ダイエット", u"ﾀﾞｲｴｯﾄ", u"15", u"15", u"200", u"100", u"0", u"16776960", u"65280", u"0",
     u"16777215", u"0", u"U_θ.WAV", u"4000", u"2", u"30", u"0",
     {u"たべない", u"まんぞく", u"やせる"}, -1, nullptr, nullptr},
    {u"禁煙", u"ｷﾝｴﾝ", u"15", u"15", u"200", u"100", u"0", u"16711680", u"65280", u"0",
     u"16777215", u"0", u"U_θ.WAV", u"4000", u"2", u"100", u"0",
     {u"たばこは", u"くさい", u"すわない"}, -1, nullptr, nullptr},
    {u"睡眠薬", u"ｽｲﾐﾝﾔｸ", u"15", u"15", u"400", u"200", u"0", u"0", u"16711680", u"0",
     u"16776960", u"0", u"D_δ.WAV", u"4000", u"1", u"40", u"0", {u"ねむい"}, -1, nullptr, nullptr},
    {u"扇風機", u"ｾﾝﾌﾟｳｷ", u"15", u"15", u"200", u"100", u"0", u"16776960", u"16777215", u"0",
     u"16777215", u"0", u"", u"", u"2", u"30", u"0", {u"すずしい", u"すっきり"}, -1, nullptr,
     nullptr},
    {u"鎮静剤", u"ﾁﾝｾｲｻﾞｲ", u"15", u"15", u"400", u"200", u"0", u"16711680", u"65280", u"0",
     u"16776960", u"0", u"D_θ.WAV", u"4000", u"1", u"30", u"0", {u"おちつく", u"あんしん"}, -1,
     nullptr, nullptr},
    {u"頭が良くなる", u"ｱﾀﾏｶﾞﾖｸﾅﾙ", u"15", u"15", u"100", u"100", u"0", u"16776960", u"0", u"0",
     u"16777215", u"0", u"U_α.WAV", u"4000", u"2", u"30", u"0",
     {u"べんきょうは", u"おもしろい", u"よくわかる"}, -1, nullptr, nullptr},
    {u"Velquin_100", u"ﾍﾞﾙｸｲﾝ_100", u"10", u"20", u"100", u"100", u"0", u"255", u"0", u"0",
     u"16777215", u"0", u"U_θ.WAV", u"4000", u"2", u"254", u"0", {kVelquinWords, u"Velquin.BMP"},
     1, u"5535", u"4200"},
    {u"ポケ50", u"ﾎﾟｹ50", u"15", u"30", u"60000", u"1", u"0", u"255", u"16711680", u"0",
     u"16776960", u"2", u"", u"", u"0", u"50", u"0", {}, 1, nullptr, nullptr},
    {u"ポケ100", u"ﾎﾟｹ100", u"15", u"30", u"60000", u"1", u"0", u"255", u"16711680", u"0",
     u"16776960", u"2", u"", u"", u"0", u"100", u"0", {}, 1, nullptr, nullptr},
};

// A null pointer gives a null QString instead of being read as text.
QString s(const char16_t *text) { return text ? QString::fromUtf16(text) : QString(); }

QVariantList sampleValues(const Sample &sample)
{
    // Order of the component-message columns: 11 leading, items, flags, widths, heights, 6 trailing.
    QVariantList v;
    // 11 leading values, 4 groups of 20 and 6 trailing ones make 97.
    v.reserve(97);
    // The reading comes before the title here, the reverse of their order in Sample.
    v << s(sample.reading) << s(sample.title) << s(sample.sizeMin) << s(sample.sizeMax)
      << s(sample.interval) << s(sample.showTime) << s(sample.screen) << s(sample.disc1)
      << s(sample.disc2) << s(sample.textBack) << s(sample.textColor);
    // All 20 columns need a value, so slots beyond the sample's own items stay null strings. The
    // copy below has no bounds check.
    QStringList items(20);
    int i = 0;
    for (const char16_t *item : sample.items)
        items[i++] = s(item);
    for (const QString &item : items)
        v << item;
    // Slots count from 0: with pictureSlot 1 the second flag is "1" and the other 19 are null.
    // With -1 no slot matches.
    for (int n = 0; n < 20; ++n)
        v << (n == sample.pictureSlot ? QStringLiteral("1") : QString());
    // For Velquin_200 slot 1 gets 5535 and the rest 6435; ポケ50 has slot 1 but a null width, so all
    // 20 get 6435.
    for (int n = 0; n < 20; ++n)
        v << (n == sample.pictureSlot && sample.pictureWidth ? s(sample.pictureWidth)
                                                             : QStringLiteral("6435"));
    for (int n = 0; n < 20; ++n)
        v << (n == sample.pictureSlot && sample.pictureHeight ? s(sample.pictureHeight)
                                                              : QStringLiteral("6345"));
    v << s(sample.discKind) << s(sample.sound) << s(sample.soundInterval) << s(sample.gradation)
      << s(sample.gradationStep) << s(sample.textGradation);
    return v;
}

QVariantList settingsRow(const char16_t *left, const char16_t *top, const char16_t *width,
                         const char16_t *height, const char16_t *schedule, const char16_t *mes)
{
    return {s(left), s(top), s(width), s(height), s(schedule), s(mes)};
}

// The table is created from the full column list, but the INSERT names only settingsWritten(), so
// the row's six values must match that list in number and order.
void createSettings(Database &db, const QString &table, const QVariantList &row)
{
    db.exec(schema::createTable(table, schema::settingsColumns()));
    db.exec(schema::insertInto(table, schema::settingsWritten()), row);
}

} // namespace

void MK_PARTS(Database &db)
{
    db.exec(schema::createTable(T_PARTS, schema::partsColumns()));
    db.exec(schema::createTitleIndex(T_PARTS));
}

// Needs the table from MK_PARTS. The first row that fails throws and leaves the later ones out.
void ADD_SAMPLES(Database &db)
{
    Statement insert = db.prepare(schema::insertInto(T_PARTS, schema::partsColumns()));
    for (const Sample &sample : kSamples)
        insert.exec(sampleValues(sample));
}

void MK_SET(Database &db)
{
    createSettings(db, T_SET, settingsRow(u"15", u"15", u"6435", u"6345", u"0", u"Velquin"));
}

void MK_SET2(Database &db)
{
    createSettings(db, T_SET2, settingsRow(u"0", u"0", u"9840", u"7350", u"0", u""));
}

// Only inserts, so the table must already exist. Read as hours and minutes, the two rows cover the
// day without a gap: 2300 to 0700 passes midnight, 0701 to 2259 is the rest.
void addDefaultSchedule(Database &db)
{
    Statement insert = db.prepare(schema::insertInto(T_SCHED, schema::scheduleColumns()));
    insert.exec({QStringLiteral(""), QStringLiteral("睡眠薬"), QStringLiteral("2300"),
                 QStringLiteral("0700")});
    insert.exec({QStringLiteral(""), QStringLiteral("強壮剤"), QStringLiteral("0701"),
                 QStringLiteral("2259")});
}

void MK_SCHED(Database &db)
{
    db.exec(schema::createTable(T_SCHED, schema::scheduleColumns()));
    addDefaultSchedule(db);
}

void addDefaultMessages(Database &db)
{
    struct Step
    {
        const char16_t *reading, *group, *order, *part, *time;
    };
    // Each part is the title of an entry in kSamples. The order restarts at 0000 in every group,
    // and its fixed width makes text sorting agree with number order.
    static constexpr Step steps[] = {
        {u"ﾍﾞﾙｸｲﾝ", u"Velquin", u"0000", u"Velquin_100", u"15000"},
        {u"ﾍﾞﾙｸｲﾝ", u"Velquin", u"0001", u"Velquin_200", u"15000"},
        {u"ｽｲﾐﾝﾔｸ", u"睡眠薬", u"0000", u"睡眠薬", u"60000"},
        {u"ｷｮｳｿｳｻﾞｲ", u"強壮剤", u"0000", u"強壮剤", u"60000"},
        {u"ﾎﾟｹ(^^)", u"ポケ(^^)", u"0000", u"ポケ100", u"30000"},
        {u"ﾎﾟｹ(^^)", u"ポケ(^^)", u"0001", u"ポケ50", u"30000"},
    };
    Statement insert = db.prepare(schema::insertInto(T_MES, schema::messageColumns()));
    for (const Step &st : steps)
        insert.exec({s(st.reading), s(st.group), s(st.order), s(st.part), s(st.time)});
}

void MK_MES(Database &db)
{
    db.exec(schema::createTable(T_MES, schema::messageColumns()));
    db.exec(schema::createStepIndex());
    addDefaultMessages(db);
}

const QStringList &sampleTitles()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid; the titles keep the order of kSamples.
    static const QStringList titles = [] {
        QStringList out;
        for (const Sample &sample : kSamples)
            out << s(sample.title);
        return out;
    }();
    return titles;
}

} // namespace vlq
