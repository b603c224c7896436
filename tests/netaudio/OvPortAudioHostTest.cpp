/*
 * Runs the engine and the device class against the actual sound library and mixer names of the
 * machine. Each test first probes the hardware and skips itself if a device is there, because the
 * failures it expects arise only without one. What is then checked is the return values and the
 * log lines.
 */
#include <unistd.h>

#include <string>

#include <gtest/gtest.h>

#include "LogCapture.h"
#include "OvNetAudioIO.h"
#include "OvOssMixer.h"
#include "OvPortAudioHost.h"
#include "PortAudio.h"

// The real sound library on this machine, whatever it has: with no sound device
// everything must fail cleanly, with the texts the operator reads in the log.
TEST(OvPortAudioHostTest, WithoutASoundDeviceInitializingFailsCleanly)
{
  OvPortAudioHost host;
  int devices = 0;
  // The probe's result is kept, since it also decides which of the two log texts is expected
  // below: the library may start and find no devices, or fail to start at all.
  const PaError started = host.initialize();
  if (started == paNoError)
  {
    devices = host.countDevices();
    // Ends the probe's own session before the engine starts one.
    host.terminate();
  }
  if (devices > 0)
    GTEST_SKIP() << "this machine has a sound device";

  LogCapture log;
  OvNetAudioIO engine(OvNetAudioIO::SPEEX_WB_FMT);
  EXPECT_FALSE(engine.initialize());
  if (started == paNoError)
    EXPECT_TRUE(log.contains("OvNetAudioIO: PortAudio: error initializing: no audio devices could be found!"))
        << log.text();
  else
    EXPECT_TRUE(log.contains(std::string("OvNetAudioIO: PortAudio: error initializing: \"") +
                             host.errorText(started) + "\". (Is audio device accessible?)"))
        << log.text();
  // After the failed initialize, starting output must be refused, and shutdown must still be
  // callable.
  EXPECT_FALSE(engine.startOutput());
  EXPECT_FALSE(engine.isOutputActive());
  engine.shutdown();
}

TEST(OvPortAudioHostTest, WithoutAMixerDeviceVolumesAreNotAvailable)
{
  for (const std::string &name : OvOssMixer::candidateNames("/dev/mixerX"))
    if (access(name.c_str(), F_OK) == 0)
      GTEST_SKIP() << "this machine has " << name;
  LogCapture log;
  OvPortAudioHost host;
  PortAudio device(nullptr, &host);
  // -1 lies outside the range of levels, 0 to 1, so a caller can tell a missing mixer from
  // silence.
  EXPECT_FLOAT_EQ(device.getOutputVolume(), -1.0f);
  EXPECT_FLOAT_EQ(device.getRecordLevel(), -1.0f);
  EXPECT_TRUE(log.contains("OvNetAudioIO: Warning: Error opening audio mixer."));
}
