/*
 * Plays a named cue from the resources and reads a cue file's bytes from them.
 */
#include "platform/LiveSoundPlayer.h"

#include <QFile>
#include <QSoundEffect>
#include <QUrl>

SoundPlayer::Playing LiveSoundPlayer::play(const std::string& name, const std::shared_ptr<const std::string>& bytes)
{
    // The bytes only gate the play: missing or empty bytes give no effect, and the sound itself is
    // loaded from the resource URL by name.
    if (!bytes || bytes->empty()) return nullptr;
    auto effect = std::make_shared<QSoundEffect>();
    effect->setSource(QUrl(QStringLiteral("qrc:/sounds/%1.wav").arg(QString::fromStdString(name))));
    // The sample loads asynchronously; play() waits for it. No volume is set:
    // the system's applies.
    effect->play();
    return effect;
}

std::optional<std::string> LiveSoundPlayer::readCue(const std::string& name)
{
    QFile file(QStringLiteral(":/sounds/%1.wav").arg(QString::fromStdString(name)));
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray bytes = file.readAll();
    // An empty resource file counts as absent.
    if (bytes.isEmpty()) return std::nullopt;
    return bytes.toStdString();
}
