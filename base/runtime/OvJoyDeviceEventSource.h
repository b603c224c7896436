#ifndef OVJOYDEVICEEVENTSOURCE_H
#define OVJOYDEVICEEVENTSOURCE_H

#include "OvJoyEventSource.h"

/// The joystick event devices themselves: handles are file descriptors,
/// opened non-blocking and close-on-exec. A read that fails for any reason
/// but "nothing waiting" or an interruption (an unplugged joystick answers
/// ENODEV) reports the device lost; an end of file (a pipe standing in for a
/// device, with no writer yet) is only "nothing waiting".
class OvJoyDeviceEventSource : public OvJoyEventSource
{
public:
  int openDevice(const char *deviceName, bool isReadWrite) override;
  ReadResult readEvent(int handle, OvJoyEvent *event) override;
  void closeDevice(int handle) override;
};

#endif // OVJOYDEVICEEVENTSOURCE_H
