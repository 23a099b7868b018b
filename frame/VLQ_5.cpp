/*
 * Builds the dialog from static design, control and help tables, then finds its widgets by name
 * and wires the three buttons. Form_Load fills both fields from the shared G.CUR_MES_READING and
 * G.CUR_MES. Registering and deleting check the fields, ask CHK_FORM and open the database for
 * themselves; a refusal or an SqlError returns early and leaves the dialog open with the user's
 * text. Leaving goes through back(), after a success or straight from 戻る.
 */
#include "frame/VLQ_5.h"

#include "app/core/SetCore.h"
#include "db/Database.h"
#include "db/Messages.h"
#include "frame/logic/FrameSettings.h"
#include "platform/Dialogs.h"
#include "platform/TextRules.h"
#include "widgets/Navigation.h"
#include "widgets/SetCoreUi.h"

#include <QLineEdit>
#include <QPushButton>

namespace vlq {

namespace {

const QString kGothic = QStringLiteral("ＭＳ ゴシック");
const Look kCaption{0, 65535, kGothic, 12};
const Look kBox{16777215, 0, kGothic, 12};
const Look kButton{-1, -1, kGothic, 12};

const ScreenDesign kDesign{QStringLiteral("Vlq5Form"),
                           QStringLiteral("ﾒｯｾｰｼﾞ登録"),
                           {0, 0, 9660, 6975},
                           0,
                           65535,
                           {120, 105, 9615, 6975},
                           {-1, -1, kGothic, 12},
                           true};

// The names are the keys by which the constructor looks up its widgets and kHelp attaches its
// texts, so a renamed row needs the same change in both places.
const ControlRow kControls[] = {
    {QStringLiteral("Label1(0)"),
     Kind::Label,
     QStringLiteral("ﾒｯｾｰｼﾞ読み"),
     {},
     {1200, 1560, 2100, 255},
     kCaption},
    {QStringLiteral("Text1"), Kind::TextBox, {}, {}, {3690, 1560, 4000, 510}, kBox, 0},
    {QStringLiteral("Label1(1)"),
     Kind::Label,
     QStringLiteral("ﾒｯｾｰｼﾞ名"),
     {},
     {1200, 2400, 2100, 255},
     kCaption},
    {QStringLiteral("Text2"), Kind::TextBox, {}, {}, {3660, 2370, 4000, 510}, kBox, 1},
    {QStringLiteral("Command2"),
     Kind::Button,
     QStringLiteral("戻る"),
     {},
     {2040, 4560, 1560, 510},
     kButton,
     2},
    {QStringLiteral("Command3"),
     Kind::Button,
     QStringLiteral("登録"),
     {},
     {4080, 4560, 1560, 510},
     kButton,
     3},
    {QStringLiteral("Command1"),
     Kind::Button,
     QStringLiteral("削除"),
     {},
     {6120, 4560, 1560, 510},
     kButton,
     4},
};

// The texts promise what the handlers do, such as 登録 refusing an existing name instead of
// overwriting it; a change of behaviour there needs one here.
const HelpEntry kHelp[] = {
    {{QStringLiteral("Vlq5Form"), QStringLiteral("Picture1"), QStringLiteral("Label1()")},
     QStringLiteral("ﾒｯｾｰｼﾞ登録画面"),
     {QStringLiteral("ﾒｯｾｰｼﾞを新規で登録又は削除します")}},
    {{QStringLiteral("Text1")},
     QStringLiteral("ﾒｯｾｰｼﾞ名読み"),
     {QStringLiteral("ﾒｯｾｰｼﾞの読みを入力します"),
      QStringLiteral("並べ替えを行うためにひらがな又はｶﾀｶﾅ又はｱﾙﾌｧﾍﾞｯﾄで入力して下さい")}},
    {{QStringLiteral("Text2")},
     QStringLiteral("ﾒｯｾｰｼﾞ名称"),
     {QStringLiteral("一覧などに表示される"), QStringLiteral("ﾒｯｾｰｼﾞ名を設定します")}},
    {{QStringLiteral("Command3")},
     QStringLiteral("登録ﾎﾞﾀﾝ"),
     {QStringLiteral("設定ﾃﾞｰﾀを登録して前画面に戻ります"),
      QStringLiteral("ﾃﾞｰﾀが存在しない場合は新規登録します"),
      QStringLiteral("ﾃﾞｰﾀが既存する場合は登録できません")}},
    {{QStringLiteral("Command1")},
     QStringLiteral("削除ﾎﾞﾀﾝ"),
     {QStringLiteral("設定ﾃﾞｰﾀを削除して前画面に戻ります")}},
    {{QStringLiteral("Command2")},
     QStringLiteral("戻るﾎﾞﾀﾝ"),
     {QStringLiteral("何もしないで前画面に戻ります")}},
};

// Called inside the try blocks, so an SqlError from opening is told in the same box as one from
// the work itself.
std::unique_ptr<Database> openOrThrow()
{
    return openProgramDatabase();
}

} // namespace

Vlq5Form::Vlq5Form() : ChildScreen(kDesign, kControls, kHelp)
{
    // The header gives these pointers no initial value, so they must be looked up before connect()
    // uses them.
    Text1 = control<QLineEdit>(QStringLiteral("Text1"));
    Text2 = control<QLineEdit>(QStringLiteral("Text2"));
    Command1 = control<QPushButton>(QStringLiteral("Command1"));
    Command2 = control<QPushButton>(QStringLiteral("Command2"));
    Command3 = control<QPushButton>(QStringLiteral("Command3"));
    labelFor(QStringLiteral("Text1"), QStringLiteral("Label1(0)"));
    labelFor(QStringLiteral("Text2"), QStringLiteral("Label1(1)"));
    connect(Command3, &QPushButton::clicked, this, &Vlq5Form::Command3_Click);
    connect(Command1, &QPushButton::clicked, this, &Vlq5Form::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &Vlq5Form::Command2_Click);
}

// Both fields start with the chosen message. Pressing 登録 without changing the name is therefore
// refused as long as that message has steps.
void Vlq5Form::Form_Load()
{
    centrePanel();
    Text1->setText(G.CUR_MES_READING);
    Text2->setText(G.CUR_MES);
}

// Unloads this screen before the next is shown. The handlers call it last and touch no member
// afterwards; keep it so, as the screen may be going away.
void Vlq5Form::back()
{
    unload();
    navigation().show(Screen::VLQ_0);
}

void Vlq5Form::Command3_Click()
{
    // Trimmed first, so a field of blanks counts as empty, and the trimmed text is what gets
    // stored.
    const QString reading = trimBlanks(Text1->text());
    const QString name = trimBlanks(Text2->text());
    if (reading.isEmpty()) {
        MsgBox(QStringLiteral("ﾒｯｾｰｼﾞ名読みが入力されていません"));
        Text1->setFocus();
        return;
    }
    if (name.isEmpty()) {
        MsgBox(QStringLiteral("ﾒｯｾｰｼﾞ名が入力されていません"));
        Text2->setFocus();
        return;
    }
    int index = -1;
    // A result of 1 means that a field was refused, and index then says which one gets the focus.
    if (CHK_FORM(this, index) == 1) {
        focusControl(this, index);
        return;
    }
    try {
        // db lives only inside the try, so the connection is closed before back() brings up the
        // next screen.
        auto db = openOrThrow();
        // A name counts as taken once it has at least one step; the deletion below uses the same
        // measure.
        if (stepCount(*db, name) > 0) {
            MsgBox(QStringLiteral("ﾒｯｾｰｼﾞは既に登録されています"));
            return;
        }
        // The source is the message chosen earlier, G.CUR_MES, whatever was typed here; the typed
        // texts only label the copy.
        copyMessage(*db, G.CUR_MES, reading, name);
    } catch (const SqlError &e) {
        showDbError(QStringLiteral("ﾒｯｾｰｼﾞを登録できませんでした"), e);
        return;
    }
    back();
}

// Deletes the message whose name stands in the field, which need not be the chosen one. The
// reading plays no part in finding it.
void Vlq5Form::Command1_Click()
{
    const QString name = trimBlanks(Text2->text());
    if (name.isEmpty()) {
        MsgBox(QStringLiteral("ﾒｯｾｰｼﾞ名が入力されていません"));
        Text2->setFocus();
        return;
    }
    if (MsgBox(QChar(u'<') + name + QStringLiteral(">を削除してよろしいですか?"),
               Buttons::OkCancel) != Answer::Ok)
        return;
    int index = -1;
    if (CHK_FORM(this, index) == 1) {
        focusControl(this, index);
        return;
    }
    try {
        auto db = openOrThrow();
        // The last message stays, however many steps it has: without one the
        // display has nothing to play, and no message can be made from nothing.
        if (messageCount(*db) < 2) {
            MsgBox(QStringLiteral("ﾃﾞｰﾀを全て削除することはできません"));
            return;
        }
        // Comes after the count, so with one message stored even an unknown name gets the box
        // above; with two or more it gets this one.
        if (stepCount(*db, name) == 0) {
            MsgBox(QStringLiteral("ﾃﾞｰﾀがありません"));
            return;
        }
        deleteMessage(*db, name);
    } catch (const SqlError &e) {
        showDbError(QStringLiteral("ﾒｯｾｰｼﾞを削除できませんでした"), e);
        return;
    }
    // Cleared whichever name was deleted, so a deleted message cannot remain the choice.
    G.CUR_MES.clear();
    back();
}

void Vlq5Form::Command2_Click()
{
    back();
}

} // namespace vlq
