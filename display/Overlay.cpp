#include "display/Overlay.h"

#include "display/VLQ_M.h"

#include <QAbstractNativeEventFilter>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QWindow>

#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>

namespace vlq {

namespace {

xcb_connection_t *xcbConnection()
{
    auto *x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

// An empty input shape sends every press to the window below; none gives the
// window its whole area back.
void setClickThrough(QWidget &window, bool through)
{
    xcb_connection_t *c = xcbConnection();
    if (!c) return;
    QWindow *native = window.windowHandle();
    if (!native) return;
    const auto id = xcb_window_t(native->winId());
    if (through)
        xcb_shape_rectangles(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, XCB_CLIP_ORDERING_UNSORTED,
                             id, 0, 0, 0, nullptr);
    else
        xcb_shape_mask(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, id, 0, 0, XCB_NONE);
    xcb_flush(c);
}

// An override-redirect window has no window manager to keep it above the others:
// each time the manager restacks its windows (it says so in _NET_CLIENT_LIST_STACKING
// on the root window, whose property changes Qt already listens to) the overlay is
// raised again. Menus and other override-redirect windows mapped later stay above it.
// The empty input shape goes on each native window the widget is shown in: Qt's own
// for WindowTransparentForInput does not survive the window made anew for the flags.
class OverlayX11 final : public QObject, public QAbstractNativeEventFilter
{
public:
    explicit OverlayX11(Form1 &window) : QObject(&window), m_window(&window)
    {
        setObjectName(QStringLiteral("vlqOverlayX11"));
        window.installEventFilter(this);
        if (window.isVisible()) setClickThrough(window, true);
        m_connection = xcbConnection();
        if (!m_connection) return;
        const char name[] = "_NET_CLIENT_LIST_STACKING";
        xcb_intern_atom_reply_t *atom = xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 0, sizeof name - 1, name), nullptr);
        if (!atom) return;
        m_stacking = atom->atom;
        std::free(atom);
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        qApp->installNativeEventFilter(this);
    }
    ~OverlayX11() override { qApp->removeNativeEventFilter(this); }

    bool eventFilter(QObject *, QEvent *event) override
    {
        if ((event->type() == QEvent::Show || event->type() == QEvent::WinIdChange) && m_window)
            setClickThrough(*m_window, true);
        return false;
    }

    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override
    {
        if (type != "xcb_generic_event_t") return false;
        auto *ev = static_cast<xcb_generic_event_t *>(message);
        const int kind = ev->response_type & ~0x80;
        QWindow *native = m_window ? m_window->windowHandle() : nullptr;
        if (kind == XCB_MAP_NOTIFY && native &&
            reinterpret_cast<xcb_map_notify_event_t *>(ev)->window == xcb_window_t(native->winId()))
            setClickThrough(*m_window, true);
        if (kind != XCB_PROPERTY_NOTIFY) return false;
        auto *prop = reinterpret_cast<xcb_property_notify_event_t *>(ev);
        if (prop->window == m_root && prop->atom == m_stacking && m_window && m_window->isVisible())
            if (QWindow *w = m_window->windowHandle()) w->raise();
        return false;
    }

private:
    QPointer<Form1> m_window;
    xcb_connection_t *m_connection = nullptr;
    xcb_window_t m_root = 0;
    xcb_atom_t m_stacking = 0;
};

} // namespace

void applyOverlay(Form1 &window, bool on, int opacity, const QString &screen)
{
    const bool shown = window.isVisible();
    Qt::WindowFlags flags = window.windowFlags();
    flags.setFlag(Qt::FramelessWindowHint, on);
    flags.setFlag(Qt::WindowStaysOnTopHint, on);
    // Past the window manager: a frame of its own around the window would take the
    // clicks that the window lets through.
    flags.setFlag(Qt::X11BypassWindowManagerHint, on);
    flags.setFlag(Qt::WindowTransparentForInput, on);
    flags.setFlag(Qt::WindowDoesNotAcceptFocus, on);
    window.setWindowFlags(flags); // hides the window
    window.setWindowOpacity(on ? std::clamp(opacity, 20, 100) / 100.0 : 1.0);
    QScreen *target = QGuiApplication::primaryScreen();
    for (QScreen *s : QGuiApplication::screens())
        if (s->name() == screen) target = s;
    if (on && target)
        window.setPlacement(target->geometry());
    else
        window.setPlacement(std::nullopt);
    auto *x11 =
        window.findChild<OverlayX11 *>(QStringLiteral("vlqOverlayX11"), Qt::FindDirectChildrenOnly);
    if (on && !x11 && QGuiApplication::platformName() == QStringLiteral("xcb"))
        new OverlayX11(window);
    else if (!on && x11) {
        if (window.testAttribute(Qt::WA_WState_Created)) setClickThrough(window, false);
        delete x11;
    }
    if (shown) window.show();
}

} // namespace vlq
