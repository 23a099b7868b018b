/*
 * Maintains the schedule: the user picks a message, types a start and an end time, and adds,
 * changes or deletes an entry. Two sets of values run side by side: G.SEL_TITLE, G.SEL_START and
 * G.SEL_END name the stored entry last picked in the grid, while Label1, Text1 and Text2 hold what
 * is to be written. Each writing button first checks the texts, then passes its action to apply,
 * which reloads the grid or moves the focus by the outcome. Form_Load clears both sets before it
 * fills the grid.
 */
#include "frame/VLQ_3.h"

#include "app/core/SetCore.h"
#include "db/Database.h"
#include "db/Schema.h"
#include "frame/logic/FrameSettings.h"
#include "platform/TextRules.h"
#include "widgets/Navigation.h"
#include "widgets/ReadOnlyGrid.h"
#include "widgets/SetCoreUi.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace vlq {

namespace {

constexpr long long kBlack = 0x000000;
constexpr long long kYellow = 0x00FFFF;
constexpr long long kWhite = 0xFFFFFF;
constexpr long long kGrey = 0xC0C0C0;

const QString kMincho = QStringLiteral("ＭＳ 明朝");
const Look kCaption{kBlack, kYellow};

const ScreenDesign kDesign{QStringLiteral("Vlq3Form"),
                           QStringLiteral("ｽｹｼﾞｭｰﾙ登録"),
                           {0, 0, 9660, 6975},
                           kBlack,
                           kYellow,
                           {0, 0, 9630, 6945},
                           {-1, -1, kMincho, 9.75},
                           true};

const ControlRow kControls[] = {
    {QStringLiteral("Label2(0)"),
     Kind::Label,
     QStringLiteral("ﾒｯｾｰｼﾞ(ｸﾘｯｸで選択)"),
     {},
     {120, 75, 3855, 345},
     kCaption},
    {QStringLiteral("List1"), Kind::ListBox, {}, {}, {150, 480, 3780, 1950}, {kWhite}, 0},
    {QStringLiteral("Label1"), Kind::Label, {}, {}, {4080, 480, 3675, 525}, {kGrey, kBlack}},
    {QStringLiteral("Label2(1)"),
     Kind::Label,
     QStringLiteral("開始時刻            終了時刻"),
     {},
     {4080, 1320, 3690, 345},
     kCaption},
    {QStringLiteral("Text1"), Kind::TextBox, {}, {}, {4035, 1815, 1725, 615}, {}, 1, 4},
    {QStringLiteral("Text2"), Kind::TextBox, {}, {}, {6030, 1815, 1695, 630}, {}, 2, 4},
    {QStringLiteral("Command2"),
     Kind::Button,
     QStringLiteral("登録"),
     {},
     {7860, 105, 1635, 500},
     {},
     4},
    {QStringLiteral("Command4"),
     Kind::Button,
     QStringLiteral("変更"),
     {},
     {7860, 675, 1650, 500},
     {},
     5},
    {QStringLiteral("Command3"),
     Kind::Button,
     QStringLiteral("削除"),
     {},
     {7860, 1260, 1650, 500},
     {},
     6},
    {QStringLiteral("Command1"),
     Kind::Button,
     QStringLiteral("戻る"),
     {},
     {7860, 1920, 1650, 500},
     {},
     7},
    {QStringLiteral("Label2(2)"),
     Kind::Label,
     QStringLiteral("ｽｹｼﾞｭｰﾙ一覧(左端をｸﾘｯｸで選択)"),
     {},
     {120, 2520, 9375, 345},
     kCaption},
    {QStringLiteral("DBGrid1"), Kind::Grid, {}, {}, {120, 2880, 9375, 3855}, {}, 3},
};

// Shared by the help of both time boxes; it has to stand above kHelp, which copies it while being
// built.
const QString kRange = QStringLiteral("範囲は 0000～2359 です");

const HelpEntry kHelp[] = {
    {{QStringLiteral("Vlq3Form"), QStringLiteral("Picture1"), QStringLiteral("Label2()")},
     QStringLiteral("ｽｹｼﾞｭｰﾙ登録画面"),
     {QStringLiteral("ｽｹｼﾞｭｰﾙ内容をﾒﾝﾃﾅﾝｽします")}},
    {{QStringLiteral("List1")},
     QStringLiteral("ﾒｯｾｰｼﾞ選択ﾘｽﾄ"),
     {QStringLiteral("ｸﾘｯｸしてﾒｯｾｰｼﾞを選択")}},
    {{QStringLiteral("Label1")},
     QStringLiteral("選択ﾒｯｾｰｼﾞ表示ﾗﾍﾞﾙ"),
     {QStringLiteral("選択したﾒｯｾｰｼﾞを表示します")}},
    {{QStringLiteral("Text1")},
     QStringLiteral("開始時刻"),
     {QStringLiteral("選択したﾒｯｾｰｼﾞの表示を開始したい時分を指定します"), kRange}},
    {{QStringLiteral("Text2")},
     QStringLiteral("終了時刻"),
     {QStringLiteral("選択したﾒｯｾｰｼﾞの表示を終了したい時分を指定します"), kRange}},
    {{QStringLiteral("Command2")},
     QStringLiteral("登録ﾎﾞﾀﾝ"),
     {QStringLiteral("ｽｹｼﾞｭｰﾙ一覧に入力値を登録します"),
      QStringLiteral("時間が重なると登録できません")}},
    {{QStringLiteral("Command4")},
     QStringLiteral("変更ﾎﾞﾀﾝ"),
     {QStringLiteral("ｽｹｼﾞｭｰﾙ一覧より選択したｽｹｼﾞｭｰﾙを入力値で変更します")}},
    {{QStringLiteral("Command3")},
     QStringLiteral("削除ﾎﾞﾀﾝ"),
     {QStringLiteral("ｽｹｼﾞｭｰﾙ一覧より選択したｽｹｼﾞｭｰﾙを削除します")}},
    {{QStringLiteral("Command1")},
     QStringLiteral("戻るﾎﾞﾀﾝ"),
     {QStringLiteral("何もしないで前画面に戻ります")}},
    {{QStringLiteral("DBGrid1")},
     QStringLiteral("ｽｹｼﾞｭｰﾙ一覧"),
     {QStringLiteral("左端をｸﾘｯｸしてｽｹｼﾞｭｰﾙに登録されている"),
      QStringLiteral("ﾒｯｾｰｼﾞを選択します")}},
};

} // namespace

