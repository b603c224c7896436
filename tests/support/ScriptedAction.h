#ifndef TOLVANE_TESTS_SCRIPTEDACTION_H
#define TOLVANE_TESTS_SCRIPTEDACTION_H

#include <functional>
#include <string>
#include <vector>

#include "OvAction.h"
#include "OvActionDesired.h"

/// An action played by a test: each fire() resets its desire, lets the test's
/// setter fill it in, and answers with it (or with none when told so). It
/// records the desire it was given each time, and may log its firing into a
/// shared order list, so a test sees who fired in which order and with what.
///
///   ScriptedAction slow("slow", [](OvActionDesired &d) { d.setVel(100, 1.0); });
///   robot.addAction(&slow, 50);
class ScriptedAction : public OvAction
{
public:
  typedef std::function<void(OvActionDesired &)> Setter;

  explicit ScriptedAction(const char *name, Setter setter = Setter(), const char *description = "")
      : OvAction(name, description), mySetter(std::move(setter))
  {
  }

  OvActionDesired *fire(OvActionDesired currentDesired) override
  {
    given.push_back(currentDesired);
    if (order != nullptr)
      order->push_back(getName());
    myDesired.reset();
    if (mySetter)
      mySetter(myDesired);
    return answersNothing ? nullptr : &myDesired;
  }
  OvActionDesired *getDesired() override { return &myDesired; }
  const OvActionDesired *getDesired() const override { return &myDesired; }

  void setSetter(Setter setter) { mySetter = std::move(setter); }
  /// Publishes a tunable value the way the library's actions do.
  void publish(const OvArg &arg) { appendArgument(arg); }

  /// The desires handed to fire(), oldest first.
  std::vector<OvActionDesired> given;
  /// When set, every fire() appends the action's name.
  std::vector<std::string> *order = nullptr;
  /// When true, fire() answers with none.
  bool answersNothing = false;

private:
  Setter mySetter;
  OvActionDesired myDesired;
};

#endif // TOLVANE_TESTS_SCRIPTEDACTION_H
