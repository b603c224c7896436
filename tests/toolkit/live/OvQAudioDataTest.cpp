/*
 * Checks the audio data object on its own: what the base class answers by default, that its
 * getters take a lock of their own, and how the listening and talking states are set, remembered
 * and restored. Two small subclasses open up what the tests need, one switching on a single
 * capability and one reading the remembered states. Where notices are counted, the setters run on
 * a worker thread and the GUI loop is pumped afterwards, because a notice is posted and not
 * delivered inside the setter.
 */
#include "OvQAudioData.h"

#include "WorkerThreadSetters.h"

#include <gtest/gtest.h>

namespace {

/// Audio data whose only capability is the local mixer.
class MixerOnlyAudioData : public OvQAudioData
{
public:
  using OvQAudioData::OvQAudioData;
  bool hasLocalMixer() override { return true; }
};

/// Exposes the remembered states.
class PeekAudioData : public OvQAudioData
{
public:
  using OvQAudioData::OvQAudioData;
  bool wasListening() const { return myWasListening; }
  bool wasTalking() const { return myWasTalking; }
};

TEST(OvQAudioDataTest, InertDefaults)
{
  OvQAudioData audio(5);
  EXPECT_EQ(audio.objectName(), QStringLiteral("Audio Data"));
  EXPECT_EQ(audio.robotId(), 5);
  EXPECT_FALSE(audio.isPausable());
  EXPECT_FALSE(audio.isListening());
  EXPECT_FALSE(audio.isTalking());
  using Query = bool (OvQAudioData::*)();
  const Query queries[] = {
    &OvQAudioData::canListen,           &OvQAudioData::canTalk,
    &OvQAudioData::canSetVolume,        &OvQAudioData::canSetRecordLevel,
    &OvQAudioData::hasLocalMixer,       &OvQAudioData::hasAuxSounds,
    &OvQAudioData::canBoostListenLevel, &OvQAudioData::canBoostTalkLevel,
    &OvQAudioData::isListeningSupported, &OvQAudioData::isTalkingSupported,
    &OvQAudioData::isLocalAudioOpen,    &OvQAudioData::hasVolumeControl,
    &OvQAudioData::hasMicrophoneButton,
  };
  for (Query query : queries)
    EXPECT_FALSE((audio.*query)());
  using Level = float (OvQAudioData::*)();
  for (Level level : {&OvQAudioData::getLocalVolume, &OvQAudioData::getLocalRecordLevel,
                      &OvQAudioData::getServerVolume, &OvQAudioData::getServerRecordLevel})
    EXPECT_FLOAT_EQ((audio.*level)(), -1.0f);
  // The level setters of the base store nothing.
  audio.setLocalVolume(0.5f);
  audio.setServerRecordLevel(0.5f);
  EXPECT_FLOAT_EQ(audio.getLocalVolume(), -1.0f);
  EXPECT_FLOAT_EQ(audio.getServerRecordLevel(), -1.0f);
}

TEST(OvQAudioDataTest, OwnMutex)
{
  OvQAudioData audio(1);
  OvQAudioData other(2);
  // With a shared mutex, a long access to one object would hold up the readers of the other.
  EXPECT_NE(audio.getMutex(), other.getMutex());
  EXPECT_TRUE(accessWaitsForLock(audio, [&] { audio.isListening(); }));
  EXPECT_TRUE(accessWaitsForLock(audio, [&] { audio.isTalking(); }));
}

TEST(OvQAudioDataTest, VolumeControlFromAnyLevel)
{
  MixerOnlyAudioData audio(1);
  // The bare base answers false here, so one capability alone is enough to turn the answer.
  EXPECT_TRUE(audio.hasVolumeControl());
}

TEST(OvQAudioDataTest, EverySetNotifiesAndABurstFolds)
{
  PeekAudioData audio(1);
  EmissionCounter changed(&audio, &OvQDataSubject::dataChanged);
  callOnWorkerAndPump([&] { audio.setListening(true); });
  EXPECT_EQ(changed.take(), 1);
  // The same value again still notifies.
  callOnWorkerAndPump([&] { audio.setListening(true); });
  EXPECT_EQ(changed.take(), 1);
  EXPECT_TRUE(audio.isListening());
  // Each set remembers the state before it. After the first set that was the initial false; the
  // second set found true and remembered that.
  EXPECT_TRUE(audio.wasListening());

  // Three sets run before the GUI loop gets its turn, so their notices fold into one.
  callOnWorkerAndPump([&] {
    audio.setTalking(true);
    audio.setTalking(false);
    audio.setListening(false);
  });
  EXPECT_EQ(changed.take(), 1);
  EXPECT_FALSE(changed.wasOffGuiThread());
}

TEST(OvQAudioDataTest, RestoreGoesBackBeforeTheLastSet)
{
  PeekAudioData audio(1);
  audio.setTalking(true);
  audio.restoreTalking();
  EXPECT_FALSE(audio.isTalking());
  // Restoring swaps the two values: after the set they are true and remembered false, after the
  // restore false and remembered true.
  EXPECT_TRUE(audio.wasTalking());

  audio.setListening(true);
  audio.setListening(false);
  audio.restoreListening();
  // The sets leave false with true remembered, so the swap gives true with false remembered.
  EXPECT_TRUE(audio.isListening());
  EXPECT_FALSE(audio.wasListening());
  pumpGuiLoop();
}

} // namespace
