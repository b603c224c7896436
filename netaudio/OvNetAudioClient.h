#ifndef OVNETAUDIOCLIENT_H
#define OVNETAUDIOCLIENT_H

#include <atomic>
#include <cstdint>
#include <list>
#include <mutex>
#include <set>

#include "OvFunctor.h"
#include "OvTime.h"

class OvClientBase;
class OvConfig;
class OvNetAudioIO;
class OvNetPacket;
class OvSerialConnection;

/// Joins one robot server connection to the local audio engine: picks the
/// codec format from the requests the server lists, plays the robot's
/// microphone stream and the server's auxiliary sound layers, sends the
/// operator's captured frames once per client cycle, follows a push-to-talk
/// switch on a serial port's carrier-detect line, and reads and sets the
/// robot's playback volume and record level.
///
///   OvNetAudioClient audio(&client, micSwitch);   // after the connection is up
///   audio.init();                                 // picks the format
///   audio.initLocalAudio();                       // opens the sound device
///   audio.startReceivingAudio();
///
/// Threads: the packet handlers and cycleCallback() run on the client base's
/// loop thread; the stream, level and multiplier operations run on the
/// caller's thread (the GUI thread), and on the loop thread when the switch
/// changes the talk mode. The modes, sequence bytes, levels and switch flags
/// are atomics; the layer sets, the callback lists and the mode changes are
/// serialised by the client's own mutex, taken before the engine's locks.
/// The talk-mode and level callbacks are called without that mutex held, so
/// they may call back into the client. The switch's release takes effect
/// SWITCH_RELEASE_DELAY_MS later, in a later cycle: the loop never sleeps.
/// While the switch holds talk mode, starting or stopping receiving only
/// records the choice, which the release then restores: nothing is asked of
/// the server before that.
class OvNetAudioClient
{
public:
  /// Bits of the active and the chosen mode.
  enum Mode
  {
    SENDING = 1,
    RECEIVING = 2
  };
  /// Longest encoded frame read from or written to a packet, in bytes.
  static constexpr int MAX_FRAME_LENGTH = 128;
  /// Most frames put into one client packet.
  static constexpr int MAX_FRAMES_PER_PACKET = 10;
  /// Interval of the repeating serve request, ms.
  static constexpr int SERVE_INTERVAL_MS = 50;
  /// Time between the switch's release and the end of talk mode, ms.
  static constexpr int SWITCH_RELEASE_DELAY_MS = 800;

  /// Neither is owned; micSwitch may be null (no push-to-talk switch).
  explicit OvNetAudioClient(OvClientBase *client, OvSerialConnection *micSwitch = nullptr);
  virtual ~OvNetAudioClient();
  OvNetAudioClient(const OvNetAudioClient &) = delete;
  OvNetAudioClient &operator=(const OvNetAudioClient &) = delete;

  /// Chooses the format, makes the engine and registers the handlers; once,
  /// after the connection is made.
  void init();
  /// Initializes the engine's device and opens its mixer.
  bool initLocalAudio();
  bool isLocalAudioInitialized() const { return myLocalAudioInitialized; }
  bool isLocalMixerOpen() const { return myLocalMixerOpen; }

  // What the server offers (each false without a client base; the first
  // three also without an engine).
  bool canServeAudio();
  bool canPlayAudio();
  bool hasAuxLayers();
  bool canSetRecordLevel();
  bool canSetVolume();

  // Streams.
  void startReceivingAudio();
  void stopReceivingAudio();
  void startSendingAudio();
  void stopSendingAudio();
  bool isReceiving() const { return (myActiveMode & RECEIVING) != 0; }
  bool isSending() const { return (myActiveMode & SENDING) != 0; }
  /// The microphone switch holds talk mode.
  bool isSwitchTalking() const { return mySwitchTalk; }

  // The robot's levels, fractions 0.0 to 1.0, -1.0 until reported. The first
  // call of a getter starts the repeating request at that interval.
  float getServerVolume(int intervalMs);
  float getServerRecordLevel(int intervalMs);
  void setServerVolume(float level);
  void setServerRecordLevel(float level);

  // The engine's settings; nothing without an engine.
  void setInputSignalMultiplier(float multiplier);
  void setOutputSignalMultiplier(float multiplier);
  /// The device's record level, -1.0 without an engine.
  float getLocalRecordLevel();
  /// Adds the engine's parameters to the section "Audio".
  void addToConfig(OvConfig *config);
  /// The engine; null for a server without a codec, or before init().
  OvNetAudioIO *getAudioIO() const { return myAudioIO; }
  /// The codec format chosen by init() (OvNetAudioIO's Format).
  int getCodecFormat() const { return myCodecFormat; }

