#include "CorvanSoundPlayer.h"

namespace
{
/// The platform's player where no sound library is built in: it cannot
/// play, and says so.
class SilentSoundPlayer : public CorvanSoundPlayer
{
public:
  bool isAvailable() const override { return false; }
  void play(const QString &) override {}
};
} // namespace

CorvanSoundPlayer *CorvanSoundPlayer::ourPlayer = nullptr;

CorvanSoundPlayer::~CorvanSoundPlayer() = default;

CorvanSoundPlayer *CorvanSoundPlayer::getIt()
{
  if (ourPlayer != nullptr)
    return ourPlayer;
  static SilentSoundPlayer silentPlayer;
  return &silentPlayer;
}

void CorvanSoundPlayer::setIt(CorvanSoundPlayer *player)
{
  ourPlayer = player;
}
