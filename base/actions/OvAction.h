#ifndef OVACTION_H
#define OVACTION_H

#include <map>
#include <string>

#include "OvActionDesired.h"
#include "OvArg.h"

class OvRobot;

/// Base of the behaviours that decide how the robot moves.
///
/// Once per cycle the robot's resolver calls fire() on every active action,
/// from the highest priority down, with the desire resolved so far; the action
/// answers with a pointer to its own desire (or none when it wants nothing).
///
///   class OvActionGoSlow : public OvAction
///   {
///   public:
///     OvActionGoSlow() : OvAction("go slow", "Drives at 100 mm/s.") {}
///     OvActionDesired *fire(OvActionDesired) override
///     {
///       myDesired.reset();
///       myDesired.setVel(100, 1.0);
///       return &myDesired;
///     }
///     OvActionDesired *getDesired() override { return &myDesired; }
///     const OvActionDesired *getDesired() const override { return &myDesired; }
///   private:
///     OvActionDesired myDesired;
///   };
///
///   robot->addAction(&goSlow, 50);
///
/// An action starts active and unattached; OvRobot::addAction attaches it.
/// The robot is not owned; destroying an action takes it out of its robot's
/// list. Tunable values are published as numbered OvArg copies that point at
/// the action's own fields (appendArgument, in construction order). No lock:
/// used under the robot's mutex.
class OvAction
{
public:
  /// The activation every new action starts with (true).
  static bool ourDefaultActivationState;

  OvAction(const char *name, const char *description = "");
  virtual ~OvAction();

  virtual bool isActive() const;
  virtual void activate();
  virtual void deactivate();
  /// The returned desire belongs to the action and stays valid until its
  /// next fire(); none when the action wants nothing this cycle.
  virtual OvActionDesired *fire(OvActionDesired currentDesired) = 0;
  virtual void setRobot(OvRobot *robot);
  virtual int getArgCount() const;
  /// The argument numbered number, or none.
  virtual const OvArg *getArgument(int number) const;
  virtual OvArg *getArgument(int number);
  virtual const char *getName() const;
  virtual const char *getDescription() const;
  /// The action's own desire; none in the base class.
  virtual OvActionDesired *getDesired() { return nullptr; }
  virtual const OvActionDesired *getDesired() const { return nullptr; }
  /// Terse lines: activation, the desire when active and, when verbose, the
  /// description and the arguments.
  virtual void log(bool verbose = true) const;

  OvRobot *getRobot() const { return myRobot; }

protected:
  /// Stores a copy of arg under the next argument number.
  void appendArgument(OvArg arg);

  std::string myName;
  std::string myDescription;
  OvRobot *myRobot = nullptr; ///< not owned
  bool myIsActive;
  std::map<int, OvArg> myArgumentMap;
  int myNumArgs = 0;
};

#endif // OVACTION_H
