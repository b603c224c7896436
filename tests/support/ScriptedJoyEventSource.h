#ifndef TOLVANE_TESTS_SCRIPTEDJOYEVENTSOURCE_H
#define TOLVANE_TESTS_SCRIPTEDJOYEVENTSOURCE_H

#include "OvJoyEventSource.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

/// A joystick that a test plays, for OvJoyHandler::setEventSource: one event
/// device under one name ("/dev/input/js0" unless told otherwise) with a
/// number of buttons and axes, which the test plugs in and unplugs and whose
/// buttons and axes it moves.
///
///   ScriptedJoyEventSource joystick;          // plugged in, all centred
///   OvJoyHandler reader(true, false);
///   reader.setEventSource(&joystick);
///   reader.init();                            // opens "/dev/input/js0"
///   joystick.press(1);
///   joystick.moveAxis(2, 0.5);                // half forward
///   joystick.unplug();                        // the next read loses it
///
/// As the driver does, an open first hands out the state of every button
/// and axis (records marked INIT_EVENT); then every change is one record on
/// every handle open. While unplugged, opens fail and handles opened before
/// read as lost. Buttons and axes count from 1, as the handler's getters do;
/// axis positions run from -1 to 1 with forward and right positive, as
/// getAxis() reads them (steps of 1/128 come back exactly).
///
/// Remember that the handler reads at most every 5 ms of OvTime: hold the
/// clock (ManualClock) and move it on between polls.
class ScriptedJoyEventSource : public OvJoyEventSource
{
public:
  explicit ScriptedJoyEventSource(unsigned int buttonCount = 10, unsigned int axisCount = 4,
                                  const std::string &deviceName = "/dev/input/js0")
    : myDeviceName(deviceName), myButtons(buttonCount, false), myAxes(axisCount, 0)
  {
  }

  int openDevice(const char *deviceName, bool) override
  {
    if (deviceName == nullptr || myDeviceName != deviceName)
      return -1;
    ++myOpenAttempts;
    if (!myIsPluggedIn)
      return -1;
    const int handle = myNextHandle++;
    std::deque<OvJoyEvent> &queue = myQueues[handle];
    for (size_t i = 0; i < myButtons.size(); ++i)
      queue.push_back(record(BUTTON_EVENT | INIT_EVENT, static_cast<unsigned int>(i), myButtons[i] ? 1 : 0));
    for (size_t i = 0; i < myAxes.size(); ++i)
      queue.push_back(record(AXIS_EVENT | INIT_EVENT, static_cast<unsigned int>(i), myAxes[i]));
    return handle;
  }

  ReadResult readEvent(int handle, OvJoyEvent *event) override
  {
    auto found = myQueues.find(handle);
    if (found == myQueues.end())
      return DEVICE_LOST;
    if (found->second.empty())
      return NO_EVENT;
    *event = found->second.front();
    found->second.pop_front();
    return EVENT_READ;
  }

  void closeDevice(int handle) override
  {
    myQueues.erase(handle);
    myClosedHandles.insert(handle);
  }

  /// Device found: opens succeed again (with the state as it is now).
  void plugIn() { myIsPluggedIn = true; }
  /// Device lost: opens fail, and handles open now read as lost.
  void unplug()
  {
    myIsPluggedIn = false;
    myQueues.clear();
  }
  bool isPluggedIn() const { return myIsPluggedIn; }

  void press(unsigned int button) { setButton(button, true); }
  void release(unsigned int button) { setButton(button, false); }
  void setButton(unsigned int button, bool isPressed)
  {
    if (button == 0 || button > myButtons.size())
      return;
    myButtons[button - 1] = isPressed;
    send(record(BUTTON_EVENT, button - 1, isPressed ? 1 : 0));
  }
  /// Lets go of every button held.
  void releaseAll()
  {
    for (unsigned int button = 1; button <= myButtons.size(); ++button)
      if (myButtons[button - 1])
        release(button);
  }

  /// Moves an axis to a position from -1 to 1 (forward and right positive).
  void moveAxis(unsigned int axis, double position)
  {
    if (axis == 0 || axis > myAxes.size())
      return;
    position = std::max(-1.0, std::min(1.0, position));
    // The device counts forward as negative on every axis but x.
    long value = std::lround(position * 32767.0);
    if (axis != 1)
      value = -value;
    myAxes[axis - 1] = static_cast<int>(value);
    send(record(AXIS_EVENT, axis - 1, static_cast<int>(value)));
  }
  /// Puts every axis back in the middle.
  void centre()
  {
    for (unsigned int axis = 1; axis <= myAxes.size(); ++axis)
      moveAxis(axis, 0.0);
  }

  /// Puts a record of the test's own on every handle open.
  void push(const OvJoyEvent &event) { send(event); }

  /// Opens asked for the device's name, plugged in or not.
  int openAttempts() const { return myOpenAttempts; }
  /// Handles open now.
  size_t openHandleCount() const { return myQueues.size(); }
  /// Records not read yet on a handle.
  size_t pendingCount(int handle) const
  {
    auto found = myQueues.find(handle);
    return found != myQueues.end() ? found->second.size() : 0;
  }
  bool wasClosed(int handle) const { return myClosedHandles.count(handle) > 0; }

private:
  static OvJoyEvent record(unsigned int type, unsigned int number, int value)
  {
    OvJoyEvent event = {};
    event.type = static_cast<decltype(event.type)>(type);
    event.number = static_cast<decltype(event.number)>(number);
    event.value = static_cast<decltype(event.value)>(value);
    return event;
  }
  void send(const OvJoyEvent &event)
  {
    for (auto &entry : myQueues)
      entry.second.push_back(event);
  }

  std::string myDeviceName;
  std::vector<bool> myButtons;
  std::vector<int> myAxes;
  bool myIsPluggedIn = true;
  int myNextHandle = 3;
  int myOpenAttempts = 0;
  std::map<int, std::deque<OvJoyEvent>> myQueues;
  std::set<int> myClosedHandles;
};

#endif // TOLVANE_TESTS_SCRIPTEDJOYEVENTSOURCE_H