// The base class builds the controls from the tables before the members are set, so the lookups by
// name find them.
Vlq3Form::Vlq3Form()
    : ChildScreen(kDesign, kControls, kHelp), List1(control<ChoiceList>(QStringLiteral("List1"))),
      Label1(control<QLabel>(QStringLiteral("Label1"))),
      Text1(control<QLineEdit>(QStringLiteral("Text1"))),
      Text2(control<QLineEdit>(QStringLiteral("Text2"))),
      Command1(control<QPushButton>(QStringLiteral("Command1"))),
      Command2(control<QPushButton>(QStringLiteral("Command2"))),
      Command3(control<QPushButton>(QStringLiteral("Command3"))),
      Command4(control<QPushButton>(QStringLiteral("Command4"))),
      DBGrid1(control<ReadOnlyGrid>(QStringLiteral("DBGrid1")))
{
    Label1->setFrameShape(QFrame::Box);
    // Times are digits; an input method would only get in the way.
    for (QLineEdit *box : {Text1, Text2})
        box->setAttribute(Qt::WA_InputMethodEnabled, false);

    connect(List1, &ChoiceList::rowChosen, this, [this] { List1_Click(); });
    // Called for clicks only: when VLQ_3_DISP sets the row itself, the typed texts are not
    // overwritten.
    DBGrid1->onRowSelected = [this](int row) { DBGrid1_SelChange(row); };
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
    connect(Command4, &QPushButton::clicked, this, [this] { Command4_Click(); });
}

void Vlq3Form::Form_Load()
{
    centrePanel();
    List1->clear();
    // GROUP BY gives one row for each ｸﾞﾙｰﾌﾟ, and MIN picks the reading it sorts by: with the
    // readings か and さ it sorts under か. Equal readings are ordered by the name. If the query
    // fails, the error is shown and the rest of the screen still loads.
    try {
        // Each message once, also where its steps disagree about the reading.
        const auto rows = openProgramDatabase()->select(
            QStringLiteral("SELECT MIN(ｸﾞﾙｰﾌﾟ読み) AS ｸﾞﾙｰﾌﾟ読み, ｸﾞﾙｰﾌﾟ FROM ") + T_MES +
            QStringLiteral(" GROUP BY ｸﾞﾙｰﾌﾟ") +
            schema::orderByReading(QStringLiteral("ｸﾞﾙｰﾌﾟ読み")) +
            QStringLiteral(", ｸﾞﾙｰﾌﾟ COLLATE ") + QString::fromUtf16(schema::kJapaneseCollation) +
            QStringLiteral(" ;"));
        for (const QSqlRecord &row : rows)
            List1->addItem(fieldText(row, QStringLiteral("ｸﾞﾙｰﾌﾟ")));
    } catch (const SqlError &e) {
        showDbError(QStringLiteral("ﾒｯｾｰｼﾞの一覧を読めませんでした"), e);
    }
    Label1->clear();
    Text1->clear();
    Text2->clear();
    // Cleared before VLQ_3_DISP, which would otherwise select the entry picked in an earlier
    // visit.
    G.SEL_TITLE.clear();
    G.SEL_START.clear();
    G.SEL_END.clear();
    VLQ_3_DISP();
}

