/*
 * Lets the user pick a message, edit the steps it is built from, and move on to the display or to
 * the maintenance and schedule screens. Clicks in the two lists and the grid put the chosen
 * message, part and step into the shared G, and the buttons act on G, in part after reading the
 * list selection again. Changes to the steps go to the database first; the grid is then read back
 * and the current step selected again. Pack files come in by menu or by drop and end in a fresh
 * Form_Load. Database handles live only inside a handler, which reports an SqlError in a box.
 */
#include "screens/VLQ_0.h"

#include "app/core/SetCore.h"
#include "db/Database.h"
#include "db/Messages.h"
#include "db/Pack.h"
#include "db/Parts.h"
#include "db/Schema.h"
#include "db/Settings.h"
#include "frame/logic/FrameSettings.h"
#include "platform/Dialogs.h"
#include "platform/TextRules.h"
#include "screens/logic/StepTime.h"
#include "widgets/Navigation.h"
#include "widgets/ReadOnlyGrid.h"

#include <QCheckBox>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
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

// The names are keys: the constructor looks the controls up by them and kHelp refers to them, so a
// renamed row needs the same change in both.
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

// The order number must stay the first column: DBGrid1_SelChange reads the current step from
// column 0.
const QList<GridColumn> kStepColumns{
    {QStringLiteral("順番"), 600}, {QStringLiteral("ﾒｯｾｰｼﾞ"), 2100}, {QStringLiteral("時間"), 700}};

QString messageMissing(const QString &name)
{
    return QStringLiteral("ﾒｯｾｰｼﾞ<") + name + QStringLiteral(">がありません");
}

// Opens the database anew for the caller, who owns the handle. It closes with the caller's scope,
// so the screen holds none between clicks.
std::unique_ptr<Database> openOrThrow()
{
    return openProgramDatabase();
}

// Lets an SqlError through, unlike noMessageAtAll(), so callers need their own catch.
bool hasSteps(const QString &group)
{
    auto db = openOrThrow();
    return messageExists(*db, group);
}

// False also when the table cannot be read: the screen's own refusal follows.
bool noMessageAtAll()
{
    try {
        return !hasAnyMessage(*openOrThrow());
    } catch (const SqlError &) {
        return false;
    }
}

} // namespace

// Finds the controls by name and wires them up. No data is read here; Form_Load() fills the lists
// and the grid.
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
    // A double click does the same as the maintenance button under the list.
    connect(List2, &ChoiceList::rowDoubleClicked, this, [this] { Command5_Click(); });
    connect(List1, &ChoiceList::rowChosen, this, [this] { List1_Click(); });
    connect(List1, &ChoiceList::rowDoubleClicked, this, [this] { Command3_Click(); });
    DBGrid1->onRowSelected = [this](int row) { DBGrid1_SelChange(row); };
    DBGrid1->onRowDoubleClicked = [this](int) { DBGrid1_DblClick(); };
    connect(Command6, &QPushButton::clicked, this, &Form9_0::Command6_Click);
    connect(Command1, &QPushButton::clicked, this, &Form9_0::Command1_Click);
    // Bound to clicked, which setChecked() does not emit, so Form_Load() can set the box without
    // running this handler.
    connect(Check1, &QCheckBox::clicked, this, &Form9_0::Check1_Click);
    connect(Command2, &QPushButton::clicked, this, &Form9_0::Command2_Click);
    connect(Command5, &QPushButton::clicked, this, &Form9_0::Command5_Click);
    connect(Command3, &QPushButton::clicked, this, &Form9_0::Command3_Click);
    connect(Command4, &QPushButton::clicked, this, &Form9_0::Command4_Click);

    m_packMenu = new QMenu(this);
    // Kept as a member because openPackMenu() switches it on and off; importing needs no message
    // and stays enabled.
    m_exportAction = m_packMenu->addAction(QStringLiteral("書き出し…"));
    QAction *import = m_packMenu->addAction(QStringLiteral("読み込み…"));
    connect(m_exportAction, &QAction::triggered, this, &Form9_0::Export_Click);
    connect(import, &QAction::triggered, this, &Form9_0::Import_Click);
    setAcceptDrops(true);
}

