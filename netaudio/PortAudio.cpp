/*
 * Drives one PortAudio stream, for input, output or both, on behalf of the OvNetAudioIO engine.
 * openStream() registers one of three callbacks, which pass each buffer on to the engine's
 * callbacks; a stop is a request in myStopRequest that those honour. A direction is either stopped
 * and closed at once, or marked as pending and left to a closer thread, which polls until the
 * output has played out. Stream, request and active flags change under lock(), which methods here
 * take again while holding it, so it has to be re-entrant. initialize() comes before any start;
 * shutdown() ends the closer before it closes stream, mixer and library.
 */
#include "PortAudio.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "OvAudioHost.h"
#include "OvAudioMixer.h"
#include "OvLog.h"
#include "OvTime.h"
#include "OvUtil.h"

namespace
{
// The library's callbacks hand each buffer to the engine's callbacks, whose 0
// means go on and anything else stop the stream.
int inputAndOutputCallback(const void *input, void *output, unsigned long frames,
                           const PaStreamCallbackTimeInfo *time, PaStreamCallbackFlags /*flags*/, void *userData)
{
  // Without timing information the engine gets 0.0 as the output time. The casts drop const only
  // because the engine's callbacks take plain pointers.
  const double outTime = time != nullptr ? time->outputBufferDacTime : 0.0;
  return audioInputAndOutputCB(const_cast<void *>(input), output, frames, outTime, userData) == 0 ? paContinue
                                                                                                  : paComplete;
}

int inputCallback(const void *input, void *output, unsigned long frames, const PaStreamCallbackTimeInfo *time,
                  PaStreamCallbackFlags /*flags*/, void *userData)
{
  const double outTime = time != nullptr ? time->outputBufferDacTime : 0.0;
  return audioInputCB(const_cast<void *>(input), output, frames, outTime, userData) == 0 ? paContinue
                                                                                         : paComplete;
}

int outputCallback(const void *input, void *output, unsigned long frames, const PaStreamCallbackTimeInfo *time,
                   PaStreamCallbackFlags /*flags*/, void *userData)
{
  const double outTime = time != nullptr ? time->outputBufferDacTime : 0.0;
  return audioOutputCB(const_cast<void *>(input), output, frames, outTime, userData) == 0 ? paContinue
                                                                                          : paComplete;
}
} // namespace

// A null host is resolved here, once, so the device keeps the same host for its whole life. The
// closer thread is not started yet; the first wakeCloser() does that.
PortAudio::PortAudio(OvNetAudioIO *owner, OvAudioHost *host)
    : myHost(host != nullptr ? host : OvAudioHost::defaultHost()),
      myStream(nullptr),
      myInputChannels(0),
      myOutputChannels(0),
      myInputActive(false),
      myOutputActive(false),
      myFullDuplex(false),
      myStereoInput(false),
      myStereoOutput(false),
      myClosePending(false),
      myClosingInput(false),
      myCloserQuit(false),
      myCloseRequests(0)
{
  myOwner = owner;
}

// Destroying a std::thread that is still joinable ends the process, so the closer is joined even
// when shutdown() was not called. After shutdown() this finds nothing to join.
PortAudio::~PortAudio()
{
  stopCloser();
}

bool PortAudio::initialize()
{
  lock();
  const PaError error = myHost->initialize();
  if (error != paNoError)
  {
    OvLog::log(OvLog::Terse, "OvNetAudioIO: PortAudio: error initializing: \"%s\". (Is audio device accessible?)\n",
               myHost->errorText(error));
    unlock();
    return false;
  }
  const int devices = myHost->countDevices();
  OvLog::log(OvLog::Verbose, "OvNetAudioIO: PortAudio: detected %d audio devices. Initializing...", devices);
  if (devices <= 0)
  {
    OvLog::log(OvLog::Terse, "OvNetAudioIO: PortAudio: error initializing: no audio devices could be found!");
    unlock();
    return false;
  }
  // Found out once and kept: startDirection() uses it to decide whether both directions may share
  // a stream.
  myFullDuplex = hostSupportsDuplex(myHost);
  if (myFullDuplex)
    OvLog::log(OvLog::Normal, "OvNetAudioIO: Host supports full duplex audio I/O.");
  else
    OvLog::log(OvLog::Normal, "OvNetAudioIO: Host does not support full duplex audio I/O.");
  unlock();
  return true;
}

