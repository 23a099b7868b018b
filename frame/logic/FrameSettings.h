#pragma once

// What the frame window keeps in the database: its own place in 設定2, and at
// its close the chosen message and schedule switch in 設定. No widgets here.

#include <QString>

#include <optional>

namespace vlq {

class SqlError;

struct FramePlace
{
    double left = 0, top = 0, width = 0, height = 0; // twips, outer
};

// A stored position off the screen (negative or beyond its size) becomes 0 on that axis.
FramePlace clampFramePlace(FramePlace stored, double screenWidth, double screenHeight);

// Reads the frame's row of 設定2 and sets STEP_TIME; re-creates a missing table with
// its default row (after saying so). nullopt when the frame cannot open: the message
// was shown, and either the program's end requested or, when another program holds
// the database (*busy set), the frame is just not opened now.
std::optional<FramePlace> loadFramePlace(double screenWidth, double screenHeight,
                                         bool *busy = nullptr);

enum class FrameClose {
    Saved,     // 設定 and 設定2 written
    NoMessage, // the chosen message has no steps, others have: told, nothing written
    Failed,    // the engine refused: its error shown, nothing written, the user stays
    LeftUnsaved, // the engine refused, and the user chose to leave without saving
};

// The checks and writes of the frame's close, all in one transaction.
FrameClose saveFrameClose(const FramePlace &place);

// A failed action in the program's words: what failed, then the engine's reason on
// a 詳細 line, or that another program holds the database.
QString failureText(const QString &what, const SqlError &error);

// Shows failureText in a box; a busy database only once per user action.
void showDbError(const QString &what, const SqlError &error);

} // namespace vlq
