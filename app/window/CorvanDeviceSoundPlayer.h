#ifndef CORVANDEVICESOUNDPLAYER_H
#define CORVANDEVICESOUNDPLAYER_H

#include "CorvanSoundPlayer.h"
#include "OvSoundFilePlayer.h"

class OvAudioHost;

/// The program's sound player: plays the application's sound files on the
/// default output device through the audio layer (OvSoundFilePlayer), on a
/// thread of its own, so that neither the GUI thread nor a robot's loop ever
/// waits for the device. It is the application's player for as long as it
/// lives, and the main function makes it before the main window:
///
///   CorvanDeviceSoundPlayer sounds;           // CorvanSoundPlayer::getIt() now plays
///
/// It answers that it can play: whether there is a device is found out
/// without the caller, at each sound; where there is none nothing plays and
/// one log line says so. Made and destroyed on the GUI thread.
class CorvanDeviceSoundPlayer : public CorvanSoundPlayer
{
public:
  /// The host reached for the device (not owned); null: the process's.
  explicit CorvanDeviceSoundPlayer(OvAudioHost *host = nullptr);
  ~CorvanDeviceSoundPlayer() override;

  CorvanDeviceSoundPlayer(const CorvanDeviceSoundPlayer &) = delete;
  CorvanDeviceSoundPlayer &operator=(const CorvanDeviceSoundPlayer &) = delete;

  bool isAvailable() const override;
  void play(const QString &fileName) override;

  /// The player of the files, for what it has played.
  OvSoundFilePlayer &filePlayer() { return myFilePlayer; }

private:
  OvSoundFilePlayer myFilePlayer;
};

#endif // CORVANDEVICESOUNDPLAYER_H