bool Form9_0::eventFilter(QObject *watched, QEvent *event)
{
    // The help click stays the help box (the screen's filter below); any other right
    // press on the message list opens its menu, at once, as the press arrives.
    if (watched == List2->viewport() && event->type() == QEvent::MouseButtonPress) {
        const auto *press = static_cast<QMouseEvent *>(event);
        if (press->button() == Qt::RightButton && !isHelpClick(*press)) {
            openPackMenu(press->position().toPoint());
            // Swallowing the press keeps the list from selecting the row, so a right click leaves
            // the current message as it was.
            return true;
        }
    }
    if ((watched == List2 || watched == List2->viewport()) &&
        event->type() == QEvent::ContextMenu) {
        const auto *request = static_cast<QContextMenuEvent *>(event);
        // The menu key opens it at the chosen message; the request that follows a
        // right press finds it open already.
        if (request->reason() != QContextMenuEvent::Mouse) {
            const QListWidgetItem *item = List2->currentItem();
            openPackMenu(item ? List2->visualItemRect(item).center() : QPoint(0, 0));
        }
        // Both kinds of request end here, so the one that follows a right press does not open the
        // menu a second time.
        return true;
    }
    return ChildScreen::eventFilter(watched, event);
}

// Takes a position in the viewport's coordinates, which itemAt() expects too, and turns it into a
// screen position only for the popup.
void Form9_0::openPackMenu(const QPoint &pos)
{
    const QListWidgetItem *under = List2->itemAt(pos);
    // The row under the pointer goes before the selected one; over empty space the selected
    // message is used, and with neither the export is disabled. The name is kept now, so the
    // export does not depend on what is selected later.
    m_exportMessage = under ? trimBlanks(under->text()) : selectedText(List2);
    m_exportAction->setEnabled(!m_exportMessage.isEmpty());
    // popup() returns at once, unlike exec(); the choice arrives later through the triggered
    // signals.
    m_packMenu->popup(List2->viewport()->mapToGlobal(pos));
}

void Form9_0::Export_Click()
{
    if (m_exportMessage.isEmpty()) return;
    pack::exportToChosenFile(DB_FILE, m_exportMessage);
}

void Form9_0::Import_Click()
{
    const auto r = pack::importChosenFile(DB_FILE);
    // Without a result, or with another status than Imported, the lists stay as they are.
    if (r && r->status == pack::ImportResult::Status::Imported) showImported(r->message);
}

// Imports the files in order and reloads the screen once at the end, on the last message that came
// in. A cancelled file stops the rest, while another failure goes on to the next: if the second of
// three is cancelled, the first is shown and the third is not tried.
void Form9_0::importPacks(const QStringList &files)
{
    QString last;
    for (const QString &file : files) {
        const pack::ImportResult r = pack::importWithDialogs(file, DB_FILE);
        if (r.status == pack::ImportResult::Status::Imported) last = r.message;
        if (r.status == pack::ImportResult::Status::Cancelled) break;
    }
    if (!last.isEmpty()) showImported(last);
}

void Form9_0::showImported(const QString &message)
{
    // Must be set before the reload, since Form_Load() selects the row whose name equals it.
    G.CUR_MES = message;
    Form_Load();
}

void Form9_0::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData()->hasUrls() && !pack::droppedPacks(event->mimeData()->urls()).isEmpty())
        event->acceptProposedAction();
    else
        event->ignore();
}

// Makes the same test as on entry, so the answer stays the same while the files move over the
// screen.
void Form9_0::dragMoveEvent(QDragMoveEvent *event)
{
    if (event->mimeData()->hasUrls() && !pack::droppedPacks(event->mimeData()->urls()).isEmpty())
        event->acceptProposedAction();
    else
        event->ignore();
}

