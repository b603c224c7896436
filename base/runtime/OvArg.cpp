/*
 * Binds a named argument to a variable, buffer or functor pair held elsewhere, and moves values in
 * and out through the stored pointer. Each constructor resets the members and then fills in those
 * of its own kind, so the pointers of the other kinds stay null. That null is what guards access:
 * a getter without its pointer falls back to a neutral value, and a setter without it logs and
 * returns false. print picks its output by the stored type.
 */
#include "OvArg.h"

#include "OvArgumentBuilder.h"
#include "OvLog.h"
#include "OvPriority.h"

#include <cstring>

namespace {

// Building a std::string from a null pointer is undefined, so a null name or description becomes
// an empty text here.
std::string textOf(const char *str)
{
  return str != nullptr ? std::string(str) : std::string();
}

// A setter whose target was never given logs it and refuses the value.
bool missingTarget(const void *target, const std::string &name,
                   const char *setter)
{
  if (target != nullptr)
    return false;
  OvLog::log(OvLog::Normal, "OvArg of %s: %s called with NULL pointer.",
             name.c_str(), setter);
  return true;
}

} // namespace

OvArg::OvArg()
{
  clear();
  myType = INVALID;
}

// The bounds are stored without a look at the variable's present value, which may lie outside
// them; only later setInt calls are checked. With minInt above maxInt every value is refused.
OvArg::OvArg(const char *name, int *pointer, const char *description,
             int minInt, int maxInt)
{
  clear();
  myType = INT;
  myName = textOf(name);
  myDescription = textOf(description);
  myIntPointer = pointer;
  myMinInt = minInt;
  myMaxInt = maxInt;
}

OvArg::OvArg(const char *name, double *pointer, const char *description,
             double minDouble, double maxDouble)
{
  clear();
  myType = DOUBLE;
  myName = textOf(name);
  myDescription = textOf(description);
  myDoublePointer = pointer;
  myMinDouble = minDouble;
  myMaxDouble = maxDouble;
}

OvArg::OvArg(const char *name, bool *pointer, const char *description)
{
  clear();
  myType = BOOL;
  myName = textOf(name);
  myDescription = textOf(description);
  myBoolPointer = pointer;
}

OvArg::OvArg(const char *name, OvPose *pointer, const char *description)
{
  clear();
  myType = POSE;
  myName = textOf(name);
  myDescription = textOf(description);
  myPosePointer = pointer;
}

// The buffer is neither read nor cleared here. Since print shows it as a C string, it must hold an
// end mark by then.
OvArg::OvArg(const char *name, char *pointer, const char *description,
             size_t maxStrLen)
{
  clear();
  myType = STRING;
  myName = textOf(name);
  myDescription = textOf(description);
  myStringPointer = pointer;
  myMaxStrLen = maxStrLen;
}

// Either functor may be null: without a set functor setArgWithFunctor refuses each line, and
// without a get functor print shows its Values heading with nothing below it.
OvArg::OvArg(const char *name, SetFunctor *setFunctor, GetFunctor *getFunctor,
             const char *description)
{
  clear();
  myType = FUNCTOR;
  myName = textOf(name);
  myDescription = textOf(description);
  mySetFunctor = setFunctor;
  myGetFunctor = getFunctor;
}

OvArg::OvArg(const char *description)
{
  clear();
  myType = DESCRIPTION_HOLDER;
  myDescription = textOf(description);
}

OvArg::OvArg(const OvArg &arg) = default;

OvArg &OvArg::operator=(const OvArg &arg) = default;

OvArg::~OvArg()
{
}

void OvArg::clear()
{
  myType = INVALID;
  myName.clear();
  myDescription.clear();
  myIntPointer = nullptr;
  // These widest bounds let every int through, as the HUGE_VAL pair below does for doubles, so an
  // argument without limits needs no special case in the setters.
  myMinInt = INT_MIN;
  myMaxInt = INT_MAX;
  myDoublePointer = nullptr;
  myMinDouble = -HUGE_VAL;
  myMaxDouble = HUGE_VAL;
  myBoolPointer = nullptr;
  myPosePointer = nullptr;
  myStringPointer = nullptr;
  myMaxStrLen = 0;
  myConfigPrioritySet = false;
  myConfigPriority = OvPriority::LEVEL_INTERMEDIATE;
  mySetFunctor = nullptr;
  myGetFunctor = nullptr;
}

// --- Values ---

int OvArg::getInt() const
{
  // A missing variable reads as 0 and looks the same as a stored 0; the caller gets no sign of the
  // difference.
  return myIntPointer != nullptr ? *myIntPointer : 0;
}

double OvArg::getDouble() const
{
  return myDoublePointer != nullptr ? *myDoublePointer : 0.0;
}

bool OvArg::getBool() const
{
  return myBoolPointer != nullptr ? *myBoolPointer : false;
}

const char *OvArg::getString() const
{
  // Hands out the live buffer, not a copy, so a later setString changes the text the caller is
  // holding.
  return myStringPointer;
}

OvPose OvArg::getPose() const
{
  if (myPosePointer != nullptr)
    return *myPosePointer;
  return OvPose(0, 0, 0);
}

const std::list<OvArgumentBuilder *> *OvArg::getArgsWithFunctor() const
{
  if (myGetFunctor == nullptr)
    return nullptr;
  return myGetFunctor->invokeR();
}

void OvArg::setConfigPriority(int priority)
{
  myConfigPriority = priority;
  myConfigPrioritySet = true;
}

