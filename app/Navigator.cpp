#include "app/Navigator.h"

#include "app/core/SetCore.h"
#include "display/VLQ_M.h"
#include "frame/VLQ_2.h"
#include "frame/VLQ_3.h"
#include "frame/VLQ_4.h"
#include "frame/VLQ_5.h"
#include "frame/VLQ_F.h"
#include "platform/Program.h"
#include "screens/VLQ_0.h"
#include "screens/VLQ_1.h"
#include "widgets/Navigation.h"

#include <QGuiApplication>
#include <QPointer>
#include <QWindow>

#include <array>

namespace vlq {

namespace {

template <class T> T *loadedScreen(const QPointer<T> &p)
{
    return p && !p->isUnloaded() ? p.data() : nullptr;
}

// Qt links a window's focus changes to the application each time the window becomes
// active, and drops the link when another one does; a window closed meanwhile
// loses its native window without the link being dropped. Shown again, it would
// get a second one, and so on at every visit: each focus change told once more.
void dropFocusLinks(QWidget &window)
{
    QWindow *handle = window.windowHandle();
    if (!handle || QGuiApplication::focusWindow() == handle) return;
    QObject::disconnect(handle, SIGNAL(focusObjectChanged(QObject *)), qApp,
                        SLOT(_q_updateFocusObject(QObject *)));
}

class Navigator final : public Navigation
{
public:
    void showDisplay() override
    {
        if (!m_display) m_display = new Form1;
        if (!m_display->isLoaded()) {
            m_display->Form_Load();
            if (programEnded()) return;
        }
        dropFocusLinks(*m_display);
        m_display->show();
        m_display->fitFrame();
    }

    void showSettings() override
    {
        if (!m_frame) m_frame = new MDIForm1;
        if (!m_frame->isLoaded() && !m_frame->Form_Load()) {
            // Another program holds the database: back to the display, which waits for it.
            if (m_frame->busyAtLoad()) showDisplay();
            return;
        }
        dropFocusLinks(*m_frame);
        m_frame->show();
        m_frame->fitFrame();
        show(Screen::VLQ_0);
    }

    void closeSettings() override
    {
        if (MDIForm1 *frame = this->frame()) frame->close();
    }

    void show(Screen screen) override
    {
        switch (screen) {
        case Screen::VLQ_0:
            place(m_vlq0);
            break;
        case Screen::VLQ_1:
            place(m_vlq1);
            break;
        case Screen::VLQ_2:
            place(m_vlq2);
            break;
        case Screen::VLQ_3:
            place(m_vlq3);
            break;
        case Screen::VLQ_4:
            place(m_vlq4);
            break;
        case Screen::VLQ_5:
            place(m_vlq5);
            break;
        }
    }

    ChildScreen *loaded(Screen screen) const override
    {
        const std::array<ChildScreen *, 6> screens{loadedScreen(m_vlq0), loadedScreen(m_vlq1),
                                                   loadedScreen(m_vlq2), loadedScreen(m_vlq3),
                                                   loadedScreen(m_vlq4), loadedScreen(m_vlq5)};
        return screens.at(std::size_t(screen));
    }

    ItemReceiver *itemReceiver() const override { return loadedScreen(m_vlq1); }

    Form1 *display() const
    {
        return m_display && m_display->isLoaded() ? m_display.data() : nullptr;
    }
    MDIForm1 *frame() const { return m_frame && m_frame->isLoaded() ? m_frame.data() : nullptr; }

    // The instance of a screen: made the first time, loaded and shown (in the
    // frame when it is loaded) unless it is loaded already.
    template <class T> T *place(QPointer<T> &p)
    {
        if (T *shown = loadedScreen(p)) return shown;
        if (!p) p = new T;
        p->setPanelOffset(G.PICTURE_OFFSET_X, G.PICTURE_OFFSET_Y);
        if (MDIForm1 *frame = this->frame()) {
            frame->showChild(p);
        } else {
            // Without the frame (never in the program) the screen stands alone.
            p->load();
            p->show();
        }
        return p.data();
    }

    void destroyAll()
    {
        // The frame takes its screens with it.
        delete m_frame.data();
        for (ChildScreen *s :
             std::initializer_list<ChildScreen *>{m_vlq0, m_vlq1, m_vlq2, m_vlq3, m_vlq4, m_vlq5})
            delete s;
        delete m_display.data();
    }

    QPointer<Form1> m_display;
    QPointer<MDIForm1> m_frame;
    QPointer<Form9_0> m_vlq0;
    QPointer<Form9_2> m_vlq1;
    QPointer<Vlq2Form> m_vlq2;
    QPointer<Vlq3Form> m_vlq3;
    QPointer<Vlq4Form> m_vlq4;
    QPointer<Vlq5Form> m_vlq5;
};

Navigator &navigator()
{
    static Navigator instance;
    static const bool registered = (setNavigation(&instance), true);
    Q_UNUSED(registered);
    return instance;
}

} // namespace

Form1 *VLQ_M()
{
    return navigator().display();
}
MDIForm1 *VLQ_F()
{
    return navigator().frame();
}
Form9_0 *VLQ_0()
{
    return loadedScreen(navigator().m_vlq0);
}
Form9_2 *VLQ_1()
{
    return loadedScreen(navigator().m_vlq1);
}
Vlq2Form *VLQ_2()
{
    return loadedScreen(navigator().m_vlq2);
}
Vlq3Form *VLQ_3()
{
    return loadedScreen(navigator().m_vlq3);
}
Vlq4Form *VLQ_4()
{
    return loadedScreen(navigator().m_vlq4);
}
Vlq5Form *VLQ_5()
{
    return loadedScreen(navigator().m_vlq5);
}

void showVLQ_M()
{
    navigator().showDisplay();
}
void showMDIForm1()
{
    navigator().showSettings();
}
void unloadMDIForm1()
{
    navigator().closeSettings();
}
Form9_0 *showVLQ_0()
{
    return navigator().place(navigator().m_vlq0);
}
Form9_2 *showVLQ_1()
{
    return navigator().place(navigator().m_vlq1);
}
Vlq2Form *showVLQ_2()
{
    return navigator().place(navigator().m_vlq2);
}
Vlq3Form *showVLQ_3()
{
    return navigator().place(navigator().m_vlq3);
}
Vlq4Form *showVLQ_4()
{
    return navigator().place(navigator().m_vlq4);
}
Vlq5Form *showVLQ_5()
{
    return navigator().place(navigator().m_vlq5);
}

void destroyVLQ_M()
{
    delete navigator().m_display.data();
}
void destroyWindows()
{
    navigator().destroyAll();
}

} // namespace vlq
