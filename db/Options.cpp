/*
 * Stores options as text rows and turns them back into typed values, with a fallback whenever the
 * table, the key or a usable value is absent. The typed readers go through text(), and setText()
 * makes the table in the same transaction as the row.
 */
#include "db/Options.h"

#include "db/Database.h"
#include "db/Tables.h"

#include <algorithm>
#include <cmath>

namespace vlq {

std::optional<QString> Options::text(const QString &key)
{
    if (!m_db.hasTable(T_OPTIONS)) return std::nullopt;
    const auto rows = m_db.select(
        QStringLiteral("SELECT 値 FROM ") + T_OPTIONS + QStringLiteral(" WHERE キー = ? ;"), {key});
    if (rows.isEmpty()) return std::nullopt;
    return rows.first().value(0).toString();
}

bool Options::flag(const QString &key, bool fallback)
{
    const auto v = text(key);
    if (!v) return fallback;
    if (*v == QStringLiteral("1")) return true;
    if (*v == QStringLiteral("0")) return false;
    return fallback;
}

int Options::number(const QString &key, int fallback, int lo, int hi)
{
    const auto v = text(key);
    bool ok = false;
    // A missing key leaves ok false, like text that is no number, and gives the fallback
    // unclamped. For the opacity, limits of 20 to 100 turn "150" into 100, and "abc" gives the
    // default 60.
    const int n = v ? v->trimmed().toInt(&ok) : 0;
    return ok ? std::clamp(n, lo, hi) : fallback;
}

double Options::real(const QString &key, double fallback, double lo, double hi)
{
    const auto v = text(key);
    bool ok = false;
    const double n = v ? v->trimmed().toDouble(&ok) : 0;
    return ok && std::isfinite(n) ? std::clamp(n, lo, hi) : fallback;
}

void Options::setText(const QString &key, const QString &value)
{
    m_db.transaction([&] {
        m_db.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS ") + T_OPTIONS +
                  QStringLiteral(" (キー TEXT PRIMARY KEY NOT NULL, 値 TEXT NOT NULL) ;"));
        m_db.exec(QStringLiteral("INSERT OR REPLACE INTO ") + T_OPTIONS +
                      QStringLiteral(" (キー, 値) VALUES (?, ?) ;"),
                  {key, value});
    });
}

CompanionSettings readCompanionSettings(Database &db)
{
    Options o(db);
    CompanionSettings s;
    // The struct's own initial values serve as the fallbacks, so the defaults are kept in one
    // place.
    s.overlay = o.flag(option::Overlay, s.overlay);
    s.opacity = o.number(option::Opacity, s.opacity, 20, 100);
    s.screen = o.text(option::Screen).value_or(QString());
    s.flashLimit = o.flag(option::FlashLimit, s.flashLimit);
    s.flashRate = o.real(option::FlashRate, s.flashRate, 0.1, 100);
    s.autostart = o.flag(option::Autostart, s.autostart);
    return s;
}

} // namespace vlq
