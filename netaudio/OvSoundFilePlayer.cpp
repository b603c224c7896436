#include "OvSoundFilePlayer.h"

#include <algorithm>
#include <chrono>
#include <vector>

#include "OvAudioHost.h"
#include "OvFunctor.h"
#include "OvLog.h"
#include "OvNetAudioIO.h"
#include "OvSoundFile.h"
#include "OvUtil.h"
#include "PortAudio.h"

OvSoundFilePlayer::OvSoundFilePlayer(OvAudioHost *host) : myHost(host) {}

OvSoundFilePlayer::~OvSoundFilePlayer()
{
  std::thread thread;
  {
    std::lock_guard<std::mutex> hold(myMutex);
    myIsStopping = true;
    myQueue.clear();
    thread = std::move(myThread);
  }
  myWake.notify_all();
  if (thread.joinable())
    thread.join();
}

void OvSoundFilePlayer::play(const std::string &path)
{
  {
    std::lock_guard<std::mutex> hold(myMutex);
    if (myIsStopping || std::find(myQueue.begin(), myQueue.end(), path) != myQueue.end())
      return;
    myQueue.push_back(path);
    if (!myThread.joinable())
      myThread = std::thread(&OvSoundFilePlayer::run, this);
  }
  myWake.notify_all();
}

int OvSoundFilePlayer::playedCount()
{
  std::lock_guard<std::mutex> hold(myMutex);
  return myPlayedCount;
}

bool OvSoundFilePlayer::isIdle()
{
  std::lock_guard<std::mutex> hold(myMutex);
  return myQueue.empty() && !myIsPlaying;
}

bool OvSoundFilePlayer::isStopping()
{
  std::lock_guard<std::mutex> hold(myMutex);
  return myIsStopping;
}

void OvSoundFilePlayer::run()
{
  std::unique_lock<std::mutex> hold(myMutex);
  for (;;)
  {
    myWake.wait(hold, [this] { return myIsStopping || !myQueue.empty(); });
    if (myIsStopping)
      return;
    const std::string path = myQueue.front();
    myQueue.pop_front();
    myIsPlaying = true;
    hold.unlock();
    const bool isPlayed = playFile(path);
    hold.lock();
    myIsPlaying = false;
    if (isPlayed)
      ++myPlayedCount;
  }
}

bool OvSoundFilePlayer::startLibrary(OvAudioHost *host)
{
  // Asked afresh for every file, so that a device plugged in later is used;
  // the answer is only logged the first time it is no.
  bool hasOne = host->initialize() == paNoError;
  if (hasOne && host->countDevices() <= 0)
  {
    host->terminate();
    hasOne = false;
  }
  if (!hasOne && !myIsNoDeviceLogged)
  {
    OvLog::log(OvLog::Normal, "OvSoundFilePlayer: no audio output device; sounds are not played.");
    myIsNoDeviceLogged = true;
  }
  return hasOne;
}

bool OvSoundFilePlayer::playFile(const std::string &path)
{
  OvAudioHost *host = myHost != nullptr ? myHost : OvAudioHost::defaultHost();
  if (!startLibrary(host))
    return false;
  // Held started while the file plays: the engine's own start is then only
  // counted, not a second look for devices.
  const bool isPlayed = playStartedFile(host, path);
  host->terminate();
  return isPlayed;
}

bool OvSoundFilePlayer::playStartedFile(OvAudioHost *host, const std::string &path)
{
  OvSoundFile file(path.c_str());
  if (!file.open())
    return false;
  // The file is down-sampled to the engine's rate: the wideband rate where the
  // file has it, else the narrowband one.
  const int format = file.getSampleRate() >= 16000 ? OvNetAudioIO::SPEEX_WB_FMT : OvNetAudioIO::SPEEX_NB_FMT;
  auto *device = new PortAudio(nullptr, host);
  OvNetAudioIO engine(format, QUEUE_FRAMES, device);
  if (!engine.initialize() || !engine.startOutput())
    return false;

  myEngine = &engine;
  myFrameSize = engine.getFrameSize();
  OvRetFunctor2C<bool, OvSoundFilePlayer, short *, int> frameCallback(this, &OvSoundFilePlayer::playFrame);
  const bool isFed = file.process(&frameCallback, myFrameSize, device->getSampleRate());
  myEngine = nullptr;

  // The engine plays out what it holds and closes the stream; a device that
  // stops calling back is not waited for beyond the limit.
  engine.finishOutput();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(PLAY_OUT_WAIT_MS);
  while (device->isClosePending() && !isStopping() && std::chrono::steady_clock::now() < deadline)
    OvUtil::sleep(PLAY_OUT_POLL_MS);
  return isFed && !device->isClosePending();
}

bool OvSoundFilePlayer::playFrame(short *samples, int count)
{
  if (isStopping())
    return false;
  // The engine plays whole frames only: the last, shorter one is filled up
  // with silence.
  std::vector<short> frame(static_cast<size_t>(std::max(myFrameSize, count)), 0);
  std::copy(samples, samples + count, frame.begin());
  return myEngine->playSound_PCM16(frame.data(), static_cast<unsigned>(frame.size()));
}
