// The network audio client's packets, fed as a robot server's: the serve
// stream, the auxiliary layer list and layer sound, and the volume and
// record level replies, in any of the codec formats, with frames of any
// length and count. The client is made on a client base connected over a
// socket pair to a server that lists the format's names (FuzzClient.h);
// its engine plays through the PortAudio device
// over a fake sound library whose callbacks run after each record, so that
// decoded frames are mixed and played out and played-out stops close their
// streams. What the client sends (serve and layer requests, captured
// frames) is drained and dropped.
//
// Input: a flags byte (bits 0-1 the format, see FuzzNetAudio.h; bit 2 opens
// local audio; bit 3 makes the device half duplex; bit 4 asks for both
// levels), then records of a name selector (1 byte), a data length (2 bytes,
// low first) and that many data bytes. A selector from 0xf0 on is an action
// without length or data: start or stop receiving (f0, f1) or sending (f2,
// f3), the server's disconnection (f4), or ten device callbacks (others).

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "FakeAudioHost.h"
#include "FuzzClient.h"
#include "FuzzNetAudio.h"
#include "FuzzSupport.h"
#include "OvNetAudioClient.h"
#include "OvNetAudioIO.h"

namespace
{
/// Runs the callbacks of the device's current stream, when it has one.
void runCallbacks(FakeAudioHost &host, int count)
{
  for (int i = 0; i < count; ++i)
  {
    FakeAudioHost::Stream *stream = host.current();
    if (stream == nullptr || stream->closed || !stream->active)
      return;
    host.runCallback(stream->framesPerBuffer > 0 ? stream->framesPerBuffer : 160);
  }
}

/// Honours the device's stop-now requests while it lives, as a device's
/// next callback would: starts and stops wait for that. Only those: a
/// callback that stops the stream at once touches no queue, so what plays
/// still follows from the input alone.
class StopHonourer
{
public:
  StopHonourer(FakeAudioHost &host, OvNetAudioIO::Audio *device)
  {
    if (device == nullptr)
      return;
    myThread = std::thread([this, &host, device] {
      while (!myDone)
      {
        device->lock();
        const bool stopNow = device->getStopRequest() == OvNetAudioIO::STOP_NOW_REQUEST;
        device->unlock();
        if (stopNow)
          host.runCallback(160);
        else
          std::this_thread::sleep_for(std::chrono::microseconds(100));
      }
    });
  }
  ~StopHonourer()
  {
    myDone = true;
    if (myThread.joinable())
      myThread.join();
  }
  StopHonourer(const StopHonourer &) = delete;
  StopHonourer &operator=(const StopHonourer &) = delete;

private:
  std::atomic<bool> myDone{false};
  std::thread myThread;
};

void act(OvNetAudioClient &audio, FakeAudioHost &host, std::uint8_t action)
{
  switch (action)
  {
  case 0xf0:
    audio.startReceivingAudio();
    break;
  case 0xf1:
    audio.stopReceivingAudio();
    break;
  case 0xf2:
    audio.startSendingAudio();
    break;
  case 0xf3:
    audio.stopSendingAudio();
    break;
  case 0xf4:
    audio.serverDisconnected();
    break;
  default:
    runCallbacks(host, 10);
    break;
  }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
  fuzz::quietStart();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, size_t size)
{
  fuzz::Input input(data, size);
  const std::uint8_t flags = input.u8();
  FakeAudioHost host;
  if ((flags & 8) != 0)
    host.accepts = [](int inputChannels, int outputChannels) { return inputChannels == 0 || outputChannels == 0; };
  FakeAudioHost::Install install(host);

  const std::vector<std::string> names = fuzz::netAudioNames(flags);
  fuzz::RobotClient robot(names);
  if (!robot.connected())
    return 0;
  {
    OvNetAudioClient audio(robot.client());
    audio.init();
    StopHonourer honourer(host, audio.getAudioIO() != nullptr ? audio.getAudioIO()->getAudioDevice() : nullptr);
    if ((flags & 4) != 0)
      audio.initLocalAudio();
    if ((flags & 16) != 0)
    {
      audio.getServerVolume(1000);
      audio.getServerRecordLevel(1000);
    }
    robot.service();

    for (int count = 0; count < 256 && !input.empty(); ++count)
    {
      const std::uint8_t selector = input.u8();
      if (selector >= fuzz::NET_AUDIO_FIRST_ACTION)
      {
        act(audio, host, selector);
      }
      else
      {
        const size_t length = input.u16();
        robot.deliver(robot.name(selector % names.size()), input.bytes(length));
      }
      runCallbacks(host, 1);
      robot.service();
    }
    runCallbacks(host, 10);
    robot.service();
  }
  return 0;
}
