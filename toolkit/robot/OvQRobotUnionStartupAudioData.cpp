/*
 * Answers eight yes-or-no audio questions for a group of robots by asking the members' audio data
 * in the order they joined, up to the first yes. The public queries all go through answer(), which
 * asks the members before initialization and reads myIsAvailable after it. setInitialized() links
 * the two phases by running every query before the base class changes state, so a robot added
 * while initialized has no effect on the answers.
 */
#include "OvQRobotUnionStartupAudioData.h"

#include "OvQAssert.h"
#include "OvQRobotToolkit.h"

OvQRobotUnionStartupAudioData::OvQRobotUnionStartupAudioData(int robotId) : OvQAudioData(robotId)
{
}

OvQRobotUnionStartupAudioData::~OvQRobotUnionStartupAudioData() = default;

bool OvQRobotUnionStartupAudioData::answer(Capability capability, Query query)
{
  if (isInitialized())
    return myIsAvailable[capability];
  for (const QPointer<OvQAudioData> &data : myMembers)
  {
    if (!OVQ_ASSERT(data != NULL))
      continue;
    // The call through the member pointer is still virtual, so the member's own override runs.
    if ((data.data()->*query)())
    {
      // Only a yes is stored, and it stays when that robot is removed later.
      myIsAvailable[capability] = true;
      return true;
    }
  }
  return false;
}

bool OvQRobotUnionStartupAudioData::canListen()
{
  return answer(LISTEN, &OvQAudioData::canListen);
}

bool OvQRobotUnionStartupAudioData::canTalk()
{
  return answer(TALK, &OvQAudioData::canTalk);
}

bool OvQRobotUnionStartupAudioData::canSetVolume()
{
  return answer(VOLUME, &OvQAudioData::canSetVolume);
}

bool OvQRobotUnionStartupAudioData::canSetRecordLevel()
{
  return answer(RECORD_LEVEL, &OvQAudioData::canSetRecordLevel);
}

bool OvQRobotUnionStartupAudioData::hasLocalMixer()
{
  return answer(LOCAL_MIXER, &OvQAudioData::hasLocalMixer);
}

bool OvQRobotUnionStartupAudioData::hasAuxSounds()
{
  return answer(AUX_SOUNDS, &OvQAudioData::hasAuxSounds);
}

bool OvQRobotUnionStartupAudioData::isLocalAudioOpen()
{
  return answer(LOCAL_AUDIO, &OvQAudioData::isLocalAudioOpen);
}

bool OvQRobotUnionStartupAudioData::hasMicrophoneButton()
{
  return answer(MICROPHONE_BUTTON, &OvQAudioData::hasMicrophoneButton);
}

void OvQRobotUnionStartupAudioData::setInitialized(bool value)
{
  // The results are dropped; the calls matter for what answer() stores, so they must come before
  // the base call.
  canListen();
  canTalk();
  canSetVolume();
  canSetRecordLevel();
  hasLocalMixer();
  hasAuxSounds();
  isLocalAudioOpen();
  hasMicrophoneButton();
  OvQAudioData::setInitialized(value);
}

void OvQRobotUnionStartupAudioData::addRobot(int aRobotId)
{
  // A union that was its own member would make answer() call itself without end.
  if (!OVQ_ASSERT(aRobotId != robotId()))
    return;
  OvQRobotToolkit *toolkit = OvQRobotToolkit::getIt(aRobotId);
  OvQAudioData *data = (toolkit != nullptr) ? toolkit->getAudioData() : nullptr;
  if (data != nullptr)
    myMembers.append(QPointer<OvQAudioData>(data));
}

void OvQRobotUnionStartupAudioData::removeRobot(int aRobotId)
{
  for (int i = 0; i < myMembers.size(); ++i)
  {
    OvQAudioData *data = myMembers.at(i).data();
    if (!OVQ_ASSERT(data != NULL))
      continue;
    if (data->robotId() == aRobotId)
    {
      myMembers.removeAt(i);
      return;
    }
  }
}
