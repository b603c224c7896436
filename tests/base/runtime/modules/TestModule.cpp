// A plug-in module for the module loader's tests. Built three times: with
// both entry points, without the initialiser (OV_TEST_MODULE_NO_INIT) and
// without the exit function (OV_TEST_MODULE_NO_EXIT).
#include "TestModule.h"

namespace
{
// Internal linkage: several variants are loaded with global symbols at once,
// and each must keep its own state.
OvTestModuleControl *ourControl = nullptr;
} // namespace

#ifndef OV_TEST_MODULE_NO_INIT
extern "C" __attribute__((visibility("default"))) bool
orvoInitModule(OvRobot *robot, void *argument)
{
  ourControl = static_cast<OvTestModuleControl *>(argument);
  if (ourControl == nullptr)
    return true;
  ++ourControl->initCalls;
  ourControl->robotSeen = robot;
  return ourControl->initResult;
}
#endif

#ifndef OV_TEST_MODULE_NO_EXIT
extern "C" __attribute__((visibility("default"))) bool orvoExitModule()
{
  if (ourControl == nullptr)
    return true;
  ++ourControl->exitCalls;
  return ourControl->exitResult;
}
#endif
