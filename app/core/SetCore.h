#pragma once

// Program-wide state and the routines that several windows share.
//
// Data path: Velquin.MDB (db/) -> the loaded component message below (filled
// by the display window, display/) -> the display window's timers and its own
// state (display/logic/DisplayState.h), which show items and draw behind them.
// The settings screens (screens/, frame/) edit the database and hand over
// to each other through the hand-over variables below (the windows themselves
// through app/Navigator).

#include "db/Database.h"
#include "db/FailureText.h"
#include "db/Tables.h"

#include <QString>

#include <array>
#include <memory>

namespace vlq {

struct ProgramVars
{
    // Hand-over between windows: each is written by one window and read by another
    // (or kept across a window's reload).
    QString CUR_MES;
    QString CUR_MES_READING;
    QString CUR_PART;
    QString CUR_ORDER;
    double SCHEDULE_MODE = 0;
    int SUSPEND_FLAG = 0;
    double STEP_TIME = 0;
    int ITEM_INDEX = 0;
    QString ACTIVE_TITLE;
    int PICTURE_SLOT = 0;
    int MEDIA_KIND = 0;
    QString PICTURE_PATH;
    QString SEL_TITLE, SEL_START, SEL_END;
    double PICTURE_OFFSET_X = 0;
    double PICTURE_OFFSET_Y = 0;

    // The loaded component message: filled by the display, and by the component
    // message screen while it edits one (its background and gradations). The text
    // size range is TEXT_SIZE_MIN/MAX: SIZE_MAX is a macro of the C library.
    double TEXT_SIZE_MIN = 10;
    double TEXT_SIZE_MAX = 20;
    double SHOW_INTERVAL = 0;
    double SHOW_TIME = 0;
    std::array<long long, 5> COLORS{};
    std::array<QString, 20> ITEM_TEXT;
    std::array<QString, 20> ITEM_IS_PICTURE;
    std::array<double, 20> ITEM_WIDTH{};
    std::array<double, 20> ITEM_HEIGHT{};
    QString DISC_KIND;
    QString SOUND_FILE;
    QString SOUND_INTERVAL;
    QString SPIRAL_GRADATION;
    QString GRADATION_STEP;
    QString MESSAGE_GRADATION;
    QString PART_TITLE;
};

// The one instance every window sees.
extern ProgramVars G;

// Back to the values a fresh program starts with (tests).
void resetProgramVars();

// The names of the database file and its tables are constants of db/Tables.h.

// Opens DB_FILE for one action; the one way the program opens it. Throws
// SqlError when it cannot: its text is openFailureText's.
std::unique_ptr<Database> openProgramDatabase();
// The same for a load that cannot go on without it: when the file cannot be
// opened, the box says why and the result is nullptr.
std::unique_ptr<Database> openOrSay();

// A user action (a click, a key, a close) begins. Within one action a busy database
// is told once (noteBusyTold); after that the action's statements do not wait again.
void beginUserAction();
bool busyToldInThisAction();
void noteBusyTold();

// Number of rows of a table (the table name is one of db/Tables.h, never from input).
long long CNT_ROWS(const QString &file, const QString &table);

// Number of steps of a message; re-creates a missing message table first (and a
// missing schedule with it). Throws SqlError when the database fails.
void CNT_STEPS(const QString &group, long long &count);

// 1 when the text holds ' or | (and the message was shown), else 0.
int CHK_TEXT(const QString &text);

// Bytes of the text in code page 932: ASCII and half-width katakana 1, others 2.
long long STR_LEN(const QString &text);
QString STR_LEFT(const QString &text, long long n);
QString STR_RIGHT(const QString &text, long long n);
QString STR_MID(const QString &text, long long start, long long length);

} // namespace vlq
