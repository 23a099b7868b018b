#pragma once

#include "platform/MediaFile.h"
#include "platform/WavePlayer.h"

#include <QHash>

#include <functional>
#include <memory>

class QSoundEffect;

namespace vlq {

// Plays through Qt Multimedia. The sound effects are made on first use and
// stopped before the program ends (quitting while one plays can abort inside
// the sound server's client library).
class QtWavePlayer final : public WavePlayer
{
public:
    ~QtWavePlayer() override;
    void open() override;
    void play(const QString &fileName) override;
    void close() override;

    static QString resolve(const QString &fileName); // absolute path beside the database

private:
    void forget(const QString &path);

    bool m_open = false;
    QHash<QString, QSoundEffect *> m_effects;
    SoundFiles m_files;
    int m_reads = 0;
};

// The sound device of the windows that play sounds (the display, the file choice),
// made as each window is made or loads: the application context's, else this one.
std::unique_ptr<WavePlayer> makeWavePlayer();

} // namespace vlq
