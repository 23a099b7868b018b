/*
 * Lets the user pick a picture or sound file and hands its path on. Form_Load takes the kind from
 * G.MEDIA_KIND, opens the wave player and fills the lists; a drive or folder change then goes
 * through Dir1_Change, which reads the folder before it alters the lists. A click on a file
 * previews or plays it. Confirming sends a picture path to VLQ_4 through G.PICTURE_PATH, but gives
 * a sound path straight to the item receiver. Form_Load must come first, since the file pattern
 * and the player are set there.
 */
#include "frame/VLQ_2.h"

#include "app/core/SetCore.h"
#include "frame/logic/FileChoice.h"
#include "platform/Dialogs.h"
#include "platform/WavePlayer.h"
#include "platform/qt/QtWavePlayer.h"
#include "widgets/ChoiceList.h"
#include "widgets/Navigation.h"
#include "widgets/PictureBox.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace vlq {

namespace {

constexpr long long kYellow = 65535;
const Look kCaption{-1, kYellow};

const ScreenDesign kDesign{QStringLiteral("VLQ_2"),
                           QStringLiteral("絵選択"),
                           {0, 0, 9675, 7000},
                           0,
                           kYellow,
                           {30, 0, 9615, 6960},
                           {},
                           true};

// The constructor finds controls by these names, so a rename has to be made in both places. The
// drive list, made there, sits at 480 to 870, between the first label and the second at 960.
const ControlRow kControls[] = {
    {QStringLiteral("Label1(0)"),
     Kind::Label,
     QStringLiteral("ﾄﾞﾗｲﾌﾞ(ｸﾘｯｸで選択)"),
     {},
     {120, 120, 3975, 375},
     kCaption},
    {QStringLiteral("Label1(1)"),
     Kind::Label,
     QStringLiteral("ﾃﾞｨﾚｸﾄﾘ(ﾀﾞﾌﾞﾙｸﾘｯｸで選択)"),
     {},
     {120, 960, 3975, 375},
     kCaption},
    {QStringLiteral("Dir1"), Kind::ListBox, {}, {}, {120, 1320, 4005, 2130}, {}, 1},
    {QStringLiteral("Label1(2)"),
     Kind::Label,
     QStringLiteral("ﾃﾞｰﾀ(ｸﾘｯｸ又はﾀﾞﾌﾞﾙｸﾘｯｸ)"),
     {},
     {120, 3480, 3975, 375},
     kCaption},
    {QStringLiteral("File1"), Kind::ListBox, {}, {}, {120, 3840, 4005, 2220}, {}, 2},
    {QStringLiteral("Picture2"), Kind::Picture, {}, {}, {4200, 60, 5310, 6795}, {}, 6},
    {QStringLiteral("Command1(0)"),
     Kind::Button,
     QStringLiteral("選択"),
     {},
     {135, 6240, 1110, 465},
     {},
     4},
    {QStringLiteral("Command1(1)"),
     Kind::Button,
     QStringLiteral("戻る"),
     {},
     {3015, 6240, 1110, 465},
     {},
     5},
};

const HelpEntry kHelp[] = {
    {{QStringLiteral("VLQ_2"), QStringLiteral("Picture1"), QStringLiteral("Label1()")},
     QStringLiteral("音又は絵選択画面"),
     {QStringLiteral("構成ﾒｯｾｰｼﾞで使用する音又は絵のﾃﾞｰﾀを選択します")}},
    {{QStringLiteral("Picture2")},
     QStringLiteral("絵表示"),
     {QStringLiteral("絵選択時は選択した絵を表示します")}},
    {{QStringLiteral("Dir1")},
     QStringLiteral("ﾃﾞｨﾚｸﾄﾘ選択"),
     {QStringLiteral("ﾃﾞｰﾀのあるﾃﾞｨﾚｸﾄﾘをﾀﾞﾌﾞﾙｸﾘｯｸで選択")}},
    {{QStringLiteral("File1")},
     QStringLiteral("ﾃﾞｰﾀ選択"),
     {QStringLiteral("絵選択時はﾋﾞｯﾄﾏｯﾌﾟﾌｧｲﾙ(拡張子が.BMP)を"),
      QStringLiteral("音選択時はWAVEﾌｧｲﾙ(拡張子が.WAV)を"), QStringLiteral("ｸﾘｯｸで選択します"),
      QStringLiteral("ﾀﾞﾌﾞﾙｸﾘｯｸすると"), QStringLiteral("絵選択時は選択してｻｲｽﾞ調整画面に移り"),
      QStringLiteral("音選択時は選択して前画面に移ります")}},
    {{QStringLiteral("Command1(0)")},
     QStringLiteral("選択ﾎﾞﾀﾝ"),
     {QStringLiteral("絵選択時は選択してｻｲｽﾞ調整画面に移り"),
      QStringLiteral("音選択時は選択して前画面に移ります")}},
    {{QStringLiteral("Command1(1)")},
     QStringLiteral("戻るﾎﾞﾀﾝ"),
     {QStringLiteral("何もしないで前画面に移ります")}},
};

// Holds the full path of a folder item, whose text is only an indented name.
constexpr int kPathRole = Qt::UserRole;

} // namespace

