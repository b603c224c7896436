#ifndef OVACTIONGROUP_H
#define OVACTIONGROUP_H

#include <list>
#include <memory>
#include <vector>

class OvAction;
class OvRobot;

/// A set of actions that are added to one robot together and switched on
/// and off together, so that a whole driving mode becomes the robot's only
/// behaviour with one call.
///
///   OvActionGroupStop stop(&robot);   // its actions join the robot, active
///   robot.lock();
///   stop.activateExclusive();        // every other action of the robot off
///   robot.unlock();
///
/// The base group neither creates nor owns its actions. The predefined
/// groups (OvActionGroupInput, OvActionGroupStop, ...) create theirs and own
/// them: their destructors take the actions out of the robot and delete
/// them, so pointers obtained from a group live as long as the group. The
/// robot is not owned; when it ends first it tells the group, which then has
/// no robot and may still be destroyed.
///
/// No lock: callers lock the robot around every operation, since they change
/// the robot's action list and the actions' activation, which the cycle
/// thread reads.
class OvActionGroup
{
public:
  explicit OvActionGroup(OvRobot *robot);
  /// Takes the group's actions out of the robot.
  virtual ~OvActionGroup();

  OvActionGroup(const OvActionGroup &) = delete;
  OvActionGroup &operator=(const OvActionGroup &) = delete;

  /// Lists the action and adds it to the robot under the priority.
  virtual void addAction(OvAction *action, int priority);
  /// Takes every entry of the action out of the list and the robot.
  virtual void remAction(OvAction *action);
  /// Activates the group's actions.
  virtual void activate();
  /// Deactivates every action of the robot, then activates the group's.
  virtual void activateExclusive();
  /// Deactivates every action of the robot, the group's included.
  virtual void deactivate();
  /// Takes the group's actions out of the robot; the list keeps them.
  virtual void removeActions();
  /// Does nothing; kept for groups that would release their actions.
  virtual void dropActions();
  virtual std::list<OvAction *> *getActionList() { return &myActions; }

  OvRobot *getRobot() const { return myRobot; }
  /// Called by the robot as it ends: the group has no robot from then on,
  /// and taking its actions out of the robot quietly does nothing.
  void forgetRobot();

protected:
  /// Takes ownership of a member a predefined group created and adds it;
  /// the action itself is returned.
  template <class Action> Action *addOwnedAction(Action *action, int priority)
  {
    myOwnedActions.emplace_back(action);
    addAction(action, priority);
    return action;
  }
  /// Adds the four safety limiters of the input, teleoperation and colour
  /// following groups: table sensor at 100, near and far forward limiters
  /// at 90 and 89, backward limiter at 80.
  void addGuards();
  /// Takes the actions out of the robot and deletes those the group made.
  void deleteOwnedActions();

  std::list<OvAction *> myActions; ///< not owned
  OvRobot *myRobot;                ///< not owned

private:
  std::vector<std::unique_ptr<OvAction>> myOwnedActions;
  bool myRobotEnded = false;
};

#endif // OVACTIONGROUP_H
