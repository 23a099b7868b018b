#pragma once

// What the display window and its drawing share while it plays: owned by the
// window (display/VLQ_M) and handed to the drawing by reference. No other window
// reads or writes it; what windows hand to each other stays in G (app/core/SetCore.h).

#include <QString>

#include <array>

namespace vlq {

struct DisplayState
{
    int STEP_INDEX = 0;
    int STEP_COUNT = 0;
    int STOP_FLAG = 0;
    int SHOW_BUSY = 0;
    int DRAW_BUSY = 0;
    int SHOW_WAIT = 0;
    int BLINK_PHASE = 0;
    double FONT_SIZE = 0;
    long long SPIRAL_COLOR1 = 0;
    long long SPIRAL_COLOR2 = 0;
    long long TEXT_COLOR = 0;
    long long CENTER_X = 0;
    long long CENTER_Y = 0;
    double SPIRAL_EXTENT = 0;
    int RING_PHASE = 0;
    double HEADING = 0;
    std::array<int, 3> GRAD_TARGET1{};
    std::array<int, 3> GRAD_TARGET2{};
    std::array<int, 4> GRAD_LEVEL1{};
    std::array<int, 4> GRAD_LEVEL2{};
    QString CAPTION_SUFFIX;
    std::array<QString, 101> SCHED_TITLE;
    std::array<QString, 101> SCHED_START;
    std::array<QString, 101> SCHED_END;
    QString ACTIVE_START;
    QString ACTIVE_END;
};

} // namespace vlq