Vlq2Form::Vlq2Form() : ChildScreen(kDesign, kControls, kHelp)
{
    // The drive list has no kind of its own in the design table, and no help.
    m_drive = new QComboBox(Picture1());
    m_drive->setObjectName(QStringLiteral("Drive1"));
    m_drive->setGeometry(toPx({120, 480, 4000, 390}));
    m_drive->installEventFilter(this);
    setTabOrder(m_drive, Dir1());
    // The drive list has no help of its own: the label above it names it.
    labelFor(QStringLiteral("Drive1"), QStringLiteral("Label1(0)"));

    auto *frame = control<QWidget>(QStringLiteral("Picture2"));
    auto *layout = new QVBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    m_preview = new PictureBox(frame);
    layout->addWidget(m_preview);
    m_preview->installEventFilter(this);

    // activated comes only from the user's choice, so setCurrentIndex in Form_Load and
    // Drive1_Change does not start another folder change.
    connect(m_drive, &QComboBox::activated, this, [this](int i) { Drive1_Change(i); });
    // toString makes a copy of the path, which Dir1_Change needs because it clears the list and
    // with it this item.
    connect(Dir1(), &ChoiceList::rowDoubleClicked, this,
            [this](int row) { Dir1_Change(Dir1()->item(row)->data(kPathRole).toString()); });
    connect(File1(), &ChoiceList::rowChosen, this, [this] { File1_Click(); });
    connect(File1(), &ChoiceList::rowDoubleClicked, this, [this] { File1_DblClick(); });
    connect(control<QPushButton>(QStringLiteral("Command1(0)")), &QPushButton::clicked, this,
            [this] { Command1_Click(0); });
    connect(control<QPushButton>(QStringLiteral("Command1(1)")), &QPushButton::clicked, this,
            [this] { Command1_Click(1); });
}

// Defined here, where WavePlayer is a complete type, as the unique_ptr in the header needs.
Vlq2Form::~Vlq2Form()
{
    Form_Unload();
}

ChoiceList *Vlq2Form::Dir1() const
{
    return control<ChoiceList>(QStringLiteral("Dir1"));
}
ChoiceList *Vlq2Form::File1() const
{
    return control<ChoiceList>(QStringLiteral("File1"));
}

void Vlq2Form::Form_Load()
{
    const filechoice::Kind kind = filechoice::kindOf(G.MEDIA_KIND);
    setWindowTitle(kind.caption);
    // Dir1_Change filters the files by this pattern, so it is set before the first listing.
    m_pattern = kind.pattern;
    const ItemReceiver *parts = navigation().itemReceiver();
    const long long back = parts ? parts->BackColor() : design().back;
    for (QWidget *w :
         {static_cast<QWidget *>(this), Picture1(), control<QWidget>(QStringLiteral("Label1(0)")),
          control<QWidget>(QStringLiteral("Label1(1)")),
          control<QWidget>(QStringLiteral("Label1(2)"))}) {
        QPalette pal = w->palette();
        pal.setColor(QPalette::Window, vbColor(back));
        w->setPalette(pal);
        w->setAutoFillBackground(true);
    }
    centrePanel();

    MMControl1 = makeWavePlayer();
    MMControl1->open();

    // The lists start at the current folder, beside the database; nothing is previewed yet.
    m_preview->clearPicture();
    m_drive->clear();
    const QStringList drives = filechoice::drives();
    const QString here = QDir::currentPath();
    int best = -1;
    // The longest root that contains the current folder wins. With roots / and /mnt/usb, the
    // folder /mnt/usb/a lies in both and the second is taken, 8 characters against 1; the added
    // slash keeps /mnt/usb2 from counting as inside /mnt/usb. If none fits, best stays -1.
    for (int i = 0; i < drives.size(); ++i) {
        m_drive->addItem(drives.at(i));
        const QString root = QDir::fromNativeSeparators(drives.at(i));
        const bool inside =
            here == root || here.startsWith(root.endsWith(u'/') ? root : root + u'/');
        if (inside && (best < 0 || root.size() > drives.at(best).size())) best = i;
    }
    m_driveIndex = best;
    m_drive->setCurrentIndex(best);
    // When the current folder cannot be listed, the root of its drive is tried instead.
    if (!Dir1_Change(QDir::toNativeSeparators(here)) && best >= 0) Dir1_Change(drives.at(best));
}