  // Callbacks (not owned). The talk-mode callback gets true when the switch
  // enters talk mode and false when it leaves it; the level callbacks get the
  // new level, on the loop thread.
  void setTalkModeCallback(OvFunctor1<bool> *callback);
  void addVolumeChangedCB(OvFunctor1<float> *callback);
  void remVolumeChangedCB(OvFunctor1<float> *callback);
  void addRecordLevelChangedCB(OvFunctor1<float> *callback);
  void remRecordLevelChangedCB(OvFunctor1<float> *callback);

  // Handlers registered with the client base (loop thread).
  void cycleCallback();
  void handleServeAudio(OvNetPacket *packet);
  void serverDisconnected();
  void handleAudioVolUpdate(OvNetPacket *packet);
  void handleAudioRecLevUpdate(OvNetPacket *packet);
  void handleListAuxLayers(OvNetPacket *packet);
  void handleAuxSound(OvNetPacket *packet);

protected:
  /// Makes the engine init() uses; tests give it a fake device here.
  virtual OvNetAudioIO *createAudioIO(int codecFormat, int queueSize);
  void addMode(int mode);
  void removeMode(int mode);
  void enterTalkMode();
  void leaveTalkMode();
  /// Polls the switch's carrier-detect line (loop thread): a press enters
  /// talk mode; a release starts the delay, whose end a later cycle notices
  /// and then leaves talk mode; a press within the delay cancels it. True
  /// when the switch changed something and the cycle ends here.
  bool serviceMicSwitch();
  /// Reads the frames of a serve or layer packet (layer -1 for the serve
  /// stream) into the engine. A frame longer than MAX_FRAME_LENGTH is cut and
  /// its rest skipped. False, with a log line and the rest of the packet not
  /// read, for a negative length, one past the bytes left, or a count that
  /// promises more frames than the packet holds.
  bool readFrames(OvNetPacket *packet, int count, int layer);
  /// Compares a packet's optional sequence byte with the last one seen.
  void checkSequence(OvNetPacket *packet, std::atomic<int> &last, std::atomic<bool> &seen,
                     const char *message);
  void levelChanged(OvNetPacket *packet, std::atomic<float> &level,
                    std::list<OvFunctor1<float> *> &callbacks);
  void sendLevel(const char *setName, const char *queryName, float level);

  OvClientBase *myClient;
  OvSerialConnection *myMicSwitch;
  OvNetAudioIO *myAudioIO = nullptr;
  int myCodecFormat;
  /// Serialises mode changes, the layer sets and the callback lists.
  std::recursive_mutex myMutex;
  std::atomic<int> myActiveMode{0};
  std::atomic<int> myChosenMode{0};
  std::atomic<bool> mySwitchPressed{false};
  std::atomic<bool> mySwitchTalk{false};
  /// Set while the switch's release waits out its delay.
  std::atomic<bool> mySwitchReleasing{false};
  /// When the switch was released; read and written on the loop thread only.
  OvTime mySwitchReleaseTime;
  std::atomic<bool> myLocalAudioInitialized{false};
  std::atomic<bool> myLocalMixerOpen{false};
  OvFunctor1<bool> *myTalkModeCB = nullptr;
  std::atomic<float> myServerVolume{-1.0f};
  std::atomic<float> myServerRecordLevel{-1.0f};
  std::atomic<bool> myVolumeRequested{false};
  std::atomic<bool> myRecordLevelRequested{false};
  std::list<OvFunctor1<float> *> myVolumeChangedCBs;
  std::list<OvFunctor1<float> *> myRecordLevelChangedCBs;
  std::set<std::uint16_t> myRequestedLayers;
  std::set<std::uint16_t> myActiveLayers;
  std::atomic<int> myLastServeSequence{255};
  std::atomic<bool> myServeSequenceSeen{false};
  std::atomic<int> myLastLayerSequence{255};
  std::atomic<bool> myLayerSequenceSeen{false};

  OvFunctorC<OvNetAudioClient> myCycleCB;
  OvFunctorC<OvNetAudioClient> myDisconnectedCB;
  OvFunctor1C<OvNetAudioClient, OvNetPacket *> myServeAudioCB;
  OvFunctor1C<OvNetAudioClient, OvNetPacket *> myAudioVolCB;
  OvFunctor1C<OvNetAudioClient, OvNetPacket *> myAudioRecLevCB;
  OvFunctor1C<OvNetAudioClient, OvNetPacket *> myListAuxLayersCB;
  OvFunctor1C<OvNetAudioClient, OvNetPacket *> myAuxSoundCB;
};

#endif // OVNETAUDIOCLIENT_H
