#pragma once

// The display window: plays the chosen message from its timers.
//
// Every long loop (the item cycle, the drawing loop) is a coroutine parked in
// m_host between passes; ticks and flags keep the order of the old design:
// a stop raises STOP_FLAG (in the window's DisplayState), the loops return and
// clear SHOW_BUSY / DRAW_BUSY, and Timer8 restarts the display once both are 0.
//
// The window exists once: its unload stops everything and hides it, and its
// next load starts it as a new window would start.

#include "display/logic/BackingImage.h"
#include "display/logic/DisplayState.h"
#include "display/logic/ItemPreparer.h"
#include "display/logic/PaintGate.h"
#include "display/logic/Spirals.h"
#include "platform/Coro.h"
#include "platform/Runtime.h"
#include "platform/WavePlayer.h"

#include <QImage>
#include <QRect>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QPushButton;

namespace vlq {

class PictureBox;

// Geometry of a control in twips, applied to the widget in pixels.
struct TwipsGeometry
{
    double left = 0, top = 0, width = 0, height = 0;
};

class Form1 final : public QWidget, private DrawingSurface
{
public:
    Form1();
    ~Form1() override;

    // Load sequence; false when the window stays inert (no database) or the program ended.
    // While another program holds the database the window waits, still, and loads later.
    bool Form_Load();
    // From the start of its load until its unload.
    bool isLoaded() const { return m_loaded; }

    // How often a display that waits for another program's lock asks again, and how
    // long it waits quietly before its caption says so.
    static constexpr int kBusyRetryMs = 1000;
    static constexpr int kBusyQuietMs = 3000;

    // Public routines of the display window.
    void VLQ_SEL(const QString &VLQ_MSG, int &IMAX);
    void VLQ_MES_GET(const QString &GRP, int CNT, QString &MSG, double &INTV);
    void VLQ_SEL_2(const QString &title);
    Co VLQ_DSP();
    void LAYOUT_DSP();

    // The window's own geometry in twips (outer size, frame included).
    double Left() const;
    double Top() const;
    double Width() const;
    double Height() const;
    double ScaleWidth() const;  // client area
    double ScaleHeight() const;
    void setOuterGeometry(double left, double top, double width, double height);
    // Keeps the stored outer size once the frame around the window is known.
    void fitFrame();

    const TwipsGeometry &label1() const { return m_label1; }
    const TwipsGeometry &picture1() const { return m_picture1; }
    const TwipsGeometry &command2() const { return m_command2; }
    QLabel *Label1Widget() const { return Label1; }
    PictureBox *Picture1Widget() const { return Picture1; }
    QPushButton *Command2Widget() const { return Command2; }
    long long BackColor() const { return m_backColor; }
    const QImage &surface() const { return m_surface.image(); }
    // Yields the drawing loop has taken; for measurements.
    long long drawingYields() const { return m_host.slicesTaken(); }
    // Item cycles and drawing loops on the stack now (one of each while playing).
    int itemCycles() const { return m_itemCycles; }
    int drawLoops() const { return m_drawLoops; }
    // The display state, which the window owns and its drawing shares; tests read and set it.
    DisplayState &state() { return m_state; }

    VbTimer Timer1, Timer2, Timer3, Timer4, Timer5, Timer7, Timer8, Timer9;

    // Leave to the settings (the 設定 button).
    void Command2_Click();

    // Stops the items, the drawing and the sound as a step change stops them, and
    // stays so until resume(), which restarts through Timer8 as a step change does.
    void pause();
    void resume();
    bool isPaused() const { return m_paused; }
    // Where the window stands instead of its stored place (the overlay covers a
    // screen); its unload still saves the stored place. Nothing: the stored place.
    void setPlacement(std::optional<QRect> rect);

protected:
    bool event(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // What a new window shows and runs: where a window loaded again starts.
    void startFresh();
    void Form_Resize();
    void Form_Unload();
    bool loadAndStart();
    void waitToLoad();
    // True (and noted) when another program holds the database right now.
    bool databaseHeldElsewhere();
    void noteDatabaseBusy(bool busy);
    void showCaption();
    void startBlock();
    bool loadSchedule(); // false: held by another program
    void keepPlaying();
    void showIdle(const QString &why);
    void setCaption();
    void setBackColor(long long color);
    void clearSurface();
    void line(QPointF from, QPointF to, long long color, int widthPx) override;
    void circle(QPointF centre, double radius, long long color, int widthPx) override;
    void flushDirty();
    void flashBackground();
    void applyGeometry(QWidget *w, const TwipsGeometry &g);
    void setLabel1(const TwipsGeometry &g);
    void setPicture1(const TwipsGeometry &g);
    QSize picturePx(std::size_t item) const; // the box of that picture item
    void hideItems();
    void showHelp(QObject *element, QMouseEvent *event);

    Task Timer1_Timer();
    Task Timer2_Timer();
    void Timer3_Timer();
    void Timer4_Timer();
    void Timer5_Timer();
    void Timer7_Timer();
    void Timer8_Timer();
    void Timer9_Timer();

    QPushButton *Command2;
    PictureBox *Picture1;
    QLabel *Label1;
    std::unique_ptr<WavePlayer> MMControl1;

    TwipsGeometry m_label1, m_picture1, m_command2;
    double m_outerLeft = 225, m_outerTop = 1440, m_outerWidth = 4710, m_outerHeight = 4230;
    long long m_backColor = 0;
    long long m_clearedColor = 0;   // the background of the last erase
    bool m_drawnSinceClear = false; // whether an erase now would change anything
    bool m_loaded = false;
    bool m_unloaded = false;
    bool m_frameFitted = false;
    bool m_placed = false;   // the stored place was applied
    bool m_loadBusy = false; // the last load met another program's lock
    bool m_busyShown = false;
    bool m_paused = false;
    bool m_pausedPlaying = false; // a restart is due at the resume
    bool m_pausedSound = false;
    bool m_pausedSchedule = false;
    std::optional<QRect> m_placement;
    std::optional<double> m_busySince;
    QString m_caption; // without the note of a busy database
    VbTimer m_loadRetry;
    int m_itemCycles = 0;
    int m_drawLoops = 0;
    BackingImage m_surface;
    ItemPreparer m_preparer;
    VbTimer m_flashWait; // holds a background flash back under a flash limit
    PaintGate m_paintGate{runtime()};
    DisplayState m_state;
    Spirals m_spirals{m_state, *this, m_host};
    CoroutineHost m_host; // last member: destroyed first, while the rest still exists
};

} // namespace vlq
