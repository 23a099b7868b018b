/*
 * Runs the Pause key, the stored options and the tray menu beside the display. Companion reads the
 * settings once when it is built, applies them, and from then on the menu works on its m_settings:
 * a display option changes it, stores the value in the database and applies it. The display is
 * looked up through VLQ_M() at each use, as it can be unloaded while the menu lives. One Companion
 * exists at a time, between startCompanion and stopCompanion.
 */
#include "app/Tray.h"

#include "app/Navigator.h"
#include "app/PauseKey.h"
#include "app/core/SetCore.h"
#include "db/Database.h"
#include "db/Options.h"
#include "display/Overlay.h"
#include "display/VLQ_M.h"
#include "display/logic/FlashLimit.h"
#include "frame/logic/FrameSettings.h"
#include "platform/AppContext.h"
#include "platform/Dialogs.h"
#include "platform/Program.h"
#include "platform/Runtime.h"

#include <QActionGroup>
#include <QGuiApplication>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QSystemTrayIcon>

#include <cstdio>

namespace vlq {

namespace {

const int kOpacities[] = {20, 40, 60, 80, 100};
const double kFlashRates[] = {1, 2, 3};

QIcon trayIcon()
{
    // Rings like the display's, in its two sample colours.
    QPixmap pm(32, 32);
    // A new pixmap has undefined contents, so it is cleared before the rings go on.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // Radii 15, 11, 7 and 3, red and blue in turn; the larger discs come first, so each smaller
    // one leaves a ring of 4 pixels showing.
    for (int r = 15, i = 0; r > 2; r -= 4, ++i) {
        p.setBrush(i % 2 ? QColor(0, 0, 255) : QColor(255, 0, 0));
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPointF(16, 16), r, r);
    }
    return QIcon(pm);
}

class Companion final : public QObject
{
public:
    explicit Companion(const CompanionStart &start) : m_start(start)
    {
        try {
            auto db = openProgramDatabase();
            m_settings = readCompanionSettings(*db);
        } catch (const SqlError &) {
            // A database that cannot be read leaves every option off.
        }
        // A rate of 0 or less means that the command line gave none; otherwise the stored limit
        // must not replace it.
        if (m_start.commandLineFlashRate <= 0 && m_settings.flashLimit)
            changeMaxFlashRate(m_settings.flashRate);
        if (m_settings.overlay) applyOverlayNow();
        m_pauseKey = grabPauseKey([this] { togglePause(); });
        if (QSystemTrayIcon::isSystemTrayAvailable()) makeTray();
    }
    ~Companion() override
    {
        // The key's callback uses this object, so it goes before the members do.
        releasePauseKey();
        if (m_tray) m_tray->hide();
    }

private:
    void makeTray()
    {
        m_menu = std::make_unique<QMenu>();
        m_pause = m_menu->addAction(QStringLiteral("一時停止"), this, [this] { togglePause(); });
        m_menu->addAction(QStringLiteral("設定"), this, [] {
            if (Form1 *f = VLQ_M())
                f->Command2_Click();
            else
                showMDIForm1();
        });
        m_menu->addSeparator();
        // The action runs on the user's click and not on setChecked, so ticking the stored state
        // below writes nothing to the database.
        m_overlay = m_menu->addAction(QStringLiteral("オーバーレイ表示"), this, [this](bool on) {
            m_settings.overlay = on;
            store(option::Overlay, on ? 1 : 0);
            applyOverlayNow();
        });
        m_overlay->setCheckable(true);
        m_overlay->setChecked(m_settings.overlay);
        QMenu *opacity = m_menu->addMenu(QStringLiteral("オーバーレイの不透明度"));
        // The group keeps one entry ticked at a time. A stored value that is not in kOpacities
        // leaves them all without a tick.
        auto *opacities = new QActionGroup(opacity);
        for (int o : kOpacities) {
            QAction *a = opacity->addAction(QStringLiteral("%1 %").arg(o), this, [this, o] {
                m_settings.opacity = o;
                store(option::Opacity, o);
                // With the overlay off the opacity is just kept until it is switched on.
                if (m_settings.overlay) applyOverlayNow();
            });
            a->setCheckable(true);
            a->setChecked(o == m_settings.opacity);
            opacities->addAction(a);
        }
        if (QGuiApplication::screens().size() > 1) {
            QMenu *screens = m_menu->addMenu(QStringLiteral("オーバーレイの画面"));
            auto *group = new QActionGroup(screens);
            for (QScreen *s : QGuiApplication::screens()) {
                // The name is kept rather than the QScreen, which Qt deletes when the screen is
                // unplugged.
                const QString name = s->name();
                QAction *a = screens->addAction(name, this, [this, name] {
                    m_settings.screen = name;
                    storeText(option::Screen, name);
                    if (m_settings.overlay) applyOverlayNow();
                });
                a->setCheckable(true);
                // An empty name stands for the primary screen, so its entry gets the tick.
                a->setChecked(name == m_settings.screen || (m_settings.screen.isEmpty() &&
                                                            s == QGuiApplication::primaryScreen()));
                group->addAction(a);
            }
        }
        m_flash = m_menu->addAction(QStringLiteral("点滅制限"), this, [this](bool on) {
            m_settings.flashLimit = on;
            store(option::FlashLimit, on ? 1 : 0);
            applyFlashLimit();
        });
        m_flash->setCheckable(true);
        m_flash->setChecked(m_settings.flashLimit || m_start.commandLineFlashRate > 0);
        QMenu *rates = m_menu->addMenu(QStringLiteral("点滅制限の回数"));
        auto *rateGroup = new QActionGroup(rates);
        for (double r : kFlashRates) {
            QAction *a = rates->addAction(QStringLiteral("毎秒%1回").arg(r), this, [this, r] {
                m_settings.flashRate = r;
                store(option::FlashRate, r);
                applyFlashLimit();
            });
            a->setCheckable(true);
            a->setChecked(r == m_settings.flashRate);
            rateGroup->addAction(a);
        }
        m_menu->addSeparator();
        m_autostart = m_menu->addAction(QStringLiteral("ログイン時に起動"), this, [this](bool on) {
            QString error;
            if (!setAutostart(on, m_start.startedAs, &error)) {
                MsgBox(QStringLiteral("ﾛｸﾞｲﾝ時の起動を設定できませんでした") +
                       QStringLiteral("\r\n") + error);
                // The tick has already changed with the click; it is put back and nothing is
                // stored, so the option does not claim a change that failed.
                m_autostart->setChecked(!on);
                return;
            }
            m_settings.autostart = on;
            store(option::Autostart, on ? 1 : 0);
        });
        m_autostart->setCheckable(true);
        m_autostart->setChecked(m_settings.autostart);
        m_menu->addSeparator();
        m_menu->addAction(QStringLiteral("終了"), this, [] {
            // As the close box: the display saves its place and the program ends.
            if (Form1 *f = VLQ_M()) {
                G.SUSPEND_FLAG = 0;
                f->close();
            } else {
                endProgram(0);
            }
        });
        connect(m_menu.get(), &QMenu::aboutToShow, this, [this] { refresh(); });

        m_tray = std::make_unique<QSystemTrayIcon>(trayIcon());
        m_tray->setContextMenu(m_menu.get());
        refresh();
        m_tray->show();
        // Nothing here is told when the message or its part changes, so the tooltip is polled once
        // a second.
        m_tooltipTimer.setOnTick([this] { refresh(); });
        m_tooltipTimer.setInterval(1000);
        m_tooltipTimer.setEnabled(true);
    }

