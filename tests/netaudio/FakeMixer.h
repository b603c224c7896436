#ifndef TOLVANE_TESTS_FAKEMIXER_H
#define TOLVANE_TESTS_FAKEMIXER_H

// A mixer without hardware, for the netaudio tests.
//
//   auto levels = std::make_shared<FakeMixerLevels>();
//   levels->hasInputGain = true;                   // the channels the device has
//   host.mixer = levels;                           // FakeAudioHost hands out FakeMixers over it
//   device.getRecordLevel();                       // reads levels->inputGain
//   EXPECT_EQ(levels->closes, 1);                  // after closeMixer()
//
// Every FakeMixer made over the same levels shares them; the test keeps the levels
// and reads or changes them at any time. A channel the device lacks reads as 0 and
// ignores writes, as a failed read on a real mixer does.

#include <memory>

#include "OvAudioMixer.h"

struct FakeMixerLevels
{
  float master = 0.0f;
  float recordLevel = 0.0f;
  float inputGain = 0.0f;
  float recordSource = 0.0f;
  bool hasRecordLevel = false;
  bool hasInputGain = false;
  /// Whether a recording source is selected.
  bool hasRecordSource = true;
  int opens = 0;
  int closes = 0;
};

class FakeMixer : public OvAudioMixer
{
public:
  explicit FakeMixer(std::shared_ptr<FakeMixerLevels> levels) : myLevels(std::move(levels))
  {
    ++myLevels->opens;
  }
  ~FakeMixer() override { ++myLevels->closes; }

  float getMasterVolume() override { return myLevels->master; }
  void setMasterVolume(float volume) override { myLevels->master = volume; }

  bool hasRecordLevel() override { return myLevels->hasRecordLevel; }
  float getRecordLevel() override { return myLevels->hasRecordLevel ? myLevels->recordLevel : 0.0f; }
  void setRecordLevel(float level) override
  {
    if (myLevels->hasRecordLevel)
      myLevels->recordLevel = level;
  }

  bool hasInputGain() override { return myLevels->hasInputGain; }
  float getInputGain() override { return myLevels->hasInputGain ? myLevels->inputGain : 0.0f; }
  void setInputGain(float gain) override
  {
    if (myLevels->hasInputGain)
      myLevels->inputGain = gain;
  }

  float getRecordSourceVolume() override { return myLevels->hasRecordSource ? myLevels->recordSource : 0.0f; }
  void setRecordSourceVolume(float volume) override
  {
    if (myLevels->hasRecordSource)
      myLevels->recordSource = volume;
  }

  FakeMixerLevels &levels() { return *myLevels; }

private:
  std::shared_ptr<FakeMixerLevels> myLevels;
};

#endif // TOLVANE_TESTS_FAKEMIXER_H
