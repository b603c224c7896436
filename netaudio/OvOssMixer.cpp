/*
 * Finds a sound mixer device and reads or sets its channel levels as fractions. openFirst probes
 * the candidate names and hands the open descriptor, with the channel masks read at that time, to
 * the object, whose destructor closes it. The volume, record level and gain methods go through
 * readChannel and writeChannel, which convert between fractions and device words. The record
 * source is looked up anew on each call, so it follows changes made elsewhere.
 */
#include "OvOssMixer.h"

#include <fcntl.h>
#include <linux/soundcard.h>
#include <sys/ioctl.h>
#include <unistd.h>

// The default "/dev/mixerX" gives /dev/mixer, then /dev/mixer0 to /dev/mixer9. A pattern without
// an X is tried as it stands, and only the first X is replaced.
std::vector<std::string> OvOssMixer::candidateNames(const std::string &pattern)
{
  std::vector<std::string> names;
  const size_t marker = pattern.find('X');
  if (marker == std::string::npos)
  {
    names.push_back(pattern);
    return names;
  }
  names.push_back(pattern.substr(0, marker) + pattern.substr(marker + 1));
  for (char digit = '0'; digit <= '9'; ++digit)
    names.push_back(pattern.substr(0, marker) + digit + pattern.substr(marker + 1));
  return names;
}

std::unique_ptr<OvAudioMixer> OvOssMixer::openFirst(const std::string &pattern)
{
  for (const std::string &name : candidateNames(pattern))
  {
    const int fd = ::open(name.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
      continue;
    int deviceMask = 0;
    int stereoMask = 0;
    // This query doubles as the test that the opened device is a mixer. On failure the descriptor
    // is closed here, as no object owns it yet.
    if (ioctl(fd, SOUND_MIXER_READ_DEVMASK, &deviceMask) < 0)
    {
      ::close(fd);
      continue;
    }
    // Not fatal: with an empty mask each channel is read as mono, from the low byte alone.
    if (ioctl(fd, SOUND_MIXER_READ_STEREODEVS, &stereoMask) < 0)
      stereoMask = 0;
    return std::unique_ptr<OvAudioMixer>(new OvOssMixer(fd, deviceMask, stereoMask));
  }
  return nullptr;
}

// Word 0x3C28 holds left 40 and right 60: 0.5 as stereo, 0.4 as mono.
float OvOssMixer::levelFromWord(int word, bool stereo)
{
  const int left = word & 0xff;
  const int right = (word >> 8) & 0xff;
  const int percent = stereo ? (left + right) / 2 : left;
  return percent / 100.0f;
}

int OvOssMixer::wordFromLevel(float level)
{
  // Adding 0.5 rounds to the nearest percent: 0.667 becomes 67, not 66.
  int percent = static_cast<int>(level * 100.0f + 0.5f);
  if (percent < 0)
    percent = 0;
  if (percent > 100)
    percent = 100;
  return percent | (percent << 8);
}

OvOssMixer::OvOssMixer(int fd, int deviceMask, int stereoMask)
    : myFd(fd), myDeviceMask(deviceMask), myStereoMask(stereoMask)
{
}

OvOssMixer::~OvOssMixer()
{
  ::close(myFd);
}

float OvOssMixer::readChannel(int channel)
{
  int word = 0;
  if (ioctl(myFd, MIXER_READ(channel), &word) < 0)
    return 0.0f;
  return levelFromWord(word, (myStereoMask & (1 << channel)) != 0);
}

void OvOssMixer::writeChannel(int channel, float level)
{
  int word = wordFromLevel(level);
  ioctl(myFd, MIXER_WRITE(channel), &word);
}

// Several sources can be set at once; the lowest channel wins, so a mask with bits 4 and 7 gives
// 4.
int OvOssMixer::recordSource()
{
  int sources = 0;
  if (ioctl(myFd, SOUND_MIXER_READ_RECSRC, &sources) < 0)
    return -1;
  for (int channel = 0; channel < SOUND_MIXER_NRDEVICES; ++channel)
    if (sources & (1 << channel))
      return channel;
  return -1;
}

float OvOssMixer::getMasterVolume()
{
  return readChannel(SOUND_MIXER_VOLUME);
}

void OvOssMixer::setMasterVolume(float volume)
{
  writeChannel(SOUND_MIXER_VOLUME, volume);
}

// Tests the mask taken when the device was opened, without asking the device again.
bool OvOssMixer::hasRecordLevel()
{
  return (myDeviceMask & (1 << SOUND_MIXER_RECLEV)) != 0;
}

float OvOssMixer::getRecordLevel()
{
  return readChannel(SOUND_MIXER_RECLEV);
}

void OvOssMixer::setRecordLevel(float level)
{
  writeChannel(SOUND_MIXER_RECLEV, level);
}

bool OvOssMixer::hasInputGain()
{
  return (myDeviceMask & (1 << SOUND_MIXER_IGAIN)) != 0;
}

float OvOssMixer::getInputGain()
{
  return readChannel(SOUND_MIXER_IGAIN);
}

void OvOssMixer::setInputGain(float gain)
{
  writeChannel(SOUND_MIXER_IGAIN, gain);
}

float OvOssMixer::getRecordSourceVolume()
{
  const int source = recordSource();
  return source < 0 ? 0.0f : readChannel(source);
}

void OvOssMixer::setRecordSourceVolume(float volume)
{
  const int source = recordSource();
  if (source >= 0)
    writeChannel(source, volume);
}