// Tests for duplex by opening a stream with one channel each way, then with two, and closing the
// first that opens. The probe has no callback and is never started. The printed error is that of
// the two-channel try.
bool PortAudio::hostSupportsDuplex(OvAudioHost *host)
{
  PaError error = paNoError;
  for (int channels = 1; channels <= 2; ++channels)
  {
    PaStream *probe = nullptr;
    error = host->openDefaultStream(&probe, channels, channels, 44100.0, 64, nullptr, nullptr);
    if (error == paNoError && probe != nullptr)
    {
      host->closeStream(probe);
      return true;
    }
  }
  printf("Pa_HostSupportsDuplex: error opening stream (%d), can't test for duplex. Returning 0 (false).\n", error);
  fflush(stdout);
  return false;
}

// The closer is joined before the lock is taken, because closePlayedOutStream() needs that lock
// and a join under it could wait forever. The library is terminated last, when stream and mixer
// have been dealt with.
bool PortAudio::shutdown()
{
  stopCloser();
  lock();
  myClosePending = false;
  stopStream(false);
  closeStream();
  unlock();
  closeMixer();
  lock();
  myHost->terminate();
  unlock();
  return true;
}

// Only leaves a request for the callbacks and returns without waiting. True means that there is a
// stream, not that a request was made: for a stream that is no longer active the request is
// cleared, so callers that depend on one check myStopRequest as well.
bool PortAudio::stopStream(bool afterPending)
{
  lock();
  if (myStream == nullptr)
  {
    myStopRequest = OvNetAudioIO::NO_STOP_REQUEST;
    unlock();
    return false;
  }
  if (myHost->isStreamActive(myStream) == 1)
    myStopRequest = afterPending ? OvNetAudioIO::STOP_PLAYED_OUT_REQUEST : OvNetAudioIO::STOP_NOW_REQUEST;
  else
    myStopRequest = OvNetAudioIO::NO_STOP_REQUEST;
  unlock();
  return true;
}

// Must be called without the lock held. As the lock nests, the unlock() in the loop would
// otherwise not release it, and the callbacks could not honour the request before the deadline.
bool PortAudio::waitForStreamStop()
{
  // The callbacks need the lock to honour the request, so it is released while
  // waiting. A stream that has ended gets no more callbacks, and one whose
  // device has stopped calling back is given up on: nothing waits on it longer.
  // The deadline is the real clock's: it bounds a wait for hardware.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(STOP_WAIT_MS);
  lock();
  while (myStopRequest != OvNetAudioIO::NO_STOP_REQUEST)
  {
    if (myStream == nullptr || myHost->isStreamActive(myStream) != 1)
    {
      myStopRequest = OvNetAudioIO::NO_STOP_REQUEST;
      break;
    }
    if (std::chrono::steady_clock::now() >= deadline)
    {
      OvLog::log(OvLog::Terse, "OvNetAudioIO: warning: the audio device did not stop its stream within %d ms; "
                               "closing it anyway.", STOP_WAIT_MS);
      // Cleared here too, since the request belongs to the device and not to one stream: left
      // standing, it would stop the next stream opened.
      myStopRequest = OvNetAudioIO::NO_STOP_REQUEST;
      unlock();
      return false;
    }
    unlock();
    OvUtil::sleep(STOP_POLL_MS);
    lock();
  }
  unlock();
  return true;
}

bool PortAudio::isClosePending()
{
  lock();
  const bool pending = myClosePending;
  unlock();
  return pending;
}

// One look by the closer at the pending stream. False means still playing, look again soon; true
// means nothing is left to do, also when a start has withdrawn the pending close in the meantime.
bool PortAudio::closePlayedOutStream()
{
  lock();
  if (!myClosePending)
  {
    unlock();
    return true;
  }
  // Still playing out: the callbacks have not honoured the stop, or the
  // library still plays the last buffers they wrote.
  if (myStream != nullptr && myHost->isStreamActive(myStream) == 1)
  {
    unlock();
    return false;
  }
  myClosePending = false;
  myStopRequest = OvNetAudioIO::NO_STOP_REQUEST;
  OvLog::log(OvLog::Normal, "OvNetAudioIO: pending output has played out, closing the stream.");
  closeStream();
  // The other direction, still wanted, gets a stream of its own again.
  bool &isOtherActive = myClosingInput ? myOutputActive : myInputActive;
  // When output was closing, myClosingInput is false and the call becomes openStream(true, false),
  // which is input alone; when input was closing, it is output alone. If this fails the active
  // flag is dropped, so that a later start tries again instead of returning early.
  if (isOtherActive &&
      !(openStream(!myClosingInput, myClosingInput, mySampleRate, myFramesPerBuffer) && startStream()))
  {
    OvLog::log(OvLog::Terse, "OvNetAudioIO: error restarting audio %s after playback finished.",
               myClosingInput ? "output" : "input");
    isOtherActive = false;
  }
  unlock();
  return true;
}

