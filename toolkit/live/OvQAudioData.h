#ifndef OVQAUDIODATA_H
#define OVQAUDIODATA_H

#include "OvQDataSubject.h"

#include <QRecursiveMutex>

/// The two-way audio between the operator and one robot: whether the
/// operator listens to the robot and talks to it, what the robot's server
/// and the local audio side can do, the local and server levels and the
/// signal multipliers.
///
/// This base stores only the listening and talking states; every capability
/// answers false and every level -1.0 (unknown). The network audio client's
/// data answers from the server and the local devices.
///
/// Levels are fractions from 0.0 to 1.0, -1.0 meaning unknown or not
/// available; multipliers are whole numbers, 1 for normal gain and 2 for the
/// doubled level.
class OvQAudioData : public OvQDataSubject
{
  Q_OBJECT

public:
  explicit OvQAudioData(int robotId);
  ~OvQAudioData() override;

  int robotId() const override;
  QRecursiveMutex *getMutex() override;

  virtual bool isListening();
  /// Local audio is open and the server serves its audio.
  virtual bool canListen();
  virtual bool isTalking();
  /// Local audio is open and the server plays the client's audio.
  virtual bool canTalk();
  /// The server's output volume can be set.
  virtual bool canSetVolume();
  /// The server's record level can be set.
  virtual bool canSetRecordLevel();
  /// The local mixer is open.
  virtual bool hasLocalMixer();
  /// The server offers auxiliary sound layers.
  virtual bool hasAuxSounds();
  virtual bool canBoostListenLevel();
  virtual bool canBoostTalkLevel();
  /// The server serves audio, whether or not local audio is open.
  virtual bool isListeningSupported();
  /// The server plays client audio, whether or not local audio is open.
  virtual bool isTalkingSupported();
  virtual bool isLocalAudioOpen();
  /// Some level can be controlled: server volume, server record level or a
  /// local mixer.
  virtual bool hasVolumeControl();
  virtual bool hasMicrophoneButton();
  /// Stores the state (remembering the previous one) and notifies, also
  /// when nothing changed.
  virtual void setListening(bool isListening);
  virtual void setTalking(bool isTalking);
  virtual float getLocalVolume();
  virtual float getLocalRecordLevel();
  virtual float getServerVolume();
  virtual float getServerRecordLevel();
  virtual void setLocalVolume(float level);
  virtual void setLocalRecordLevel(float level);
  virtual void setServerVolume(float level);
  virtual void setServerRecordLevel(float level);
  /// Gain on captured (outgoing) samples.
  virtual void setInputSignalMultiplier(int multiplier);
  /// Gain on played (incoming) samples.
  virtual void setOutputSignalMultiplier(int multiplier);

  /// Back to the listening state before the last setListening().
  void restoreListening();
  /// Back to the talking state before the last setTalking().
  void restoreTalking();

signals:
  /// The new talking state; emitted by subclasses, never by this base.
  void talkModeChanged(bool talkMode);

protected:
  QRecursiveMutex myMutex;
  const int myRobotId;
  // Guarded by myMutex.
  bool myIsListening = false;
  bool myIsTalking = false;
  bool myWasListening = false;
  bool myWasTalking = false;
};

#endif // OVQAUDIODATA_H
