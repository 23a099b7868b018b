#pragma once

#include <QString>

namespace vlq {

// The wave-audio device of the display window: opened once, plays a named
// .WAV without waiting for its end, closed at the end.
class WavePlayer
{
public:
    virtual ~WavePlayer() = default;
    virtual void open() = 0;
    // Plays the file once. A relative name is found beside the database.
    // A missing or unreadable file, or no audio device, plays nothing.
    virtual void play(const QString &fileName) = 0;
    virtual void close() = 0;
};

} // namespace vlq
