#include "display/VLQ_M.h"

#include "app/core/SetCore.h"
#include "db/Database.h"
#include "db/Messages.h"
#include "db/Parts.h"
#include "db/Schedule.h"
#include "db/Settings.h"
#include "display/logic/ScheduleMatch.h"
#include "frame/logic/FrameSettings.h"
#include "platform/AppContext.h"
#include "platform/Dialogs.h"
#include "platform/Program.h"
#include "platform/TextRules.h"
#include "platform/Twips.h"
#include "platform/Version.h"
#include "platform/qt/Fonts.h"
#include "platform/qt/PlainText.h"
#include "platform/qt/QtWavePlayer.h"
#include "widgets/Navigation.h"
#include "widgets/PictureBox.h"
#include "widgets/WindowPlace.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>

#include <cmath>

namespace vlq {

namespace {


// Set by VLQ_MES_GET when the step could not be read for another reason than a lock.
bool g_stepUnread = false;

// Whether the message table holds a message. One that cannot be read counts as
// holding one: the usual load then reports or repairs it.
bool anyMessage()
{
    try {
        return hasAnyMessage(*openProgramDatabase());
    } catch (const SqlError &) {
        return true;
    }
}

// A caption's head and tail around the version and the current date and time.
QString stampedCaption(const QString &head, const QString &tail)
{
    const QDateTime now = runtime().wallClock();
    return head + versionSuffix() + QStringLiteral(" (") +
           now.toString(QStringLiteral("MM-dd-yyyy HH:mm:ss")) + QStringLiteral(") ") + tail;
}

// Counts a running loop for as long as it is on the stack.
class LoopCount
{
public:
    explicit LoopCount(int &count) : m_count(count) { ++m_count; }
    ~LoopCount() { --m_count; }
    LoopCount(const LoopCount &) = delete;
    LoopCount &operator=(const LoopCount &) = delete;

private:
    int &m_count;
};

} // namespace


Form1::Form1() : m_host(runtime())
{
    setObjectName(QStringLiteral("Form1"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFont(screenFont(QStringLiteral("ＭＳ 明朝"), 9.75));

    Command2 = new QPushButton(QStringLiteral("設定"), this);
    Command2->setObjectName(QStringLiteral("Command2"));
    Picture1 = new PictureBox(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAutoFillBackground(true);
    Label1->setFont(screenFont(QStringLiteral("ＭＳ Ｐゴシック"), 9.75));
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    {
        QPalette pal = Label1->palette();
        pal.setColor(QPalette::Window, vbColor(0x808080));
        pal.setColor(QPalette::WindowText, vbColor(0xFFFFFF));
        Label1->setPalette(pal);
    }
    setTabOrder(Command2, Picture1);
    connect(Command2, &QPushButton::clicked, this, &Form1::Command2_Click);
    Command2->installEventFilter(this);
    Picture1->installEventFilter(this);
    Label1->installEventFilter(this);

    MMControl1 = makeWavePlayer();

    Timer1.setOnTick([this] { Timer1_Timer(); });
    Timer2.setOnTick([this] { Timer2_Timer(); });
    Timer3.setOnTick([this] { Timer3_Timer(); });
    Timer4.setOnTick([this] { Timer4_Timer(); });
    Timer5.setOnTick([this] { Timer5_Timer(); });
    Timer7.setOnTick([this] { Timer7_Timer(); });
    Timer8.setOnTick([this] { Timer8_Timer(); });
    Timer9.setOnTick([this] { Timer9_Timer(); });
    m_loadRetry.setOnTick([this] {
        m_loadRetry.setEnabled(false);
        if (!m_unloaded) loadAndStart();
    });
    m_flashWait.setOnTick([this] {
        m_flashWait.setEnabled(false);
        if (m_state.STOP_FLAG != 1 && Timer9.enabled())
            flashBackground();
    });
    m_host.setFrameListener([this] { flushDirty(); });
    m_paintGate.setOnReady([this] {
        QEvent request(QEvent::UpdateRequest);
        QCoreApplication::sendEvent(this, &request);
    });
    startFresh();
}

Form1::~Form1()
{
    // Let the loops see the stop and unwind, so that SHOW_BUSY and DRAW_BUSY are clear.
    m_state.STOP_FLAG = 1;
    m_host.drain();
    if (MMControl1)
        MMControl1->close();
}

void Form1::startFresh()
{
    // The designed places and intervals; the load enables the timers it needs.
    m_unloaded = false;
    m_frameFitted = false;
    m_placed = false;
    m_loadBusy = false;
    m_busyShown = false;
    m_busySince.reset();
    m_caption.clear();
    setWindowTitle(QString());
    setWindowState(Qt::WindowNoState);
    for (VbTimer *t : {&Timer1, &Timer2, &Timer3})
        t->setInterval(1);
    for (VbTimer *t : {&Timer4, &Timer5, &Timer7, &Timer8, &Timer9, &m_loadRetry, &m_flashWait})
        t->setInterval(0);
    m_command2 = {0, 0, 615, 375};
    applyGeometry(Command2, m_command2);
    // However it is sized, the window keeps room for its 設定 button.
    setMinimumSize(Command2->size());
    setPicture1({495, 255, 2070, 1380});
    setLabel1({3360, 600, 855, 375});
    Label1->clear();
    Picture1->clearPicture();
    m_backColor = m_clearedColor = 0;
    m_drawnSinceClear = false;
    m_surface = BackingImage();
    m_spirals.reset();
    setOuterGeometry(225, 1440, 4710, 4230);
}

// ---- geometry

double Form1::Left() const { return keptTwips(m_outerLeft, frameGeometry().x()); }
double Form1::Top() const { return keptTwips(m_outerTop, frameGeometry().y()); }
double Form1::Width() const { return keptTwips(m_outerWidth, frameGeometry().width()); }
double Form1::Height() const { return keptTwips(m_outerHeight, frameGeometry().height()); }
double Form1::ScaleWidth() const { return Twips::fromPx(width()); }
double Form1::ScaleHeight() const { return Twips::fromPx(height()); }

void Form1::setOuterGeometry(double left, double top, double width, double height)
{
    m_outerLeft = left;
    m_outerTop = top;
    m_outerWidth = width;
    m_outerHeight = height;
    if (m_placement) {
        setGeometry(*m_placement);
        return;
    }
    move(Twips::toPx(left), Twips::toPx(top));
    resize(clientFor(*this, width, height));
}

void Form1::setPlacement(std::optional<QRect> rect)
{
    m_placement = rect;
    m_frameFitted = false;
    setOuterGeometry(m_outerLeft, m_outerTop, m_outerWidth, m_outerHeight);
}

void Form1::applyGeometry(QWidget *w, const TwipsGeometry &g)
{
    w->setGeometry(Twips::toPx(g.left), Twips::toPx(g.top), std::max(0, Twips::toPx(g.width)),
                   std::max(0, Twips::toPx(g.height)));
}

void Form1::setLabel1(const TwipsGeometry &g)
{
    m_label1 = g;
    applyGeometry(Label1, g);
}

void Form1::setPicture1(const TwipsGeometry &g)
{
    m_picture1 = g;
    applyGeometry(Picture1, g);
}

QSize Form1::picturePx(std::size_t item) const
{
    return {std::max(0, Twips::toPx(G.ITEM_WIDTH.at(item))),
            std::max(0, Twips::toPx(G.ITEM_HEIGHT.at(item)))};
}

void Form1::hideItems()
{
    auto label = m_label1;
    label.top = 2 * ScaleHeight();
    setLabel1(label);
    auto picture = m_picture1;
    picture.top = 2 * ScaleHeight();
    setPicture1(picture);
}

// ---- drawing surface

void Form1::setBackColor(long long color)
{
    m_backColor = color;
    clearSurface(); // a new background colour erases the drawing, as before
}

void Form1::clearSurface()
{
    // Erasing a picture, or the background taking another colour, changes every place.
    if (m_drawnSinceClear || m_backColor != m_clearedColor)
        m_spirals.gate().changedWhole(runtime().now());
    m_drawnSinceClear = false;
    m_clearedColor = m_backColor;
    m_surface.clear(size(), vbColor(m_backColor));
    update();
}

void Form1::line(QPointF from, QPointF to, long long color, int widthPx)
{
    m_drawnSinceClear = true;
    m_surface.line(QPointF(Twips::toPxF(from.x()), Twips::toPxF(from.y())),
                   QPointF(Twips::toPxF(to.x()), Twips::toPxF(to.y())), vbColor(color), widthPx);
}

void Form1::circle(QPointF centre, double radius, long long color, int widthPx)
{
    m_drawnSinceClear = true;
    m_surface.circle(QPointF(Twips::toPxF(centre.x()), Twips::toPxF(centre.y())),
                     Twips::toPxF(radius), vbColor(color), widthPx);
}

void Form1::flushDirty()
{
    // Once per frame: what the frame's batch drew reaches the screen in one repaint,
    // covering the strokes' own places. What lies under the label is hidden by it
    // (it fills its box), so it is left out and the label not repainted for it.
    QRegion dirty = m_surface.takeDirtyRegion();
    if (Label1->isVisible()) dirty -= Label1->geometry();
    if (!dirty.isEmpty())
        update(dirty);
}

bool Form1::event(QEvent *event)
{
    // A repaint (the strokes put into the image, the screen updated) takes a few ms and
    // cannot be cut short: one that would hold back an item's timer waits for its tick.
    if (event->type() != QEvent::UpdateRequest) return QWidget::event(event);
    if (!m_paintGate.mayPaint()) return true;
    const double start = runtime().clockNow();
    const bool done = QWidget::event(event);
    m_paintGate.painted(runtime().clockNow() - start);
    return done;
}

void Form1::paintEvent(QPaintEvent *event)
{
    QPainter p(this);
    const QImage &image = m_surface.image();
    for (const QRect &r : event->region()) {
        if (m_surface.size() != size())
            p.fillRect(r, vbColor(m_backColor));
        p.drawImage(r.topLeft(), image, r);
    }
}

// ---- load, layout, unload

bool Form1::Form_Load()
{
    if (m_unloaded)
        startFresh();
    m_loaded = true;
    for (VbTimer *t : {&Timer1, &Timer2, &Timer3, &Timer4, &Timer5, &Timer7, &Timer8, &Timer9})
        t->setEnabled(false);
    hideItems();
    G.SUSPEND_FLAG = 0;
    m_state.STOP_FLAG = 0;
    m_paused = false;
    return loadAndStart();
}

bool Form1::loadAndStart()
{
    SettingsRow row;
    {
        auto db = openOrSay();
        if (!db) return false;
        std::optional<SettingsRow> stored;
        bool busy = false;
        std::optional<SqlError> error;
        try {
            stored = readSettings(*db, T_SET);
        } catch (const SqlError &e) {
            busy = e.busy();
            error = e;
        }
        if (!stored) {
            if (busy) {
                waitToLoad();
                return true;
            }
            // A damaged table is there, its row unread: not the same as no row.
            if (error && error->damaged())
                MsgBox(databaseFailureText(error->text()));
            else
                MsgBox(T_SET + QStringLiteral("ﾚｺｰﾄﾞがないため処理を続行できません"));
            db.reset();
            endProgram(1);
            return false;
        }
        row = *stored;
    }

    // A load that waited for another program keeps the place the window has by now.
    if (!m_placed) {
        m_placed = true;
        G.SUSPEND_FLAG = 1;
        double left = textToNumber(row.left);
        double top = textToNumber(row.top);
        if (left < 0 || left > screenTwips(true)) left = 0;
        if (top < 0 || top > screenTwips(false)) top = 0;
        setOuterGeometry(left, top, textToNumber(row.width), textToNumber(row.height));
        G.SUSPEND_FLAG = 0;
    }

    G.SCHEDULE_MODE = textToNumber(row.schedule);
    G.CUR_MES = row.mes;
    if (!anyMessage()) {
        // Nothing can play, now or by the schedule: an empty window, no error boxes.
        MMControl1->open();
        showIdle(QStringLiteral("ﾒｯｾｰｼﾞがありません"));
        return true;
    }
    if (G.SCHEDULE_MODE != 0 && !loadSchedule()) {
        waitToLoad();
        return true;
    }

    VLQ_SEL(G.CUR_MES, m_state.STEP_COUNT);
    if (programEnded())
        return false;
    if (m_loadBusy) {
        waitToLoad();
        return true;
    }
    if (m_state.STEP_COUNT > 1) {
        Timer7.setInterval(roundHalfEven(G.STEP_TIME));
        Timer7.setEnabled(true);
    }
    if (G.SCHEDULE_MODE != 0) {
        Timer3.setInterval(1);
        Timer3.setEnabled(true);
        m_state.CAPTION_SUFFIX = QStringLiteral("ｽｹｼﾞｭｰﾙ実行");
    } else {
        Timer3.setEnabled(false);
        m_state.CAPTION_SUFFIX.clear();
    }
    MMControl1->open();
    startBlock();
    return true;
}

void Form1::waitToLoad()
{
    // Shown, still and empty until the lock goes; then the load runs from where it stopped.
    if (m_caption.isEmpty()) m_caption = applicationTitle() + versionSuffix();
    noteDatabaseBusy(true);
    m_loadRetry.setInterval(kBusyRetryMs);
    m_loadRetry.setEnabled(true);
}

bool Form1::databaseHeldElsewhere()
{
    // Not a moment's wait: what plays goes on, and the caller asks again later.
    try {
        auto db = openProgramDatabase();
        db->setBusyTimeout(0);
        readSchema(*db);
    } catch (const SqlError &e) {
        if (e.busy()) {
            noteDatabaseBusy(true);
            return true;
        }
        // A file that cannot be opened is the load's to report.
    }
    return false;
}

void Form1::noteDatabaseBusy(bool busy)
{
    if (!busy) {
        m_busySince.reset();
        if (m_busyShown) {
            m_busyShown = false;
            showCaption();
        }
        return;
    }
    // Said once, after some quiet tries, and where an unattended display can say it:
    // a box would stop the display until someone answers it.
    const double now = runtime().now();
    if (!m_busySince) m_busySince = now;
    if (!m_busyShown && now - *m_busySince >= kBusyQuietMs) {
        m_busyShown = true;
        showCaption();
    }
}

void Form1::showCaption()
{
    // At the end, which a window manager keeps when it shortens a title.
    setWindowTitle(m_busyShown ? m_caption.trimmed() + QStringLiteral("  ") + databaseBusyText()
                               : m_caption);
}

void Form1::startBlock()
{
    Timer1.setEnabled(true);
    if (G.DISC_KIND == QStringLiteral("2")) {
        Timer2.setEnabled(false);
        Timer9.setInterval(roundHalfEven(textToNumber(G.GRADATION_STEP)));
        Timer9.setEnabled(true);
    } else {
        Timer2.setEnabled(true);
        Timer9.setEnabled(false);
    }
}

void Form1::LAYOUT_DSP()
{
    if (G.SUSPEND_FLAG != 0)
        return;
    clearSurface();
    m_command2.left = ScaleWidth() - m_command2.width;
    m_command2.top = ScaleHeight() - m_command2.height;
    applyGeometry(Command2, m_command2);
    m_state.CENTER_X = roundHalfEven(ScaleWidth() / 2);
    m_state.CENTER_Y = roundHalfEven(ScaleHeight() / 2);
    const double m = ScaleWidth() < ScaleHeight() ? ScaleWidth() : ScaleHeight();
    m_state.SPIRAL_EXTENT = G.DISC_KIND == QStringLiteral("0") ? m : m / 100;
}

void Form1::Form_Resize()
{
    LAYOUT_DSP();
    auto picture = m_picture1;
    picture.width = G.ITEM_WIDTH.at(std::size_t(G.ITEM_INDEX));
    picture.height = G.ITEM_HEIGHT.at(std::size_t(G.ITEM_INDEX));
    picture.top = 2 * ScaleHeight();
    setPicture1(picture);
}

void Form1::resizeEvent(QResizeEvent *)
{
    if (m_surface.size() != size())
        clearSurface();
    Form_Resize();
    fitFrame();
}

void Form1::fitFrame()
{
    // The stored size is the outer one, the frame included.
    if (!m_frameFitted) m_frameFitted = vlq::fitFrame(*this, m_outerWidth, m_outerHeight);
}

void Form1::moveEvent(QMoveEvent *) { fitFrame(); }

void Form1::closeEvent(QCloseEvent *event)
{
    Form_Unload();
    event->accept();
}

void Form1::Form_Unload()
{
    if (m_unloaded)
        return;
    m_unloaded = true;
    m_loaded = false;
    m_state.STOP_FLAG = 1;
    m_preparer.discard();
    for (VbTimer *t : {&Timer1, &Timer2, &Timer3, &Timer4, &Timer5, &Timer7, &Timer8, &Timer9,
                       &m_loadRetry, &m_flashWait})
        t->setEnabled(false);
    // The loops see the stop and unwind now, before anything else runs.
    m_host.drain();
    try {
        // Placed elsewhere (the overlay), the window keeps its stored place.
        const bool stored = m_placement.has_value();
        auto db = openProgramDatabase();
        storeWindowPlace(*db, T_SET, roundHalfEven(stored ? m_outerLeft : Left()),
                         roundHalfEven(stored ? m_outerTop : Top()),
                         roundHalfEven(stored ? m_outerWidth : Width()),
                         roundHalfEven(stored ? m_outerHeight : Height()));
    } catch (const SqlError &e) {
        // Losing the window position is no reason to keep the user from leaving.
        showDbError(QStringLiteral("ｳｨﾝﾄﾞｳの位置を保存できませんでした"), e);
    }
    MMControl1->close();
    if (QWidget *focused = focusWidget())
        focused->clearFocus(); // a new window has none to give back
    if (G.SUSPEND_FLAG == 1)
        navigation().showSettings();
    else
        endProgram(0);
}

void Form1::Command2_Click()
{
    // The settings could not be opened while another program holds the database:
    // say so, and go on playing.
    try {
        readSchema(*openProgramDatabase());
    } catch (const SqlError &e) {
        if (e.busy()) {
            showDbError(QStringLiteral("設定画面を開けませんでした"), e);
            return;
        }
        // The frame's load reports a file it cannot open.
    }
    G.SUSPEND_FLAG = 1;
    close();
}

// ---- message presentation

void Form1::VLQ_SEL(const QString &VLQ_MSG, int &IMAX)
{
    Timer7.setEnabled(false);
    m_loadBusy = false;
    long long count = 0;
    try {
        CNT_STEPS(VLQ_MSG, count);
    } catch (const SqlError &e) {
        if (e.busy()) {
            // Another program holds the file: the caller tries again, nothing is lost.
            m_loadBusy = true;
            noteDatabaseBusy(true);
            return;
        }
        // A missing file is reported by the component message load below; any other
        // failure would repeat at every start, so the user is told its cause.
        bool opens = true;
        try {
            openProgramDatabase();
        } catch (const SqlError &) {
            opens = false;
        }
        if (opens) {
            MsgBox(databaseFailureText(e.text()));
            endProgram(1);
            return;
        }
    }
    IMAX = int(count);
    m_state.STEP_INDEX = 0;
    g_stepUnread = false;
    VLQ_MES_GET(VLQ_MSG, m_state.STEP_INDEX, G.CUR_PART, G.STEP_TIME);
    // The count may come from the index alone: a damaged table is then met here, and
    // would be at every start, as above. Told once, then the end.
    if (g_stepUnread) {
        endProgram(1);
        return;
    }
    VLQ_SEL_2(G.CUR_PART);
}

void Form1::VLQ_MES_GET(const QString &GRP, int CNT, QString &MSG, double &INTV)
{
    std::unique_ptr<Database> db;
    try {
        db = openProgramDatabase();
    } catch (const SqlError &) {
        return; // the component message load says so
    }
    const QString step = STR_RIGHT(QStringLiteral("0000") + QString::number(CNT), 4);
    std::optional<StepRow> found;
    try {
        found = stepAt(*db, GRP, step);
    } catch (const SqlError &e) {
        if (e.busy()) {
            m_loadBusy = true;
            noteDatabaseBusy(true);
        } else {
            MsgBox(databaseFailureText(e.text()));
            g_stepUnread = true;
        }
        return;
    }
    if (!found) {
        MsgBox(QStringLiteral("ﾒｯｾｰｼﾞ<") + GRP + QStringLiteral(">") + QStringLiteral("順番<") + step +
               QStringLiteral(">がありません"));
        return;
    }
    MSG = trimBlanks(found->part);
    INTV = textToNumber(trimBlanks(found->time));
}

void Form1::VLQ_SEL_2(const QString &title)
{
    m_preparer.discard();
    Timer1.setEnabled(false);
    Timer2.setEnabled(false);
    if (G.SCHEDULE_MODE != 0)
        Timer3.setEnabled(false);
    Timer4.setEnabled(false);
    Timer9.setEnabled(false);
    Timer1.setInterval(1000);
    Timer2.setInterval(1000);
    G.SUSPEND_FLAG = 0;

    {
        auto db = openOrSay();
        if (!db) {
            endProgram(1);
            return;
        }
        std::optional<PartRow> found;
        bool read = true;
        try {
            found = findPart(*db, title);
        } catch (const SqlError &e) {
            read = false;
            // Held by another program: the previous settings stay, the caller tries again.
            if (e.busy()) {
                m_loadBusy = true;
                noteDatabaseBusy(true);
            } else {
                MsgBox(databaseFailureText(e.text()));
            }
        }
        if (read && !found) {
            MsgBox(QStringLiteral("Velqﾚｺｰﾄﾞがありません､又は選択されていません"));
        } else if (found) {
            const PartRow &r = *found;
            G.PART_TITLE = r.title;
            G.TEXT_SIZE_MIN = textToNumber(r.sizeMin);
            G.TEXT_SIZE_MAX = textToNumber(r.sizeMax);
            G.SHOW_INTERVAL = textToNumber(r.interval);
            G.SHOW_TIME = textToNumber(r.time);
            for (std::size_t i = 0; i < 5; ++i)
                G.COLORS[i] = roundHalfEven(textToNumber(r.colors.at(i)));
            for (std::size_t i = 0; i < 20; ++i) {
                G.ITEM_TEXT[i] = r.items.at(i);
                G.ITEM_IS_PICTURE[i] = r.pictures.at(i);
                G.ITEM_WIDTH[i] = textToNumber(r.widths.at(i));
                G.ITEM_HEIGHT[i] = textToNumber(r.heights.at(i));
            }
            G.DISC_KIND = r.discKind;
            G.SOUND_FILE = r.sound;
            G.SOUND_INTERVAL = r.soundInterval;
            G.SPIRAL_GRADATION = r.spiralGradation;
            G.GRADATION_STEP = r.gradationStep;
            G.MESSAGE_GRADATION = r.messageGradation;
        }
    }

    setBackColor(G.COLORS[4]);
    Picture1->setBackColor(vbColor(G.COLORS[4]));
    m_state.TEXT_COLOR = G.COLORS[2];
    {
        QPalette pal = Label1->palette();
        pal.setColor(QPalette::WindowText, vbColor(m_state.TEXT_COLOR));
        pal.setColor(QPalette::Window, vbColor(G.COLORS[3]));
        Label1->setPalette(pal);
    }
    m_state.SPIRAL_COLOR1 = G.COLORS[0];
    m_state.SPIRAL_COLOR2 = G.COLORS[1];
    G.ITEM_INDEX = 0;
    m_state.FONT_SIZE = G.TEXT_SIZE_MIN;
    if (!trimBlanks(G.SOUND_FILE).isEmpty()) {
        Timer4.setInterval(roundHalfEven(textToNumber(G.SOUND_INTERVAL)));
        Timer4.setEnabled(true);
    }
    Timer5.setEnabled(false);
    Timer5.setInterval(roundHalfEven(G.SHOW_TIME));
    LAYOUT_DSP();
    if (G.SCHEDULE_MODE != 0)
        Timer3.setEnabled(true);
    if (!m_loadBusy) noteDatabaseBusy(false);
}

void Form1::pause()
{
    if (m_paused || !m_loaded)
        return;
    m_paused = true;
    // Playing, or a restart under way: the resume restarts. Idle by schedule stays idle.
    m_pausedPlaying = m_state.STOP_FLAG == 0 || Timer8.enabled();
    m_pausedSound = Timer4.enabled();
    m_pausedSchedule = Timer3.enabled();
    m_state.STOP_FLAG = 1;
    for (VbTimer *t : {&Timer1, &Timer2, &Timer3, &Timer4, &Timer5, &Timer7, &Timer8, &Timer9,
                       &m_flashWait})
        t->setEnabled(false);
    hideItems();
    MMControl1->close(); // a sound that plays stops too
    runtime().notifyActivity(); // a loop that waits sees the stop with no tick to come
}

void Form1::resume()
{
    if (!m_paused)
        return;
    m_paused = false;
    MMControl1->open();
    if (m_pausedSound) Timer4.setEnabled(true);
    if (m_pausedSchedule) Timer3.setEnabled(true);
    if (m_pausedPlaying) {
        Timer8.setInterval(1);
        Timer8.setEnabled(true);
    }
}

void Form1::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        pause();
        return;
    }
    QWidget::keyPressEvent(event);
}

void Form1::setCaption()
{
    m_caption = stampedCaption(G.PART_TITLE, m_state.CAPTION_SUFFIX);
    showCaption();
}

Task Form1::Timer1_Timer()
{
    if (G.SUSPEND_FLAG != 0)
        co_return;
    if (m_state.STOP_FLAG == 1) {
        m_state.SHOW_BUSY = 0;
        co_return;
    }
    Timer1.setInterval(roundHalfEven(G.SHOW_INTERVAL));
    Timer1.setEnabled(false);
    m_state.SHOW_BUSY = 1;
    const LoopCount running(m_itemCycles);
    setCaption();

    G.ITEM_INDEX = G.ITEM_INDEX + 1;
    if (G.ITEM_INDEX > 19 || G.ITEM_TEXT.at(std::size_t(G.ITEM_INDEX)).isEmpty())
        G.ITEM_INDEX = 0;
    if (G.TEXT_SIZE_MAX >= G.TEXT_SIZE_MIN) {
        m_state.FONT_SIZE = m_state.FONT_SIZE + 1;
        if (m_state.FONT_SIZE > G.TEXT_SIZE_MAX)
            m_state.FONT_SIZE = G.TEXT_SIZE_MIN;
    } else {
        m_state.FONT_SIZE = m_state.FONT_SIZE - 1;
        if (m_state.FONT_SIZE < G.TEXT_SIZE_MIN)
            m_state.FONT_SIZE = G.TEXT_SIZE_MAX;
    }

    const auto i = std::size_t(G.ITEM_INDEX);
    const QString &item = G.ITEM_TEXT.at(i);
    if (G.ITEM_IS_PICTURE.at(i) == QStringLiteral("1")) {
        // Decoded during the previous item as a rule; the first one, or one that needs
        // longer than the interval, is waited for.
        QImage picture;
        ItemPreparer::State ready;
        while ((ready = m_preparer.prepare(item, picturePx(i), &picture)) ==
               ItemPreparer::State::Pending) {
            if (m_state.STOP_FLAG == 1) {
                m_state.SHOW_BUSY = 0;
                co_return;
            }
            co_await m_host.nextEvent();
        }
        if (ready == ItemPreparer::State::Ready)
            Picture1->setPicture(picture); // an unreadable file keeps the previous picture
        TwipsGeometry g;
        g.width = G.ITEM_WIDTH.at(i);
        g.height = G.ITEM_HEIGHT.at(i);
        g.left = (Width() / 2 - g.width / 2) + G.PICTURE_OFFSET_X;
        g.top = (Height() / 2 - g.height / 2) + G.PICTURE_OFFSET_Y;
        setPicture1(g);
        Picture1->raise();
    } else {
        setPlainText(Label1, item);
        TwipsGeometry g;
        g.width = double(STR_LEN(item)) * 22 * m_state.FONT_SIZE / 2;
        g.height = 22 * m_state.FONT_SIZE;
        Label1->setFont(
            screenFont(QStringLiteral("ＭＳ Ｐゴシック"), std::max(1.0, m_state.FONT_SIZE)));
        // The remainder keeps the sign of the left operand; a zero free space gives 0.
        const long long freeX = roundHalfEven(ScaleWidth() - g.width);
        const long long freeY = roundHalfEven(ScaleHeight() - g.height);
        const long long rx = roundHalfEven(10000 * runtime().rnd());
        const long long ry = roundHalfEven(10000 * runtime().rnd());
        g.left = double(freeX != 0 ? rx % freeX : 0);
        g.top = double(freeY != 0 ? ry % freeY : 0);
        setLabel1(g);
        Label1->raise();
    }
    Command2->raise();
    if (const auto &observer = appContext().itemObserver)
        observer(true);

    if (const int next = nextItemIndex(G.ITEM_INDEX, G.ITEM_TEXT);
        G.ITEM_IS_PICTURE.at(std::size_t(next)) == QStringLiteral("1"))
        m_preparer.prepare(G.ITEM_TEXT.at(std::size_t(next)), picturePx(std::size_t(next)));

    m_state.SHOW_WAIT = 1;
    // The item's time counts from its show, also when that came late.
    if (const double shownAt = runtime().clockNow(); shownAt - runtime().now() > 1.0)
        Timer5.enableFrom(shownAt);
    else
        Timer5.setEnabled(true);
    while (true) {
        if (m_state.STOP_FLAG == 1)
            break;
        if (m_state.SHOW_WAIT == 0)
            break;
        co_await m_host.nextEvent();
    }
    if (m_state.STOP_FLAG == 1) {
        m_state.SHOW_BUSY = 0;
        co_return;
    }
    hideItems();
    if (const auto &observer = appContext().itemObserver)
        observer(false);
    Timer1.setEnabled(true);
    m_state.SHOW_BUSY = 0;
}

void Form1::Timer5_Timer()
{
    Timer5.setEnabled(false);
    m_state.SHOW_WAIT = 0;
}

void Form1::Timer7_Timer()
{
    if (m_state.STOP_FLAG == 1)
        return;
    // While another program holds the database this step plays on; the change is tried again.
    if (databaseHeldElsewhere()) {
        Timer7.setInterval(kBusyRetryMs);
        return;
    }
    m_state.STOP_FLAG = 1;
    for (VbTimer *t : {&Timer1, &Timer2, &Timer4, &Timer7, &Timer9})
        t->setEnabled(false);
    hideItems();
    clearSurface();
    const int previous = m_state.STEP_INDEX;
    m_state.STEP_INDEX = m_state.STEP_INDEX + 1;
    if (m_state.STEP_INDEX > m_state.STEP_COUNT - 1)
        m_state.STEP_INDEX = 0;
    m_loadBusy = false;
    VLQ_MES_GET(G.CUR_MES, m_state.STEP_INDEX, G.CUR_PART, G.STEP_TIME);
    VLQ_SEL_2(G.CUR_PART);
    if (programEnded())
        return;
    // Locked between the test above and the reads: the same step plays again, and the
    // next change goes to the step that was missed.
    if (m_loadBusy) m_state.STEP_INDEX = previous;
    Timer7.setInterval(roundHalfEven(G.STEP_TIME));
    Timer8.setInterval(1);
    Timer8.setEnabled(true);
}

void Form1::Timer8_Timer()
{
    Timer8.setEnabled(false);
    if (m_state.SHOW_BUSY == 0 && m_state.DRAW_BUSY == 0) {
        m_state.STOP_FLAG = 0;
        startBlock();
        if (m_state.STEP_COUNT > 1) {
            Timer7.setInterval(roundHalfEven(G.STEP_TIME));
            Timer7.setEnabled(true);
        }
        return;
    }
    Timer8.setEnabled(true);
}

void Form1::Timer4_Timer()
{
    if (m_state.STOP_FLAG == 1)
        return;
    const QString file = trimBlanks(G.SOUND_FILE);
    if (!file.isEmpty())
        MMControl1->play(file);
}

// ---- schedule

bool Form1::loadSchedule()
{
    G.ACTIVE_TITLE.clear();
    m_state.ACTIVE_START.clear();
    m_state.ACTIVE_END.clear();
    m_state.SCHED_TITLE.fill(QString());
    m_state.SCHED_START.fill(QString());
    m_state.SCHED_END.fill(QString());
    std::unique_ptr<Database> db;
    try {
        db = openProgramDatabase();
    } catch (const SqlError &) {
        return true; // no entries: the first check leaves the display idle
    }
    QList<ScheduleRow> rows;
    try {
        rows = titledSchedule(*db);
    } catch (const SqlError &e) {
        if (e.busy()) return false; // read again when the lock goes
        // The user learns why nothing is scheduled; the display stays idle.
        MsgBox(databaseFailureText(e.text()));
        return true;
    }
    std::size_t i = 0;
    for (const ScheduleRow &r : rows) {
        if (i >= m_state.SCHED_TITLE.size())
            break;
        const QString title = trimBlanks(r.title);
        if (title.isEmpty())
            continue; // a title of blanks would end the entries that follow it
        m_state.SCHED_TITLE[i] = title;
        m_state.SCHED_START[i] = trimBlanks(r.start);
        m_state.SCHED_END[i] = trimBlanks(r.end);
        ++i;
    }
    return true;
}

void Form1::Timer3_Timer()
{
    Timer3.setEnabled(false);
    if (Timer3.interval() < 60000)
        Timer3.setInterval(60000);
    if (G.SUSPEND_FLAG != 0) {
        for (VbTimer *t : {&Timer1, &Timer2, &Timer9})
            t->setEnabled(false);
        return; // the window is being left: no more checks
    }
    const QString now = scheduleTime(runtime().wallClock().time());
    const int found =
        findScheduleEntry(m_state.SCHED_TITLE, m_state.SCHED_START, m_state.SCHED_END, now);
    if (found < 0) {
        showIdle(QStringLiteral("今の時間はｽｹｼﾞｭｰﾙ実行ﾒｯｾｰｼﾞがありません"));
    } else if (const auto i = std::size_t(found);
               !G.ACTIVE_TITLE.isEmpty() && G.ACTIVE_TITLE == m_state.SCHED_TITLE[i] &&
               m_state.ACTIVE_START == m_state.SCHED_START[i] &&
               m_state.ACTIVE_END == m_state.SCHED_END[i]) {
        keepPlaying();
    } else if (databaseHeldElsewhere()) {
        // An unattended display plays on what it has and asks again soon.
        Timer3.setInterval(kBusyRetryMs);
    } else {
        for (VbTimer *t : {&Timer1, &Timer2, &Timer4, &Timer9})
            t->setEnabled(false);
        m_state.STOP_FLAG = 1;
        G.ACTIVE_TITLE = m_state.SCHED_TITLE[i];
        m_state.ACTIVE_START = m_state.SCHED_START[i];
        m_state.ACTIVE_END = m_state.SCHED_END[i];
        G.CUR_MES = G.ACTIVE_TITLE;
        VLQ_SEL(G.ACTIVE_TITLE, m_state.STEP_COUNT);
        if (programEnded())
            return;
        if (m_loadBusy) {
            // Locked after the test: what played restarts, the entry is loaded next time.
            G.ACTIVE_TITLE.clear();
            Timer3.setInterval(kBusyRetryMs);
        }
        Timer8.setInterval(1);
        Timer8.setEnabled(true);
    }
    Timer3.setEnabled(true);
}

void Form1::showIdle(const QString &why)
{
    for (VbTimer *t : {&Timer1, &Timer2, &Timer9})
        t->setEnabled(false);
    m_state.STOP_FLAG = 1;
    G.ACTIVE_TITLE.clear();
    m_state.ACTIVE_START.clear();
    m_state.ACTIVE_END.clear();
    // Idle shows nothing: no item left standing, no drawing.
    hideItems();
    setBackColor(G.COLORS[4]);
    m_caption = stampedCaption(applicationTitle(), why);
    showCaption();
}

void Form1::keepPlaying()
{
    // The same entry goes on. A loop that runs keeps running alone, and a timer that
    // counts down a gap keeps its remaining time; only a timer whose loop is not
    // running and that is not armed is started. A restart under way is Timer8's.
    if (m_state.STOP_FLAG != 0)
        return;
    if (m_state.SHOW_BUSY == 0)
        Timer1.setEnabled(true);
    if (G.DISC_KIND == QStringLiteral("2")) {
        Timer2.setEnabled(false);
        if (!Timer9.enabled()) {
            Timer9.setInterval(roundHalfEven(textToNumber(G.GRADATION_STEP)));
            Timer9.setEnabled(true);
        }
    } else {
        if (m_state.DRAW_BUSY == 0)
            Timer2.setEnabled(true);
        Timer9.setEnabled(false);
    }
}

// ---- drawing

Task Form1::Timer2_Timer()
{
    Timer2.setEnabled(false);
    if (m_state.STOP_FLAG == 1) {
        m_state.DRAW_BUSY = 0;
        co_return;
    }
    m_state.DRAW_BUSY = 1;
    const LoopCount running(m_drawLoops);
    if (Timer2.interval() != 1)
        Timer2.setInterval(1);
    co_await VLQ_DSP();
    m_state.DRAW_BUSY = 0;
}

Co Form1::VLQ_DSP() { return m_spirals.VLQ_DSP(); }

void Form1::Timer9_Timer()
{
    if (m_flashWait.enabled())
        return; // a flash is already waiting for its turn
    const double wait = m_spirals.gate().wholeWaitMs(runtime().now());
    if (wait > 0) {
        m_flashWait.setInterval(static_cast<long long>(std::ceil(wait)));
        m_flashWait.setEnabled(true);
        return;
    }
    flashBackground();
}

void Form1::flashBackground()
{
    if (m_state.BLINK_PHASE == 0) {
        m_state.BLINK_PHASE = 1;
        setBackColor(m_state.SPIRAL_COLOR1);
    } else {
        m_state.BLINK_PHASE = 0;
        setBackColor(m_state.SPIRAL_COLOR2);
    }
}

// ---- help boxes

void Form1::showHelp(QObject *element, QMouseEvent *event)
{
    if (event->button() != Qt::RightButton || event->modifiers() != Qt::ShiftModifier)
        return;
    if (element == Command2)
        MsgBox(QStringLiteral("ﾒｯｾｰｼﾞの設定画面に移ります"), Buttons::Ok, QStringLiteral("設定ﾎﾞﾀﾝ"));
    else
        MsgBox(QStringLiteral("Velquinを実行しています") + QStringLiteral("\r\n") +
                   QStringLiteral("終了する時はｳｨﾝﾄﾞｳ右上の×(ｺﾝﾄﾛｰﾙﾎﾞｯｸｽ)をｸﾘｯｸして下さい"),
               Buttons::Ok, QStringLiteral("Velquinｳｨﾝﾄﾞｳ"));
}

void Form1::mousePressEvent(QMouseEvent *event) { showHelp(this, event); }

bool Form1::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        if (watched == Label1)
            return true; // the label has no help of its own
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (watched == Picture1) {
            showHelp(watched, mouse);
            return true; // not passed on to the window's own help
        }
        if (watched == Command2 && mouse->button() == Qt::RightButton) {
            showHelp(watched, mouse);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace vlq