// The file names are copied into the queued call, as the mime data belongs to the drop and may be
// gone by then. With this as its context, the call is dropped if the screen is destroyed first.
void Form9_0::dropEvent(QDropEvent *event)
{
    const QStringList files = event->mimeData()->hasUrls()
                                  ? pack::droppedPacks(event->mimeData()->urls())
                                  : QStringList();
    if (files.isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    // The questions come once the drop is over, not while the source waits for its end.
    QMetaObject::invokeMethod(
        this, [this, files] { importPacks(files); }, Qt::QueuedConnection);
}

QString Form9_0::selectedText(QListWidget *list) const
{
    const QListWidgetItem *item = list->currentItem();
    // Qt keeps the current row apart from the selection, so a current row that is not selected
    // counts as no choice.
    return item && item->isSelected() ? trimBlanks(item->text()) : QString();
}

// Fills both lists from the database, selects G.CUR_MES if it is listed, and shows its steps from
// the first one. It also serves as the reload after an import.
void Form9_0::Form_Load()
{
    centrePanel();
    try {
        QStringList parts;
        QList<MessageListRow> messages;
        {
            // Everything is read before a list is touched: a failed read leaves the old rows, and
            // the database is closed again before the lists are filled.
            auto db = openOrThrow();
            parts = partTitles(*db);
            messages = messageList(*db);
        }
        List1->clear();
        List1->addItems(parts);
        // Holds back the list's signals until the end of the try block. Otherwise a selection
        // change during the refill could run List2_Click() and overwrite G.CUR_MES before the
        // names are compared with it.
        const QSignalBlocker quiet(List2);
        List2->clear();
        int chosen = -1;
        QStringList names;
        names.reserve(messages.size());
        for (const MessageListRow &r : messages) {
            names << trimBlanks(r.name);
            if (names.constLast() == G.CUR_MES) {
                // The index in names is also the row in List2, because the names are added in this
                // order to an emptied list. Should a name occur twice, the last one is selected.
                chosen = int(names.size() - 1);
                // The reading comes with the row, which saves the query List2_Click() makes.
                G.CUR_MES_READING = trimBlanks(r.reading);
            }
        }
        // One insertion for the whole list: the view takes it in one pass.
        List2->addItems(names);
        if (chosen >= 0)
            List2->setCurrentRow(chosen);
        else
            List2->setCurrentRow(-1);
    } catch (const SqlError &e) {
        showDbError(QStringLiteral("ﾒｯｾｰｼﾞの一覧を読めませんでした"), e);
    }
    Check1->setChecked(G.SCHEDULE_MODE != 0);
    // The signal that would do this comes only from a user's click, so the button is matched to
    // the box here.
    Command4->setEnabled(G.SCHEDULE_MODE != 0);
    G.ACTIVE_TITLE.clear();
    G.ITEM_INDEX = 0;
    refreshGrid();
    // Goes with row 0 selected below: selectStep() takes the order text as the row number.
    G.CUR_ORDER = QStringLiteral("0000");
    DBGrid1->setCurrentRowIndex(0);
}

// Shows the steps of G.CUR_MES. It reports its own errors, so callers need no catch; the selection
// is theirs to restore afterwards.
void Form9_0::refreshGrid()
{
    try {
        // The temporary database lives until the end of this statement, long enough for the steps
        // to be read.
        DBGrid1->setRecords(kStepColumns, stepTexts(*openOrThrow(), G.CUR_MES));
    } catch (const SqlError &e) {
        // Rows held by another program are still there: the grid keeps showing them.
        if (!e.busy()) DBGrid1->setRecords(kStepColumns, {});
        showDbError(QStringLiteral("構成一覧を読めませんでした"), e);
    }
}

// Uses the order as the row index, "0003" being row 3, which relies on the orders running from
// 0000 without gaps. Call it after refreshGrid(), so that the row is looked for among the new
// records.
void Form9_0::selectStep(const QString &order)
{
    DBGrid1->setCurrentRowIndex(int(roundHalfEven(textToNumber(order))));
}

// Makes the clicked message the current one and shows its steps. G.CUR_ORDER carries over from the
// message before: after step 0002 there, row 2 is asked for here.
void Form9_0::List2_Click()
{
    G.CUR_MES = selectedText(List2);
    try {
        auto db = openOrThrow();
        // A message no longer in the table gives an empty reading.
        G.CUR_MES_READING = trimBlanks(messageReading(*db, G.CUR_MES).value_or(QString()));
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
    // The grid holds rows of 暗示 from its last refresh: a row to select means the
    // table is not empty, so the click reads nothing more.
    if (row >= 0 && row < DBGrid1->rows()) G.CUR_ORDER = trimBlanks(DBGrid1->text(row, 0));
}

// Changes the time of the step in G.CUR_ORDER, not of a row passed in; DBGrid1_SelChange() is what
// sets it.
void Form9_0::DBGrid1_DblClick()
{
    // The answer is awaited before the database is opened, so no handle is held while the user
    // types.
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
    // Done without a time as well: the grid then shows what the table holds now.
    refreshGrid();
    selectStep(G.CUR_ORDER);
}

// Adds the selected part to the current message as a new step. Message, part and step limit are
// checked first, so the user is not asked for a time that could not be used.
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
        // Ends here too, since without a count the limit cannot be checked.
        return;
    }
    // The handle used for the count is closed by now; the insert below opens its own.
    const auto time = stepTimeFromAnswer(
        InputBox(QStringLiteral("時間を入力して下さい(1/1000秒単位)"), QStringLiteral("構成登録")));
    if (!time) return;
    try {
        auto db = openOrThrow();
        // insertStep() gives back the new step's order, which becomes the current one: it is
        // selected below, and the next add starts from it. If the insert throws, the old order
        // stays.
        G.CUR_ORDER = insertStep(*db, G.CUR_MES, G.CUR_MES_READING, G.CUR_ORDER, G.CUR_PART, *time);
    } catch (const SqlError &e) {
        showDbError(QStringLiteral("構成を追加できませんでした"), e);
    }
    refreshGrid();
    selectStep(G.CUR_ORDER);
}

