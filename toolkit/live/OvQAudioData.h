#ifndef OVQAUDIODATA_H
#define OVQAUDIODATA_H

#include "OvQDataSubject.h"

/// A robot's audio: what the server and the local machine can do (listen,
/// talk, set the volume and record level, mix locally, play auxiliary sound
/// layers, use a local audio device and a microphone button). Every
/// capability is false in this base; the network audio client's data
/// answers from the server and the local devices.
class OvQAudioData : public OvQDataSubject
{
  Q_OBJECT

public:
  explicit OvQAudioData(int robotId);
  ~OvQAudioData() override;

  int robotId() const override;

  /// The server serves audio.
  virtual bool isListenAvailable();
  /// The server plays the operator's audio.
  virtual bool isTalkAvailable();
  /// The server's volume can be set.
  virtual bool isVolumeAvailable();
  /// The server's record level can be set.
  virtual bool isRecordLevelAvailable();
  /// A local mixer is open.
  virtual bool hasLocalMixer();
  /// The server offers auxiliary sound layers.
  virtual bool hasAuxSounds();
  /// A local audio device is open.
  virtual bool hasLocalAudio();
  /// A microphone button on a serial port is used.
  virtual bool hasMicrophoneButton();
  /// Some mixer control exists: volume, record level or a local mixer.
  virtual bool hasMixerControl();

protected:
  const int myRobotId;
};

#endif // OVQAUDIODATA_H
