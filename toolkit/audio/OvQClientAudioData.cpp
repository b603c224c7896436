/*
 * Runs a robot's network audio client for the GUI and for a microphone button. createAudioClient()
 * and releaseAudioClient() set up and take down the client, its callbacks and the button in a
 * fixed order, and change the client pointer under the subject's mutex. setListening() and
 * setTalking() take the same mutex, so that state flags and streams change together, and notify
 * after unlocking. A button press enters through handleMicSwitch(), switches the stream at once
 * and then crosses to the GUI thread as a posted event. The level calls go to the client or its
 * engine and do without them when they are null.
 */
#include "OvQClientAudioData.h"

#include "OvLog.h"
#include "OvNetAudioClient.h"
#include "OvNetAudioIO.h"
#include "OvQAssert.h"
#include "OvQEmitSignalEvent.h"
#include "OvSerialConnection.h"

#include <QEvent>
#include <QVariant>
#include <QtDebug>

OvQClientAudioData::OvQClientAudioData(int robotId, OvClientBase *clientBase, const char *micSwitchPort)
  : OvQAudioData(robotId), myClientBase(clientBase), myLevelCB(this, &OvQClientAudioData::serverLevelChanged)
{
  if (clientBase == nullptr)
    ovqAssertFailed("clientBase", __FILE__, __LINE__);
  if (micSwitchPort != nullptr)
  {
    myMicSwitch = std::make_unique<OvSerialConnection>();
    // A result of 0 counts as success. After a failure the connection object stays owned, but the
    // flag stays false, and createAudioClient() then gives the client no button.
    if (myMicSwitch->open(micSwitchPort) == 0)
    {
      OvLog::log(OvLog::Normal, "OvQ Audio: Using microphone button on first serial port.");
      myIsMicSwitchOpened = true;
    }
    else
    {
      OvLog::log(OvLog::Normal,
                 "OvQ Audio: Note: could not open serial connection on port \"%s\" for microphone, ignoring.",
                 micSwitchPort);
    }
  }
  // Comes last because it reads the button flag set above.
  createAudioClient();
}

OvQClientAudioData::OvQClientAudioData(int robotId, OvClientBase *clientBase,
                                       std::unique_ptr<OvSerialConnection> micSwitch)
  : OvQAudioData(robotId), myMicSwitch(std::move(micSwitch)), myClientBase(clientBase),
    myLevelCB(this, &OvQClientAudioData::serverLevelChanged)
{
  if (clientBase == nullptr)
    ovqAssertFailed("clientBase", __FILE__, __LINE__);
  // Reads the member, not the parameter: the parameter was moved from in the initializer list and
  // is null by now.
  myIsMicSwitchOpened = myMicSwitch != nullptr && myMicSwitch->getStatus() == OvDeviceConnection::OPEN;
  createAudioClient();
}

OvQClientAudioData::~OvQClientAudioData()
{
  // After destroy() this finds the client, the functor and the button already gone and has nothing
  // left to free.
  releaseAudioClient();
}

void OvQClientAudioData::createAudioClient()
{
  if (myClientBase == nullptr)
    return;
  OvNetAudioClient *client =
      new OvNetAudioClient(myClientBase, myIsMicSwitchOpened ? myMicSwitch.get() : nullptr);
  myTalkModeCB = new OvFunctor1C<OvQClientAudioData, bool>(this, &OvQClientAudioData::handleMicSwitch);
  lock("OvQClientAudioData::createAudioClient()");
  // Set before init(), because a button that reports at once leads to setTalking(), which needs
  // this pointer.
  myAudioClient = client;
  unlock("OvQClientAudioData::createAudioClient()");
  // The callbacks are in place before init() registers the client with the
  // connection: a button already held, or a level reported at once, is not
  // missed.
  client->setTalkModeCallback(myTalkModeCB);
  client->addVolumeChangedCB(&myLevelCB);
  // One functor serves both lists, so releaseAudioClient() has to take it out of both.
  client->addRecordLevelChangedCB(&myLevelCB);
  client->init();
}

void OvQClientAudioData::releaseAudioClient()
{
  // Taken out under the lock, so that the button's handler on the loop
  // thread finds either the client or nothing; deleted without the lock,
  // since the deletion waits for that handler to return.
  lock("OvQClientAudioData::releaseAudioClient()");
  OvNetAudioClient *client = myAudioClient;
  myAudioClient = nullptr;
  unlock("OvQClientAudioData::releaseAudioClient()");
  if (client != nullptr)
  {
    // The callbacks are taken out first, so that stopping the streams and deleting the client do
    // not report back to this object.
    client->setTalkModeCallback(nullptr);
    client->remVolumeChangedCB(&myLevelCB);
    client->remRecordLevelChangedCB(&myLevelCB);
    client->stopReceivingAudio();
    client->stopSendingAudio();
    delete client;
  }
  // The client was given plain pointers to this functor and to the button's connection, so both
  // are freed after it.
  delete myTalkModeCB;
  myTalkModeCB = nullptr;
  myMicSwitch.reset();
}

