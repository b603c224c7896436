/*
 * Carries sound and volume levels between a server connection and a local audio engine. Init picks
 * the codec from the requests the server knows, makes the engine and registers handlers; those
 * pass received frames to the engine, while the cycle callback polls the mic switch and sends the
 * frames the engine has encoded. Two mode masks steer this: the active one says what runs now, the
 * chosen one what is to run once the switch is let go. myMutex guards mode changes, layer sets and
 * callback lists, and is recursive because the mode methods call one another. Init needs a
 * connected client, and without an engine only the server levels work.
 */
#include "OvNetAudioClient.h"

#include <cmath>
#include <climits>
#include <cstring>
#include <vector>

#include "OvClientBase.h"
#include "OvLog.h"
#include "OvNetAudioIO.h"
#include "OvNetPacket.h"
#include "OvSerialConnection.h"

namespace
{
/// Size of the buffer a layer's request name is built in.
const int LAYER_NAME_BUFFER = 24;
/// Size of the buffer a layer's name is read into.
const int LAYER_TEXT_BUFFER = 64;
/// Bytes of a frame's length field.
const int FRAME_LENGTH_BYTES = 4;

// The plain names ask for a level and also bring its updates; the names beginning with set carry a
// new one.
const char *const AUDIO_VOL = "AudioVol";
const char *const AUDIO_REC_LEV = "AudioRecLev";
const char *const SET_AUDIO_VOL = "setAudioVol";
const char *const SET_AUDIO_REC_LEV = "setAudioRecLev";
const char *const END_CLIENT_AUDIO = "endClientAudio";

/// A level 0.0 to 1.0 as the whole percentage the wire carries, rounded to
/// the nearest: 0.7f is 69.99999 percent and must go out as 70. Kept within
/// int so that a wild value cannot overflow.
int levelToPercent(float level)
{
  const double percent = static_cast<double>(level) * 100.0;
  // NaN compares false with both limits below, so without this test it would reach lround, which
  // has no defined value for it.
  if (std::isnan(percent))
    return 0;
  // Tested before rounding, because the cast to int cannot hold more. A level of 3e7 is 3e9
  // percent and goes out as 2147483647; infinity ends here too.
  if (percent >= static_cast<double>(INT_MAX))
    return INT_MAX;
  if (percent <= static_cast<double>(INT_MIN))
    return INT_MIN;
  return static_cast<int>(std::lround(percent));
}
} // namespace

// Only binds the functors to their methods. Nothing is registered with the client until init runs,
// and of the objects held here the destructor deletes only the engine.
OvNetAudioClient::OvNetAudioClient(OvClientBase *client, OvSerialConnection *micSwitch)
  : myClient(client), myMicSwitch(micSwitch), myCodecFormat(OvNetAudioIO::INVALID_FMT),
    myCycleCB(this, &OvNetAudioClient::cycleCallback),
    myDisconnectedCB(this, &OvNetAudioClient::serverDisconnected),
    myServeAudioCB(this, &OvNetAudioClient::handleServeAudio),
    myAudioVolCB(this, &OvNetAudioClient::handleAudioVolUpdate),
    myAudioRecLevCB(this, &OvNetAudioClient::handleAudioRecLevUpdate),
    myListAuxLayersCB(this, &OvNetAudioClient::handleListAuxLayers),
    myAuxSoundCB(this, &OvNetAudioClient::handleAuxSound)
{
  myCycleCB.setName("OvNetAudioClient::cycleCallback");
  myDisconnectedCB.setName("OvNetAudioClient::serverDisconnected");
  myServeAudioCB.setName("OvNetAudioClient::handleServeAudio");
  myAudioVolCB.setName("OvNetAudioClient::handleAudioVolUpdate");
  myAudioRecLevCB.setName("OvNetAudioClient::handleAudioRecLevUpdate");
  myListAuxLayersCB.setName("OvNetAudioClient::handleListAuxLayers");
  myAuxSoundCB.setName("OvNetAudioClient::handleAuxSound");
}

