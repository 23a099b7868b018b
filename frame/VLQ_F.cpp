#include "frame/VLQ_F.h"

#include "app/core/SetCore.h"
#include "frame/logic/FrameSettings.h"
#include "platform/Dialogs.h"
#include "platform/Program.h"
#include "platform/Twips.h"
#include "platform/Version.h"
#include "widgets/ChildScreen.h"
#include "widgets/Navigation.h"
#include "widgets/WindowPlace.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPixmap>
#include <QScreen>

namespace vlq {


MDIForm1::MDIForm1() : m_area(new QMdiArea(this))
{
    setObjectName(QStringLiteral("MDIForm1"));
    setWindowTitle(m_caption);
    m_area->setObjectName(QStringLiteral("MDIClient"));
    m_area->setBackground(palette().brush(QPalette::Dark)); // the workspace colour
    // A screen opened in normal state (the picture size window) stays so.
    m_area->setOption(QMdiArea::DontMaximizeSubWindowOnActivation);
    setCentralWidget(m_area);
    connect(m_area, &QMdiArea::subWindowActivated, this, [this] { showScreenCaption(); });
    setMinimumSize(320, 240);
    setOuterGeometry({1140, 1575, 7410, 3765});
    QPixmap none(16, 16);
    none.fill(Qt::transparent);
    m_noIcon = QIcon(none);
}

MDIForm1::~MDIForm1()
{
    m_going = true;
    // The screens go while this is still a frame: their last signals find it whole.
    delete m_area;
}

bool MDIForm1::Form_Load()
{
    // Loaded again, the frame starts as a new one: in normal state, fitted anew
    // once the window manager has framed it.
    setWindowState(Qt::WindowNoState);
    m_frameFitted = false;
    m_caption = applicationTitle() + versionSuffix();
    showScreenCaption();
    const auto place = loadFramePlace(screenTwips(true), screenTwips(false), &m_busyAtLoad);
    if (!place) return false;
    setOuterGeometry(*place);
    m_loaded = true;
    return true;
}

QMdiSubWindow *MDIForm1::showChild(ChildScreen *screen)
{
    // Each showing gets a child window of its own, as a new screen does; it goes
    // when the screen is unloaded.
    QMdiSubWindow *sub = m_area->addSubWindow(screen);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->setWindowTitle(screen->windowTitle());
    // A screen may name itself at its load (絵選択 or 音選択); one that goes names the next.
    connect(screen, &QWidget::windowTitleChanged, sub, [this] { showScreenCaption(); });
    connect(sub, &QObject::destroyed, this, [this] { showScreenCaption(); });
    sub->setWindowIcon(m_noIcon);
    screen->load();
    if (screen->isUnloaded()) return sub;
    if (screen->design().maximised) {
        // A maximised screen fills the frame without a title bar of its own, as
        // such a child does in an old frame: its panel gets the whole inner area,
        // and no close box can leave the frame empty.
        sub->setWindowFlags(Qt::FramelessWindowHint);
        sub->showMaximized();
    } else
        sub->show();
    screen->centrePanel();
    m_area->setActiveSubWindow(sub);
    showScreenCaption();
    return sub;
}

void MDIForm1::showScreenCaption()
{
    if (m_going) return;
    // The screen in front that fills the frame; a window in normal state (the picture
    // size) has a title bar of its own.
    const ChildScreen *shown = nullptr;
    const QList<QMdiSubWindow *> order = m_area->subWindowList(QMdiArea::StackingOrder);
    for (auto it = order.rbegin(); it != order.rend() && !shown; ++it) {
        const auto *s = qobject_cast<const ChildScreen *>((*it)->widget());
        if (s && !s->isUnloaded() && (*it)->isMaximized()) shown = s;
    }
    setWindowTitle(shown ? m_caption + QStringLiteral(" - [") + shown->windowTitle() + u']'
                         : m_caption);
}

QList<ChildScreen *> MDIForm1::screens() const
{
    QList<ChildScreen *> out;
    for (QMdiSubWindow *sub : m_area->subWindowList()) {
        if (auto *s = qobject_cast<ChildScreen *>(sub->widget()); s && !s->isUnloaded()) out << s;
    }
    return out;
}

double MDIForm1::Left() const
{
    return keptTwips(m_left, frameGeometry().x());
}
double MDIForm1::Top() const
{
    return keptTwips(m_top, frameGeometry().y());
}
double MDIForm1::Width() const
{
    return keptTwips(m_width, frameGeometry().width());
}
double MDIForm1::Height() const
{
    return keptTwips(m_height, frameGeometry().height());
}
double MDIForm1::ScaleWidth() const
{
    return Twips::fromPx(m_area->viewport()->width());
}
double MDIForm1::ScaleHeight() const
{
    return Twips::fromPx(m_area->viewport()->height());
}

void MDIForm1::setOuterGeometry(const FramePlace &place)
{
    m_left = place.left;
    m_top = place.top;
    m_width = place.width;
    m_height = place.height;
    move(Twips::toPx(place.left), Twips::toPx(place.top));
    resize(clientFor(*this, place.width, place.height));
}

void MDIForm1::fitFrame()
{
    if (!m_frameFitted) m_frameFitted = vlq::fitFrame(*this, m_width, m_height);
}

void MDIForm1::moveEvent(QMoveEvent *event)
{
    QMainWindow::moveEvent(event);
    fitFrame();
}

void MDIForm1::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    fitFrame();
}

void MDIForm1::closeEvent(QCloseEvent *event)
{
    const FramePlace place{Left(), Top(), Width(), Height()};
    const FrameClose closed = saveFrameClose(place);
    // Nothing could be stored and the user stays: the screens stay as they are, with
    // whatever the user put in them (the file may be locked, and a screen shown anew
    // could not read it).
    if (closed == FrameClose::Failed) {
        event->ignore();
        return;
    }
    // The child screens close, as they would in any frame window.
    for (ChildScreen *s : screens())
        s->unload();
    if (closed == FrameClose::NoMessage) {
        event->ignore();
        navigation().show(Screen::VLQ_0);
        return;
    }
    event->accept();
    m_loaded = false;
    navigation().showDisplay();
}

} // namespace vlq
