#ifndef TOLVANE_TESTS_APP_RECORDINGSOUNDPLAYER_H
#define TOLVANE_TESTS_APP_RECORDINGSOUNDPLAYER_H

#include "CorvanSoundPlayer.h"

#include <QString>
#include <QStringList>

/// A sound player that plays nothing and records every file it is asked to
/// play, in order. It is the application's player for as long as it lives
/// (the platform's comes back afterwards); made unavailable, it answers as a
/// platform without sound does.
///
///   RecordingSoundPlayer sounds;
///   ... the pane plays ...
///   EXPECT_EQ(sounds.played.size(), 1);
class RecordingSoundPlayer : public CorvanSoundPlayer
{
public:
  explicit RecordingSoundPlayer(bool isAvailable = true) : myIsAvailable(isAvailable)
  {
    CorvanSoundPlayer::setIt(this);
  }
  ~RecordingSoundPlayer() override { CorvanSoundPlayer::setIt(nullptr); }

  RecordingSoundPlayer(const RecordingSoundPlayer &) = delete;
  RecordingSoundPlayer &operator=(const RecordingSoundPlayer &) = delete;

  bool isAvailable() const override { return myIsAvailable; }
  void play(const QString &fileName) override { played << fileName; }

  QStringList played;

private:
  bool myIsAvailable;
};

#endif // TOLVANE_TESTS_APP_RECORDINGSOUNDPLAYER_H