// The comparisons below rely on this column order: title, start, end. After a failure other than a
// busy database the grid is emptied, so that no outdated entries stay in view.
void Vlq3Form::VLQ_3_DISP()
{
    const QList<GridColumn> columns{{QStringLiteral("ﾀｲﾄﾙ"), 5300},
                                    {QStringLiteral("開始"), 1700},
                                    {QStringLiteral("終了"), 1700}};
    try {
        DBGrid1->bind(*openProgramDatabase(), scheduleGridSql(), {}, columns);
    } catch (const SqlError &e) {
        // Rows held by another program are still there: the grid keeps showing them.
        if (!e.busy()) DBGrid1->setRecords(columns, {});
        showDbError(QStringLiteral("ｽｹｼﾞｭｰﾙ一覧を読めませんでした"), e);
    }
    // The entry that 変更 and 削除 use shows as selected while it is stored.
    for (int row = 0; row < DBGrid1->rows(); ++row) {
        // All three values have to match, since the title alone would not tell apart two entries
        // of one message. The grid texts are trimmed because SEL_* were trimmed when picked.
        if (trimBlanks(DBGrid1->text(row, 0)) == G.SEL_TITLE &&
            trimBlanks(DBGrid1->text(row, 1)) == G.SEL_START &&
            trimBlanks(DBGrid1->text(row, 2)) == G.SEL_END) {
            DBGrid1->setCurrentRowIndex(row);
            break;
        }
    }
}

// Changes only the title to be written. SEL_* stay, so 変更 can give the entry picked in the grid
// another message.
void Vlq3Form::List1_Click()
{
    if (QListWidgetItem *item = List1->currentItem()) Label1->setText(item->text());
}

void Vlq3Form::DBGrid1_SelChange(int row)
{
    try {
        if (CNT_ROWS(DB_FILE, T_SCHED) <= 0) return;
    } catch (const SqlError &e) {
        showDbError(QStringLiteral("ｽｹｼﾞｭｰﾙ一覧を読めませんでした"), e);
        return;
    }
    if (row < 0 || row >= DBGrid1->rows()) return;
    // The same values go to two places: SEL_* keep the entry as stored, the label and boxes hold
    // the copy to be edited.
    G.SEL_TITLE = trimBlanks(DBGrid1->text(row, 0));
    G.SEL_START = trimBlanks(DBGrid1->text(row, 1));
    G.SEL_END = trimBlanks(DBGrid1->text(row, 2));
    Label1->setText(G.SEL_TITLE);
    Text1->setText(G.SEL_START);
    Text2->setText(G.SEL_END);
}

bool Vlq3Form::textsAllowed()
{
    int index = 0;
    // 0 means that the texts passed; otherwise index tells which control gets the focus.
    if (CHK_FORM(this, index) == 0) return true;
    focusControl(this, index);
    return false;
}

// The title comes from Label1, not from the list, so it may be one taken from the grid.
ScheduleEntry Vlq3Form::typedEntry() const
{
    return {Label1->text(), trimBlanks(Text1->text()), trimBlanks(Text2->text())};
}

// Runs the action before it returns, so the lambdas may hold this. After an error the grid is read
// again, as the table may no longer match it; FocusStart and FocusEnd leave the grid alone.
void Vlq3Form::apply(const std::function<ScheduleOutcome()> &action)
{
    ScheduleOutcome outcome = ScheduleOutcome::Unchanged;
    try {
        outcome = action();
    } catch (const SqlError &e) {
        showDbError(QStringLiteral("ｽｹｼﾞｭｰﾙを変更できませんでした"), e);
        VLQ_3_DISP();
        return;
    }
    switch (outcome) {
    case ScheduleOutcome::Changed:
        VLQ_3_DISP();
        break;
    case ScheduleOutcome::FocusStart:
        Text1->setFocus();
        break;
    case ScheduleOutcome::FocusEnd:
        Text2->setFocus();
        break;
    case ScheduleOutcome::Unchanged:
        break;
    }
}

void Vlq3Form::Command2_Click()
{
    if (!textsAllowed()) return;
    apply([this] { return registerScheduleEntry(typedEntry()); });
}

// The old entry comes from SEL_*, the new one from the screen. With 0900 to 1000 picked and 0930
// typed as start, the entry stored as 0900 to 1000 is passed with 0930 to 1000 as its replacement.
void Vlq3Form::Command4_Click()
{
    if (!textsAllowed()) return;
    apply([this] {
        return changeScheduleEntry({G.SEL_TITLE, G.SEL_START, G.SEL_END}, typedEntry());
    });
}

// Deletes by SEL_*, so edits in the boxes do not alter which entry goes, though their texts still
// have to pass the check.
void Vlq3Form::Command3_Click()
{
    if (!textsAllowed()) return;
    apply([] { return deleteScheduleEntry({G.SEL_TITLE, G.SEL_START, G.SEL_END}); });
}

void Vlq3Form::Command1_Click()
{
    unload();
    navigation().show(Screen::VLQ_0);
}

} // namespace vlq