    void refresh()
    {
        Form1 *f = VLQ_M();
        const bool paused = f && f->isPaused();
        m_pause->setText(paused ? QStringLiteral("再開") : QStringLiteral("一時停止"));
        m_pause->setEnabled(f != nullptr);
        QString tip = QStringLiteral("Velquin");
        if (f && !G.CUR_MES.isEmpty()) {
            tip += QStringLiteral(" - ") + G.CUR_MES;
            if (!G.PART_TITLE.isEmpty()) tip += QStringLiteral(" (") + G.PART_TITLE + u')';
        }
        if (paused) tip += QStringLiteral(" 一時停止中");
        // Set on a change only, so the timer does not bother the tray each second.
        if (m_tray && m_tray->toolTip() != tip) m_tray->setToolTip(tip);
    }

    void togglePause()
    {
        Form1 *f = VLQ_M();
        if (!f) return;
        if (f->isPaused())
            f->resume();
        else
            f->pause();
        // The Pause key also works without a tray; then m_pause is null and refresh() would fail
        // on it.
        if (m_tray) refresh();
    }

    void applyOverlayNow()
    {
        if (Form1 *f = VLQ_M())
            applyOverlay(*f, m_settings.overlay, m_settings.opacity, m_settings.screen);
    }

    void applyFlashLimit()
    {
        if (m_start.commandLineFlashRate > 0) return; // the command line's limit stays
        // 0 lifts the limit: a stored rate of 2 with flashLimit off gives 0, and the 2 comes back
        // when the limit is switched on.
        changeMaxFlashRate(m_settings.flashLimit ? m_settings.flashRate : 0);
    }

    // Callers have changed m_settings first, so after a failed write the choice still holds for
    // this run.
    void storeText(const QString &key, const QString &value)
    {
        try {
            auto db = openProgramDatabase();
            Options(*db).setText(key, value);
        } catch (const SqlError &e) {
            showDbError(QStringLiteral("設定を保存できませんでした"), e);
        }
    }
    void store(const QString &key, double value) { storeText(key, QString::number(value)); }

    CompanionStart m_start;
    CompanionSettings m_settings;
    bool m_pauseKey = false;
    std::unique_ptr<QMenu> m_menu;
    // Declared after the menu so that it is destroyed first: the icon points to the menu without
    // owning it.
    std::unique_ptr<QSystemTrayIcon> m_tray;
    QAction *m_pause = nullptr, *m_overlay = nullptr, *m_flash = nullptr, *m_autostart = nullptr;
    VbTimer m_tooltipTimer;
};

std::unique_ptr<Companion> g_companion;

} // namespace

void startCompanion(const CompanionStart &start)
{
    // A second start while one runs is ignored, along with its values.
    if (!g_companion) g_companion = std::make_unique<Companion>(start);
}

void stopCompanion()
{
    g_companion.reset();
}

} // namespace vlq
