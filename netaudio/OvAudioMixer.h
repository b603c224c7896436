#ifndef OVAUDIOMIXER_H
#define OVAUDIOMIXER_H

/// One open sound mixer: the master volume, the record-level and input-gain
/// channels where the device has them, and the volume of the current recording
/// source. Levels pass as fractions 0.0 to 1.0; a level that cannot be read reads
/// as 0. Closed when deleted. OvOssMixer is the one over an OSS mixer device;
/// tests use FakeMixer (tests/netaudio/FakeMixer.h).
class OvAudioMixer
{
public:
  virtual ~OvAudioMixer() = default;

  virtual float getMasterVolume() = 0;
  virtual void setMasterVolume(float volume) = 0;

  virtual bool hasRecordLevel() = 0;
  virtual float getRecordLevel() = 0;
  virtual void setRecordLevel(float level) = 0;

  virtual bool hasInputGain() = 0;
  virtual float getInputGain() = 0;
  virtual void setInputGain(float gain) = 0;

  /// The volume of the current recording source; 0, and nothing set, without one.
  virtual float getRecordSourceVolume() = 0;
  virtual void setRecordSourceVolume(float volume) = 0;
};

#endif // OVAUDIOMIXER_H
