#ifndef OVSOUNDFILEPLAYER_H
#define OVSOUNDFILEPLAYER_H

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

class OvAudioHost;
class OvNetAudioIO;

/// Plays WAVE files on the default output device without keeping its caller.
/// play() only queues the file; a thread of the player's own then plays the
/// queued files one after another, each through an engine of its own
/// (OvNetAudioIO over the PortAudio device, output only): it opens the
/// device, feeds the file in at the pace of playback, lets the last frames
/// play out and closes the device again, so that the device is held only
/// while a sound plays.
///
///   OvSoundFilePlayer player;                 // the process's sound host
///   player.play("/path/to/sound.wav");        // returns at once
///
/// Before each file the thread asks the host whether it has a device at all;
/// where it has none the file is dropped and one log line, the first time
/// only, says that sounds are not played. A device that fails to open or to
/// start is logged by the engine and the file dropped; a device that stops
/// calling back is given up on PLAY_OUT_WAIT_MS after the last frame. None of
/// this ever reaches the caller of play().
///
/// Threads: play(), playedCount() and isIdle() from any thread; the player's
/// own thread does everything else. The destructor stops a sound within a
/// frame and joins the thread.
class OvSoundFilePlayer
{
public:
  /// The host reached for the device (not owned); null: the process's
  /// default host (OvAudioHost::defaultHost()) as it is at each file.
  explicit OvSoundFilePlayer(OvAudioHost *host = nullptr);
  ~OvSoundFilePlayer();
  OvSoundFilePlayer(const OvSoundFilePlayer &) = delete;
  OvSoundFilePlayer &operator=(const OvSoundFilePlayer &) = delete;

  /// Queues the file to play after those queued before it and returns at
  /// once; a file that is already waiting is not queued again.
  void play(const std::string &path);

  /// Files played to their end on a device so far.
  int playedCount();
  /// Nothing is queued or playing.
  bool isIdle();

  /// Ring slots of an engine, frames of 20 ms: sounds are fed about at the
  /// pace of playback, somewhat ahead of it.
  static constexpr int QUEUE_FRAMES = 500;
  /// Longest wait for the device to play out the last frames of a file, ms.
  static constexpr int PLAY_OUT_WAIT_MS = 1000;
  /// How often that wait looks at the device, ms.
  static constexpr int PLAY_OUT_POLL_MS = 5;

private:
  void run();
  /// Plays one file to its end, or until the player is stopping; true when
  /// it was played on a device.
  bool playFile(const std::string &path);
  /// Starts the sound library when the host has an output device (the
  /// caller ends it); logs once when it has none.
  bool startLibrary(OvAudioHost *host);
  /// playFile with the library started.
  bool playStartedFile(OvAudioHost *host, const std::string &path);
  /// One frame from the sound file into the engine; false to stop.
  bool playFrame(short *samples, int count);
  bool isStopping();

  OvAudioHost *myHost;
  /// The engine of the file playing (player's thread only).
  OvNetAudioIO *myEngine = nullptr;
  int myFrameSize = 0;
  bool myIsNoDeviceLogged = false;

  /// Guards the fields below.
  std::mutex myMutex;
  std::condition_variable myWake;
  std::deque<std::string> myQueue;
  bool myIsPlaying = false;
  bool myIsStopping = false;
  int myPlayedCount = 0;
  std::thread myThread;
};

#endif // OVSOUNDFILEPLAYER_H
