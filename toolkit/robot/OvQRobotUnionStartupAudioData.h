#ifndef OVQROBOTUNIONSTARTUPAUDIODATA_H
#define OVQROBOTUNIONSTARTUPAUDIODATA_H

#include "OvQAudioData.h"

#include <QList>
#include <QPointer>

/// The audio data of the start-up toolkit: each of the eight audio
/// capabilities is there when some member robot has it. Until it is
/// initialized every true answer found at a member is remembered; from then
/// on only the remembered answers count. It holds no audio state.
///
/// Member data objects are held by guarded pointers and never owned; a
/// member object deleted meanwhile is reported and skipped. GUI thread only.
class OvQRobotUnionStartupAudioData : public OvQAudioData
{
  Q_OBJECT

public:
  explicit OvQRobotUnionStartupAudioData(int robotId);
  ~OvQRobotUnionStartupAudioData() override;

  bool canListen() override;
  bool canTalk() override;
  bool canSetVolume() override;
  bool canSetRecordLevel() override;
  bool hasLocalMixer() override;
  bool hasAuxSounds() override;
  bool isLocalAudioOpen() override;
  bool hasMicrophoneButton() override;
  /// Asks all eight capabilities once, then sets the state.
  void setInitialized(bool value) override;

  virtual void addRobot(int robotId);
  virtual void removeRobot(int robotId);

private:
  enum Capability
  {
    LISTEN,
    TALK,
    VOLUME,
    RECORD_LEVEL,
    LOCAL_MIXER,
    AUX_SOUNDS,
    LOCAL_AUDIO,
    MICROPHONE_BUTTON,
    CAPABILITY_COUNT
  };
  typedef bool (OvQAudioData::*Query)();
  bool answer(Capability capability, Query query);

  QList<QPointer<OvQAudioData>> myMembers;
  bool myIsAvailable[CAPABILITY_COUNT] = {false, false, false, false, false, false, false, false};
};

#endif // OVQROBOTUNIONSTARTUPAUDIODATA_H