// Called with the device lock held, so the order is device lock first, then myCloserMutex. Code
// holding myCloserMutex must therefore never wait for the device lock.
void PortAudio::wakeCloser()
{
  std::lock_guard<std::mutex> hold(myCloserMutex);
  ++myCloseRequests;
  if (!myCloser.joinable())
  {
    // An earlier stopCloser() leaves this true, and a new thread would then end at once.
    myCloserQuit = false;
    myCloser = std::thread(&PortAudio::runCloser, this);
  }
  myCloserWake.notify_all();
}

void PortAudio::stopCloser()
{
  std::thread closer;
  {
    std::lock_guard<std::mutex> hold(myCloserMutex);
    myCloserQuit = true;
    myCloserWake.notify_all();
    // Moved out under the mutex but joined after it is released, since runCloser() needs the mutex
    // to see the quit flag. The emptied member is no longer joinable, so a second call does
    // nothing and a later wakeCloser() starts a new thread.
    closer = std::move(myCloser);
  }
  if (closer.joinable())
    closer.join();
}

void PortAudio::runCloser()
{
  std::unique_lock<std::mutex> hold(myCloserMutex);
  while (!myCloserQuit)
  {
    // Noted before the mutex is released, so that no request is lost. If seen is 1 and
    // wakeCloser() raises the count to 2 during closePlayedOutStream(), the wait below finds them
    // different and returns at once.
    const unsigned seen = myCloseRequests;
    // The device lock is taken without the closer's own: wakeCloser() runs
    // under the device lock.
    hold.unlock();
    const bool settled = closePlayedOutStream();
    hold.lock();
    if (settled)
      myCloserWake.wait(hold, [&] { return myCloserQuit || myCloseRequests != seen; });
    else
      myCloserWake.wait_for(hold, std::chrono::milliseconds(CLOSER_POLL_MS), [&] { return myCloserQuit; });
  }
}

// Having no stream counts as success. When the library refuses to close, myStream is kept and
// isStreamOpen() stays true.
bool PortAudio::closeStream()
{
  lock();
  if (myStream == nullptr)
  {
    unlock();
    return true;
  }
  if (getenv("OVNETAUDIO_DONT_CLOSE") != nullptr)
  {
    OvLog::log(OvLog::Terse, "OvNetAudioIO: Note: NOT closing audio I/O stream because environment variable "
                             "OVNETAUDIO_DONT_CLOSE is defined...");
    unlock();
    return true;
  }
  const PaError error = myHost->closeStream(myStream);
  if (error != paNoError)
  {
    OvLog::log(OvLog::Terse, "OvNetAudioIO: warning: could not close audio stream (%d): %s", error,
               myHost->errorText(error));
    unlock();
    return false;
  }
  myStream = nullptr;
  unlock();
  return true;
}

const char *PortAudio::describeInput(int channels)
{
  switch (channels)
  {
  case 0:
    return "no input, ";
  case 1:
    return "mono input, ";
  case 2:
    return "stereo input, ";
  default:
    return "multichannels input, ";
  }
}

const char *PortAudio::describeOutput(int channels)
{
  switch (channels)
  {
  case 0:
    return "no output";
  case 1:
    return "mono output";
  case 2:
    return "stereo output";
  default:
    return "multichannels output";
  }
}