OvNetAudioClient::~OvNetAudioClient()
{
  // No lock of ours is held here: the client base's removals wait for a
  // handler or cycle callback that is running on the loop thread, and that
  // may itself be waiting for myMutex. Once each removal returns, the
  // removed functor is no longer running and will not be called again.
  if (myClient != nullptr)
  {
    // Removed before the engine goes, since cycleCallback fetches encoded frames from it. The one
    // disconnect functor was registered in two places and has to leave both.
    myClient->remCycleCallback(&myCycleCB);
    myClient->remServerShutdownCB(&myDisconnectedCB);
    myClient->remDisconnectOnErrorCB(&myDisconnectedCB);
    if (myAudioIO != nullptr)
    {
      const char *serveName = myAudioIO->getServeAudioRequestName();
      if (serveName != nullptr && myClient->hasData(serveName))
        myClient->remHandler(serveName, &myServeAudioCB);
    }
    // The same hasData tests decided in init whether these handlers were added.
    if (myClient->hasData(AUDIO_REC_LEV))
      myClient->remHandler(AUDIO_REC_LEV, &myAudioRecLevCB);
    if (myClient->hasData(AUDIO_VOL))
      myClient->remHandler(AUDIO_VOL, &myAudioVolCB);
    if (myAudioIO != nullptr)
    {
      // The list's handler first, so that no layer is added after the copy.
      const char *listName = myAudioIO->getListAuxRequestName();
      if (listName != nullptr && myClient->hasData(listName))
        myClient->remHandler(listName, &myListAuxLayersCB);
      // Copied under the lock and walked without it, because handleAuxSound takes myMutex and
      // remHandler may be waiting for that very handler.
      std::set<std::uint16_t> layers;
      {
        std::lock_guard<std::recursive_mutex> hold(myMutex);
        layers = myRequestedLayers;
      }
      for (std::uint16_t layer : layers)
      {
        char name[LAYER_NAME_BUFFER];
        myAudioIO->makeServeAuxRequestName(name, sizeof(name), layer);
        if (myClient->hasData(name))
          myClient->remHandler(name, &myAuxSoundCB);
      }
    }
  }
  // Comes last: the request names above are read from the engine, and the handlers and the cycle
  // callback use it until they are removed.
  delete myAudioIO;
  myAudioIO = nullptr;
}

// Makes the engine for init. The result belongs to this object, whose destructor uses delete on
// it, so it must come from new.
OvNetAudioIO *OvNetAudioClient::createAudioIO(int codecFormat, int queueSize)
{
  return new OvNetAudioIO(codecFormat, queueSize);
}

// --- Set-up ------------------------------------------------------------------

void OvNetAudioClient::init()
{
  // The codec choice below rests on the requests the server offers, so nothing is registered or
  // created before the connection stands.
  if (myClient == nullptr || myClient->getState() != OvClientBase::STATE_CONNECTED)
  {
    OvLog::log(OvLog::Normal, "OvNetAudioClient: Error: Cannot initialize until connected to server.");
    return;
  }
  myClient->addServerShutdownCB(&myDisconnectedCB, 2);
  myClient->addDisconnectOnErrorCB(&myDisconnectedCB, 2);

  // One known request of a family is enough to pick it, and the families are tried in order of
  // preference: a server with both serveAudioWB and serveAudioNB gets wideband, and the unmarked
  // names count only when neither marked family is there.
  if (myClient->hasData("serveAudioWB") || myClient->hasData("listAuxAudioLayersWB") ||
      myClient->hasData("clientAudioWB"))
  {
    myCodecFormat = OvNetAudioIO::SPEEX_WB_FMT;
    OvLog::log(OvLog::Normal, "OvNetAudioClient: Using Speex Wideband (WB) Codec since server supports it.");
  }
  else if (myClient->hasData("serveAudioNB") || myClient->hasData("listAuxAudioLayersNB") ||
           myClient->hasData("clientAudioNB"))
  {
    myCodecFormat = OvNetAudioIO::SPEEX_NB_FMT;
    OvLog::log(OvLog::Normal, "OvNetAudioClient: Using Speex Narrowband (NB) Codec.");
  }
  else if (myClient->hasData("serveAudio") || myClient->hasData("clientAudio") ||
           myClient->hasData("listAuxAudioLayers"))
  {
    myCodecFormat = OvNetAudioIO::OLD_COMPAT_FMT;
    OvLog::log(OvLog::Normal, "OvNetAudioClient: Using Speex codec with unspecified format. This is deprecated, "
                              "please consider upgrading the server.");
  }
  else
  {
    myCodecFormat = OvNetAudioIO::INVALID_FMT;
    // Without a codec the set-up still goes on if the server has at least one level to report; the
    // engine pointer then stays null and the sound methods do nothing or return false.
    if (!myClient->hasData(AUDIO_REC_LEV) && !myClient->hasData(AUDIO_VOL))
    {
      OvLog::log(OvLog::Normal,
                 "OvNetAudioClient: Warning: Server does not seem to support NetAudio. Aborting initialization.");
      return;
    }
  }

  // The engine must exist before the handlers below are added, because it supplies the request
  // names that fit the codec.
  if (myCodecFormat != OvNetAudioIO::INVALID_FMT)
    myAudioIO = createAudioIO(myCodecFormat, 300);

  if (myAudioIO != nullptr)
  {
    const char *serveName = myAudioIO->getServeAudioRequestName();
    if (serveName != nullptr && myClient->hasData(serveName))
      myClient->addHandler(serveName, &myServeAudioCB);
  }
  if (myClient->hasData(AUDIO_REC_LEV))
    myClient->addHandler(AUDIO_REC_LEV, &myAudioRecLevCB);
  if (myClient->hasData(AUDIO_VOL))
    myClient->addHandler(AUDIO_VOL, &myAudioVolCB);
  if (myAudioIO != nullptr)
  {
    const char *listName = myAudioIO->getListAuxRequestName();
    if (listName != nullptr && myClient->hasData(listName))
    {
      OvLog::log(OvLog::Normal, "OvNetAudioClient: getting list of auxilliary layers (%s)", listName);
      // The handler is in place before the request goes out, so the first answer finds it.
      myClient->addHandler(listName, &myListAuxLayersCB);
      myClient->requestRepeating(listName, -1);
    }
    // Registered only with an engine, so the mic switch too is polled only when there is one.
    myClient->addCycleCallback(&myCycleCB);
  }
}

