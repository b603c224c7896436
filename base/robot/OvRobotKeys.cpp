// The robot's key handler: the "Key Handler" sensor task and escape.

#include "OvRobot.h"

#include "Orvo.h"
#include "OvKeyHandler.h"
#include "OvLog.h"

void OvRobot::useKeyHandler(OvKeyHandler *keyHandler, bool bindEscapeKey, bool exitOnEscape)
{
  if (myKeyHandlerCB != nullptr)
  {
    // The task of the earlier attachment goes with its functor: the cycle
    // must never run a deleted body.
    remSensorInterpTask(myKeyHandlerCB);
    delete myKeyHandlerCB;
    myKeyHandlerCB = nullptr;
  }
  // Escape of the earlier handler (or an earlier binding on this one) no
  // longer reaches the robot.
  if (myKeyHandler != nullptr)
    myKeyHandler->unbindFunctor(&myKeyHandlerExitCB);
  myKeyHandler = keyHandler;
  myKeyHandlerExitOnEscape = exitOnEscape;
  if (keyHandler == nullptr)
    return;
  myKeyHandlerCB = new OvFunctorC<OvKeyHandler>(keyHandler, &OvKeyHandler::checkKeys);
  addSensorInterpTask("Key Handler", 50, myKeyHandlerCB);
  if (bindEscapeKey)
    keyHandler->bindKey(OvKeyHandler::KEY_ESCAPE, &myKeyHandlerExitCB);
}

void OvRobot::keyHandlerExit()
{
  OvLog::log(OvLog::Terse, "Escape was pressed, program is exiting.");
  if (myKeyHandlerExitOnEscape)
  {
    Orvo::exit(0);
    return;
  }
  stopRunning(true);
  // The key handler runs in the locked part of the cycle.
  unlock();
  Orvo::shutdown();
}