void OvQClientAudioData::destroy()
{
  releaseAudioClient();
  OvQAudioData::destroy();
}

// --- What the robot and the local side can do ---

bool OvQClientAudioData::canListen()
{
  // Needs both ends: local audio open here and a robot that serves audio. isListeningSupported()
  // asks for the second alone. isLocalAudioOpen() is false without a client, so the pointer is not
  // used when it is null.
  return isLocalAudioOpen() && myAudioClient->canServeAudio();
}

bool OvQClientAudioData::canTalk()
{
  return isLocalAudioOpen() && myAudioClient->canPlayAudio();
}

bool OvQClientAudioData::canSetVolume()
{
  return myAudioClient != nullptr && myAudioClient->canSetVolume();
}

bool OvQClientAudioData::canSetRecordLevel()
{
  return myAudioClient != nullptr && myAudioClient->canSetRecordLevel();
}

bool OvQClientAudioData::hasLocalMixer()
{
  return myAudioClient != nullptr && myAudioClient->isLocalMixerOpen();
}

bool OvQClientAudioData::hasAuxSounds()
{
  return myAudioClient != nullptr && myAudioClient->hasAuxLayers();
}

bool OvQClientAudioData::canBoostListenLevel()
{
  return isLocalAudioOpen();
}

bool OvQClientAudioData::canBoostTalkLevel()
{
  return isLocalAudioOpen();
}

bool OvQClientAudioData::isListeningSupported()
{
  return myAudioClient != nullptr && myAudioClient->canServeAudio();
}

bool OvQClientAudioData::isTalkingSupported()
{
  return myAudioClient != nullptr && myAudioClient->canPlayAudio();
}

bool OvQClientAudioData::isLocalAudioOpen()
{
  return myAudioClient != nullptr && myAudioClient->isLocalAudioInitialized();
}

bool OvQClientAudioData::hasMicrophoneButton()
{
  return myIsMicSwitchOpened;
}

bool OvQClientAudioData::isServerAudioAvailable()
{
  return myAudioClient != nullptr &&
         (myAudioClient->canServeAudio() || myAudioClient->canPlayAudio() || myAudioClient->hasAuxLayers());
}

bool OvQClientAudioData::initLocalAudioIO()
{
  if (myAudioClient == nullptr)
    return false;
  // An open device returns early, so initializedLocalAudioIO() is not emitted again for it; after
  // a failure the next call tries anew.
  if (myAudioClient->isLocalAudioInitialized())
    return true;
  myAudioClient->initLocalAudio();
  if (myAudioClient->isLocalAudioInitialized())
    emit initializedLocalAudioIO();
  if (myAudioClient->isLocalMixerOpen())
    emit openedLocalMixer();
  return myAudioClient->isLocalAudioInitialized();
}

// --- Listening and talking ---

void OvQClientAudioData::setListening(bool isListening)
{
  qDebug("OvQClientAudioData::setListening(%d) called.", isListening ? 1 : 0);
  lock("OvQClientAudioData::setListening()");
  OvNetAudioClient *client = myAudioClient;
  if (client == nullptr)
  {
    unlock("OvQClientAudioData::setListening()");
    return;
  }
  // Recorded even when nothing changes. Going from off to on leaves the old flag false and the new
  // one true; asking for on again makes both true, so they differ just after a real change.
  myWasListening = myIsListening;
  if (isListening == myIsListening)
  {
    qDebug("OvQClientAudioData::setListening: already listening or not listening.");
    unlock("OvQClientAudioData::setListening()");
    return;
  }
  myIsListening = isListening;
  if (isListening)
  {
    client->startReceivingAudio();
    OvLog::log(OvLog::Terse, "Started receiving audio");
  }
  else
  {
    client->stopReceivingAudio();
    OvLog::log(OvLog::Terse, "Stopped receiving audio");
  }
  unlock("OvQClientAudioData::setListening()");
  // Sent after unlocking, so that the mutex is not held by this method while the change is
  // announced.
  notifyDataChanged();
}