// Opens the local sound device and the mixer. The two results are kept apart: the mixer is tried
// even when the device failed, and a missing mixer does not make the return value false.
bool OvNetAudioClient::initLocalAudio()
{
  OvLog::log(OvLog::Verbose, "OvNetAudioClient: initializing local audio");
  if (myAudioIO == nullptr)
  {
    myLocalAudioInitialized = false;
    myLocalMixerOpen = false;
    return false;
  }
  myLocalAudioInitialized = myAudioIO->initialize();
  myLocalMixerOpen = myAudioIO->openMixer();
  return myLocalAudioInitialized;
}

// --- Capabilities ------------------------------------------------------------

bool OvNetAudioClient::canServeAudio()
{
  // The request name depends on the codec the engine was made for, so the answer is false until
  // init has made an engine. The same holds for canPlayAudio and hasAuxLayers.
  if (myClient == nullptr || myAudioIO == nullptr)
    return false;
  const char *name = myAudioIO->getServeAudioRequestName();
  return name != nullptr && myClient->hasData(name);
}

bool OvNetAudioClient::canPlayAudio()
{
  if (myClient == nullptr || myAudioIO == nullptr)
    return false;
  const char *name = myAudioIO->getClientAudioRequestName();
  return name != nullptr && myClient->hasData(name);
}

bool OvNetAudioClient::hasAuxLayers()
{
  if (myClient == nullptr || myAudioIO == nullptr)
    return false;
  const char *name = myAudioIO->getListAuxRequestName();
  return name != nullptr && myClient->hasData(name);
}

// Needs no engine, unlike the sound checks above, so levels can be set on a server that offers no
// codec.
bool OvNetAudioClient::canSetRecordLevel() { return myClient != nullptr && myClient->hasData(SET_AUDIO_REC_LEV); }

bool OvNetAudioClient::canSetVolume() { return myClient != nullptr && myClient->hasData(SET_AUDIO_VOL); }

// --- Modes -------------------------------------------------------------------

void OvNetAudioClient::addMode(int mode)
{
  // While the switch holds talk mode only the choice changes, and leaveTalkMode applies it later.
  // With SENDING active through the switch, adding RECEIVING leaves the active mode at SENDING
  // until the release. The lock is often held by the caller already, which the recursive mutex
  // allows.
  std::lock_guard<std::recursive_mutex> hold(myMutex);
  myChosenMode |= mode;
  if (!mySwitchTalk)
    myActiveMode = myChosenMode.load();
}

void OvNetAudioClient::removeMode(int mode)
{
  // The counterpart of addMode: under talk mode the bit leaves only the choice, so the release
  // will not bring it back.
  std::lock_guard<std::recursive_mutex> hold(myMutex);
  myChosenMode &= ~mode;
  if (!mySwitchTalk)
    myActiveMode = myChosenMode.load();
}

// --- Receiving ---------------------------------------------------------------

void OvNetAudioClient::startReceivingAudio()
{
  // Also proves that client, engine and request name are not null, which the rest of the method
  // relies on.
  if (!canServeAudio())
  {
    OvLog::log(OvLog::Terse,
               "OvNetAudioClient: Warning, cannot start receiving audio, since the server cannot serve audio.");
    return;
  }
  {
    std::lock_guard<std::recursive_mutex> hold(myMutex);
    if (mySwitchTalk)
    {
      // The switch holds talk mode: listening is what its release restores,
      // and the robot is asked to serve nothing before that.
      addMode(RECEIVING);
      return;
    }
    // Output is started only on the change into receiving; a second call merely repeats the
    // request below.
    if (!isReceiving())
    {
      addMode(RECEIVING);
      myAudioIO->startOutput();
    }
  }
  // Sent last, so that RECEIVING is set and output started before the first packet comes;
  // handleServeAudio drops packets that arrive outside receive mode.
  myClient->requestRepeating(myAudioIO->getServeAudioRequestName(), SERVE_INTERVAL_MS);
}

void OvNetAudioClient::stopReceivingAudio()
{
  // The server is told first. Packets already on their way may still arrive, and handleServeAudio
  // ignores them once the mode bit is gone.
  if (canServeAudio())
    myClient->stopRequesting(myAudioIO->getServeAudioRequestName());
  else
    OvLog::log(OvLog::Terse, "OvNetAudioClient: Warning, cannot stop receiving audio, since the server cannot serve "
                             "audio anyway.");
  std::lock_guard<std::recursive_mutex> hold(myMutex);
  if (mySwitchTalk)
  {
    // Nothing is received while the switch holds talk mode; its release
    // must not start listening again.
    removeMode(RECEIVING);
    return;
  }
  if (isReceiving() && myAudioIO != nullptr)
  {
    // A failed stop is only logged: the queue is still emptied and the mode still left, so a later
    // start begins anew.
    if (!myAudioIO->stopOutput())
      OvLog::log(OvLog::Terse, "OvNetAudioClient: Warning: error stopping and closing audio playback.");
    myAudioIO->clearOutputQueue();
    removeMode(RECEIVING);
  }
}

