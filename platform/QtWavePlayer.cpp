#include "platform/QtWavePlayer.h"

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
    const QFileInfo info(QDir::current(), fileName);
    if (!info.isFile() || !info.isReadable())
        return {};
    return info.absoluteFilePath();
}

void QtWavePlayer::play(const QString &fileName)
{
    if (!m_open)
        return;
    const QString path = resolve(fileName);
    if (path.isEmpty())
        return;
    QSoundEffect *&effect = m_effects[path];
    if (!effect) {
        effect = new QSoundEffect;
        effect->setSource(QUrl::fromLocalFile(path));
    }
    if (effect->status() == QSoundEffect::Error)
        return;
    // The old device restarted a sound that was asked for again.
    effect->stop();
    effect->play();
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

} // namespace vlq