// Lists the root of the chosen drive. m_driveIndex moves only on success, so that a failure can
// put the box back to it.
bool Vlq2Form::Drive1_Change(int index)
{
    if (index < 0 || index >= m_drive->count()) return false;
    if (!Dir1_Change(m_drive->itemText(index))) {
        m_drive->setCurrentIndex(m_driveIndex); // the previous drive stays
        return false;
    }
    m_driveIndex = index;
    return true;
}

// Both listings are read before anything changes: on failure the message appears once, and m_dir
// and the lists stay as they were. A failed folder listing is copied into names, so one test
// covers both.
bool Vlq2Form::Dir1_Change(const QString &path)
{
    const filechoice::Listing subs = filechoice::folders(path);
    const filechoice::Listing names = subs.ok ? filechoice::files(path, m_pattern) : subs;
    if (!names.ok) {
        MsgBox(names.error);
        return false;
    }
    m_dir = path;
    // The folder's ancestors open down to it, then its sub-folders, as the old list showed them.
    Dir1()->clear();
    // Walks up until a folder is its own parent, putting each one in front. For C:\a\b the chain
    // is C:\, C:\a, C:\a\b, indented by 0, 2 and 4 spaces, and its sub-folders by 6.
    QStringList chain;
    for (QString p = path;;) {
        chain.prepend(p);
        const QString up = filechoice::parentOf(p);
        if (up == p) break;
        p = up;
    }
    int depth = 0;
    for (const QString &p : std::as_const(chain)) {
        const QString name = depth == 0 ? p : QDir(QDir::fromNativeSeparators(p)).dirName();
        auto *item = new QListWidgetItem(QString(depth * 2, u' ') + name, Dir1());
        item->setData(kPathRole, p);
        ++depth;
    }
    Dir1()->setCurrentRow(int(chain.size()) - 1);
    for (const QString &name : subs.names) {
        auto *item = new QListWidgetItem(QString(depth * 2, u' ') + name, Dir1());
        item->setData(kPathRole, filechoice::joinPath(path, name));
    }
    File1()->clear();
    File1()->addItems(names.names);
    return true;
}

// File items hold the bare name, so the text serves as the last part of the path; with no current
// item an empty name is joined.
QString Vlq2Form::chosenPath() const
{
    const QListWidgetItem *item = File1()->currentItem();
    return filechoice::joinPath(m_dir, item ? item->text() : QString());
}

void Vlq2Form::File1_Click()
{
    const QString path = chosenPath();
    if (G.MEDIA_KIND == 0) {
        if (!m_preview->loadPicture(path)) MsgBox(QStringLiteral("このﾃﾞｰﾀは表示できません"));
    } else {
        MMControl1->play(path);
    }
}

void Vlq2Form::File1_DblClick()
{
    File1_Click();
    Command1_Click(0);
}

// Button 0 takes the file, any other index only closes. PICTURE_PATH is set before VLQ_4 is shown,
// because its Form_Load reads it.
void Vlq2Form::Command1_Click(int index)
{
    if (index == 0) {
        if (G.MEDIA_KIND == 0) {
            G.PICTURE_PATH = chosenPath();
            navigation().show(Screen::VLQ_4);
        } else if (ItemReceiver *form = navigation().itemReceiver()) {
            form->setSoundFile(chosenPath());
        }
    }
    unload();
}

// Runs on close and again from the destructor; after the first time the player is null and nothing
// happens.
void Vlq2Form::Form_Unload()
{
    if (MMControl1) {
        MMControl1->close();
        MMControl1.reset();
    }
}

void Vlq2Form::closeEvent(QCloseEvent *event)
{
    Form_Unload();
    ChildScreen::closeEvent(event);
}

bool Vlq2Form::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_drive && event->type() == QEvent::MouseButtonPress &&
        isHelpClick(*static_cast<QMouseEvent *>(event)))
        return true; // the drive list has no help
    return ChildScreen::eventFilter(watched, event);
}

} // namespace vlq
