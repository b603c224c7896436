/*
 * Registers itself as the application's sound player and hands each file name, in the file
 * system's encoding, to myFilePlayer.
 */
#include "CorvanDeviceSoundPlayer.h"

#include <QFile>

CorvanDeviceSoundPlayer::CorvanDeviceSoundPlayer(OvAudioHost *host) : myFilePlayer(host)
{
  CorvanSoundPlayer::setIt(this);
}

CorvanDeviceSoundPlayer::~CorvanDeviceSoundPlayer()
{
  // A player registered since then stays in place.
  if (CorvanSoundPlayer::getIt() == this)
    CorvanSoundPlayer::setIt(nullptr);
}

bool CorvanDeviceSoundPlayer::isAvailable() const
{
  return true;
}

void CorvanDeviceSoundPlayer::play(const QString &fileName)
{
  myFilePlayer.play(QFile::encodeName(fileName).toStdString());
}
