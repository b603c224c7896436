#ifndef TOLVANE_TESTS_TESTMODULE_H
#define TOLVANE_TESTS_TESTMODULE_H

class OvRobot;

/// Handed to the test module as its argument: tells the module what to
/// answer and records what it was asked. Owned by the test; the module keeps
/// the pointer from its init to its exit.
struct OvTestModuleControl
{
  bool initResult = true;
  bool exitResult = true;
  int initCalls = 0;
  int exitCalls = 0;
  OvRobot *robotSeen = nullptr;
};

#endif // TOLVANE_TESTS_TESTMODULE_H
