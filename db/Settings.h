#pragma once

// The settings rows: 設定 (the display window and the message it plays) and
// 設定2 (the frame window).

#include <QString>

#include <optional>

namespace vlq {

class Database;

// The first row of a settings table, each text without the blanks at its ends.
struct SettingsRow
{
    QString left, top, width, height; // twips of the window's outer place
    QString schedule;                 // 1: the schedule chooses the message
    QString mes;                      // 設定: the message; 設定2: the frame's own number
};

// nullopt when the table has no row. Throws SqlError (also for a missing table).
std::optional<SettingsRow> readSettings(Database &db, const QString &table);

// Stores a window's outer place (whole twips) in every row of the table.
void storeWindowPlace(Database &db, const QString &table, long long left, long long top,
                      long long width, long long height);

// Stores the message the display plays and whether the schedule chooses it (設定).
void storeChoice(Database &db, const QString &message, long long schedule);

} // namespace vlq
