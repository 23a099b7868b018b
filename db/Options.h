#pragma once

// The program's own options (tray, overlay, flash limit, start at login), kept as
// key/value rows in a table of their own beside the old tables. Reading never
// changes the file: a database without the table reads the defaults, and the
// table is made at the first change of an option.

#include <QString>

#include <memory>
#include <optional>

namespace vlq {

class Database;

namespace option {
inline const QString Overlay = QStringLiteral("overlay");
inline const QString Opacity = QStringLiteral("overlay_opacity");
inline const QString Screen = QStringLiteral("overlay_screen");
inline const QString FlashLimit = QStringLiteral("flash_limit");
inline const QString FlashRate = QStringLiteral("flash_limit_rate");
inline const QString Autostart = QStringLiteral("autostart");
} // namespace option

class Options
{
public:
    explicit Options(Database &db) : m_db(db) {}

    // The stored text of a key; nothing when the key or the table is missing.
    std::optional<QString> text(const QString &key);
    bool flag(const QString &key, bool fallback);
    // A whole number clamped to lo..hi; a value that is not one reads as fallback.
    int number(const QString &key, int fallback, int lo, int hi);
    double real(const QString &key, double fallback, double lo, double hi);

    // Each throws SqlError when the change cannot be stored.
    void setText(const QString &key, const QString &value);
    void setFlag(const QString &key, bool on)
    {
        setText(key, on ? QStringLiteral("1") : QStringLiteral("0"));
    }
    void setNumber(const QString &key, double value) { setText(key, QString::number(value)); }

private:
    Database &m_db;
};

// What the companion features are set to, read in one go.
struct CompanionSettings
{
    bool overlay = false;
    int opacity = 60; // per cent, 20..100
    QString screen;   // QScreen::name(); empty: the primary screen
    bool flashLimit = false;
    double flashRate = 3; // flashes per second
    bool autostart = false;
};
CompanionSettings readCompanionSettings(Database &db);

} // namespace vlq