void OvQClientAudioData::setTalking(bool isTalking)
{
  lock("OvQClientAudioData::setTalking()");
  OvNetAudioClient *client = myAudioClient;
  if (client == nullptr)
  {
    unlock("OvQClientAudioData::setTalking()");
    // Talking without a client is asserted, where setListening() returns quietly. The mutex is
    // released first, so that the failure is not reported with it held.
    ovqAssertFailed("myAudioClient", __FILE__, __LINE__);
    return;
  }
  myWasTalking = myIsTalking;
  if (isTalking == myIsTalking)
  {
    qDebug("OvQClientAudioData::setTalking: nothing to do");
    unlock("OvQClientAudioData::setTalking()");
    return;
  }
  myIsTalking = isTalking;
  if (isTalking)
  {
    qDebug("OvQ: Audio: Starting to send audio");
    client->startSendingAudio();
    OvLog::log(OvLog::Terse, "Started sending audio");
  }
  else
  {
    qDebug("OvQ: Audio: stopping sending audio");
    client->stopSendingAudio();
    OvLog::log(OvLog::Terse, "Stopped sending audio");
  }
  unlock("OvQClientAudioData::setTalking()");
  notifyDataChanged();
}

void OvQClientAudioData::handleMicSwitch(bool isTalking)
{
  // The stream is switched on the calling thread before the event is posted, so sending does not
  // wait for the GUI thread, and the switch has been tried by the time talkModeChanged() is
  // emitted.
  setTalking(isTalking);
  postEmitSignalEvent(new OvQEmitSignalEvent(EMIT_TALK_MODE_CHANGED, new QVariant(isTalking)));
}

void OvQClientAudioData::customEvent(QEvent *event)
{
  if (!OVQ_ASSERT(event != NULL))
    return;
  OvQEmitSignalEvent *signalEvent = OvQEmitSignalEvent::cast(event);
  // Other events are passed on to the base class, which would otherwise lose the ones meant for
  // it.
  if (signalEvent == nullptr || signalEvent->getSignalId() != EMIT_TALK_MODE_CHANGED)
  {
    OvQAudioData::customEvent(event);
    return;
  }
  if (!OVQ_ASSERT(signalEvent->getSignalParam() != NULL))
    return;
  emit talkModeChanged(signalEvent->getSignalParam()->toBool());
}

// --- Levels ---

void OvQClientAudioData::serverLevelChanged(float)
{
  // The level itself is dropped: this just announces a change, and the new value is read through
  // getServerVolume() or getServerRecordLevel().
  notifyDataChanged();
}

float OvQClientAudioData::getLocalVolume()
{
  OvNetAudioIO *engine = myAudioClient != nullptr ? myAudioClient->getAudioIO() : nullptr;
  // The answer is -1.0 without a client and also while the client has no engine.
  return engine != nullptr ? engine->getOutputVolume() : -1.0f;
}

float OvQClientAudioData::getLocalRecordLevel()
{
  return myAudioClient != nullptr ? myAudioClient->getLocalRecordLevel() : -1.0f;
}

float OvQClientAudioData::getServerVolume()
{
  return myAudioClient != nullptr ? myAudioClient->getServerVolume(SERVER_LEVEL_INTERVAL_MS) : -1.0f;
}

float OvQClientAudioData::getServerRecordLevel()
{
  return myAudioClient != nullptr ? myAudioClient->getServerRecordLevel(SERVER_LEVEL_INTERVAL_MS) : -1.0f;
}

void OvQClientAudioData::setLocalVolume(float level)
{
  OvNetAudioIO *engine = myAudioClient != nullptr ? myAudioClient->getAudioIO() : nullptr;
  // Without a client or an engine the level is dropped, not kept for later.
  if (engine != nullptr)
    engine->setOutputVolume(level);
}

void OvQClientAudioData::setLocalRecordLevel(float level)
{
  OvNetAudioIO *engine = myAudioClient != nullptr ? myAudioClient->getAudioIO() : nullptr;
  if (engine != nullptr)
    engine->setRecordLevel(level);
}

void OvQClientAudioData::setServerVolume(float level)
{
  if (myAudioClient != nullptr)
    myAudioClient->setServerVolume(level);
}

void OvQClientAudioData::setServerRecordLevel(float level)
{
  if (myAudioClient != nullptr)
    myAudioClient->setServerRecordLevel(level);
}

void OvQClientAudioData::setInputSignalMultiplier(int multiplier)
{
  // No range is checked here; a multiplier of 3 goes on as 3.0.
  if (myAudioClient != nullptr)
    myAudioClient->setInputSignalMultiplier(static_cast<float>(multiplier));
}

void OvQClientAudioData::setOutputSignalMultiplier(int multiplier)
{
  if (myAudioClient != nullptr)
    myAudioClient->setOutputSignalMultiplier(static_cast<float>(multiplier));
}
