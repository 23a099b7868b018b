/*
 * Builds the form that edits one component message from a table of control rows, and moves its
 * values between the widgets, PartFields and PartStore. Form_Load() fills the form from the row
 * that G.CUR_PART selects; Command1_Click() goes the other way, from fields() through the checks
 * to PartStore::save(). Colours and picture sizes are kept beside the widgets in m_colors,
 * m_widths and m_heights, so reading or filling the form has to carry them along. Controls are
 * looked up by name, so a name must be spelled alike in the table and in the code. Clicks on
 * labels and double clicks on text boxes arrive through eventFilter().
 */
#include "screens/VLQ_1.h"

#include "app/core/SetCore.h"
#include "db/Database.h"
#include "frame/logic/FrameSettings.h"
#include "platform/Dialogs.h"
#include "platform/TextRules.h"
#include "screens/logic/Palette.h"
#include "screens/logic/PartChecks.h"
#include "screens/logic/PartStore.h"
#include "widgets/SetCoreUi.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>

namespace vlq {

namespace {

// Colours are red + 256 * green + 65536 * blue: 65535 is 255 + 256 * 255, full red and green
// without blue.
constexpr long long kYellow = 65535;
constexpr long long kWhite = 16777215;
constexpr long long kBlack = 0;

// The first value is the background and the second the text, as the palette cells show, which pass
// their own colour first.
const Look kCaption{kBlack, kYellow};
const Look kWhiteCaption{kBlack, kWhite};
const Look kBox{kWhite, kBlack};

// Makes the name of one member of a control array: base Text1 and i = 7 give "Text1(7)". The table
// and the lookups both use it, and eventFilter() takes such names apart again, so the format must
// stay the same everywhere.
QString indexed(const char16_t *base, int i)
{
    return QString::fromUtf16(base) + QStringLiteral("(%1)").arg(i);
}

const ScreenDesign kDesign{QStringLiteral("Form9_2"),
                           QStringLiteral("構成ﾒｯｾｰｼﾞ登録"),
                           {-135, 660, 9660, 6975},
                           kBlack,
                           kYellow,
                           {-15, 0, 9615, 6975},
                           {-1, -1, QStringLiteral("ＭＳ 明朝"), 9.75},
                           true};

// The designed controls, in the order they were made.
std::vector<ControlRow> makeControls()
{
    std::vector<ControlRow> c;
    // The defaults suit a plain caption: yellow on black, no tab position (-1) and no length limit
    // (0). Rows for input controls have to pass their look and tab position themselves.
    const auto add = [&c](const QString &name, Kind kind, const char16_t *text, const char16_t *in,
                          TwipsRect r, Look look = kCaption, int tab = -1, int maxLength = 0) {
        c.push_back({name, kind, QString::fromUtf16(text), QString::fromUtf16(in), r, look, tab,
                     maxLength});
    };
    const auto named = [](const char16_t *name) { return QString::fromUtf16(name); };
    constexpr Kind label = Kind::Label, box = Kind::TextBox, frame = Kind::Frame,
                   option = Kind::Option;
    const Look swatch{kSwatchDesignColor, -1};

    add(named(u"Label5"), label, u"ﾀｲﾄﾙ読み", u"", {45, 50, 1095, 375});
    add(named(u"Text3"), box, u"", u"", {1170, 50, 3600, 375}, kBox, 0);
    add(named(u"Label2"), label, u"ﾀｲﾄﾙ", u"", {4845, 50, 1095, 375});
    add(named(u"Text2"), box, u"", u"", {5970, 50, 3600, 375}, kBox, 1);
    add(named(u"Frame1"), frame, u"配色設定(左のｵﾌﾟｼｮﾝで項目を選択して右のﾊﾟﾚｯﾄで色を指定)", u"",
        {120, 480, 9480, 1095});
    // The rows follow the layout, not the index. The number in brackets is what ties an option to
    // its swatch Label4(i) and to m_colors[i], so it must not be renumbered to match the order
    // here.
    add(named(u"Option1(4)"), option, u"画面背景", u"Frame1", {180, 255, 1335, 375}, kWhiteCaption,
        2);
    add(named(u"Option1(3)"), option, u"ﾒｯｾｰｼﾞ背景", u"Frame1", {1905, 255, 1335, 375}, kCaption,
        3);
    add(named(u"Option1(2)"), option, u"ﾒｯｾｰｼﾞ文字", u"Frame1", {3630, 255, 1335, 375}, kCaption,
        4);
    add(named(u"Option1(0)"), option, u"ﾃﾞｨｽｸ色1", u"Frame1", {180, 630, 1335, 375}, kCaption, 5);
    add(named(u"Option1(1)"), option, u"ﾃﾞｨｽｸ色2", u"Frame1", {1905, 630, 1335, 375}, kCaption, 6);
    add(named(u"Label4(4)"), label, u"", u"Frame1", {1515, 255, 375, 375}, swatch);
    add(named(u"Label4(3)"), label, u"", u"Frame1", {3240, 255, 375, 375}, swatch);
    add(named(u"Label4(2)"), label, u"", u"Frame1", {4950, 255, 375, 375}, swatch);
    add(named(u"Label4(0)"), label, u"", u"Frame1", {1515, 630, 375, 375}, swatch);
    add(named(u"Label4(1)"), label, u"", u"Frame1", {3240, 630, 375, 375}, swatch);
    // Cell 5, for example, is in column 1 and row 2, at left 5430 + 240 = 5670 and top 270 + 480 =
    // 750. The cells are 255 twips wide but only 240 apart, so neighbours overlap by 15 twips and
    // their frames fall together.
    for (int k = 0; k < palette::kCells; ++k) {
        const TwipsRect r{double(palette::left(k)), double(palette::top(k)), palette::kCellSize,
                          palette::kCellSize};
        add(indexed(u"Label1", k), label, u"", u"Frame1", r, {palette::color(k), kBlack});
    }

    add(named(u"Frame4"), frame, u"ﾒｯｾｰｼﾞ", u"", {120, 1680, 9480, 4125});
    add(named(u"Label6"), label, u"ｻｲｽﾞMIN", u"Frame4", {480, 250, 900, 375});
    add(named(u"Text6"), box, u"", u"Frame4", {1350, 250, 1200, 405}, kBox, 7);
    add(named(u"Label8"), label, u"ｻｲｽﾞMAX", u"Frame4", {2610, 250, 900, 375});
    add(named(u"Text7"), box, u"", u"Frame4", {3450, 250, 1200, 405}, kBox, 8);
    add(named(u"Label3"), label, u"表示間隔", u"Frame4", {4680, 250, 900, 375});
    add(named(u"Text4"), box, u"", u"Frame4", {5565, 250, 1200, 405}, kBox, 9, 5);
    add(named(u"Label7"), label, u"表示時間", u"Frame4", {6810, 250, 900, 375});
    add(named(u"Text5"), box, u"", u"Frame4", {7665, 250, 1200, 405}, kBox, 10, 5);

    add(named(u"Frame7"), frame, u"ﾃﾞｰﾀ(絵をﾁｪｯｸした場合は入力欄をﾀﾞﾌﾞﾙｸﾘｯｸすると選択できます)",
        u"Frame4", {480, 720, 8535, 2535});
    // Item i in column i / 5 and row i % 5; two boxes sit slightly off their row.
    static constexpr double boxLeft[4] = {120, 2175, 4245, 6315};
    static constexpr double checkLeft[4] = {1545, 3615, 5670, 7740};
    static constexpr double rowTop[5] = {375, 780, 1185, 1590, 1980};
    // Item 16 is in column 3 and row 1: its box is at left 6315 and top 765 instead of 780, while
    // its check box keeps 780. The tab positions alternate between box and check box, from 11 and
    // 12 for item 0 to 49 and 50 for item 19, which is why the sound box continues with 51.
    for (int i = 0; i < 20; ++i) {
        const int col = i / 5, row = i % 5;
        const double top = i == 0 ? 360 : i == 16 ? 765 : rowTop[row];
        add(indexed(u"Text1", i), box, u"", u"Frame7", {boxLeft[col], top, 1335, 375}, kBox,
            11 + 2 * i);
        add(indexed(u"Check1", i), Kind::CheckBox, u"絵", u"Frame7",
            {checkLeft[col], rowTop[row], 585, 375}, kCaption, 12 + 2 * i);
    }

    add(named(u"Frame6"), frame, u"音(ﾃﾞｰﾀは入力欄をﾀﾞﾌﾞﾙｸﾘｯｸすると選択できます)", u"Frame4",
        {480, 3240, 6855, 735});
    add(named(u"Label9"), label, u"ﾃﾞｰﾀ", u"Frame6", {120, 240, 615, 375});
    add(named(u"Text9"), box, u"", u"Frame6", {840, 240, 3315, 405}, kBox, 51);
    add(named(u"Label11"), label, u"演奏間隔", u"Frame6", {4320, 240, 1005, 375});
    add(named(u"Text10"), box, u"", u"Frame6", {5415, 240, 1200, 405}, kBox, 52, 5);

    add(named(u"Frame5"), frame, u"ﾃﾞｨｽｸ種別", u"", {120, 5880, 2175, 810});
    // The index is the stored disc kind, and checkForRegistration() picks the range of the speed
    // by it: 2 (光) has a range of its own. The three options share one tab position because they
    // act as one group.
    add(named(u"Option4(0)"), option, u"渦", u"Frame5", {165, 280, 600, 375}, kWhiteCaption, 53);
    add(named(u"Option4(1)"), option, u"円", u"Frame5", {765, 280, 600, 375}, kWhiteCaption, 53);
    add(named(u"Option4(2)"), option, u"光", u"Frame5", {1320, 285, 600, 375}, kWhiteCaption, 53);

    add(named(u"Frame2"), frame, u"ﾃﾞｨｽｸｸﾞﾗﾃﾞｰｼｮﾝ", u"", {2400, 5880, 4575, 810});
    add(named(u"Option2(0)"), option, u"なし", u"Frame2", {210, 280, 800, 375}, kCaption, 54);
    add(named(u"Option2(1)"), option, u"弛緩", u"Frame2", {1005, 280, 800, 375}, kCaption, 54);
    add(named(u"Option2(2)"), option, u"緊張", u"Frame2", {1800, 280, 800, 375}, kCaption, 54);
    add(named(u"Label10"), label, u"速度", u"Frame2", {2625, 280, 555, 375});
    add(named(u"Text8"), box, u"", u"Frame2", {3180, 280, 1200, 405}, kBox, 55, 5);

    // Placed outside the panel's visible area in the design: not usable.
    add(named(u"Frame3"), frame, u"ﾒｯｾｰｼﾞｸﾞﾗﾃﾞｰｼｮﾝ", u"", {-1920, 6720, 2160, 1515});
    // These options are still needed: fields() and setFields() carry messageGradation through this
    // group, so a stored value passes unchanged through an edit.
    add(named(u"Option3(0)"), option, u"なし", u"Frame3", {225, 285, 1215, 375}, kCaption, 56);
    add(named(u"Option3(1)"), option, u"渦と同じ", u"Frame3", {225, 660, 1215, 375}, kCaption, 56);
    add(named(u"Option3(2)"), option, u"渦と逆", u"Frame3", {225, 1035, 1215, 375}, kCaption, 56);

    add(named(u"Command1"), Kind::Button, u"登録", u"", {7050, 6405, 855, 375}, {}, 59);
    add(named(u"Command2"), Kind::Button, u"削除", u"", {7905, 6405, 855, 375}, {}, 60);
    add(named(u"Command4"), Kind::Button, u"戻る", u"", {8760, 6405, 855, 375}, {}, 61);
    return c;
}

// The table is built on the first call and then lives as long as the program, so the returned
// reference stays valid.
const std::vector<ControlRow> &controls()
{
    static const std::vector<ControlRow> rows = makeControls();
    return rows;
}

QStringList lines(std::initializer_list<const char16_t *> texts)
{
    QStringList out;
    for (const char16_t *t : texts)
        out << QString::fromUtf16(t);
    return out;
}

// This has to stay above kHelp, which copies it: objects at namespace scope in one source file are
// initialised in the order of their definitions.
const QStringList kPictureHelp = lines(
    {u"Velquin画面で表示するﾒｯｾｰｼﾞの種類を設定します", u"絵がﾁｪｯｸされている場合はそのﾒｯｾｰｼﾞは",
     u"指定した絵のﾃﾞｰﾀとして表示されます", u"絵のﾃﾞｰﾀは絵がﾁｪｯｸされている状態で",
     u"ﾀﾞﾌﾞﾙｸﾘｯｸすると絵の選択画面に移ります", u"ﾒｯｾｰｼﾞはｶｰｿﾙの順番に表示されます"});

// A key with empty brackets, such as Text1(), names a control array; the other keys name single
// controls. A control that is renamed in the table needs its key changed here too.
const std::vector<HelpEntry> kHelp{
    {{QStringLiteral("Check1()")}, QStringLiteral("絵ﾁｪｯｸﾎﾞｯｸｽ"), kPictureHelp},
    {{QStringLiteral("Command1")},
     QStringLiteral("登録ﾎﾞﾀﾝ"),
     lines({u"設定ﾃﾞｰﾀを登録して前画面に戻ります", u"ﾃﾞｰﾀが存在しない場合は新規登録します",
            u"ﾃﾞｰﾀが既存する場合は変更登録します"})},
    {{QStringLiteral("Command2")},
     QStringLiteral("削除ﾎﾞﾀﾝ"),
     lines({u"設定ﾃﾞｰﾀを削除して前画面に戻ります"})},
    {{QStringLiteral("Command4")},
     QStringLiteral("戻るﾎﾞﾀﾝ"),
     lines({u"何もしないで前画面に戻ります"})},
    {{QStringLiteral("Frame1"), QStringLiteral("Frame2"), QStringLiteral("Frame3"),
      QStringLiteral("Frame4"), QStringLiteral("Frame5"), QStringLiteral("Frame6"),
      QStringLiteral("Frame7"), QStringLiteral("Form9_2"), QStringLiteral("Label10"),
      QStringLiteral("Label11"), QStringLiteral("Label2"), QStringLiteral("Label3"),
      QStringLiteral("Label5"), QStringLiteral("Label6"), QStringLiteral("Label7"),
      QStringLiteral("Label8"), QStringLiteral("Label9"), QStringLiteral("Picture1")},
     QStringLiteral("構成ﾒｯｾｰｼﾞ登録画面"),
     lines({u"構成ﾒｯｾｰｼﾞの内容を設定する画面です"})},
    {{QStringLiteral("Label1()")},
     QStringLiteral("色ﾊﾟﾚｯﾄﾗﾍﾞﾙ"),
     lines({u"ｸﾘｯｸすると左のｵﾌﾟｼｮﾝで選択した", u"ｺﾝﾄﾛｰﾙの色を設定します"})},
    {{QStringLiteral("Label4()"), QStringLiteral("Option1()")},
     QStringLiteral("配色ｵﾌﾟｼｮﾝ"),
     lines({u"色を設定したいｺﾝﾄﾛｰﾙを選びます"})},
    {{QStringLiteral("Option2()")},
     QStringLiteral("ﾒｯｾｰｼﾞｸﾞﾗﾃﾞｰｼｮﾝ種類ｵﾌﾟｼｮﾝ"),
     lines({u"ﾃﾞｨｽｸ表示の効果の設定をします", u"なしの場合は通常の設定",
            u"弛緩の場合は精神的に弛緩させる効果設定", u"緊張の場合は精神的に緊張させる効果設定"})},
    {{QStringLiteral("Option4()")},
     QStringLiteral("ﾃﾞｨｽｸ種別ｵﾌﾟｼｮﾝ"),
     lines({u"ﾃﾞｨｽｸの形状を選びます", u"渦: ﾃﾞｨｽｸ指定色による渦状のﾃﾞｨｽｸ表示",
            u"円: ﾃﾞｨｽｸ指定色による円状のﾃﾞｨｽｸ表示", u"光: ﾃﾞｨｽｸ指定色による画面の点滅",
            u"ﾃﾞｨｽｸの形状を変更する場合は他の設定値を併せて変更しないと",
            u"値によってはうまく表示されない場合があります",
            u"値についてはｻﾝﾌﾟﾙの値を参照して調整して下さい"})},
    {{QStringLiteral("Text1()")},
     QStringLiteral("構成ﾒｯｾｰｼﾞ入力"),
     lines({u"Velquin画面で表示するﾒｯｾｰｼﾞを設定します", u"絵がﾁｪｯｸされている場合はそのﾒｯｾｰｼﾞは",
            u"指定した絵のﾃﾞｰﾀとして表示されます", u"絵のﾃﾞｰﾀは絵がﾁｪｯｸされている状態で",
            u"ﾀﾞﾌﾞﾙｸﾘｯｸすると絵の選択画面に移ります", u"ﾒｯｾｰｼﾞはｶｰｿﾙの順番に表示されます"})},
    {{QStringLiteral("Text10")},
     QStringLiteral("演奏間隔"),
     lines({u"音を設定した場合のみ有効です", u"音を演奏する間隔を設定します",
            u"範囲は 1/1000秒単位で 0～60000 です", u"音の演奏時間より短いと演奏途中で最初から",
            u"演奏が始まりますので､設定した音を全部演奏するためには",
            u"演奏間隔は演奏時間より長くして下さい"})},
    {{QStringLiteral("Text2")},
     QStringLiteral("構成ﾒｯｾｰｼﾞ名称"),
     lines({u"一覧などに表示される", u"構成ﾒｯｾｰｼﾞ名を設定します"})},
    {{QStringLiteral("Text3")},
     QStringLiteral("構成ﾒｯｾｰｼﾞ名読み"),
     lines({u"構成ﾒｯｾｰｼﾞの読みを入力します",
            u"並べ替えを行うためにひらがな又はｶﾀｶﾅ又はｱﾙﾌｧﾍﾞｯﾄで入力して下さい"})},
    {{QStringLiteral("Text4")},
     QStringLiteral("ﾒｯｾｰｼﾞ表示間隔"),
     lines({u"Velquin画面で表示するﾒｯｾｰｼﾞの間隔を設定します",
            u"範囲は 1/1000秒単位で 0～60000 です"})},
    {{QStringLiteral("Text5")},
     QStringLiteral("ﾒｯｾｰｼﾞ表示時間"),
     lines({u"Velquin画面で表示するﾒｯｾｰｼﾞの時間を設定します",
            u"範囲は 1/1000秒単位で 0～60000 です"})},
    {{QStringLiteral("Text6")},
     QStringLiteral("ﾒｯｾｰｼﾞ表示MIN"),
     lines(
         {u"Velquin画面で表示するﾒｯｾｰｼﾞの最小を設定します", u"範囲は 0<ｻｲｽﾞMIN<ｻｲｽﾞMAX<80 です"})},
    {{QStringLiteral("Text7")},
     QStringLiteral("ﾒｯｾｰｼﾞ表示MAX"),
     lines(
         {u"Velquin画面で表示するﾒｯｾｰｼﾞの最大を設定します", u"範囲は 0<ｻｲｽﾞMIN<ｻｲｽﾞMAX<80 です"})},
    {{QStringLiteral("Text8")},
     QStringLiteral("ﾃﾞｨｽｸ効果速度"),
     lines({u"ﾃﾞｨｽｸｸﾞﾗﾃﾞｰｼｮﾝが弛緩又は緊張の設定の時", u"又は､ﾃﾞｨｽｸ種別が光の設定の時のみ有効で",
            u"選択した効果の速度を設定します",
            u"ﾃﾞｨｽｸ種別が光以外でﾃﾞｨｽｸｸﾞﾗﾃﾞｰｼｮﾝが弛緩又は緊張の設定の時",
            u"範囲は1～254の範囲で数字が大きいほど速度が速くなります", u"ﾃﾞｨｽｸ種別が光の設定の時",
            u"範囲は0～60000の範囲で数字が小さいほど速度が速くなります",
            u"1/1000秒単位で 0～60000 です"})},
    {{QStringLiteral("Text9")},
     QStringLiteral("音入力"),
     lines({u"指定した場合は", u"Velquin画面で演奏する音を設定します",
            u"ﾀﾞﾌﾞﾙｸﾘｯｸすると音の選択画面に移ります"})},
};

} // namespace

// The base class receives the table before this body runs, so the lookups by name below find their
// controls. The order inside the body matters as well: the first selections are made before the
// tracking is connected.
Form9_2::Form9_2() : ChildScreen(kDesign, controls(), kHelp)
{
    for (int k = 0; k < palette::kCells; ++k)
        control<QLabel>(indexed(u"Label1", k))->setFrameStyle(QFrame::Box | QFrame::Plain);
    for (int i = 0; i < 5; ++i) {
        // A label does not paint its palette's window colour unless this is set, and setSwatch()
        // shows its colour through just that.
        Label4(i)->setAutoFillBackground(true);
        // Each swatch shows the colour of the option beside it.
        Label4(i)->setAccessibleName(Label4(i)->accessibleName().section(u' ', 0, 0) + u' ' +
                                     control<QRadioButton>(indexed(u"Option1", i))->text() +
                                     QStringLiteral("の色"));
    }
    // Brings the stored colours in line with the colour the swatches were designed with, so that
    // fields() has defined values before Form_Load() runs.
    m_colors.fill(kSwatchDesignColor);
    for (const auto &[box, label] : {std::pair{u"Text3", u"Label5"},
                                     {u"Text2", u"Label2"},
                                     {u"Text6", u"Label6"},
                                     {u"Text7", u"Label8"},
                                     {u"Text4", u"Label3"},
                                     {u"Text5", u"Label7"},
                                     {u"Text9", u"Label9"},
                                     {u"Text10", u"Label11"},
                                     {u"Text8", u"Label10"}})
        labelFor(QString::fromUtf16(box), QString::fromUtf16(label));
    // One target is chosen from the start, so a click in the palette has a swatch to colour.
    control<QRadioButton>(QStringLiteral("Option1(4)"))->setChecked(true);
    // No tracking is connected yet, so this choice does not reach G.SPIRAL_GRADATION; setFields()
    // replaces it when the form loads.
    control<QRadioButton>(QStringLiteral("Option2(2)"))->setChecked(true);

    // The tracked values follow every selection, the user's and the screen's own.
    const auto track = [this](const QString &group, QString ProgramVars::*value) {
        // A change of selection reports two buttons, the one going off and the one going on. Only
        // the second may write: going from 0 to 2 must leave the text for 2, whichever report
        // comes first.
        connect(optionGroup(group), &QButtonGroup::idToggled, this, [value](int i, bool on) {
            if (on) G.*value = numText(i);
        });
    };
    // The ids of the buttons are the indexes in their names, the same numbers that PartFields
    // holds.
    track(QStringLiteral("Option4"), &ProgramVars::DISC_KIND);
    track(QStringLiteral("Option2"), &ProgramVars::SPIRAL_GRADATION);
    track(QStringLiteral("Option3"), &ProgramVars::MESSAGE_GRADATION);
    connect(control<QPushButton>(QStringLiteral("Command1")), &QPushButton::clicked, this,
            &Form9_2::Command1_Click);
    connect(control<QPushButton>(QStringLiteral("Command2")), &QPushButton::clicked, this,
            &Form9_2::Command2_Click);
    connect(control<QPushButton>(QStringLiteral("Command4")), &QPushButton::clicked, this,
            &Form9_2::Command4_Click);
}

QLineEdit *Form9_2::Text1(int i) const
{
    return control<QLineEdit>(indexed(u"Text1", i));
}
QCheckBox *Form9_2::Check1(int i) const
{
    return control<QCheckBox>(indexed(u"Check1", i));
}
QLabel *Form9_2::Label4(int i) const
{
    return control<QLabel>(indexed(u"Label4", i));
}
QLineEdit *Form9_2::box(const char16_t *name) const
{
    return control<QLineEdit>(QString::fromUtf16(name));
}

// Runs in two stages: first the backgrounds and the position of the panel, then the values. A
// failed read is reported and then treated like a row that was not found, so the form opens with
// the default values.
void Form9_2::Form_Load()
{
    QList<QWidget *> back{Picture1()};
    for (int n = 1; n <= 7; ++n)
        back << control<QWidget>(QStringLiteral("Frame%1").arg(n));
    // The panel and its seven frames take the background of the design. Without the fill flag the
    // palette entry would have no visible effect on them.
    for (QWidget *w : back) {
        QPalette pal = w->palette();
        pal.setColor(QPalette::Window, vbColor(design().back));
        w->setPalette(pal);
        w->setAutoFillBackground(true);
    }
    centrePanel();

    std::optional<PartRow> row;
    try {
        row = PartStore::find(G.CUR_PART);
    } catch (const SqlError &e) {
        showDbError(QStringLiteral("構成ﾒｯｾｰｼﾞを読めませんでした"), e);
    }
    // The defaults go in first, so that nothing from an earlier visit remains when there is no
    // row. A row found then overwrites them.
    setFields(PartFields{});
    if (row) setFields(fieldsFromRow(*row));
}

// Takes the texts as typed, blanks included; trimming is left to the checks and to storedValues().
// Colours, widths and heights come from the members, as no text box holds them.
PartFields Form9_2::fields() const
{
    PartFields f;
    f.reading = box(u"Text3")->text();
    f.title = box(u"Text2")->text();
    f.sizeMin = box(u"Text6")->text();
    f.sizeMax = box(u"Text7")->text();
    f.interval = box(u"Text4")->text();
    f.time = box(u"Text5")->text();
    f.colors = m_colors;
    for (int i = 0; i < 20; ++i) {
        const auto k = std::size_t(i);
        f.items[k] = Text1(i)->text();
        f.pictures[k] = Check1(i)->isChecked();
    }
    f.widths = m_widths;
    f.heights = m_heights;
    // checkedId() gives -1 when no option of the group is checked, and that becomes 0, the first
    // option.
    f.discKind = std::max(0, optionGroup(QStringLiteral("Option4"))->checkedId());
    f.spiralGradation = std::max(0, optionGroup(QStringLiteral("Option2"))->checkedId());
    f.messageGradation = std::max(0, optionGroup(QStringLiteral("Option3"))->checkedId());
    f.speed = box(u"Text8")->text();
    f.sound = box(u"Text9")->text();
    f.soundInterval = box(u"Text10")->text();
    return f;
}

// The counterpart of fields(): what goes in here comes out there. It also updates the tracked
// values in G, because checking another option fires the handlers that the constructor connected.
void Form9_2::setFields(const PartFields &f)
{
    box(u"Text3")->setText(f.reading);
    box(u"Text2")->setText(f.title);
    setNumbers(f);
    for (int i = 0; i < 5; ++i)
        setSwatch(i, f.colors[std::size_t(i)]);
    for (int i = 0; i < 20; ++i) {
        const auto k = std::size_t(i);
        Text1(i)->setText(f.items[k]);
        Check1(i)->setChecked(f.pictures[k]);
    }
    m_widths = f.widths;
    m_heights = f.heights;
    // button() returns null for an unknown id, so the three option values must lie in 0 to 2.
    // fieldsFromRow() ensures this for stored rows by turning other values into 0.
    optionGroup(QStringLiteral("Option4"))->button(f.discKind)->setChecked(true);
    optionGroup(QStringLiteral("Option2"))->button(f.spiralGradation)->setChecked(true);
    optionGroup(QStringLiteral("Option3"))->button(f.messageGradation)->setChecked(true);
    box(u"Text9")->setText(f.sound);
}

// Covers the six fields that checkForRegistration() may correct. They are separate from
// setFields() so that Command1_Click() can write back the corrections without touching the texts,
// colours or options.
void Form9_2::setNumbers(const PartFields &f)
{
    box(u"Text6")->setText(f.sizeMin);
    box(u"Text7")->setText(f.sizeMax);
    box(u"Text4")->setText(f.interval);
    box(u"Text5")->setText(f.time);
    box(u"Text8")->setText(f.speed);
    box(u"Text10")->setText(f.soundInterval);
}

// Changes the value and its display together. m_colors is what fields() reads, so painting the
// label alone would lose the colour on registration. The index must be 0 to 4.
void Form9_2::setSwatch(int i, long long color)
{
    m_colors[std::size_t(i)] = color;
    QLabel *swatch = Label4(i);
    QPalette pal = swatch->palette();
    pal.setColor(QPalette::Window, vbColor(color));
    swatch->setPalette(pal);
}

// at() throws std::out_of_range for an index outside 0 to 4.
long long Form9_2::swatchColor(int i) const
{
    return m_colors.at(std::size_t(i));
}

// A slot outside 0 to 19 is ignored. The check box of the item is left as it is.
void Form9_2::setItemText(int slot, const QString &text)
{
    if (slot >= 0 && slot < 20) Text1(slot)->setText(text);
}

// Keeps the size as whole twips in text form, the way rows hold it. No control shows it, so it
// stays with the slot until another size, or setFields(), replaces it.
void Form9_2::setItemSize(int slot, double widthTwips, double heightTwips)
{
    if (slot < 0 || slot >= 20) return;
    m_widths[std::size_t(slot)] = numText(roundHalfEven(widthTwips));
    m_heights[std::size_t(slot)] = numText(roundHalfEven(heightTwips));
}

void Form9_2::setSoundFile(const QString &path)
{
    box(u"Text9")->setText(path);
}

// Looks for the checked option and gives its swatch the colour of cell k. With Option1(4) checked,
// a click on cell 8 sets m_colors[4] to 255, pure red. The options exclude each other, so at most
// one swatch changes.
void Form9_2::Label1_Click(int k)
{
    for (int i = 0; i < 5; ++i) {
        if (control<QRadioButton>(indexed(u"Option1", i))->isChecked())
            setSwatch(i, palette::color(k));
    }
}

// Opens the choice of a picture, but only for an item ticked as one; in a plain text item a double
// click does nothing here. The slot and the kind are set before the other screen is shown, so that
// they are in place when it opens. Unlike leave(), this does not unload the form, which takes the
// result through setItemText() and setItemSize().
void Form9_2::Text1_DblClick(int i)
{
    if (!Check1(i)->isChecked()) return;
    G.PICTURE_SLOT = i;
    G.MEDIA_KIND = 0;
    navigation().show(Screen::VLQ_2);
}

// Kind 1 asks for a sound where Text1_DblClick() asks for a picture with 0. There is one sound per
// message, so no slot is needed; the path comes back through setSoundFile().
void Form9_2::Text9_DblClick()
{
    G.MEDIA_KIND = 1;
    navigation().show(Screen::VLQ_2);
}

// Registers in a fixed order: character check, range checks, saving, leaving. Every early return
// keeps the form open with its contents, and leave() is reached only after a save that was neither
// cancelled nor failed.
void Form9_2::Command1_Click()
{
    int index = 0;
    // A result of 1 means that a control was refused, and index then tells which one, so the focus
    // can go there.
    if (CHK_FORM(this, index) == 1) {
        focusControl(this, index);
        return;
    }
    // The checks work on this copy, so their corrections reach the text boxes only through
    // setNumbers() below.
    PartFields f = fields();
    const bool goOn = checkForRegistration(f);
    setNumbers(f); // corrections stay on screen, also after a Cancel
    if (!goOn) return;
    try {
        if (PartStore::save(f) == PartStore::Saved::Cancelled) return;
    } catch (const SqlError &e) {
        showDbError(QStringLiteral("構成ﾒｯｾｰｼﾞを登録できませんでした"), e);
        return;
    }
    leave();
}

// Asks first and runs the character check after that, because the title goes into the database
// call. The form closes only when a row was removed; an unknown title or a database error leaves
// it open.
void Form9_2::Command2_Click()
{
    if (MsgBox(QStringLiteral("削除してよろしいですか?"), Buttons::OkCancel) != Answer::Ok) return;
    int index = 0;
    if (CHK_FORM(this, index) == 1) {
        focusControl(this, index);
        return;
    }
    try {
        // The row is chosen by the title now in the box, not by G.CUR_PART. Blanks are trimmed
        // because storedValues() stores the title trimmed.
        if (!PartStore::remove(trimBlanks(box(u"Text2")->text()))) {
            MsgBox(QStringLiteral("ﾀｲﾄﾙがありません"));
            return;
        }
    } catch (const SqlError &e) {
        showDbError(QStringLiteral("構成ﾒｯｾｰｼﾞを削除できませんでした"), e);
        return;
    }
    leave();
}

void Form9_2::Command4_Click()
{
    leave();
}

// The common way out for registering, deleting and going back. It saves nothing, so the callers
// must have finished their work before.
void Form9_2::leave()
{
    unload();
    navigation().show(Screen::VLQ_0);
}

// Gives labels a click and line edits a double click, for which Qt has no signals. The event goes
// on to the base class even after a handler ran, so the control still gets its normal treatment.
bool Form9_2::eventFilter(QObject *watched, QEvent *event)
{
    const auto type = event->type();
    // The type is tested first because the cast below is valid only for mouse events.
    if ((type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) &&
        watched->isWidgetType()) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // A click that asks for help must not also change a colour or open another screen, so it
        // is left to the base class.
        if (!isHelpClick(*mouse) && mouse->button() == Qt::LeftButton) {
            // "Label1(12)" gives the base Label1 and the index 12. The index test keeps names
            // without a number away from the array handlers; Text9 is a single control and needs
            // no such test.
            const auto [base, index] = splitArrayName(watched->objectName());
            // Acts on the press, so in a double click the first press has already set the colour
            // and the second event can be ignored.
            if (type == QEvent::MouseButtonPress && base == u"Label1" && index >= 0)
                Label1_Click(index);
            else if (type == QEvent::MouseButtonPress && base == u"Label4" && index >= 0)
                control<QRadioButton>(indexed(u"Option1", index))->setChecked(true);
            else if (type == QEvent::MouseButtonDblClick && base == u"Text1" && index >= 0)
                Text1_DblClick(index);
            else if (type == QEvent::MouseButtonDblClick && base == u"Text9")
                Text9_DblClick();
        }
    }
    return ChildScreen::eventFilter(watched, event);
}

} // namespace vlq