// Replaces whatever stream is open and leaves the new one unstarted; startStream() has to follow.
// At least one direction is expected to be true, as output alone is the fallback for the callback.
bool PortAudio::openStream(bool input, bool output, int rate, int framesPerBuffer)
{
  lock();
  // Taken before the old stream is closed, so the time logged covers that and the failed attempts
  // as well.
  OvTime started;
  PaStreamCallback *callback = outputCallback;
  if (input && output)
    callback = inputAndOutputCallback;
  else if (input)
    callback = inputCallback;

  const char *again = "";
  if (myStream != nullptr)
  {
    stopStream(true);
    closeStream();
    again = "re";
    // A stream kept open on request (OVNETAUDIO_DONT_CLOSE) stays open and is
    // left behind; the new one takes its place.
    myStream = nullptr;
  }

  const int firstInput = myStereoInput ? 2 : 1;
  const int secondInput = myStereoInput ? 1 : 2;
  const int firstOutput = myStereoOutput ? 2 : 1;
  const int secondOutput = myStereoOutput ? 1 : 2;
  // The preferred counts come first, then the other output count, then the other input count too.
  // With stereo input and mono output the pairs are 2/1, 2/2 and 1/2.
  const int tries[3][2] = {{firstInput, firstOutput}, {firstInput, secondOutput}, {secondInput, secondOutput}};

  PaError error = paNoError;
  char description[64];
  for (int attempt = 0; attempt < 3; ++attempt)
  {
    if (attempt > 0)
      OvLog::log(OvLog::Normal, "OvNetAudioIO: Failed to open stream, trying with different number of channels...");
    // A direction that was not asked for keeps 0 channels in each attempt, whatever the table
    // says.
    myInputChannels = input ? tries[attempt][0] : 0;
    myOutputChannels = output ? tries[attempt][1] : 0;
    snprintf(description, sizeof(description), "%s%s", describeInput(myInputChannels),
             describeOutput(myOutputChannels));
    OvLog::log(OvLog::Normal, "OvNetAudioIO: %sopening stream for %s at %d hz...", again, description, rate);
    PaStream *stream = nullptr;
    // The library hands the last argument back as a bare void pointer, which carries no type. It
    // is converted to the Audio base first, so that the engine's callbacks receive the address of
    // that base.
    error = myHost->openDefaultStream(&stream, myInputChannels, myOutputChannels, rate,
                                      static_cast<unsigned long>(framesPerBuffer), callback,
                                      static_cast<OvNetAudioIO::Audio *>(this));
    if (error == paNoError && stream != nullptr)
    {
      myStream = stream;
      OvLog::log(OvLog::Normal, "OvNetAudioIO: opened stream.");
      OvLog::log(OvLog::Verbose, "OvNetAudioIO: it took %d msec to open audio.",
                 static_cast<int>(started.elapsedMsec()));
      unlock();
      return true;
    }
  }
  OvLog::log(OvLog::Terse, "OvNetAudioIO: error opening stream for %s: (%d) %s", description, error,
             error == paInvalidDevice ? "audio device not available (\"invalid device id\")"
                                      : myHost->errorText(error));
  unlock();
  return false;
}

bool PortAudio::startStream()
{
  lock();
  const bool started = myStream != nullptr && myHost->startStream(myStream) == paNoError;
  unlock();
  return started;
}

bool PortAudio::startInput()
{
  return startDirection(true);
}

bool PortAudio::startOutput()
{
  return startDirection(false);
}

// Brings one direction up, either by keeping a stream that is still playing out or by replacing
// the stream. The reference below is to the member flag itself, and is set only once a stream
// runs.
bool PortAudio::startDirection(bool isInput)
{
  lock();
  bool &isStarting = isInput ? myInputActive : myOutputActive;
  if (isStarting)
  {
    unlock();
    return true;
  }
  // All of these must hold to keep the stream: the pending close is for this same direction, its
  // request has not been honoured yet and the stream is still active. Otherwise the callbacks may
  // already have ended it, and a new one is needed.
  if (myClosePending && myClosingInput == isInput && myStopRequest != OvNetAudioIO::NO_STOP_REQUEST &&
      myStream != nullptr && myHost->isStreamActive(myStream) == 1)
  {
    // Started again while its queues still play out: the stream goes on.
    myClosePending = false;
    myStopRequest = OvNetAudioIO::NO_STOP_REQUEST;
    isStarting = true;
    unlock();
    return true;
  }
  // Withdrawn before the lock is released, so that the closer, if it looks during the wait below,
  // finds nothing pending and leaves the stream alone.
  myClosePending = false;
  stopStream(false);
  unlock();
  waitForStreamStop();
  lock();
  closeStream();
  // With full duplex the other direction, when active, shares the new stream.
  const bool isOtherShared = myFullDuplex && (isInput ? myOutputActive : myInputActive);
  if (!openStream(isInput || isOtherShared, !isInput || isOtherShared, mySampleRate, myFramesPerBuffer) ||
      !startStream())
  {
    unlock();
    return false;
  }
  isStarting = true;
  unlock();
  return true;
}

bool PortAudio::stopInput()
{
  return stopDirection(true, false);
}

bool PortAudio::stopOutput(bool afterPending)
{
  return stopDirection(false, afterPending);
}

