#include "screens/VLQ_0.h"

#include "app/core/SetCore.h"
#include "db/Database.h"
#include "db/Messages.h"
#include "db/Schema.h"
#include "frame/logic/FrameSettings.h"
#include "platform/Dialogs.h"
#include "platform/TextRules.h"
#include "screens/logic/StepTime.h"
#include "widgets/Navigation.h"
#include "widgets/ReadOnlyGrid.h"

#include <QCheckBox>
#include <QListWidget>
#include <QPushButton>

namespace vlq {

namespace {

const QString kGothic = QStringLiteral("ＭＳ ゴシック");
const QString kMincho = QStringLiteral("ＭＳ 明朝");
const Look kHeading{0, 65535, kGothic, 12};
const Look kList{16777215, 0, kGothic, 12};
const Look kButton{-1, -1, kMincho, 9.75};

const ScreenDesign kDesign{QStringLiteral("Form9_0"),
                           QStringLiteral("ﾒｯｾｰｼﾞ設定"),
                           {135, 465, 9660, 6975},
                           0,
                           65535,
                           {0, 0, 9615, 6975},
                           {-1, -1, kMincho, 9.75},
                           true};

const ControlRow kControls[] = {
    {QStringLiteral("Label1(0)"),
     Kind::Label,
     QStringLiteral("ﾒｯｾｰｼﾞ            (ｸﾘｯｸ又はﾀﾞﾌﾞﾙｸﾘｯｸ)"),
     {},
     {0, 120, 2655, 495},
     kHeading},
    {QStringLiteral("List2"), Kind::ListBox, {}, {}, {60, 720, 2580, 5340}, kList, 0},
    {QStringLiteral("Label1(2)"),
     Kind::Label,
     QStringLiteral("ﾒｯｾｰｼﾞ構成一覧                  (左端をｸﾘｯｸ又はﾀﾞﾌﾞﾙｸﾘｯｸ)"),
     {},
     {2760, 120, 3855, 495},
     kHeading},
    {QStringLiteral("DBGrid1"),
     Kind::Grid,
     {},
     {},
     {2685, 720, 4035, 5400},
     {12632256, 0, kGothic, 12},
     1},
    {QStringLiteral("Label1(1)"),
     Kind::Label,
     QStringLiteral("構成ﾒｯｾｰｼﾞ選択ﾘｽﾄ     (ｸﾘｯｸ又はﾀﾞﾌﾞﾙｸﾘｯｸ)"),
     {},
     {6720, 120, 2775, 495},
     kHeading},
    {QStringLiteral("List1"), Kind::ListBox, {}, {}, {6750, 720, 2715, 5340}, kList, 2},
    {QStringLiteral("Command2"),
     Kind::Button,
     QStringLiteral("開始"),
     {},
     {30, 6120, 1215, 375},
     kButton,
     3},
    {QStringLiteral("Command5"),
     Kind::Button,
     QStringLiteral("ﾒﾝﾃﾅﾝｽ"),
     {},
     {1425, 6120, 1215, 375},
     kButton,
     4},
    {QStringLiteral("Check1"),
     Kind::CheckBox,
     QStringLiteral("ｽｹｼﾞｭｰﾙ"),
     {},
     {2745, 6120, 1125, 345},
     {0, 16777215, {}, 0},
     5},
    {QStringLiteral("Command4"),
     Kind::Button,
     QStringLiteral("ｽｹｼﾞｭｰﾘﾝｸﾞ"),
     {},
     {3825, 6120, 1215, 375},
     kButton,
     6},
    {QStringLiteral("Command1"),
     Kind::Button,
     QStringLiteral("削除"),
     {},
     {5505, 6120, 1215, 375},
     kButton,
     7},
    {QStringLiteral("Command6"),
     Kind::Button,
     QStringLiteral("←追加"),
     {},
     {6825, 6120, 1215, 375},
     kButton,
     8},
    {QStringLiteral("Command3"),
     Kind::Button,
     QStringLiteral("ﾒﾝﾃﾅﾝｽ"),
     {},
     {8265, 6120, 1215, 375},
     kButton,
     9},
    {QStringLiteral("Label1(3)"),
     Kind::Label,
     QStringLiteral("※ﾍﾙﾌﾟは各画面の見たい項目上で[Shftｷｰ+ﾏｳｽ右ｸﾘｯｸ]操作によって表示されます"),
     {},
     {75, 6555, 9390, 360},
     kHeading},
};

const HelpEntry kHelp[] = {
    {{QStringLiteral("Check1")},
     QStringLiteral("ｽｹｼﾞｭｰﾙﾁｪｯｸﾎﾞｯｸｽ"),
     {QStringLiteral("ｽｹｼﾞｭｰﾙﾓｰﾄﾞを設定します"),
      QStringLiteral("ﾁｪｯｸ状態で開始すると､ｽｹｼﾞｭｰﾙに基づいてVelquinを実行します")}},
    {{QStringLiteral("Command1")},
     QStringLiteral("削除ﾎﾞﾀﾝ"),
     {QStringLiteral("選択された構成一覧の構成ﾒｯｾｰｼﾞを"), QStringLiteral("構成一覧から削除します"),
      QStringLiteral("但し､一つのﾒｯｾｰｼﾞは最低一つの構成ﾒｯｾｰｼﾞから成るために"),
      QStringLiteral("構成ﾒｯｾｰｼﾞを全て削除することはできません"),
      QStringLiteral("ﾒｯｾｰｼﾞ自体を削除する場合はﾒｯｾｰｼﾞのﾒﾝﾃﾅﾝｽより行って下さい")}},
    {{QStringLiteral("Command2")},
     QStringLiteral("開始ﾎﾞﾀﾝ"),
     {QStringLiteral("選択されたﾒｯｾｰｼﾞ元にVelquinを開始します")}},
    {{QStringLiteral("Command3")},
     QStringLiteral("ﾒﾝﾃﾅﾝｽﾎﾞﾀﾝ(構成ﾒｯｾｰｼﾞ)"),
     {QStringLiteral("選択された構成ﾒｯｾｰｼﾞのﾒﾝﾃﾅﾝｽ画面に移ります"),
      QStringLiteral("構成ﾒｯｾｰｼﾞの登録/変更/削除を行います")}},
    {{QStringLiteral("Command4")},
     QStringLiteral("ｽｹｼﾞｭｰﾙﾎﾞﾀﾝ"),
     {QStringLiteral("ｽｹｼﾞｭｰﾙ作成画面に移ります"),
      QStringLiteral("ｽｹｼﾞｭｰﾙは一日の中で開始時分～終了時分といった単位で"),
      QStringLiteral("ﾒｯｾｰｼﾞのｽｹｼﾞｭｰﾘﾝｸﾞを行う場合に使用します")}},
    {{QStringLiteral("Command5")},
     QStringLiteral("ﾒﾝﾃﾅﾝｽﾎﾞﾀﾝ(ﾒｯｾｰｼﾞ)"),
     {QStringLiteral("選択されたﾒｯｾｰｼﾞのﾒﾝﾃﾅﾝｽ画面に移ります"),
      QStringLiteral("ﾒｯｾｰｼﾞの登録/変更/削除を行います")}},
    {{QStringLiteral("Command6")},
     QStringLiteral("←追加ﾎﾞﾀﾝ"),
     {QStringLiteral("選択された構成ﾒｯｾｰｼﾞを選択されたﾒｯｾｰｼﾞの構成一覧に追加します"),
      QStringLiteral("その際に時間を設定します"),
      QStringLiteral("時間は1～60000の範囲で指定して下さい")}},
    {{QStringLiteral("DBGrid1")},
     QStringLiteral("構成一覧"),
     {QStringLiteral("選択されているﾒｯｾｰｼﾞの構成一覧表です"),
      QStringLiteral("左端をｸﾘｯｸすると選択"), QStringLiteral("左端をﾀﾞﾌﾞﾙｸﾘｯｸすると"),
      QStringLiteral("時間の変更入力となります"),
      QStringLiteral("時間は1～60000の範囲で指定して下さい")}},
    {{QStringLiteral("Form9_0"), QStringLiteral("Label1()"), QStringLiteral("Picture1")},
     QStringLiteral("ﾒｯｾｰｼﾞ設定画面"),
     {QStringLiteral("一つのﾒｯｾｰｼﾞは1～複数の構成ﾒｯｾｰｼﾞから構成されます"),
      QStringLiteral("この画面はﾒｯｾｰｼﾞの構成をﾒﾝﾃﾅﾝｽし､使用するﾒｯｾｰｼﾞを選択します")}},
    {{QStringLiteral("List1")},
     QStringLiteral("構成ﾒｯｾｰｼﾞﾘｽﾄ"),
     {QStringLiteral("ﾒｯｾｰｼﾞを構成するための構成ﾒｯｾｰｼﾞの一覧です"),
      QStringLiteral("ｸﾘｯｸすると選択"), QStringLiteral("ﾀﾞﾌﾞﾙｸﾘｯｸすると選択して"),
      QStringLiteral("ﾒﾝﾃﾅﾝｽ画面(構成ﾒｯｾｰｼﾞ)に移ります")}},
    {{QStringLiteral("List2")},
     QStringLiteral("ﾒｯｾｰｼﾞﾘｽﾄ"),
     {QStringLiteral("一つのﾒｯｾｰｼﾞは1～複数の構成ﾒｯｾｰｼﾞから構成されます"),
      QStringLiteral("ｸﾘｯｸすると選択"), QStringLiteral("ﾀﾞﾌﾞﾙｸﾘｯｸすると選択して"),
      QStringLiteral("ﾒﾝﾃﾅﾝｽ画面(ﾒｯｾｰｼﾞ)に移ります")}},
};

const QList<GridColumn> kStepColumns{
    {QStringLiteral("順番"), 600}, {QStringLiteral("ﾒｯｾｰｼﾞ"), 2100}, {QStringLiteral("時間"), 700}};

QString messageMissing(const QString &name)
{
    return QStringLiteral("ﾒｯｾｰｼﾞ<") + name + QStringLiteral(">がありません");
}

std::unique_ptr<Database> openOrThrow()
{
    return openProgramDatabase();
}

bool hasSteps(const QString &group)
{
    auto db = openOrThrow();
    return stepCount(*db, group) > 0;
}

// False also when the table cannot be read: the screen's own refusal follows.
bool noMessageAtAll()
{
    try {
        return messageCount(*openOrThrow()) == 0;
    } catch (const SqlError &) {
        return false;
    }
}

} // namespace

Form9_0::Form9_0() : ChildScreen(kDesign, kControls, kHelp)
{
    List1 = control<ChoiceList>(QStringLiteral("List1"));
    List2 = control<ChoiceList>(QStringLiteral("List2"));
    DBGrid1 = control<ReadOnlyGrid>(QStringLiteral("DBGrid1"));
    Check1 = control<QCheckBox>(QStringLiteral("Check1"));
    Command1 = control<QPushButton>(QStringLiteral("Command1"));
    Command2 = control<QPushButton>(QStringLiteral("Command2"));
    Command3 = control<QPushButton>(QStringLiteral("Command3"));
    Command4 = control<QPushButton>(QStringLiteral("Command4"));
    Command5 = control<QPushButton>(QStringLiteral("Command5"));
    Command6 = control<QPushButton>(QStringLiteral("Command6"));

    connect(List2, &ChoiceList::rowChosen, this, [this] { List2_Click(); });
    connect(List2, &ChoiceList::rowDoubleClicked, this, [this] { Command5_Click(); });
    connect(List1, &ChoiceList::rowChosen, this, [this] { List1_Click(); });
    connect(List1, &ChoiceList::rowDoubleClicked, this, [this] { Command3_Click(); });
    DBGrid1->onRowSelected = [this](int row) { DBGrid1_SelChange(row); };
    DBGrid1->onRowDoubleClicked = [this](int) { DBGrid1_DblClick(); };
    connect(Command6, &QPushButton::clicked, this, &Form9_0::Command6_Click);
    connect(Command1, &QPushButton::clicked, this, &Form9_0::Command1_Click);
    connect(Check1, &QCheckBox::clicked, this, &Form9_0::Check1_Click);
    connect(Command2, &QPushButton::clicked, this, &Form9_0::Command2_Click);
    connect(Command5, &QPushButton::clicked, this, &Form9_0::Command5_Click);
    connect(Command3, &QPushButton::clicked, this, &Form9_0::Command3_Click);
    connect(Command4, &QPushButton::clicked, this, &Form9_0::Command4_Click);
}

QString Form9_0::selectedText(QListWidget *list) const
{
    const QListWidgetItem *item = list->currentItem();
    return item && item->isSelected() ? trimBlanks(item->text()) : QString();
}

void Form9_0::Form_Load()
{
    centrePanel();
    try {
        QList<QSqlRecord> parts, messages;
        {
            auto db = openOrThrow();
            parts = db->select(QStringLiteral("SELECT ﾀｲﾄﾙ FROM ") + T_PARTS +
                               schema::orderByReading(QStringLiteral("読み")) +
                               QStringLiteral(", ﾀｲﾄﾙ ;"));
            // Each message once, even where its steps disagree about the reading.
            messages =
                db->select(QStringLiteral("SELECT MIN(ｸﾞﾙｰﾌﾟ読み) AS ｸﾞﾙｰﾌﾟ読み, ｸﾞﾙｰﾌﾟ FROM ") +
                           T_MES + QStringLiteral(" GROUP BY ｸﾞﾙｰﾌﾟ") +
                           schema::orderByReading(QStringLiteral("ｸﾞﾙｰﾌﾟ読み")) +
                           QStringLiteral(", ｸﾞﾙｰﾌﾟ COLLATE ") +
                           QString::fromUtf16(schema::kJapaneseCollation) + QStringLiteral(" ;"));
        }
        List1->clear();
        for (const QSqlRecord &r : parts) {
            const QString title = fieldText(r, QStringLiteral("ﾀｲﾄﾙ"));
            if (!title.isEmpty()) // a row without a title cannot be chosen
                List1->addItem(title);
        }
        const QSignalBlocker quiet(List2);
        List2->clear();
        int chosen = -1;
        for (const QSqlRecord &r : messages) {
            const QString name = fieldText(r, QStringLiteral("ｸﾞﾙｰﾌﾟ"));
            List2->addItem(name);
            if (name == G.CUR_MES) {
                chosen = int(List2->count() - 1);
                G.CUR_MES_READING = fieldText(r, QStringLiteral("ｸﾞﾙｰﾌﾟ読み"));
            }
        }
        if (chosen >= 0)
            List2->setCurrentRow(chosen);
        else
            List2->setCurrentRow(-1);
    } catch (const SqlError &e) {
        showDbError(QStringLiteral("ﾒｯｾｰｼﾞの一覧を読めませんでした"), e);
    }
    Check1->setChecked(G.SCHEDULE_MODE != 0);
    Command4->setEnabled(G.SCHEDULE_MODE != 0);
    G.ACTIVE_TITLE.clear();
    G.ITEM_INDEX = 0;
    refreshGrid();
    G.CUR_ORDER = QStringLiteral("0000");
    DBGrid1->setCurrentRowIndex(0);
}

void Form9_0::refreshGrid()
{
    try {
        DBGrid1->bind(*openProgramDatabase(),
                      QStringLiteral("SELECT 順番, ﾒｯｾｰｼﾞ, 時間 FROM ") + T_MES +
                          QStringLiteral(" WHERE ｸﾞﾙｰﾌﾟ = ? ORDER BY 順番 ;"),
                      {G.CUR_MES}, kStepColumns);
    } catch (const SqlError &e) {
        // Rows held by another program are still there: the grid keeps showing them.
        if (!e.busy()) DBGrid1->setRecords(kStepColumns, {});
        showDbError(QStringLiteral("構成一覧を読めませんでした"), e);
    }
}

void Form9_0::selectStep(const QString &order)
{
    DBGrid1->setCurrentRowIndex(int(roundHalfEven(textToNumber(order))));
}

void Form9_0::List2_Click()
{
    G.CUR_MES = selectedText(List2);
    try {
        auto db = openOrThrow();
        const QList<QSqlRecord> rows =
            db->select(QStringLiteral("SELECT ｸﾞﾙｰﾌﾟ読み FROM ") + T_MES +
                           QStringLiteral(" WHERE ｸﾞﾙｰﾌﾟ = ? ;"),
                       {G.CUR_MES});
        G.CUR_MES_READING =
            rows.isEmpty() ? QString() : fieldText(rows.first(), QStringLiteral("ｸﾞﾙｰﾌﾟ読み"));
    } catch (const SqlError &e) {
        showDbError(QStringLiteral("ﾒｯｾｰｼﾞを読めませんでした"), e);
    }
    refreshGrid();
    // The step the next add or delete uses shows as selected, where the message has it.
    selectStep(G.CUR_ORDER);
}

void Form9_0::List1_Click()
{
    G.CUR_PART = selectedText(List1);
}

void Form9_0::DBGrid1_SelChange(int row)
{
    try {
        if (CNT_ROWS(DB_FILE, T_MES) <= 0) return;
    } catch (const SqlError &e) {
        showDbError(QStringLiteral("構成一覧を読めませんでした"), e);
        return;
    }
    if (row >= 0 && row < DBGrid1->rows()) G.CUR_ORDER = trimBlanks(DBGrid1->text(row, 0));
}

void Form9_0::DBGrid1_DblClick()
{
    const auto time = stepTimeFromAnswer(
        InputBox(QStringLiteral("時間を入力して下さい(1/1000秒単位)"), QStringLiteral("時間変更")));
    if (time) {
        try {
            auto db = openOrThrow();
            setStepTime(*db, G.CUR_MES, G.CUR_ORDER, *time);
        } catch (const SqlError &e) {
            showDbError(QStringLiteral("時間を変更できませんでした"), e);
        }
    }
    refreshGrid();
    selectStep(G.CUR_ORDER);
}

void Form9_0::Command6_Click()
{
    if (trimBlanks(G.CUR_MES).isEmpty()) {
        MsgBox(QStringLiteral("追加するﾒｯｾｰｼﾞを選択して下さい"));
        return;
    }
    G.CUR_PART = selectedText(List1);
    if (G.CUR_PART.isEmpty()) {
        MsgBox(QStringLiteral("追加するﾒｯｾｰｼﾞを選択して下さい"));
        return;
    }
    try {
        auto db = openOrThrow();
        if (stepCount(*db, G.CUR_MES) >= kMaxSteps) {
            MsgBox(QStringLiteral("一つのﾒｯｾｰｼﾞの構成は10000までです"));
            return;
        }
    } catch (const SqlError &e) {
        showDbError(QStringLiteral("構成を追加できませんでした"), e);
        return;
    }
    const auto time = stepTimeFromAnswer(
        InputBox(QStringLiteral("時間を入力して下さい(1/1000秒単位)"), QStringLiteral("構成登録")));
    if (!time) return;
    try {
        auto db = openOrThrow();
        G.CUR_ORDER = insertStep(*db, G.CUR_MES, G.CUR_MES_READING, G.CUR_ORDER, G.CUR_PART, *time);
    } catch (const SqlError &e) {
        showDbError(QStringLiteral("構成を追加できませんでした"), e);
    }
    refreshGrid();
    selectStep(G.CUR_ORDER);
}

void Form9_0::Command1_Click()
{
    if (trimBlanks(G.CUR_MES).isEmpty()) {
        MsgBox(QStringLiteral("削除するﾒｯｾｰｼﾞを選択して下さい"));
        return;
    }
    try {
        long long count = 0;
        CNT_STEPS(G.CUR_MES, count);
        if (count < 2) {
            MsgBox(QStringLiteral("ﾒｯｾｰｼﾞを全て削除することはできません"));
            return;
        }
        auto db = openOrThrow();
        deleteStep(*db, G.CUR_MES, G.CUR_ORDER);
    } catch (const SqlError &e) {
        showDbError(QStringLiteral("構成を削除できませんでした"), e);
        refreshGrid();
        selectStep(G.CUR_ORDER);
        return;
    }
    refreshGrid();
    const long long n = roundHalfEven(textToNumber(G.CUR_ORDER));
    if (n > 0) G.CUR_ORDER = orderText(n - 1);
    selectStep(G.CUR_ORDER);
}

void Form9_0::Check1_Click()
{
    Command4->setEnabled(Check1->isChecked());
    G.SCHEDULE_MODE = Check1->isChecked() ? 1 : 0;
}

void Form9_0::Command2_Click()
{
    G.CUR_MES = selectedText(List2);
    // With no message at all there is none to choose: the display is left idle.
    if (trimBlanks(G.CUR_MES).isEmpty()) {
        if (noMessageAtAll())
            navigation().closeSettings();
        else
            MsgBox(QStringLiteral("ﾒｯｾｰｼﾞが選択されていません"));
        return;
    }
    try {
        if (!hasSteps(G.CUR_MES)) {
            if (noMessageAtAll())
                navigation().closeSettings();
            else
                MsgBox(messageMissing(G.CUR_MES));
            return;
        }
    } catch (const SqlError &e) {
        showDbError(QStringLiteral("ﾒｯｾｰｼﾞを読めませんでした"), e);
        return;
    }
    navigation().closeSettings();
}

void Form9_0::Command5_Click()
{
    G.CUR_MES = selectedText(List2);
    try {
        if (!hasSteps(G.CUR_MES)) {
            MsgBox(messageMissing(G.CUR_MES));
            return;
        }
    } catch (const SqlError &e) {
        showDbError(QStringLiteral("ﾒｯｾｰｼﾞを読めませんでした"), e);
        return;
    }
    unload();
    navigation().show(Screen::VLQ_5);
}

void Form9_0::Command3_Click()
{
    G.CUR_PART = selectedText(List1);
    unload();
    navigation().show(Screen::VLQ_1);
}

void Form9_0::Command4_Click()
{
    const int s = Check1->isChecked() ? 1 : 0;
    try {
        auto db = openOrThrow();
        db->exec(QStringLiteral("UPDATE ") + T_SET +
                     QStringLiteral(" SET MES = ?, SCHEDULE = ? ;"),
                 {G.CUR_MES, numText(s)});
    } catch (const SqlError &e) {
        showDbError(QStringLiteral("設定を保存できませんでした"), e);
        return;
    }
    G.SCHEDULE_MODE = s;
    unload();
    navigation().show(Screen::VLQ_3);
}

} // namespace vlq
