/*
 * Reads joystick records from file descriptors without blocking and turns each read's outcome into
 * one of three results.
 */
#include "OvJoyDeviceEventSource.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>

#if defined(__has_include)
#if __has_include(<linux/joystick.h>)
#include <linux/joystick.h>
// The records are read straight into OvJoyEvent.
static_assert(sizeof(OvJoyEvent) == sizeof(struct js_event), "joystick record size");
// Equal size alone would not reveal two fields that had changed places.
static_assert(offsetof(OvJoyEvent, value) == offsetof(struct js_event, value), "joystick value");
static_assert(offsetof(OvJoyEvent, type) == offsetof(struct js_event, type), "joystick type");
static_assert(offsetof(OvJoyEvent, number) == offsetof(struct js_event, number), "joystick number");
#endif
#endif

#include "OvUtil.h"

int OvJoyDeviceEventSource::openDevice(const char *deviceName, bool isReadWrite)
{
  const int fd = OvUtil::open(deviceName, (isReadWrite ? O_RDWR : O_RDONLY) | O_NONBLOCK, true);
  if (fd > 0)
    return fd;
  // Descriptor 0 only comes back when standard input was closed; it is not
  // taken for a device, so give it back.
  if (fd == 0)
    ::close(fd);
  return -1;
}

// Only EVENT_READ means that event holds a whole record.
OvJoyEventSource::ReadResult OvJoyDeviceEventSource::readEvent(int handle, OvJoyEvent *event)
{
  for (;;)
  {
    const ssize_t count = ::read(handle, event, sizeof(*event));
    if (count == static_cast<ssize_t>(sizeof(*event)))
      return EVENT_READ;
    // End of file gives 0; a short count is treated the same way and its bytes are not kept for
    // the next read.
    if (count >= 0)
      return NO_EVENT;
    if (errno == EINTR)
      continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK)
      return NO_EVENT;
    return DEVICE_LOST;
  }
}

// Ignores the -1 of a failed open.
void OvJoyDeviceEventSource::closeDevice(int handle)
{
  if (handle >= 0)
    ::close(handle);
}