// Plays one packet of the main sound stream: a byte with the number of frames, the frames, then a
// byte with the sequence number if the packet goes on that far.
void OvNetAudioClient::handleServeAudio(OvNetPacket *packet)
{
  if (!isReceiving())
  {
    OvLog::log(OvLog::Normal, "OvNetAudioClient: Internal Warning: not in receive mode, ignoring a server audio "
                              "packet.");
    return;
  }
  if (myAudioIO == nullptr || packet == nullptr)
    return;
  const int count = packet->bufToUByte();
  // After a failed read the position is somewhere inside the frames, so the next byte must not be
  // taken for a sequence number.
  if (!readFrames(packet, count, -1))
    return;
  checkSequence(packet, myLastServeSequence, myServeSequenceSeen,
                "OvNetAudioClient: Warning: recieved out-of order audio packet from server (last packet was #%d, "
                "but recieved packet #%d)");
}

// Reads count frames, each a 4-byte length followed by that many bytes, and hands each to the
// engine; a negative layer means the main stream. Two frames of 20 bytes take 2 * (4 + 20) = 48
// bytes. False means the packet broke off or held a bad length; frames before that point have been
// played already.
bool OvNetAudioClient::readFrames(OvNetPacket *packet, int count, int layer)
{
  char frame[MAX_FRAME_LENGTH];
  for (int i = 0; i < count; ++i)
  {
    const int left = packet->getDataLeftLength();
    // Tested before each length is read, so that a count larger than the packet's contents ends
    // the loop.
    if (!packet->isValid() || left < FRAME_LENGTH_BYTES)
    {
      // The count promised more frames than the packet holds.
      if (layer < 0)
        OvLog::log(OvLog::Normal, "OvNetAudioClient: Warning: serveAudio packet ends after %d of its %d frames, "
                                  "dropping the rest of the packet.", i, count);
      else
        OvLog::log(OvLog::Normal, "OvNetAudioClient: Warning: serveAudioAux%d packet ends after %d of its %d "
                                  "frames, dropping the rest of the packet.", layer, i, count);
      return false;
    }
    const int length = packet->bufToByte4();
    const int bytesLeft = packet->getDataLeftLength();
    // Measured against what remains after the length field: a length of 100 with 60 bytes left is
    // refused. The length is signed, so a negative one has to be caught before it is used as a
    // size.
    if (length < 0 || length > bytesLeft)
    {
      if (layer < 0)
        OvLog::log(OvLog::Normal, "OvNetAudioClient: Warning: bad frame length %d in a serveAudio packet (%d bytes "
                                  "left), dropping the rest of the packet.", length, bytesLeft);
      else
        OvLog::log(OvLog::Normal, "OvNetAudioClient: Warning: bad frame length %d in a serveAudioAux%d packet (%d "
                                  "bytes left), dropping the rest of the packet.", length, layer, bytesLeft);
      return false;
    }
    int used = length;
    // The frame buffer holds MAX_FRAME_LENGTH bytes, so no more than that may be copied, even when
    // the packet really contains the longer frame.
    if (length > MAX_FRAME_LENGTH)
    {
      if (layer < 0)
        OvLog::log(OvLog::Normal, "OvNetAudioClient: Internal Warning: frame length from serveAudio packet too "
                                  "large! (%d), limiting to maximum (%d)-- audio output may be corrupted.",
                   length, MAX_FRAME_LENGTH);
      else
        OvLog::log(OvLog::Normal, "OvNetAudioClient: Internal Warning: frame from serveAudioAux%d packet is too "
                                  "large! (%d). Limiting to maximum (%d). Audio output may be corrupted.",
                   layer, length, MAX_FRAME_LENGTH);
      used = MAX_FRAME_LENGTH;
    }
    // An empty frame copies nothing but is still passed to the engine, with length 0.
    if (used > 0)
      packet->bufToData(frame, used);
    // The bytes past the limit belong to the same frame: skip them so the
    // next frame is read from where it starts.
    if (length > used)
      packet->setReadLength(static_cast<std::uint16_t>(packet->getReadLength() + (length - used)));
    if (layer < 0)
      myAudioIO->playEncodedSoundFrame(frame, used);
    else
      myAudioIO->playEncodedAuxSoundFrame(frame, used, static_cast<unsigned short>(layer));
  }
  return true;
}