bool OvArg::setInt(int val)
{
  // Both bounds are inclusive: with a range of 0 to 10, 10 is stored and 11 refused. The range is
  // tested before the pointer, so a bad value is logged as out of range even when no variable is
  // set.
  if (val < myMinInt)
  {
    OvLog::log(OvLog::Normal,
               "OvArg of %s: setInt value %d below range [%d, %d]",
               myName.c_str(), val, myMinInt, myMaxInt);
    return false;
  }
  if (val > myMaxInt)
  {
    OvLog::log(OvLog::Normal,
               "OvArg of %s: setInt value %d above range [%d, %d]",
               myName.c_str(), val, myMinInt, myMaxInt);
    return false;
  }
  if (myIntPointer == nullptr)
  {
    OvLog::log(OvLog::Normal, "OvArg of %s: setInt called with NULL int pointer.",
               myName.c_str());
    return false;
  }
  *myIntPointer = val;
  return true;
}

bool OvArg::setDouble(double val)
{
  if (val < myMinDouble)
  {
    OvLog::log(OvLog::Normal,
               "OvArg of %s: setDouble value %g below range [%g, %g]",
               myName.c_str(), val, myMinDouble, myMaxDouble);
    return false;
  }
  if (val > myMaxDouble)
  {
    OvLog::log(OvLog::Normal,
               "OvArg of %s: setDouble value %g above range [%g, %g]",
               myName.c_str(), val, myMinDouble, myMaxDouble);
    return false;
  }
  if (missingTarget(myDoublePointer, myName, "setDouble"))
    return false;
  *myDoublePointer = val;
  return true;
}

bool OvArg::setBool(bool val)
{
  if (missingTarget(myBoolPointer, myName, "setBool"))
    return false;
  *myBoolPointer = val;
  return true;
}

bool OvArg::setPose(const OvPose &pose)
{
  if (missingTarget(myPosePointer, myName, "setPose"))
    return false;
  *myPosePointer = pose;
  return true;
}

bool OvArg::setString(const char *str)
{
  if (missingTarget(myStringPointer, myName, "setString"))
    return false;
  size_t len = strlen(str);
  // The buffer also has to hold the end mark.
  if (len >= myMaxStrLen)
  {
    OvLog::log(OvLog::Normal,
               "OvArg of %s: setString called with argument %d long, when max "
               "length is %d.",
               myName.c_str(), static_cast<int>(len),
               static_cast<int>(myMaxStrLen));
    return false;
  }
  // The end mark is copied along, hence len + 1. With myMaxStrLen 8, 7 characters fill the buffer
  // exactly and 8 are refused above; with 0 even an empty text is refused.
  memcpy(myStringPointer, str, len + 1);
  return true;
}

bool OvArg::setArgWithFunctor(OvArgumentBuilder *argument)
{
  if (missingTarget(mySetFunctor, myName, "setArgWithFunctor"))
    return false;
  return mySetFunctor->invokeR(argument);
}

// --- Printing ---

void OvArg::print() const
{
  bool printDescription = true;
  switch (myType)
  {
  case INVALID:
    OvLog::log(OvLog::Terse,
               "\tType: %10s.  This argument was not created properly.",
               "invalid");
    printDescription = false;
    break;
  case INT:
    OvLog::log(OvLog::Terse, "\tType: %10s name: %12s value: %d", "int",
               myName.c_str(), getInt());
    break;
  case DOUBLE:
    OvLog::log(OvLog::Terse, "\tType: %10s name: %12s value: %f", "double",
               myName.c_str(), getDouble());
    break;
  case STRING:
    // Without a buffer there is no value; an empty text stands in for it.
    OvLog::log(OvLog::Terse, "\tType: %10s name: %12s value: %s", "string",
               myName.c_str(), myStringPointer != nullptr ? myStringPointer : "");
    break;
  case BOOL:
    OvLog::log(OvLog::Terse, "\tType: %10s name: %12s value: %d", "bool",
               myName.c_str(), getBool() ? 1 : 0);
    break;
  case POSE:
  {
    OvPose pose = getPose();
    OvLog::log(OvLog::Terse, "\tType: %10s name: %12s value: (%.1f %.1f %.1f)",
               "pose", myName.c_str(), pose.getX(), pose.getY(), pose.getTh());
    break;
  }
  case FUNCTOR:
  {
    OvLog::log(OvLog::Terse, "\tType: %10s name: %12s", "functor",
               myName.c_str());
    // The description is written here because it belongs above the values; the flag is cleared so
    // that the shared code after the switch does not print it a second time.
    if (!myDescription.empty())
      OvLog::log(OvLog::Terse, "\t\tDescription: %s", myDescription.c_str());
    printDescription = false;
    OvLog::log(OvLog::Terse, "\t\tValues:");
    const std::list<OvArgumentBuilder *> *values = getArgsWithFunctor();
    if (values != nullptr)
    {
      for (OvArgumentBuilder *builder : *values)
        if (builder != nullptr)
          OvLog::log(OvLog::Terse, "\t\t\t%s", builder->getFullString());
    }
    break;
  }
  case DESCRIPTION_HOLDER:
    OvLog::log(OvLog::Terse, "\tType: %20s Description: %s",
               "description_holder", myDescription.c_str());
    printDescription = false;
    break;
  default:
    OvLog::log(OvLog::Terse,
               "\tType: %10s.  This type doesn't have a case in OvArg::print.",
               "unknown");
    printDescription = false;
    break;
  }

  if (printDescription && !myDescription.empty())
    OvLog::log(OvLog::Terse, "\t\tDescription: %s", myDescription.c_str());
  // This test stands apart from printDescription, so the priority appears for each type, but only
  // once setConfigPriority has marked it; the default level from clear is not shown.
  if (myConfigPrioritySet)
    OvLog::log(OvLog::Terse, "\t\tPriority: %s",
               OvPriority::nameOf(myConfigPriority));
}
