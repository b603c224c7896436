#ifndef OVARG_H
#define OVARG_H

#include <climits>
#include <cmath>
#include <cstddef>
#include <list>
#include <string>

#include "OvFunctor.h"
#include "OvPose.h"

class OvArgumentBuilder;

/// One named, typed argument living in a variable owned by someone else.
///
/// The argument keeps a pointer to that variable, optional bounds and a
/// description; its setters check a new value and store it through the
/// pointer, and print() describes it in the log. The functor kind hands whole
/// argument lines to its owner instead of storing a value.
///
/// The targets and functors are not owned: copies of an argument share them,
/// so a copy stores into the same variable as its original.
class OvArg
{
public:
  enum Type
  {
    INVALID = 0,
    INT = 1,
    DOUBLE = 2,
    STRING = 3,
    BOOL = 4,
    POSE = 5,
    FUNCTOR = 6,
    DESCRIPTION_HOLDER = 7
  };

  /// Set functor of the functor kind: handed one argument line.
  typedef OvRetFunctor1<bool, OvArgumentBuilder *> SetFunctor;
  /// Get functor of the functor kind: the current value as argument lines.
  typedef OvRetFunctor<const std::list<OvArgumentBuilder *> *> GetFunctor;

  /// An invalid argument.
  OvArg();
  OvArg(const char *name, int *pointer, const char *description = "",
        int minInt = INT_MIN, int maxInt = INT_MAX);
  OvArg(const char *name, double *pointer, const char *description = "",
        double minDouble = -HUGE_VAL, double maxDouble = HUGE_VAL);
  OvArg(const char *name, bool *pointer, const char *description = "");
  OvArg(const char *name, OvPose *pointer, const char *description = "");
  /// pointer is a buffer of maxStrLen characters, end mark included.
  OvArg(const char *name, char *pointer, const char *description,
        size_t maxStrLen);
  OvArg(const char *name, SetFunctor *setFunctor, GetFunctor *getFunctor,
        const char *description);
  /// A description holder: no name, no value.
  explicit OvArg(const char *description);
  OvArg(const OvArg &arg);
  OvArg &operator=(const OvArg &arg);
  virtual ~OvArg();

  Type getType() const { return myType; }
  const char *getName() const { return myName.c_str(); }
  const char *getDescription() const { return myDescription.c_str(); }
  int getMinInt() const { return myMinInt; }
  int getMaxInt() const { return myMaxInt; }
  double getMinDouble() const { return myMinDouble; }
  double getMaxDouble() const { return myMaxDouble; }
  int getConfigPriority() const { return myConfigPriority; }
  bool getConfigPrioritySet() const { return myConfigPrioritySet; }

  // Values read through the target; the type's zero without one.
  int getInt() const;
  double getDouble() const;
  bool getBool() const;
  /// The buffer, or null without one.
  const char *getString() const;
  OvPose getPose() const;
  /// The get functor's lines, or null without a get functor.
  const std::list<OvArgumentBuilder *> *getArgsWithFunctor() const;

  /// Stores the priority (an OvPriority level) and marks it set.
  void setConfigPriority(int priority);

  // Each setter returns true when the value was stored; a refused value is
  // logged at level Normal and leaves the variable alone.
  bool setInt(int val);
  bool setDouble(double val);
  bool setBool(bool val);
  bool setPose(const OvPose &pose);
  bool setString(const char *str);
  /// What the set functor returns for the line; false without one.
  bool setArgWithFunctor(OvArgumentBuilder *argument);

  /// Describes the argument in the log at level Terse.
  void print() const;

protected:
  /// Puts every target, bound, functor and the priority back to defaults.
  void clear();

  Type myType;
  std::string myName;
  std::string myDescription;
  int *myIntPointer;
  int myMinInt;
  int myMaxInt;
  double *myDoublePointer;
  double myMinDouble;
  double myMaxDouble;
  bool *myBoolPointer;
  OvPose *myPosePointer;
  char *myStringPointer;
  size_t myMaxStrLen;
  bool myConfigPrioritySet;
  int myConfigPriority;
  SetFunctor *mySetFunctor;
  GetFunctor *myGetFunctor;
};

#endif // OVARG_H
