#include "platform/qt/QtWavePlayer.h"

#include "platform/AppContext.h"

#include <QDir>
#include <QFileInfo>
#include <QSoundEffect>
#include <QUrl>

namespace vlq {

QtWavePlayer::~QtWavePlayer() { close(); }

void QtWavePlayer::open() { m_open = true; }

QString QtWavePlayer::resolve(const QString &fileName)
{
    if (fileName.isEmpty())
        return {};
    // The database is opened by its bare name, so "beside the database" is the current folder.
    return QFileInfo(QDir::current(), fileName).absoluteFilePath();
}

void QtWavePlayer::play(const QString &fileName)
{
    if (!m_open)
        return;
    const QString path = resolve(fileName);
    const SoundFiles::Use use = m_files.check(path);
    if (use == SoundFiles::Use::None) {
        forget(path);
        return;
    }
    if (use == SoundFiles::Use::Reload) forget(path);
    QSoundEffect *&effect = m_effects[path];
    if (!effect) {
        effect = new QSoundEffect;
        // The effect's samples are kept by their address: a changed file gets a new one.
        QUrl source = QUrl::fromLocalFile(path);
        source.setFragment(QString::number(++m_reads));
        effect->setSource(source);
    }
    if (effect->status() == QSoundEffect::Error)
        return;
    // The old device restarted a sound that was asked for again.
    effect->stop();
    effect->play();
}

void QtWavePlayer::forget(const QString &path)
{
    if (QSoundEffect *effect = m_effects.take(path)) {
        effect->stop();
        delete effect;
    }
}

void QtWavePlayer::close()
{
    for (QSoundEffect *effect : std::as_const(m_effects)) {
        effect->stop();
        delete effect;
    }
    m_effects.clear();
    m_open = false;
}

std::unique_ptr<WavePlayer> makeWavePlayer()
{
    const auto &make = appContext().makeWavePlayer;
    return make ? make() : std::make_unique<QtWavePlayer>();
}

} // namespace vlq