// Compares a packet's sequence byte with the previous one and logs a gap. It runs after the frames
// were played and only reports: nothing is dropped or reordered. last and seen belong to the
// stream being checked, and message must take the previous and the new number, in that order.
void OvNetAudioClient::checkSequence(OvNetPacket *packet, std::atomic<int> &last, std::atomic<bool> &seen,
                                     const char *message)
{
  // The sequence byte is optional; a packet that ends with its frames leaves the remembered number
  // as it was.
  if (packet->getDataReadLength() >= packet->getDataLength())
    return;
  const int sequence = packet->bufToUByte();
  const int previous = last;
  // The number is one byte and wraps: after 255 comes (255 + 1) % 256 = 0, which is in order,
  // while 7 followed by 9 is logged. The first packet has nothing to be compared with, hence seen.
  if (seen && sequence != (previous + 1) % 256)
    OvLog::log(OvLog::Terse, message, previous, sequence);
  // Taken over even after a gap, so that one lost packet is logged once and not for each one that
  // follows.
  last = sequence;
  seen = true;
}

// --- Sending -----------------------------------------------------------------

void OvNetAudioClient::startSendingAudio()
{
  if (myAudioIO == nullptr)
    return;
  // Test and change share one lock, so two threads calling at once start the input only once.
  std::lock_guard<std::recursive_mutex> hold(myMutex);
  if (!isSending())
  {
    addMode(SENDING);
    myAudioIO->startInput();
  }
}

void OvNetAudioClient::stopSendingAudio()
{
  if (myAudioIO == nullptr)
    return;
  {
    std::lock_guard<std::recursive_mutex> hold(myMutex);
    // Returning here also skips the end request below, so a call made while not sending tells the
    // server nothing.
    if (!isSending())
      return;
    removeMode(SENDING);
    myAudioIO->stopInput();
  }
  // Tells the server that no more frames follow, after the input was stopped.
  if (canPlayAudio())
    myClient->requestOnce(END_CLIENT_AUDIO);
  else
    OvLog::log(OvLog::Terse,
               "OvNetAudioClient: Warning, cannot stop sending audio, since the server cannot play audio anyway.");
}

// Runs once per client cycle: the mic switch comes first, then up to MAX_FRAMES_PER_PACKET encoded
// frames are gathered into one packet and sent.
void OvNetAudioClient::cycleCallback()
{
  // A cycle in which the switch changed something does no more; frames that are waiting go out in
  // a later cycle.
  if (serviceMicSwitch())
    return;

  if (myAudioIO != nullptr && isSending())
  {
    OvNetPacket packet;
    // Holds the place of the frame count, which is known only after the loop. Three frames of 20
    // bytes make 1 + 3 * (4 + 20) = 73 bytes behind the header.
    packet.uByteToBuf(0);
    char frame[MAX_FRAME_LENGTH];
    int frames = 0;
    while (frames < MAX_FRAMES_PER_PACKET)
    {
      const int size = myAudioIO->getNextEncodedFrame(frame, MAX_FRAME_LENGTH);
      // A negative size means there is no frame to take, which ends the packet early.
      if (size < 0)
        break;
      packet.byte4ToBuf(size);
      packet.dataToBuf(frame, size);
      ++frames;
    }
    if (frames > 0)
    {
      // Goes back to fill in the count: the length is set to the end of the header so that the
      // next write lands on the placeholder, then restored so that the frames count as contents
      // again. Without the restore only the count byte would be sent.
      const std::uint16_t length = packet.getLength();
      packet.setLength(packet.getHeaderLength());
      packet.uByteToBuf(static_cast<std::uint8_t>(frames));
      packet.setLength(length);
      const char *clientName = myAudioIO->getClientAudioRequestName();
      if (clientName != nullptr)
        myClient->requestOnce(clientName, &packet);
    }
  }

  if (myAudioIO != nullptr)
    myAudioIO->logStatistics();
}

// Turns the carrier line of the serial port into talk mode. A press acts at once, a release only
// after SWITCH_RELEASE_DELAY_MS, so a short break in contact does not end talk mode. Returns
// whether this call handled a press, a release or the end of the delay.
bool OvNetAudioClient::serviceMicSwitch()
{
  if (myMicSwitch == nullptr)
    return false;
  const bool carrier = myMicSwitch->getDCD();
  // Acts on the change, not on the state, so a switch held down enters talk mode once.
  if (!mySwitchPressed && carrier)
  {
    OvLog::log(OvLog::Normal, "Mic switch pressed, entering talk mode...");
    mySwitchPressed = true;
    // Pressed again before the release took effect: talk mode goes on.
    mySwitchReleasing = false;
    // If a release was still pending, talk mode was never left and this call returns at once,
    // without a second callback.
    enterTalkMode();
    return true;
  }
  if (mySwitchPressed && !carrier)
  {
    OvLog::log(OvLog::Normal, "Mic switch released, leaving talk mode...");
    mySwitchPressed = false;
    mySwitchReleasing = true;
    // Only starts the delay. Sending goes on until it has run out.
    mySwitchReleaseTime.setToNow();
    return true;
  }
  // Looked at after the press, so a press seen in the same cycle as the end of the delay wins and
  // talk mode continues.
  if (mySwitchReleasing && mySwitchReleaseTime.elapsedMsec() >= SWITCH_RELEASE_DELAY_MS)
  {
    mySwitchReleasing = false;
    leaveTalkMode();
    return true;
  }
  return false;
}

