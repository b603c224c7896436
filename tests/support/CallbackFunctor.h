#ifndef TOLVANE_TESTS_CALLBACKFUNCTOR_H
#define TOLVANE_TESTS_CALLBACKFUNCTOR_H

#include <functional>
#include <utility>

#include "OvFunctor.h"

/// A functor without arguments that runs any callable: a task body or a
/// callback for the robot's lists.
class CallbackFunctor : public OvFunctor
{
public:
  explicit CallbackFunctor(std::function<void()> action) : myAction(std::move(action)) {}
  void invoke() override { myAction(); }

private:
  std::function<void()> myAction;
};

#endif // TOLVANE_TESTS_CALLBACKFUNCTOR_H
