#ifndef OVOSSMIXER_H
#define OVOSSMIXER_H

#include <memory>
#include <string>
#include <vector>

#include "OvAudioMixer.h"

/// A mixer over an OSS mixer device (ioctl on the open device). Levels are kept
/// by the device as percentages, the same for the left and right halves; a stereo
/// channel reads as the mean of both halves. A failed read gives 0, a failed write
/// changes nothing. Not locked: its owner's lock guards it.
///
///   std::unique_ptr<OvAudioMixer> mixer = OvOssMixer::openFirst();   // null without one
///   mixer->setMasterVolume(0.5f);
class OvOssMixer : public OvAudioMixer
{
public:
  /// The first mixer device found by the name pattern: X removed, then X
  /// replaced by each digit 0 to 9; null when none opens for reading and
  /// writing or none answers as a mixer.
  static std::unique_ptr<OvAudioMixer> openFirst(const std::string &pattern = "/dev/mixerX");
  /// The names openFirst tries, in order.
  static std::vector<std::string> candidateNames(const std::string &pattern);

  /// A device level word (left percent in the low byte, right in the next) as a
  /// fraction; stereo words read as the mean of both halves.
  static float levelFromWord(int word, bool stereo);
  /// A fraction as a level word, the same percentage in both halves (held to 0..100).
  static int wordFromLevel(float level);

  ~OvOssMixer() override;
  OvOssMixer(const OvOssMixer &) = delete;
  OvOssMixer &operator=(const OvOssMixer &) = delete;

  float getMasterVolume() override;
  void setMasterVolume(float volume) override;
  bool hasRecordLevel() override;
  float getRecordLevel() override;
  void setRecordLevel(float level) override;
  bool hasInputGain() override;
  float getInputGain() override;
  void setInputGain(float gain) override;
  float getRecordSourceVolume() override;
  void setRecordSourceVolume(float volume) override;

private:
  OvOssMixer(int fd, int deviceMask, int stereoMask);
  float readChannel(int channel);
  void writeChannel(int channel, float level);
  /// The channel of the current recording source, or -1.
  int recordSource();

  int myFd;
  int myDeviceMask;
  int myStereoMask;
};

#endif // OVOSSMIXER_H