// --- Talk mode ---------------------------------------------------------------

void OvNetAudioClient::enterTalkMode()
{
  // Switches from whatever is active to sending alone and remembers what was active. The pointer
  // is fetched under the lock and called after it.
  OvFunctor1<bool> *callback = nullptr;
  {
    std::lock_guard<std::recursive_mutex> hold(myMutex);
    if (mySwitchTalk)
      return;
    const int remembered = myActiveMode;
    // mySwitchTalk is still false here, so these two calls really stop and start sound; once it is
    // set, a stop of receiving only records a choice.
    if ((remembered & RECEIVING) != 0)
      stopReceivingAudio();
    if ((remembered & SENDING) == 0)
      startSendingAudio();
    mySwitchTalk = true;
    // The calls above changed the choice along with the active mode, so it is put back. Coming
    // from RECEIVING, the active mode is now SENDING and the choice RECEIVING again.
    myChosenMode = remembered;
    callback = myTalkModeCB;
  }
  // Called without holding the lock here, so a callback that waits for another thread does not
  // keep that thread from myMutex.
  if (callback != nullptr)
    callback->invoke(true);
}

// Brings back the chosen mode, which may have changed since the press: listening that was started
// or stopped meanwhile is honoured. Does nothing when talk mode is not held.
void OvNetAudioClient::leaveTalkMode()
{
  OvFunctor1<bool> *callback = nullptr;
  {
    std::lock_guard<std::recursive_mutex> hold(myMutex);
    if (!mySwitchTalk)
      return;
    // Read once at the top, because the calls below alter myChosenMode.
    const int chosen = myChosenMode;
    if ((chosen & SENDING) == 0)
      stopSendingAudio();
    // Cleared before receiving starts: that start is a real one, not a
    // choice recorded for later.
    mySwitchTalk = false;
    if ((chosen & RECEIVING) != 0)
      startReceivingAudio();
    // Both masks are written outright, since removeMode left the active one alone while talk mode
    // was held. With nothing chosen, the active mode would otherwise still be SENDING although the
    // input has stopped.
    myChosenMode = chosen;
    myActiveMode = chosen;
    callback = myTalkModeCB;
  }
  if (callback != nullptr)
    callback->invoke(false);
}

// --- Auxiliary sound layers --------------------------------------------------

void OvNetAudioClient::handleListAuxLayers(OvNetPacket *packet)
{
  // Reads the server's list of layers and subscribes to each one it has not met before. The list
  // may come again; known layers are then only logged.
  if (myAudioIO == nullptr || packet == nullptr)
    return;
  const int count = packet->bufToUByte2();
  OvLog::log(OvLog::Normal, "OvNetAudioClient: Server has %d auxilliary sound layers.", count);
  // An entry is at least a number and the zero of its name.
  const int entries = packet->boundedCount(count, 3);
  for (int i = 0; i < entries && packet->isValid(); ++i)
  {
    const std::uint16_t before = packet->getReadLength();
    const std::uint16_t layer = packet->bufToUByte2();
    char text[LAYER_TEXT_BUFFER];
    packet->bufToStr(text, sizeof(text));
    // An entry that ran past the end or did not move the read position is not used, and the rest
    // of the list is given up.
    if (!packet->isValid() || packet->getReadLength() == before)
      break;
    OvLog::log(OvLog::Normal, "OvNetAudioClient:\tLayer %d: \"%s\".", layer, text);
    char name[LAYER_NAME_BUFFER];
    myAudioIO->makeServeAuxRequestName(name, sizeof(name), layer);
    bool added = false;
    {
      std::lock_guard<std::recursive_mutex> hold(myMutex);
      // insert reports true only for a number not yet in the set, so a layer listed twice gets one
      // handler and one request. It is entered before the request goes out, because handleAuxSound
      // drops layers it does not find here.
      added = myRequestedLayers.insert(layer).second;
    }
    if (added)
    {
      OvLog::log(OvLog::Normal, "OvNetAudioClient:\t\t->Requesting layer %d.", layer);
      myClient->addHandler(name, &myAuxSoundCB);
      myClient->requestRepeating(name, -1);
    }
  }
}

