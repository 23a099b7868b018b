/*
 * Makes the Pause key work whichever window has the focus, through passive key grabs on the root
 * window of the X server. grabPauseKey finds the keycode, grabs it once per lock state and then
 * installs a PauseFilter that picks the presses out of Qt's native events. g_filter is set while
 * the grabs are held, and releasePauseKey undoes both.
 */
#include "app/PauseKey.h"

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QGuiApplication>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace vlq {

namespace {

constexpr xcb_keysym_t kPauseKeysym = 0xff13;
// The key counts with Num Lock, Caps Lock or both on; each is a grab of its own.
constexpr uint16_t kLockMasks[] = {0, XCB_MOD_MASK_2, XCB_MOD_MASK_LOCK,
                                   XCB_MOD_MASK_2 | XCB_MOD_MASK_LOCK};

class PauseFilter final : public QAbstractNativeEventFilter
{
public:
    PauseFilter(xcb_keycode_t code, std::function<void()> pressed)
        : m_code(code), m_pressed(std::move(pressed))
    {}
    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override
    {
        if (type != "xcb_generic_event_t") return false;
        auto *ev = static_cast<xcb_generic_event_t *>(message);
        // The top bit marks an event that a client sent with SendEvent; it is masked off, so such
        // a press counts too.
        if ((ev->response_type & ~0x80) != XCB_KEY_PRESS) return false;
        if (reinterpret_cast<xcb_key_press_event_t *>(ev)->detail != m_code) return false;
        if (m_pressed) m_pressed();
        // True ends the event here: Qt does not deliver the press to a window as well.
        return true;
    }
    xcb_keycode_t m_code;

private:
    std::function<void()> m_pressed;
};

std::unique_ptr<PauseFilter> g_filter;

xcb_connection_t *connection()
{
    auto *x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_window_t rootWindow(xcb_connection_t *c)
{
    const xcb_setup_t *setup = xcb_get_setup(c);
    return xcb_setup_roots_iterator(setup).data->root;
}

xcb_keycode_t pauseKeycode(xcb_connection_t *c)
{
    const xcb_setup_t *setup = xcb_get_setup(c);
    const int first = setup->min_keycode, count = setup->max_keycode - setup->min_keycode + 1;
    xcb_get_keyboard_mapping_reply_t *reply = xcb_get_keyboard_mapping_reply(
        c, xcb_get_keyboard_mapping(c, setup->min_keycode, uint8_t(count)), nullptr);
    if (!reply) return 0;
    const xcb_keysym_t *syms = xcb_get_keyboard_mapping_keysyms(reply);
    const int per = reply->keysyms_per_keycode;
    xcb_keycode_t code = 0;
    // The reply holds per keysyms for each keycode, one row after another: with first 8 and per 7,
    // a match at index 15 is in row 2, so keycode 10. 0 can mean not found, as X keycodes start at
    // 8.
    for (int k = 0; k < count && !code; ++k)
        for (int i = 0; i < per; ++i)
            if (syms[k * per + i] == kPauseKeysym) {
                code = xcb_keycode_t(first + k);
                break;
            }
    std::free(reply);
    return code;
}

} // namespace

bool grabPauseKey(std::function<void()> pressed)
{
    xcb_connection_t *c = connection();
    if (!c || g_filter) return false;
    const xcb_keycode_t code = pauseKeycode(c);
    if (!code) return false;
    const xcb_window_t root = rootWindow(c);
    bool ok = true;
    for (uint16_t mods : kLockMasks) {
        // The check waits for the server's answer, which is an error when another client holds the
        // same combination.
        xcb_generic_error_t *error =
            xcb_request_check(c, xcb_grab_key_checked(c, 1, root, mods, code, XCB_GRAB_MODE_ASYNC,
                                                      XCB_GRAB_MODE_ASYNC));
        if (error) {
            ok = false;
            std::free(error);
        }
    }
    // A refused grab gives up the granted ones too, so that the key does not work in some lock
    // states only.
    if (!ok) {
        for (uint16_t mods : kLockMasks)
            xcb_ungrab_key(c, code, root, mods);
        xcb_flush(c);
        return false;
    }
    g_filter = std::make_unique<PauseFilter>(code, std::move(pressed));
    // Qt does not own the filter; g_filter keeps it alive until it is removed.
    qApp->installNativeEventFilter(g_filter.get());
    return true;
}

void releasePauseKey()
{
    if (!g_filter) return;
    if (xcb_connection_t *c = connection()) {
        for (uint16_t mods : kLockMasks)
            xcb_ungrab_key(c, g_filter->m_code, rootWindow(c), mods);
        xcb_flush(c);
    }
    qApp->removeNativeEventFilter(g_filter.get());
    g_filter.reset();
}

} // namespace vlq
