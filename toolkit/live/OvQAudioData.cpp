/*
 * Holds the listening and talking states of one robot's audio and gives neutral answers for
 * everything a subclass may support. The setters keep the previous state beside the new one under
 * the mutex and notify after unlocking; the restore methods read that previous state and go back
 * through the setters.
 */
#include "OvQAudioData.h"

OvQAudioData::OvQAudioData(int robotId)
  : OvQDataSubject(nullptr, nullptr, nullptr, false), myRobotId(robotId)
{
  setObjectName(QStringLiteral("Audio Data"));
}

OvQAudioData::~OvQAudioData() = default;

int OvQAudioData::robotId() const
{
  return myRobotId;
}

QRecursiveMutex *OvQAudioData::getMutex()
{
  return &myMutex;
}

bool OvQAudioData::isListening()
{
  return lockedCopy(myIsListening, "OvQAudioData::isListening()");
}

bool OvQAudioData::isTalking()
{
  return lockedCopy(myIsTalking, "OvQAudioData::isTalking()");
}

bool OvQAudioData::canListen() { return false; }
bool OvQAudioData::canTalk() { return false; }
bool OvQAudioData::canSetVolume() { return false; }
bool OvQAudioData::canSetRecordLevel() { return false; }
bool OvQAudioData::hasLocalMixer() { return false; }
bool OvQAudioData::hasAuxSounds() { return false; }
bool OvQAudioData::canBoostListenLevel() { return false; }
bool OvQAudioData::canBoostTalkLevel() { return false; }
bool OvQAudioData::isListeningSupported() { return false; }
bool OvQAudioData::isTalkingSupported() { return false; }
bool OvQAudioData::isLocalAudioOpen() { return false; }
bool OvQAudioData::hasMicrophoneButton() { return false; }

bool OvQAudioData::hasVolumeControl()
{
  // Asks the virtual methods, so a subclass that overrides one of the three need not override this
  // one.
  return canSetVolume() || canSetRecordLevel() || hasLocalMixer();
}

void OvQAudioData::setListening(bool isListening)
{
  lock();
  // Must be saved before the new state overwrites it. Setting the same state twice makes both
  // equal, and a restore then changes nothing.
  myWasListening = myIsListening;
  myIsListening = isListening;
  unlock();
  internalNotifyDataChanged();
}

void OvQAudioData::setTalking(bool isTalking)
{
  lock();
  myWasTalking = myIsTalking;
  myIsTalking = isTalking;
  unlock();
  internalNotifyDataChanged();
}

float OvQAudioData::getLocalVolume() { return -1.0f; }
float OvQAudioData::getLocalRecordLevel() { return -1.0f; }
float OvQAudioData::getServerVolume() { return -1.0f; }
float OvQAudioData::getServerRecordLevel() { return -1.0f; }
void OvQAudioData::setLocalVolume(float) {}
void OvQAudioData::setLocalRecordLevel(float) {}
void OvQAudioData::setServerVolume(float) {}
void OvQAudioData::setServerRecordLevel(float) {}
void OvQAudioData::setInputSignalMultiplier(int) {}
void OvQAudioData::setOutputSignalMultiplier(int) {}

void OvQAudioData::restoreListening()
{
  lock("OvQAudioData::restoreListening()");
  bool wasListening = myWasListening;
  unlock("OvQAudioData::restoreListening()");
  // The setter swaps the two states: after on then off, the first restore gives on and a second
  // one gives off again.
  setListening(wasListening);
}

void OvQAudioData::restoreTalking()
{
  lock("OvQAudioData::restoreTalking()");
  bool wasTalking = myWasTalking;
  unlock("OvQAudioData::restoreTalking()");
  setTalking(wasTalking);
}
