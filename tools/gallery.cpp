// Renders every window and screen of the program on the default database to PNG
// files in one folder, for review: the display with each background, the frame
// with each settings screen, and help boxes. Usage: vlq_gallery <folder> <media folder>
// On an X server with a window manager (tools/gallery.sh starts both) the frame and
// the boxes are taken from the screen with their title bars, at the size the user gets.
#include "app/Navigator.h"
#include "app/core/SetCore.h"
#include "db/DbCheck.h"
#include "display/VLQ_M.h"
#include "frame/VLQ_2.h"
#include "frame/VLQ_3.h"
#include "frame/VLQ_4.h"
#include "frame/VLQ_5.h"
#include "frame/VLQ_F.h"
#include "platform/AppContext.h"
#include "platform/Dialogs.h"
#include "platform/Program.h"
#include "platform/Runtime.h"
#include "platform/TextRules.h"
#include "platform/Twips.h"
#include "platform/WavePlayer.h"
#include "platform/qt/Fonts.h"
#include "platform/qt/QtDialogs.h"
#include "platform/qt/QtWavePlayer.h"
#include "screens/VLQ_0.h"
#include "screens/VLQ_1.h"

#include <QApplication>
#include <QCheckBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <optional>

using namespace vlq;

namespace {

QDir g_out;
int g_saved = 0;

void settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Lets the window system catch up until done() holds; false after ms milliseconds.
bool waitUntil(const std::function<bool()> &done, int ms = 5000)
{
    const QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        settle();
        QThread::msleep(10);
    }
    return true;
}

bool underWindowManager()
{
    return QGuiApplication::platformName() == u"xcb";
}

// Waits until the window manager has framed the window and it has been drawn.
bool framed(QWidget *w)
{
    if (!waitUntil([w] { return w->isVisible() && w->frameGeometry() != w->geometry(); }))
        return false;
    const QDeadlineTimer drawn(200);
    while (!drawn.hasExpired()) {
        settle();
        QThread::msleep(10);
    }
    return true;
}

// The window as it is shown: from the screen, with the window manager's title bar,
// when there is one; otherwise its own drawing.
void save(QWidget *w, const QString &name, bool withTitleBar = false)
{
    if (!w) {
        std::fprintf(stderr, "gallery: %s is not on screen\n", qPrintable(name));
        return;
    }
    settle();
    QPixmap picture;
    if (withTitleBar && underWindowManager() && framed(w)) {
        const QRect r = w->frameGeometry();
        picture = w->screen()->grabWindow(0, r.x(), r.y(), r.width(), r.height());
    } else
        picture = w->grab();
    const QString file = g_out.filePath(name + QStringLiteral(".png"));
    if (picture.save(file)) {
        ++g_saved;
        std::printf("%s\n", qPrintable(file));
    }
}

// The program's own message boxes: the next one shown is saved and answered.
class PictureDialogs final : public DialogService
{
public:
    QString next = QStringLiteral("message");
    Answer messageBox(const QString &text, Buttons buttons, const QString &title) override
    {
        const QString name = next;
        QTimer::singleShot(0, [name] {
            if (QWidget *box = QApplication::activeModalWidget()) {
                save(box, name, true);
                box->close();
            }
        });
        return m_real->messageBox(text, buttons, title);
    }
    std::optional<QString> inputBox(const QString &, const QString &, const QString &) override
    {
        return std::nullopt;
    }
    DialogService *m_real = nullptr;
};

struct Silent final : WavePlayer
{
    void open() override {}
    void play(const QString &) override {}
    void close() override {}
};

void setMessage(const QString &message)
{
    const QString name = QStringLiteral("gallery");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(DB_FILE);
        db.open();
        QSqlQuery q(db);
        q.prepare(QStringLiteral("UPDATE 設定 SET MES = ?"));
        q.addBindValue(message);
        q.exec();
    }
    QSqlDatabase::removeDatabase(name);
}

// The frame's outer size as 設定2 keeps it, in pixels.
QSize storedFrameSize()
{
    const QString name = QStringLiteral("gallery");
    QSize size;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(DB_FILE);
        db.open();
        QSqlQuery q(QStringLiteral("SELECT WIDTH, HEIGHT FROM 設定2"), db);
        if (q.next())
            size = QSize(Twips::toPx(q.value(0).toDouble()), Twips::toPx(q.value(1).toDouble()));
    }
    QSqlDatabase::removeDatabase(name);
    return size;
}

// A Shift + right click, which shows the element's help.
void helpClick(QWidget *w)
{
    const QPointF at(w->width() / 2.0, w->height() / 2.0);
    QMouseEvent press(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::RightButton,
                      Qt::RightButton, Qt::ShiftModifier);
    QApplication::sendEvent(w, &press);
}

void chooseIn(QListWidget *list, const QString &text)
{
    const auto found = list->findItems(text, Qt::MatchExactly);
    if (!found.isEmpty()) list->setCurrentItem(found.first());
}

// The program's values as the start-up sets them.
void startValues()
{
    resetProgramVars();
    G.PICTURE_OFFSET_Y = -140;
}

// The frame as 設定 opens it, at its stored size once the window manager has framed it.
void freshFrame()
{
    delete VLQ_F();
    settle();
    showMDIForm1();
    settle();
    if (!underWindowManager()) return;
    const QSize stored = storedFrameSize();
    if (!framed(VLQ_F()) ||
        !waitUntil([&] { return VLQ_F() && VLQ_F()->frameGeometry().size() == stored; }))
        std::fprintf(stderr, "gallery: the frame is not at its stored size %dx%d\n", stored.width(),
                     stored.height());
}