// Stops one direction, in one of three ways: at once, after its queues have played out, or by
// merely dropping its flag when a close is already pending. For example, stopOutput(true) followed
// by stopInput() lets the output finish, and the closer then opens no new input stream.
bool PortAudio::stopDirection(bool isInput, bool afterPending)
{
  lock();
  // Despite its name this is the active flag: true means the direction is still running.
  bool &isStopping = isInput ? myInputActive : myOutputActive;
  if (!isStopping)
  {
    // Still playing out, and now to stop at once.
    if (!afterPending && myClosePending && myClosingInput == isInput &&
        myStopRequest == OvNetAudioIO::STOP_PLAYED_OUT_REQUEST)
      myStopRequest = OvNetAudioIO::STOP_NOW_REQUEST;
    unlock();
    return true;
  }
  if (myClosePending)
  {
    // The stream plays out the other direction's queues and is closed when
    // they are done; this direction then gets no stream back.
    isStopping = false;
    unlock();
    return true;
  }
  // The request is checked as well, because stopStream() also returns true for a stream that has
  // already ended. Such a stream has nothing to play out and is closed directly below.
  if (afterPending && stopStream(true) && myStopRequest == OvNetAudioIO::STOP_PLAYED_OUT_REQUEST)
  {
    // Nothing waits for the queues to play out: the closer closes the stream
    // once they have.
    myClosePending = true;
    myClosingInput = isInput;
    isStopping = false;
    wakeCloser();
    unlock();
    return true;
  }
  // The request is made under the lock, but the wait needs it released for the callbacks; it is
  // taken again to close the stream.
  stopStream(false);
  unlock();
  waitForStreamStop();
  lock();
  closeStream();
  isStopping = false;
  // The other direction, still wanted, gets a stream of its own again.
  bool isReopened = true;
  // Stopping input calls openStream(false, true), output alone, and stopping output the reverse.
  // The result tells whether the remaining direction runs again; the stopped one is down either
  // way.
  if (isInput ? myOutputActive : myInputActive)
    isReopened = openStream(!isInput, isInput, mySampleRate, myFramesPerBuffer) && startStream();
  unlock();
  return isReopened;
}

bool PortAudio::closeMixer()
{
  lock();
  if (myMixer)
  {
    OvLog::log(OvLog::Normal, "OvNetAudioIO: closing mixer...");
    myMixer.reset();
  }
  unlock();
  return true;
}

// Opens the mixer on first use and keeps it until closeMixer(), so the volume methods can call
// this each time.
bool PortAudio::openMixer()
{
  lock();
  if (myMixer)
  {
    unlock();
    return true;
  }
  myMixer = myHost->openMixer(myStream);
  if (!myMixer)
  {
    OvLog::log(OvLog::Terse, "OvNetAudioIO: Warning: Error opening audio mixer.");
    unlock();
    return false;
  }
  OvLog::log(OvLog::Normal, "OvNetAudioIO: openMixer: successfully opened.");
  unlock();
  return true;
}

// Returns -1 when no mixer can be opened. The outer lock spans opening and reading, so
// closeMixer() on another thread cannot destroy the mixer in between.
float PortAudio::getOutputVolume()
{
  lock();
  float volume = -1.0f;
  if (openMixer())
    volume = myMixer->getMasterVolume();
  unlock();
  return volume;
}

void PortAudio::setOutputVolume(float volume)
{
  lock();
  if (openMixer())
    myMixer->setMasterVolume(volume);
  unlock();
}

// Reads the first control the mixer has: record level, then input gain, then the volume of the
// record source. Returns -1 without a mixer.
float PortAudio::getRecordLevel()
{
  lock();
  float level = -1.0f;
  if (openMixer())
  {
    if (myMixer->hasRecordLevel())
      level = myMixer->getRecordLevel();
    else if (myMixer->hasInputGain())
      level = myMixer->getInputGain();
    else
      level = myMixer->getRecordSourceVolume();
  }
  unlock();
  return level;
}

// Must try the controls in the same order as getRecordLevel(), or a level set here would be read
// back from a different control.
void PortAudio::setRecordLevel(float level)
{
  lock();
  if (openMixer())
  {
    if (myMixer->hasRecordLevel())
      myMixer->setRecordLevel(level);
    else if (myMixer->hasInputGain())
      myMixer->setInputGain(level);
    else
      myMixer->setRecordSourceVolume(level);
  }
  unlock();
}

// The count last tried by openStream(), 0 if output was not part of it. Closing the stream does
// not reset it.
int PortAudio::getOutputChannels()
{
  return myOutputChannels;
}

int PortAudio::getInputChannels()
{
  return myInputChannels;
}

// Says only that a stream is held: it may not be started yet, or may have ended without being
// closed.
bool PortAudio::isStreamOpen()
{
  return myStream != nullptr;
}

bool PortAudio::isInputActive()
{
  return myInputActive;
}

// Turns false as soon as stopOutput(true) has handed the stream to the closer, while sound may
// still be heard. isClosePending() tells when that is over.
bool PortAudio::isOutputActive()
{
  return myOutputActive;
}
