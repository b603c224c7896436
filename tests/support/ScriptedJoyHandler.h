#ifndef TOLVANE_TESTS_SCRIPTEDJOYHANDLER_H
#define TOLVANE_TESTS_SCRIPTEDJOYHANDLER_H

#include <gtest/gtest.h>

#include "Orvo.h"
#include "OvJoyHandler.h"
#include "ScriptedJoyEventSource.h"

/// A joystick handler on a scripted joystick, installed as the library's
/// joystick handler for code that takes Orvo::getJoyHandler(). The handler
/// reads at most every 5 ms: tests hold the clock (ManualClock) and move it
/// on before each read. The fixture installs it in SetUp and takes it out in
/// TearDown.
///
///   void SetUp() override { ASSERT_NO_FATAL_FAILURE(myJoy.install()); }
///   void TearDown() override { myJoy.uninstall(); }
///   ...
///   myJoy.joystick.press(1);
class ScriptedJoyHandler
{
public:
  explicit ScriptedJoyHandler(unsigned int axisCount) : joystick(10, axisCount) {}

  void install()
  {
    ASSERT_EQ(Orvo::getJoyHandler(), nullptr);
    handler.setEventSource(&joystick);
    ASSERT_TRUE(handler.init());
    Orvo::setJoyHandler(&handler);
  }
  void uninstall() { Orvo::setJoyHandler(nullptr); }

  ScriptedJoyEventSource joystick;
  OvJoyHandler handler{true, false};
};

#endif // TOLVANE_TESTS_SCRIPTEDJOYHANDLER_H
