#ifndef OVQNAMEDROBOT_H
#define OVQNAMEDROBOT_H

#include "OvQEnv.h"
#include "OvQRobotCommander.h"
#include "OvQRobotToolkit.h"

#include <QPointer>

/// The robot a question to the operator is about, taken before the question
/// is shown. A modal box runs an event loop of its own, in which the current
/// robot may change and the robot itself may be lost, shut down, or
/// connected anew under another id; whatever follows the current robot
/// (action sets, panes) has moved on by the time the answer comes. After the
/// answer, commander() is the named robot's commander while the same
/// connection still stands for it, and null once it is gone: a confirmed
/// command goes to the robot its question named, or nowhere.
///
///   OvQNamedRobot robot(robotId());
///   if (askYesNo(...) == YES)
///     if (OvQRobotCommander *commander = robot.commander())
///       commander->sendCommand(...);
///
/// GUI thread only, as the environment's registry of toolkits it reads.
class OvQNamedRobot
{
public:
  explicit OvQNamedRobot(int robotId)
    : myRobotId(robotId), myToolkit(robotId != 0 ? OvQEnv::getIt()->getToolkit(robotId) : nullptr),
      myHadToolkit(!myToolkit.isNull())
  {
  }

  int robotId() const { return myRobotId; }
  /// Whether the toolkit taken at construction is still the environment's
  /// toolkit for the robot id and is not shutting down.
  bool isStillThere() const
  {
    // A robot connected again gets a new toolkit (and id); only the very
    // toolkit asked about counts.
    return myRobotId != 0 && !myToolkit.isNull() &&
           OvQEnv::getIt()->getToolkit(myRobotId) == myToolkit.data() && !myToolkit->isShuttingDown();
  }
  /// Whether the robot had a toolkit when named and no longer has that one:
  /// lost, shut down, or connected anew.
  bool isGone() const { return myHadToolkit && !isStillThere(); }
  /// The robot's toolkit while it is still there, else null.
  OvQRobotToolkit *toolkit() const { return isStillThere() ? myToolkit.data() : nullptr; }
  /// The robot's commander while it is still there, else null.
  OvQRobotCommander *commander() const
  {
    OvQRobotToolkit *named = toolkit();
    return named != nullptr ? named->getRobotCommander() : nullptr;
  }

private:
  int myRobotId;
  QPointer<OvQRobotToolkit> myToolkit;
  bool myHadToolkit;
};

#endif // OVQNAMEDROBOT_H