// Plays one packet of an auxiliary layer: a 2-byte layer number, a name, a byte with the number of
// frames, the frames and an optional sequence byte. Layers play whether or not the main stream is
// being received, so this handler starts and finishes output itself when nobody listens.
void OvNetAudioClient::handleAuxSound(OvNetPacket *packet)
{
  if (myAudioIO == nullptr || packet == nullptr)
    return;
  const std::uint16_t layer = packet->bufToUByte2();
  char text[LAYER_TEXT_BUFFER];
  packet->bufToStr(text, sizeof(text));
  const int count = packet->bufToUByte();
  // Tested once, after all three fields, and before any of them is acted on.
  if (!packet->isValid())
  {
    OvLog::log(OvLog::Normal, "OvNetAudioClient: Warning: aux. sound packet too short, dropping it.");
    return;
  }

  // Sound is taken only for a layer that was asked for, and only under that
  // layer's own request.
  char expected[LAYER_NAME_BUFFER];
  // One functor serves all the layers, so the request name has to be built from the number in the
  // packet and compared with the name the packet came under.
  myAudioIO->makeServeAuxRequestName(expected, sizeof(expected), layer);
  const char *received = myClient != nullptr ? myClient->getNameFromPacket(packet) : nullptr;
  if (received == nullptr || std::strcmp(received, expected) != 0)
  {
    OvLog::log(OvLog::Normal, "OvNetAudioClient: Warning: aux. sound packet for layer %d came under \"%s\", not "
                              "under \"%s\"; dropping it.", layer, received != nullptr ? received : "", expected);
    return;
  }
  bool requested = false;
  {
    std::lock_guard<std::recursive_mutex> hold(myMutex);
    requested = myRequestedLayers.count(layer) != 0;
  }
  if (!requested)
  {
    OvLog::log(OvLog::Normal, "OvNetAudioClient: Warning: aux. sound packet for layer %d, which was not requested; "
                              "dropping it.", layer);
    return;
  }

  // A packet without frames marks its layer as idle. While the main stream is received, output
  // must keep running, so this branch is left to the case where only layers play.
  if (count == 0 && !isReceiving())
  {
    bool allIdle = false;
    {
      std::lock_guard<std::recursive_mutex> hold(myMutex);
      myActiveLayers.erase(layer);
      // Decided under the same lock as the erase, so that it matches the set. With layers 1 and 2
      // active, an empty packet for 1 leaves output running and one for 2 then finishes it.
      allIdle = myActiveLayers.empty();
    }
    if (allIdle)
    {
      OvLog::log(OvLog::Normal,
                 "OvNetAudioClient: not listening, and all aux channels are now idle. Stopping playback.");
      myAudioIO->finishOutput();
    }
    return;
  }
  {
    std::lock_guard<std::recursive_mutex> hold(myMutex);
    myActiveLayers.insert(layer);
  }
  // Reached by every packet that gets this far, also when output is already running.
  myAudioIO->startOutput();
  if (!readFrames(packet, count, layer))
    return;
  checkSequence(packet, myLastLayerSequence, myLayerSequenceSeen,
                "OvNetAudioClient: Warning: recieved out of order aux. sound packet from server (last packet was "
                "#%d, but recieved packet #%d)");
}

// --- Server levels -----------------------------------------------------------

float OvNetAudioClient::getServerVolume(int intervalMs)
{
  // Returns the last level received without waiting for the server. The first successful call
  // starts the repeating request and its interval stays: later calls with another interval change
  // nothing. While the server lacks the request the flag stays clear, so a later call tries again.
  if (myClient != nullptr && !myVolumeRequested && myClient->hasData(AUDIO_VOL))
  {
    bool expected = false;
    // Several threads may pass the test above together; the exchange lets just one of them send
    // the request.
    if (myVolumeRequested.compare_exchange_strong(expected, true))
    {
      OvLog::log(OvLog::Verbose, "OvNetAudioClient: requesting AudioVol every %d seconds.", intervalMs / 1000);
      myClient->requestRepeating(AUDIO_VOL, intervalMs);
    }
  }
  return myServerVolume;
}

// Works as getServerVolume does, with a flag of its own, so asking for one level does not start
// updates of the other.
float OvNetAudioClient::getServerRecordLevel(int intervalMs)
{
  if (myClient != nullptr && !myRecordLevelRequested && myClient->hasData(AUDIO_REC_LEV))
  {
    bool expected = false;
    if (myRecordLevelRequested.compare_exchange_strong(expected, true))
      myClient->requestRepeating(AUDIO_REC_LEV, intervalMs);
  }
  return myServerRecordLevel;
}

void OvNetAudioClient::setServerVolume(float level)
{
  if (canSetVolume())
    sendLevel(SET_AUDIO_VOL, AUDIO_VOL, level);
  else
    OvLog::log(OvLog::Terse, "OvnetAudioClient: Warning: cannot set volume , since the server does not support it.");
}

void OvNetAudioClient::setServerRecordLevel(float level)
{
  if (canSetRecordLevel())
    sendLevel(SET_AUDIO_REC_LEV, AUDIO_REC_LEV, level);
  else
    OvLog::log(OvLog::Terse,
               "OvnetAudioClient: Warning: cannot set record level, since the server does not support it.");
}

// Sends a level as a whole percentage, 0.5 as 50, and then asks for it back. The stored level is
// not touched here; it changes when the answer reaches levelChanged. Callers must have checked
// that the server can set the level, which also ensures that myClient is not null.
void OvNetAudioClient::sendLevel(const char *setName, const char *queryName, float level)
{
  OvNetPacket packet;
  packet.byte4ToBuf(levelToPercent(level));
  myClient->requestOnce(setName, &packet);
  // The server reports the level it took.
  myClient->requestOnce(queryName);
}

