#ifndef CORVANSOUNDPLAYER_H
#define CORVANSOUNDPLAYER_H

#include <QString>

/// Plays the application's sound files (the delivery pane's arrival and
/// availability sound). Qt 6 has no QSound, so the application asks this one
/// small interface, and whoever can play sounds installs a player:
///
///   CorvanSoundPlayer *player = CorvanSoundPlayer::getIt();
///   if (player->isAvailable() && QFileInfo::exists(file))
///     player->play(file);
///
/// The program installs CorvanDeviceSoundPlayer, which plays on the sound
/// device, at start-up. Until a player is installed a silent one answers: it
/// cannot play anything (isAvailable() false, play() does nothing). Tests
/// install a recorder with setIt(). GUI thread only.
class CorvanSoundPlayer
{
public:
  virtual ~CorvanSoundPlayer();

  /// Whether this player can play sounds at all.
  virtual bool isAvailable() const = 0;
  /// Starts the sound file playing once; returns at once.
  virtual void play(const QString &fileName) = 0;

  /// The installed player, else the platform's (never null).
  static CorvanSoundPlayer *getIt();
  /// Installs a player (not owned; it must outlive its use); null puts the
  /// platform's back.
  static void setIt(CorvanSoundPlayer *player);

private:
  static CorvanSoundPlayer *ourPlayer;
};

#endif // CORVANSOUNDPLAYER_H