void saveFrame(const QString &name)
{
    save(VLQ_F(), name, true);
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        std::fprintf(stderr, "gallery: no X server; the frame is drawn without a window "
                             "manager's title bar and edges (tools/gallery.sh gives both)\n");
    }
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    QApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: vlq_gallery <folder> <media folder>\n");
        return 2;
    }
    installFontSubstitutes();
    g_out = QDir(QDir::current().absoluteFilePath(QString::fromLocal8Bit(argv[1])));
    g_out.mkpath(QStringLiteral("."));
    const QDir media(QDir::current().absoluteFilePath(QString::fromLocal8Bit(argv[2])));

    QTemporaryDir work;
    QDir::setCurrent(work.path());
    for (const QString &f : media.entryList(QDir::Files))
        QFile::copy(media.filePath(f), f);
    ScriptedDialogs yes;
    std::optional<ScopedAppContext> creating(AppContext{.dialogs = &yes});
    yes.answers << Answer::Ok;
    if (!DB_CHECK()) return 1;
    creating.reset();
    PictureDialogs pictures;
    pictures.m_real = &qtDialogs();
    SimRuntime sim;
    int itemsShown = 0;
    AppContext context;
    context.runtime = &sim;
    context.dialogs = &pictures;
    context.endProgram = [](int) {};
    context.makeWavePlayer = [] { return std::make_unique<Silent>(); };
    context.itemObserver = [&](bool on) { itemsShown += on ? 1 : 0; };
    ScopedAppContext scope(std::move(context));

    // The display with each background, caught while an item is on screen.
    const struct
    {
        const char16_t *message, *name;
        int waitedItems;
    } displays[] = {{u"Velquin", u"VLQ_M-0-spirals-picture", 1},
                    {u"Velquin", u"VLQ_M-0-spirals-text", 2},
                    {u"強壮剤", u"VLQ_M-1-circles", 2},
                    {u"ポケ(^^)", u"VLQ_M-2-flashing", 1}};
    for (const auto &d : displays) {
        setMessage(QString::fromUtf16(d.message));
        startValues();
        showVLQ_M();
        itemsShown = 0;
        for (int t = 0; t < 60000 && itemsShown < d.waitedItems; t += 10) {
            sim.advance(10);
            QCoreApplication::processEvents();
        }
        sim.advance(40); // well into the item's time
        save(VLQ_M(), QString::fromUtf16(d.name));
        if (G.DISC_KIND == QStringLiteral("2")) {
            // The other colour of the flashing, one gradation step later.
            sim.advance(textToNumber(G.GRADATION_STEP) + 10);
            save(VLQ_M(), QString::fromUtf16(d.name) + QStringLiteral("-next"));
        }
        destroyVLQ_M();
        settle();
    }
    setMessage(QStringLiteral("Velquin"));

    // The display's help boxes.
    startValues();
    showVLQ_M();
    sim.advance(1500);
    settle();
    pictures.next = QStringLiteral("help-VLQ_M-window");
    helpClick(VLQ_M());
    pictures.next = QStringLiteral("help-VLQ_M-Command2");
    helpClick(VLQ_M()->Command2Widget());
    destroyVLQ_M();
    settle();

    // The frame with each screen.
    startValues();
    freshFrame();
    saveFrame(QStringLiteral("MDIForm1-VLQ_0"));
    if (Form9_0 *s = VLQ_0()) {
        pictures.next = QStringLiteral("help-VLQ_0-List2");
        helpClick(s->List2);
        chooseIn(s->List2, QStringLiteral("Velquin"));
        s->Command5_Click();
        saveFrame(QStringLiteral("MDIForm1-VLQ_5"));
    }
    freshFrame();
    if (Form9_0 *s = VLQ_0()) {
        chooseIn(s->List1, QStringLiteral("Velquin_100"));
        s->Command3_Click();
        saveFrame(QStringLiteral("MDIForm1-VLQ_1"));
        G.PICTURE_SLOT = 1;
        G.MEDIA_KIND = 0;
        showVLQ_2();
        saveFrame(QStringLiteral("MDIForm1-VLQ_1-VLQ_2-picture"));
        if (auto *w = VLQ_2()) w->unload();
        settle();
        G.MEDIA_KIND = 1;
        showVLQ_2();
        saveFrame(QStringLiteral("MDIForm1-VLQ_1-VLQ_2-sound"));
        if (auto *w = VLQ_2()) w->unload();
        settle();
        G.PICTURE_SLOT = 1;
        G.PICTURE_PATH = QDir::current().absoluteFilePath(QStringLiteral("Velquin.BMP"));
        showVLQ_4();
        saveFrame(QStringLiteral("MDIForm1-VLQ_1-VLQ_4"));
    }
    freshFrame();
    if (Form9_0 *s = VLQ_0()) {
        if (!s->Check1->isChecked()) s->Check1->click();
        chooseIn(s->List2, QStringLiteral("Velquin"));
        s->Command4_Click();
        saveFrame(QStringLiteral("MDIForm1-VLQ_3"));
        if (ChildScreen *s3 = VLQ_3()) {
            pictures.next = QStringLiteral("help-VLQ_3-Picture1");
            helpClick(s3->Picture1());
        }
    }
    destroyWindows();
    settle();
    std::printf("%d pictures in %s\n", g_saved, qPrintable(g_out.path()));
    return g_saved > 0 ? 0 : 1;
}