void OvNetAudioClient::handleAudioVolUpdate(OvNetPacket *packet)
{
  levelChanged(packet, myServerVolume, myVolumeChangedCBs);
}

void OvNetAudioClient::handleAudioRecLevUpdate(OvNetPacket *packet)
{
  levelChanged(packet, myServerRecordLevel, myRecordLevelChangedCBs);
}

// Shared by both level handlers: turns the percentage back into a fraction, 70 into 0.7, stores it
// and tells the callbacks registered for that level.
void OvNetAudioClient::levelChanged(OvNetPacket *packet, std::atomic<float> &level,
                                    std::list<OvFunctor1<float> *> &callbacks)
{
  if (packet == nullptr)
    return;
  const int percent = packet->bufToByte4();
  // A packet too short for the number leaves the old level in place.
  if (!packet->isValid())
    return;
  const float newLevel = percent / 100.0f;
  // Updates come repeatedly, so an unchanged level calls nobody.
  if (newLevel == level)
    return;
  // Called on a copy and without the lock: a callback may add or remove
  // callbacks, or call back into the client.
  std::vector<OvFunctor1<float> *> toCall;
  {
    std::lock_guard<std::recursive_mutex> hold(myMutex);
    toCall.assign(callbacks.begin(), callbacks.end());
  }
  // Stored first: a callback tells readers to look, and they must find the
  // new level.
  level = newLevel;
  for (OvFunctor1<float> *callback : toCall)
    callback->invoke(newLevel);
}

// --- Engine settings ---------------------------------------------------------

void OvNetAudioClient::setInputSignalMultiplier(float multiplier)
{
  // The value goes straight to the engine and is not kept here, so a call before init has no
  // effect on the engine made later.
  if (myAudioIO == nullptr)
    return;
  OvLog::log(OvLog::Verbose, "OvNetAudioClient: Setting input signal multiplier to %f.", multiplier);
  myAudioIO->setInputSignalMultiplier(multiplier);
}

void OvNetAudioClient::setOutputSignalMultiplier(float multiplier)
{
  if (myAudioIO == nullptr)
    return;
  OvLog::log(OvLog::Verbose, "OvNetAudioClient: Setting output signal multiplier to %f.", multiplier);
  myAudioIO->setOutputSignalMultiplier(multiplier);
}

// Without an engine the result is -1, which lies outside the range of levels and so differs from a
// level of 0.
float OvNetAudioClient::getLocalRecordLevel() { return myAudioIO != nullptr ? myAudioIO->getRecordLevel() : -1.0f; }

// Needs the engine, so it has to be called after init; before that nothing is added to the
// configuration.
void OvNetAudioClient::addToConfig(OvConfig *config)
{
  if (myAudioIO != nullptr)
    myAudioIO->addToConfig(config, "Audio");
}

// --- Callbacks ---------------------------------------------------------------

void OvNetAudioClient::setTalkModeCallback(OvFunctor1<bool> *callback)
{
  // Holds one callback, and a new one replaces it; null turns the calls off. A talk mode change
  // under way may already have fetched the old pointer, so that object must live until the change
  // is done.
  std::lock_guard<std::recursive_mutex> hold(myMutex);
  myTalkModeCB = callback;
}

// The pointer is called without a null test, so it must not be null. Added twice, it is called
// twice for each change.
void OvNetAudioClient::addVolumeChangedCB(OvFunctor1<float> *callback)
{
  std::lock_guard<std::recursive_mutex> hold(myMutex);
  myVolumeChangedCBs.push_back(callback);
}

// Takes out every entry for this callback, however often it was added. An update that has already
// made its copy of the list may still call it, so it must outlive that update.
void OvNetAudioClient::remVolumeChangedCB(OvFunctor1<float> *callback)
{
  std::lock_guard<std::recursive_mutex> hold(myMutex);
  myVolumeChangedCBs.remove(callback);
}

// Follows the rules of addVolumeChangedCB, on a separate list.
void OvNetAudioClient::addRecordLevelChangedCB(OvFunctor1<float> *callback)
{
  std::lock_guard<std::recursive_mutex> hold(myMutex);
  myRecordLevelChangedCBs.push_back(callback);
}

// Follows the rules of remVolumeChangedCB.
void OvNetAudioClient::remRecordLevelChangedCB(OvFunctor1<float> *callback)
{
  std::lock_guard<std::recursive_mutex> hold(myMutex);
  myRecordLevelChangedCBs.remove(callback);
}

// --- Disconnection -----------------------------------------------------------

void OvNetAudioClient::serverDisconnected()
{
  // Reached both by an orderly server shutdown and by a connection error, since init registered
  // the one functor for the two.
  OvLog::log(OvLog::Terse, "OvNetAudioClient: Server disconnected! Stopping audio I/O...");
  std::lock_guard<std::recursive_mutex> hold(myMutex);
  if (myAudioIO != nullptr)
  {
    myAudioIO->finishOutput();
    myAudioIO->stopInput();
  }
  // Set directly, because removeMode would leave the active mode alone while the switch holds talk
  // mode.
  myActiveMode = 0;
}
