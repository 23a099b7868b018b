/*
 * Lets the user size a picture by dragging the window's frame: the picture fills the window, and
 * the window's inner size is the result. Form_Load disables the VLQ_1 window and loads
 * G.PICTURE_PATH; Command1_Click enables it again and gives the item receiver the path and size
 * for G.PICTURE_SLOT. The button, closing the window and a failed load all end in Command1_Click,
 * so VLQ_1 does not stay disabled.
 */
#include "frame/VLQ_4.h"

#include "app/core/SetCore.h"
#include "platform/Dialogs.h"
#include "platform/Twips.h"
#include "widgets/Navigation.h"
#include "widgets/PictureBox.h"

#include <QCloseEvent>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QVBoxLayout>

namespace vlq {

namespace {

// The load replaces the window's place and size by the frame's top-left quarter.
const ScreenDesign kDesign{QStringLiteral("VLQ_4"),
                           QStringLiteral("絵ｻｲｽﾞ調整(窓枠でｻｲｽﾞを調整)"),
                           {0, 0, 7065, 7845},
                           0,
                           0,
                           {},
                           {},
                           false};

const ControlRow kControls[] = {
    {QStringLiteral("Command1"),
     Kind::Button,
     QStringLiteral("決定"),
     kForm,
     {6165, 6990, 945, 465},
     {},
     1},
    {QStringLiteral("Picture1"), Kind::Picture, {}, kForm, {135, 120, 6660, 5850}, {}, 0},
};

const HelpEntry kHelp[] = {
    {{QStringLiteral("VLQ_4"), QStringLiteral("Picture1")},
     QStringLiteral("絵ｻｲｽﾞ調整ｳｨﾝﾄﾞｳ"),
     {QStringLiteral("ｳｨﾝﾄﾞｳの枠で表示する絵のｻｲｽﾞを調整します")}},
    {{QStringLiteral("Command1")},
     QStringLiteral("決定ﾎﾞﾀﾝ"),
     {QStringLiteral("ｻｲｽﾞを決定して前画面に戻ります")}},
};

// Inside an MDI area the QMdiSubWindow around the form carries place, size and enabled state;
// without one the form itself is returned, and null for null.
QWidget *outerOf(QWidget *w)
{
    auto *sub = w ? qobject_cast<QMdiSubWindow *>(w->parentWidget()) : nullptr;
    return sub ? static_cast<QWidget *>(sub) : w;
}

} // namespace

Vlq4Form::Vlq4Form() : ChildScreen(kDesign, kControls, kHelp)
{
    auto *box = control<QWidget>(QStringLiteral("Picture1"));
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    m_picture = new PictureBox(box);
    layout->addWidget(m_picture);
    m_picture->installEventFilter(this);
    connect(control<QPushButton>(QStringLiteral("Command1")), &QPushButton::clicked, this,
            &Vlq4Form::Command1_Click);
}

// Measures the form without the sub-window's frame; at 15 twips a pixel, 400 pixels give 6000.
double Vlq4Form::ScaleWidth() const
{
    return Twips::fromPx(width());
}
double Vlq4Form::ScaleHeight() const
{
    return Twips::fromPx(height());
}

void Vlq4Form::Form_Load()
{
    m_decided = false;
    if (ChildScreen *form = navigation().loaded(Screen::VLQ_1)) outerOf(form)->setEnabled(false);
    // Inside the frame: its top-left quarter.
    if (QWidget *outer = outerOf(this); outer != this && outer->parentWidget()) {
        // Half the width and half the height: an area of 1200 by 800 pixels gives a window of 600
        // by 400.
        const QWidget *area = outer->parentWidget();
        outer->setGeometry(0, 0, Twips::toPx(Twips::fromPx(area->width()) / 2.0),
                           Twips::toPx(Twips::fromPx(area->height()) / 2.0));
    }
    m_picture->setBackColor(vbColor(design().back));
    // The button sits under the picture: closing the window confirms the size.
    auto *button = control<QPushButton>(QStringLiteral("Command1"));
    button->move(0, button->y());
    button->lower();
    fitPicture();

    // Cleared first, so that no earlier picture is left standing if the load fails.
    m_picture->clearPicture();
    if (!m_picture->loadPicture(G.PICTURE_PATH)) {
        MsgBox(QStringLiteral("ﾃﾞｰﾀが選択されていないか､表示できないﾃﾞｰﾀです"));
        // Decided once the window has its size inside the frame.
        QMetaObject::invokeMethod(this, &Vlq4Form::Command1_Click, Qt::QueuedConnection);
        return;
    }
    if (ItemReceiver *form = navigation().itemReceiver())
        form->setItemText(G.PICTURE_SLOT, G.PICTURE_PATH);
}

void Vlq4Form::fitPicture()
{
    control<QWidget>(QStringLiteral("Picture1"))->setGeometry(0, 0, width(), height());
}

void Vlq4Form::resizeEvent(QResizeEvent *event)
{
    // The base class goes first, so that the size set by fitPicture is the one that stays.
    ChildScreen::resizeEvent(event);
    fitPicture();
}

void Vlq4Form::Command1_Click()
{
    // A press of the button and the closeEvent that may follow both come here; the flag, set
    // before any work, lets only the first one pass the size on.
    if (m_decided) return;
    m_decided = true;
    if (ChildScreen *screen = navigation().loaded(Screen::VLQ_1)) {
        QWidget *outer = outerOf(screen);
        outer->setEnabled(true);
        outer->showMaximized();
    }
    if (ItemReceiver *form = navigation().itemReceiver()) {
        form->setItemText(G.PICTURE_SLOT, G.PICTURE_PATH);
        form->setItemSize(G.PICTURE_SLOT, ScaleWidth(), ScaleHeight());
    }
    unload();
}

void Vlq4Form::closeEvent(QCloseEvent *event)
{
    Command1_Click();
    ChildScreen::closeEvent(event);
}

} // namespace vlq
