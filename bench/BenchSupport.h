#pragma once

// Clocks and a silent sound device shared by the benchmark programs.

#include "platform/WavePlayer.h"

#include <ctime>
#include <sys/resource.h>

namespace vlq::bench {

// Wall time, ms, from a clock that never jumps.
inline double monoMs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) * 1000.0 + double(ts.tv_nsec) / 1e6;
}

// Processor time of the process so far, user and system, s.
inline double cpuSeconds()
{
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    return double(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) +
           double(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
}

// Plays nothing: the figures leave the sound out.
struct Silent final : WavePlayer
{
    void open() override {}
    void play(const QString &) override {}
    void close() override {}
};

} // namespace vlq::bench