// Deletes the current step but keeps at least one in the message: with two steps it goes ahead,
// with one it refuses.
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
        // The delete failed, so the grid is read again and the same step stays current; the move
        // to the previous step below is skipped.
        refreshGrid();
        selectStep(G.CUR_ORDER);
        return;
    }
    refreshGrid();
    const long long n = roundHalfEven(textToNumber(G.CUR_ORDER));
    // The step before the deleted one becomes current: after 0003 it is 0002. Order 0000 has none
    // before it and stays, which selects row 0 again.
    if (n > 0) G.CUR_ORDER = orderText(n - 1);
    selectStep(G.CUR_ORDER);
}

// Changes only the button and the mode in memory; Command4_Click() writes the mode to the
// database.
void Form9_0::Check1_Click()
{
    Command4->setEnabled(Check1->isChecked());
    G.SCHEDULE_MODE = Check1->isChecked() ? 1 : 0;
}

// Leaves the settings for the display with the selected message. The selection is read again from
// the list, and the settings stay open if it is missing while other messages exist.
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
        // The list may be older than the table, so a message that has since been removed is caught
        // here.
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

// Opens message maintenance for the selected message; a double click in the list comes here too.
void Form9_0::Command5_Click()
{
    G.CUR_MES = selectedText(List2);
    try {
        // Checked before unload(), so that a missing message or a failed read leaves the user on
        // this screen.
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

// Opens part maintenance without a check: with no part selected G.CUR_PART is empty and the screen
// still opens.
void Form9_0::Command3_Click()
{
    G.CUR_PART = selectedText(List1);
    unload();
    navigation().show(Screen::VLQ_1);
}

// Saves the message and the schedule mode, then opens the schedule screen.
void Form9_0::Command4_Click()
{
    const int s = Check1->isChecked() ? 1 : 0;
    try {
        auto db = openOrThrow();
        storeChoice(*db, G.CUR_MES, s);
    } catch (const SqlError &e) {
        showDbError(QStringLiteral("設定を保存できませんでした"), e);
        // On failure the screen stays open and G.SCHEDULE_MODE is not set here; it is assigned
        // only after the save has gone through.
        return;
    }
    G.SCHEDULE_MODE = s;
    unload();
    navigation().show(Screen::VLQ_3);
}

} // namespace vlq
