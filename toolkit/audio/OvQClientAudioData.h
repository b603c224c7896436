#ifndef OVQCLIENTAUDIODATA_H
#define OVQCLIENTAUDIODATA_H

#include "OvQAudioData.h"

#include "OvFunctor.h"

#include <memory>

class OvClientBase;
class OvNetAudioClient;
class OvSerialConnection;
class QEvent;

/// A networked robot's audio as a data subject: it owns the robot's network
/// audio client, opens local audio on request, turns listening and talking
/// into the client's receiving and sending, passes levels and signal
/// multipliers through, and watches an optional push-to-talk button on a
/// serial port.
///
///   OvQClientAudioData *audio = new OvQClientAudioData(robotId, client, port);
///   if (audio->isServerAudioAvailable())
///     audio->initLocalAudioIO();        // the sound device; may fail
///   audio->setListening(true);
///   ...
///   audio->destroy();                   // before the client base goes
///
/// Threads: the GUI thread calls the operations. The connection's loop
/// thread calls handleMicSwitch() (the button entered or left talk mode) and
/// serverLevelChanged() (the robot reported a new level); talkModeChanged()
/// and dataChanged() are emitted on the GUI thread, through posted events.
/// setListening() and setTalking() hold the subject's mutex while they call
/// into the client: the subject's mutex comes before the client's and the
/// engine's locks. The client calls back without its own locks held.
///
/// Without a client base there is no network client, and every operation
/// answers false or -1.0 and does nothing.
class OvQClientAudioData : public OvQAudioData
{
  Q_OBJECT

public:
  /// Emit-signal id of talkModeChanged(bool).
  static constexpr int EMIT_TALK_MODE_CHANGED = 79782;
  /// Interval of the repeating requests of the robot's levels, ms.
  static constexpr int SERVER_LEVEL_INTERVAL_MS = 4000;

  /// The client base is not owned and must outlive the data (or its
  /// destroy()); micSwitchPort names the serial port of the push-to-talk
  /// button, null for none. A port that does not open is logged and
  /// ignored.
  OvQClientAudioData(int robotId, OvClientBase *clientBase, const char *micSwitchPort);
  /// The same with the button's serial connection already made (owned; may
  /// be null): it is the button when it is open.
  OvQClientAudioData(int robotId, OvClientBase *clientBase, std::unique_ptr<OvSerialConnection> micSwitch);
  ~OvQClientAudioData() override;

  bool canListen() override;
  bool canTalk() override;
  bool canSetVolume() override;
  bool canSetRecordLevel() override;
  bool hasLocalMixer() override;
  bool hasAuxSounds() override;
  bool canBoostListenLevel() override;
  bool canBoostTalkLevel() override;
  bool isListeningSupported() override;
  bool isTalkingSupported() override;
  bool isLocalAudioOpen() override;
  bool hasMicrophoneButton() override;
  void setListening(bool isListening) override;
  void setTalking(bool isTalking) override;
  float getLocalVolume() override;
  float getLocalRecordLevel() override;
  /// The robot's last reported level, -1.0 until known; the first call
  /// starts its repeating request.
  float getServerVolume() override;
  float getServerRecordLevel() override;
  void setLocalVolume(float level) override;
  void setLocalRecordLevel(float level) override;
  void setServerVolume(float level) override;
  void setServerRecordLevel(float level) override;
  void setInputSignalMultiplier(int multiplier) override;
  void setOutputSignalMultiplier(int multiplier) override;

  /// Opens the local sound device and mixer, once; whether local audio is
  /// open.
  virtual bool initLocalAudioIO();
  /// The server serves audio, plays the client's audio or lists auxiliary
  /// sound layers.
  virtual bool isServerAudioAvailable();
  /// Owned; null without a client base, or after destroy().
  OvNetAudioClient *getAudioClient() const { return myAudioClient; }

  /// Loop thread: the button entered (true) or left talk mode.
  void handleMicSwitch(bool isTalking);
  /// Loop thread: the robot reported a new volume or record level.
  void serverLevelChanged(float level);

  /// Lets go of the network client and the button at once, then ends the
  /// subject as every subject ends.
  void destroy() override;

signals:
  void initializedLocalAudioIO();
  void openedLocalMixer();

protected:
  void customEvent(QEvent *event) override;

private:
  /// Makes the network client over the client base and registers the
  /// callbacks.
  void createAudioClient();
  /// Stops the streams and deletes the client, the functor and the button;
  /// safe to repeat.
  void releaseAudioClient();

  /// Owned; null without a client base. Written only on the GUI thread,
  /// under the subject's lock.
  OvNetAudioClient *myAudioClient = nullptr;
  bool myIsMicSwitchOpened = false;
  /// Owned; handed to the client only when it is open.
  std::unique_ptr<OvSerialConnection> myMicSwitch;
  /// Owned; the client's talk-mode callback.
  OvFunctor1C<OvQClientAudioData, bool> *myTalkModeCB = nullptr;
  /// Not owned.
  OvClientBase *myClientBase;
  /// In the client's volume and record level callback lists.
  OvFunctor1C<OvQClientAudioData, float> myLevelCB;
};

#endif // OVQCLIENTAUDIODATA_H
