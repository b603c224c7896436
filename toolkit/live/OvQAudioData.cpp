#include "OvQAudioData.h"

OvQAudioData::OvQAudioData(int robotId)
  : OvQDataSubject(nullptr, "Audio Data", nullptr, false), myRobotId(robotId)
{
}

OvQAudioData::~OvQAudioData() = default;

int OvQAudioData::robotId() const
{
  return myRobotId;
}

bool OvQAudioData::isListenAvailable() { return false; }
bool OvQAudioData::isTalkAvailable() { return false; }
bool OvQAudioData::isVolumeAvailable() { return false; }
bool OvQAudioData::isRecordLevelAvailable() { return false; }
bool OvQAudioData::hasLocalMixer() { return false; }
bool OvQAudioData::hasAuxSounds() { return false; }
bool OvQAudioData::hasLocalAudio() { return false; }
bool OvQAudioData::hasMicrophoneButton() { return false; }

bool OvQAudioData::hasMixerControl()
{
  return isVolumeAvailable() || isRecordLevelAvailable() || hasLocalMixer();
}
