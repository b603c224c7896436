/*
 * Holds one configuration parameter of a given kind, keeping its value either in a variable of the
 * caller or in storage of its own, and sets, reads, copies, compares and logs it. The constructors
 * build on a cleared object, record kind, name and description, then attach the pointer, text or
 * functors of that kind. Setters raise the value-set flag, run the checks of their kind and write
 * only if these pass and doNotSet is false. Getters read through the same pointer, so a change the
 * module makes to its variable shows at once. Copying frees nothing, so an object in use must be
 * cleared first.
 */
#include "OvConfigArg.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "OvLog.h"

// All the other constructors delegate here, directly or through a sibling, so each starts from the
// reset values and sets only what differs for its kind.
OvConfigArg::OvConfigArg()
{
  resetMembers();
}

// The variable stays the caller's and must outlive this parameter and its copies, which all write
// to the same address. Its present value is not compared with the bounds; only setInt checks them.
OvConfigArg::OvConfigArg(const char *name, int *pointer,
                         const char *description, int minInt, int maxInt)
    : OvConfigArg()
{
  setUpInt(name, description, INT_INT, minInt, maxInt);
  myIntPointer = pointer;
}

OvConfigArg::OvConfigArg(const char *name, short *pointer,
                         const char *description, int minInt, int maxInt)
    : OvConfigArg()
{
  setUpInt(name, description, INT_SHORT, minInt, maxInt);
  myIntShortPointer = pointer;
}

OvConfigArg::OvConfigArg(const char *name, unsigned short *pointer,
                         const char *description, int minInt, int maxInt)
    : OvConfigArg()
{
  setUpInt(name, description, INT_UNSIGNED_SHORT, minInt, maxInt);
  myIntUnsignedShortPointer = pointer;
}

OvConfigArg::OvConfigArg(const char *name, unsigned char *pointer,
                         const char *description, int minInt, int maxInt)
    : OvConfigArg()
{
  setUpInt(name, description, INT_UNSIGNED_CHAR, minInt, maxInt);
  myIntUnsignedCharPointer = pointer;
}

// The same sharing applies as for the integer kinds: the double belongs to the caller and is
// neither checked nor changed here.
OvConfigArg::OvConfigArg(const char *name, double *pointer,
                         const char *description, double minDouble,
                         double maxDouble)
    : OvConfigArg()
{
  setUp(DOUBLE, name, description);
  myDoublePointer = pointer;
  myMinDouble = minDouble;
  myMaxDouble = maxDouble;
}

OvConfigArg::OvConfigArg(const char *name, bool *pointer,
                         const char *description)
    : OvConfigArg()
{
  setUp(BOOL, name, description);
  myBoolPointer = pointer;
}

// The value moves into a heap int, and the delegated constructor treats that int like a variable
// of the caller. That constructor leaves the ownership flag false, so it has to be raised
// afterwards; without it clear would leak the int and copies would share it.
OvConfigArg::OvConfigArg(const char *name, int val, const char *description,
                         int minInt, int maxInt)
    : OvConfigArg(name, new int(val), description, minInt, maxInt)
{
  myOwnPointedTo = true;
}

OvConfigArg::OvConfigArg(const char *name, double val,
                         const char *description, double minDouble,
                         double maxDouble)
    : OvConfigArg(name, new double(val), description, minDouble, maxDouble)
{
  myOwnPointedTo = true;
}

OvConfigArg::OvConfigArg(const char *name, bool val, const char *description)
    : OvConfigArg(name, new bool(val), description)
{
  myOwnPointedTo = true;
}

// A maxStrLen of 0 means there is no caller buffer: the text is copied, can grow to any length,
// and later changes to str are not seen. Any other value makes str the live storage, a buffer of
// maxStrLen bytes including the terminating zero, which must outlive this object and its copies.
OvConfigArg::OvConfigArg(const char *name, char *str, const char *description,
                         size_t maxStrLen)
    : OvConfigArg()
{
  setUp(STRING, name, description);
  if (maxStrLen == 0)
  {
    myUsingOwnedString = true;
    myString = (str != nullptr) ? str : "";
  }
  else
  {
    myStringPointer = str;
    myMaxStrLen = maxStrLen;
  }
}

// Dropping const is harmless when maxStrLen is 0, as the text is then only read and copied. With
// another size setString writes through the pointer, so str must point to writable memory.
OvConfigArg::OvConfigArg(const char *name, const char *str,
                         const char *description, size_t maxStrLen)
    : OvConfigArg(name, const_cast<char *>(str), description, maxStrLen)
{
}

// Either functor may be null: setArgWithFunctor then refuses to set, and getArgsWithFunctor
// returns null. Neither is deleted here, so both must outlive the parameter and its copies.
OvConfigArg::OvConfigArg(const char *name, SetFunctor *setFunctor,
                         GetFunctor *getFunctor, const char *description)
    : OvConfigArg()
{
  setUp(FUNCTOR, name, description);
  mySetFunctor = setFunctor;
  myGetFunctor = getFunctor;
}

// The text goes into the description, and the name stays empty. With any type other than
// DESCRIPTION_HOLDER the object remains INVALID and only a log line tells of it.
OvConfigArg::OvConfigArg(const char *str, Type type) : OvConfigArg()
{
  if (type == DESCRIPTION_HOLDER)
  {
    setUp(DESCRIPTION_HOLDER, nullptr, str);
  }
  else
  {
    OvLog::log(OvLog::Terse, "OvConfigArg: Bad type %d for '%s'",
               static_cast<int>(type), (str != nullptr) ? str : "");
  }
}

// Sets the kind alone, which is enough for one without a value, such as SEPARATOR. An INT made
// this way would have no pointer and the integer kind INT_NOT, so setInt would refuse every value.
OvConfigArg::OvConfigArg(Type type) : OvConfigArg()
{
  myType = type;
}

// Text is kept in the object's own string, so getString works here as it does for a STRING without
// a caller buffer.
OvConfigArg::OvConfigArg(const char *name, const char *str) : OvConfigArg()
{
  setUp(STRING_HOLDER, name, nullptr);
  myUsingOwnedString = true;
  myString = (str != nullptr) ? str : "";
}

OvConfigArg::OvConfigArg(const OvConfigArg &arg) : OvConfigArg()
{
  copy(arg);
}

OvConfigArg &OvConfigArg::operator=(const OvConfigArg &arg)
{
  // Without this test a self-assignment would clear the object and then copy the emptied members.
  if (this != &arg)
  {
    clear();
    copy(arg);
  }
  return *this;
}

OvConfigArg::~OvConfigArg()
{
  clear();
}

void OvConfigArg::clear()
{
  // At most one of these pointers is set in an owning object, and deleting a null pointer does
  // nothing, so the kind need not be looked up. Caller buffers for strings and functors are not
  // covered by the flag and are left alone.
  if (myOwnPointedTo)
  {
    delete myIntPointer;
    delete myIntShortPointer;
    delete myIntUnsignedShortPointer;
    delete myIntUnsignedCharPointer;
    delete myDoublePointer;
    delete myBoolPointer;
  }
  resetMembers();
}

// Forgets the pointers without freeing them, so owned storage has to be deleted first, as clear
// does. The default constructor can call it directly because a new object owns nothing yet.
void OvConfigArg::resetMembers()
{
  myType = INVALID;
  myName.clear();
  myDescription.clear();
  myOwnPointedTo = false;
  myIntPointer = nullptr;
  myIntShortPointer = nullptr;
  myIntUnsignedShortPointer = nullptr;
  myIntUnsignedCharPointer = nullptr;
  // The widest possible range: no int lies outside it, so a parameter that sets no bounds of its
  // own passes the range checks.
  myMinInt = INT_MIN;
  myMaxInt = INT_MAX;
  myDoublePointer = nullptr;
  // No value compares below minus infinity or above plus infinity, so these defaults refuse
  // nothing.
  myMinDouble = -std::numeric_limits<double>::infinity();
  myMaxDouble = std::numeric_limits<double>::infinity();
  myBoolPointer = nullptr;
  myStringPointer = nullptr;
  myMaxStrLen = 0;
  myUsingOwnedString = false;
  myString.clear();
  myConfigPriority = OvPriority::LEVEL_INTERMEDIATE;
  myIntType = INT_NOT;
  myIgnoreBounds = false;
  mySetFunctor = nullptr;
  myGetFunctor = nullptr;
  myDisplayHint.clear();
  myValueSet = false;
}

// Null becomes the empty string, which is why getName and getDescription can hand their results
// straight to a %s format.
void OvConfigArg::setUp(Type type, const char *name, const char *description)
{
  myType = type;
  myName = (name != nullptr) ? name : "";
  myDescription = (description != nullptr) ? description : "";
}

// Bounds are kept as int for the narrow kinds too, and setInt compares them with the value before
// it is narrowed.
void OvConfigArg::setUpInt(const char *name, const char *description,
                           IntType intType, int minInt, int maxInt)
{
  setUp(INT, name, description);
  myIntType = intType;
  myMinInt = minInt;
  myMaxInt = maxInt;
}

// Expects a cleared object.
void OvConfigArg::copy(const OvConfigArg &arg)
{
  myType = arg.myType;
  myName = arg.myName;
  myDescription = arg.myDescription;
  myOwnPointedTo = arg.myOwnPointedTo;
  if (arg.myOwnPointedTo)
  {
    // Owned values are duplicated so the two parameters never share storage.
    if (arg.myIntPointer != nullptr)
      myIntPointer = new int(*arg.myIntPointer);
    if (arg.myIntShortPointer != nullptr)
      myIntShortPointer = new short(*arg.myIntShortPointer);
    if (arg.myIntUnsignedShortPointer != nullptr)
      myIntUnsignedShortPointer =
          new unsigned short(*arg.myIntUnsignedShortPointer);
    if (arg.myIntUnsignedCharPointer != nullptr)
      myIntUnsignedCharPointer =
          new unsigned char(*arg.myIntUnsignedCharPointer);
    if (arg.myDoublePointer != nullptr)
      myDoublePointer = new double(*arg.myDoublePointer);
    if (arg.myBoolPointer != nullptr)
      myBoolPointer = new bool(*arg.myBoolPointer);
  }
  else
  {
    // Values that are not owned stay shared: setting the copy changes the caller's variable, and
    // the original parameter then reads the new value as well.
    myIntPointer = arg.myIntPointer;
    myIntShortPointer = arg.myIntShortPointer;
    myIntUnsignedShortPointer = arg.myIntUnsignedShortPointer;
    myIntUnsignedCharPointer = arg.myIntUnsignedCharPointer;
    myDoublePointer = arg.myDoublePointer;
    myBoolPointer = arg.myBoolPointer;
  }
  myMinInt = arg.myMinInt;
  myMaxInt = arg.myMaxInt;
  myMinDouble = arg.myMinDouble;
  myMaxDouble = arg.myMaxDouble;
  // The caller's string buffer is shared whether or not the flag above is set, since that flag
  // covers only numbers and bools. Text held in myString is duplicated, so there the two objects
  // part ways.
  myStringPointer = arg.myStringPointer;
  myMaxStrLen = arg.myMaxStrLen;
  myUsingOwnedString = arg.myUsingOwnedString;
  myString = arg.myString;
  myConfigPriority = arg.myConfigPriority;
  myIntType = arg.myIntType;
  myIgnoreBounds = arg.myIgnoreBounds;
  mySetFunctor = arg.mySetFunctor;
  myGetFunctor = arg.myGetFunctor;
  myDisplayHint = arg.myDisplayHint;
  // A copy starts as not set, even when its source was set, so the flag tells only of setter calls
  // made on this very object.
  myValueSet = false;
}

// Callers may pass a null buffer or size 0 when they want no text; the setters have already logged
// the failure by then.
void OvConfigArg::writeError(char *errorBuffer, size_t errorBufferLen,
                             const char *format, ...)
{
  if (errorBuffer == nullptr || errorBufferLen == 0)
    return;
  va_list ap;
  va_start(ap, format);
  // Writes at most errorBufferLen bytes including the terminating zero, so a long message is cut:
  // a buffer of 8 receives 7 characters.
  vsnprintf(errorBuffer, errorBufferLen, format, ap);
  va_end(ap);
}

OvConfigArg::Type OvConfigArg::getType() const { return myType; }
const char *OvConfigArg::getName() const { return myName.c_str(); }
const char *OvConfigArg::getDescription() const
{
  return myDescription.c_str();
}
int OvConfigArg::getMinInt() const { return myMinInt; }
int OvConfigArg::getMaxInt() const { return myMaxInt; }
double OvConfigArg::getMinDouble() const { return myMinDouble; }
double OvConfigArg::getMaxDouble() const { return myMaxDouble; }
int OvConfigArg::getConfigPriority() const { return myConfigPriority; }
bool OvConfigArg::isValueSet() const { return myValueSet; }

// Finds the storage by looking for the pointer that is set, not by the integer kind, and widens
// the value to int. With no integer pointer, as for a parameter of another type, the result is 0.
int OvConfigArg::getInt() const
{
  if (myIntPointer != nullptr)
    return *myIntPointer;
  if (myIntShortPointer != nullptr)
    return *myIntShortPointer;
  if (myIntUnsignedShortPointer != nullptr)
    return *myIntUnsignedShortPointer;
  if (myIntUnsignedCharPointer != nullptr)
    return *myIntUnsignedCharPointer;
  return 0;
}

double OvConfigArg::getDouble() const
{
  return (myDoublePointer != nullptr) ? *myDoublePointer : 0.0;
}

bool OvConfigArg::getBool() const
{
  return (myBoolPointer != nullptr) ? *myBoolPointer : false;
}

// Never null for owned text, but null when a caller buffer was announced by its size and given as
// null. The result points into live storage, so a later set can change or invalidate it.
const char *OvConfigArg::getString() const
{
  if (myUsingOwnedString)
    return myString.c_str();
  return myStringPointer;
}

// Runs the module's functor on each call, so the list reflects the state at that moment. Null
// means there is no get functor.
const std::list<OvArgumentBuilder *> *OvConfigArg::getArgsWithFunctor() const
{
  if (myGetFunctor == nullptr)
    return nullptr;
  return myGetFunctor->invokeR();
}

// An empty hint counts as none, so setting null and setting an empty text both lead to null here.
const char *OvConfigArg::getDisplayHint() const
{
  return myDisplayHint.empty() ? nullptr : myDisplayHint.c_str();
}

void OvConfigArg::setConfigPriority(int priority)
{
  myConfigPriority = priority;
}

void OvConfigArg::setDisplayHint(const char *hintText)
{
  myDisplayHint = (hintText != nullptr) ? hintText : "";
}

// Lifts only the range checks of setInt and setDouble; the null pointer checks and the length
// limit of strings still apply.
void OvConfigArg::setIgnoreBounds(bool ignoreBounds)
{
  myIgnoreBounds = ignoreBounds;
}

void OvConfigArg::clearValueSet() { myValueSet = false; }

bool OvConfigArg::setInt(int val, char *errorBuffer, size_t errorBufferLen,
                         bool doNotSet)
{
  // Raised before any check, so a refused value and a doNotSet trial mark the parameter as well.
  // The flag says that a setter was called, not that the value changed.
  myValueSet = true;
  const char *name = myName.c_str();
  if (!myIgnoreBounds && val < myMinInt)
  {
    OvLog::log(OvLog::Normal,
               "OvConfigArg of %s: setInt value %d below range [%d, %d]", name,
               val, myMinInt, myMaxInt);
    writeError(errorBuffer, errorBufferLen,
               "%s value of %d is below minimum of %d.", name, val, myMinInt);
    return false;
  }
  if (!myIgnoreBounds && val > myMaxInt)
  {
    OvLog::log(OvLog::Normal,
               "OvConfigArg of %s: setInt value %d above range [%d, %d]", name,
               val, myMinInt, myMaxInt);
    writeError(errorBuffer, errorBufferLen,
               "%s value of %d is above maximum of %d.", name, val, myMaxInt);
    return false;
  }
  // Only the pointer that matches the integer kind counts. This must come before the switch, which
  // dereferences it, and it also runs for a doNotSet trial, so a trial reports a missing variable
  // too.
  if ((myIntType == INT_INT && myIntPointer == nullptr) ||
      (myIntType == INT_SHORT && myIntShortPointer == nullptr) ||
      (myIntType == INT_UNSIGNED_SHORT &&
       myIntUnsignedShortPointer == nullptr) ||
      (myIntType == INT_UNSIGNED_CHAR && myIntUnsignedCharPointer == nullptr))
  {
    OvLog::log(OvLog::Normal,
               "OvConfigArg of %s: setInt called with NULL int pointer.", name);
    writeError(errorBuffer, errorBufferLen, "%s pointer is NULL.", name);
    return false;
  }
  // The narrow kinds keep the low bits: the bounds are the only range check,
  // as they are for every caller of the variable's owner.
  switch (myIntType)
  {
  case INT_INT:
    if (!doNotSet)
      *myIntPointer = val;
    break;
  case INT_SHORT:
    if (!doNotSet)
      *myIntShortPointer = static_cast<short>(val);
    break;
  case INT_UNSIGNED_SHORT:
    if (!doNotSet)
      *myIntUnsignedShortPointer = static_cast<unsigned short>(val);
    break;
  case INT_UNSIGNED_CHAR:
    // With bounds that allow it, 300 is stored as 300 - 256 = 44. Bounds of 0 to 255 keep every
    // accepted value unchanged.
    if (!doNotSet)
      *myIntUnsignedCharPointer = static_cast<unsigned char>(val);
    break;
  // Reached with INT_NOT, the kind of every parameter not built from an integer, since the pointer
  // check above lets it through.
  default:
    OvLog::log(OvLog::Normal, "OvConfigArg of %s: int is bad type.", name);
    writeError(errorBuffer, errorBufferLen, "%s int is bad type (%d).", name,
               static_cast<int>(myIntType));
    return false;
  }
  return true;
}

// Follows setInt step by step: flag, range, pointer, then the write. Both limits are inclusive, so
// with a range of 0 to 1 the value 1 is accepted.
bool OvConfigArg::setDouble(double val, char *errorBuffer,
                            size_t errorBufferLen, bool doNotSet)
{
  myValueSet = true;
  const char *name = myName.c_str();
  if (!myIgnoreBounds && val < myMinDouble)
  {
    OvLog::log(OvLog::Normal,
               "OvConfigArg of %s: setDouble value %g below range [%g, %g]",
               name, val, myMinDouble, myMaxDouble);
    writeError(errorBuffer, errorBufferLen,
               "%s value of %g is below minimum of %g.", name, val,
               myMinDouble);
    return false;
  }
  if (!myIgnoreBounds && val > myMaxDouble)
  {
    OvLog::log(OvLog::Normal,
               "OvConfigArg of %s: setDouble value %g above range [%g, %g]",
               name, val, myMinDouble, myMaxDouble);
    writeError(errorBuffer, errorBufferLen,
               "%s value of %g is above maximum of %g.", name, val,
               myMaxDouble);
    return false;
  }
  if (myDoublePointer == nullptr)
  {
    OvLog::log(OvLog::Normal,
               "OvConfigArg of %s: setDouble called with NULL pointer.", name);
    writeError(errorBuffer, errorBufferLen, "%s pointer is NULL.", name);
    return false;
  }
  if (!doNotSet)
    *myDoublePointer = val;
  return true;
}

// There is no range to test, so a missing variable is the only reason to refuse.
bool OvConfigArg::setBool(bool val, char *errorBuffer, size_t errorBufferLen,
                          bool doNotSet)
{
  myValueSet = true;
  if (myBoolPointer == nullptr)
  {
    OvLog::log(OvLog::Normal,
               "OvConfigArg of %s: setBool called with NULL pointer.",
               myName.c_str());
    writeError(errorBuffer, errorBufferLen, "%s pointer is NULL.",
               myName.c_str());
    return false;
  }
  if (!doNotSet)
    *myBoolPointer = val;
  return true;
}

bool OvConfigArg::setString(const char *str, char *errorBuffer,
                            size_t errorBufferLen, bool doNotSet)
{
  myValueSet = true;
  // Null is taken as the empty text, which keeps strlen and the string assignment below valid.
  if (str == nullptr)
    str = "";
  const char *name = myName.c_str();
  if (myUsingOwnedString)
  {
    // Owned text has no length limit, so this path cannot fail, and it must precede the pointer
    // check because such an object has no caller buffer.
    if (!doNotSet)
      myString = str;
    return true;
  }
  if (myStringPointer == nullptr)
  {
    OvLog::log(OvLog::Normal,
               "OvConfigArg of %s: setString called with NULL pointer.", name);
    writeError(errorBuffer, errorBufferLen, "%s pointer is NULL.", name);
    return false;
  }
  size_t len = strlen(str);
  // The comparison is strict because the terminating zero needs a place too. With a maximum of 8,
  // a text of 7 characters copies 7 + 1 = 8 bytes and just fits, while one of 8 characters is
  // refused. A text that is too long is not cut; the buffer keeps its old content.
  if (len < myMaxStrLen)
  {
    if (!doNotSet)
      memcpy(myStringPointer, str, len + 1);
    return true;
  }
  OvLog::log(OvLog::Normal,
             "OvConfigArg of %s: setString called with argument %d long, when "
             "max length is %d.",
             name, static_cast<int>(len), static_cast<int>(myMaxStrLen));
  writeError(errorBuffer, errorBufferLen,
             "%s string is %d long when max length is %d.", name,
             static_cast<int>(len), static_cast<int>(myMaxStrLen));
  return false;
}

bool OvConfigArg::setArgWithFunctor(OvArgumentBuilder *argBuilder,
                                    char *errorBuffer, size_t errorBufferLen,
                                    bool doNotSet)
{
  myValueSet = true;
  if (mySetFunctor == nullptr)
  {
    OvLog::log(OvLog::Normal,
               "OvConfigArg of %s: setArgWithFunctor called with NULL pointer.",
               myName.c_str());
    writeError(errorBuffer, errorBufferLen, "%s pointer is NULL.",
               myName.c_str());
    return false;
  }
  // A trial does not run the functor, so true here says only that one exists, not that it would
  // accept the words.
  if (doNotSet)
    return true;
  // The functor's own verdict is the result. When it is false, nothing has been written to the
  // error buffer here.
  return mySetFunctor->invokeR(argBuilder);
}

// Takes over the value alone; name, description, bounds and priority of this parameter stay. True
// means that the types match and the kind is one of those handled, not that the value was
// accepted.
bool OvConfigArg::setValue(const OvConfigArg &source)
{
  if (myType != source.myType)
    return false;
  switch (myType)
  {
  case INVALID:
  case SEPARATOR:
    return true;
  case INT:
    // Passing the value as an int lets parameters of different widths exchange values, for
    // instance a short and an int. The bounds used are those of this object, not of the source.
    setInt(source.getInt());
    return true;
  case DOUBLE:
    setDouble(source.getDouble());
    return true;
  case STRING:
    setString(source.getString());
    return true;
  case BOOL:
    setBool(source.getBool());
    return true;
  // Functors and the two holder kinds carry no value that could be transferred this way.
  default:
    return false;
  }
}

// Compares name, type and current value. Bounds, priority, display hint and the value-set flag do
// not count, nor does the description, except for a DESCRIPTION_HOLDER, whose content it is.
bool OvConfigArg::isEqual(const OvConfigArg &other) const
{
  if (myName != other.myName || myType != other.myType)
    return false;
  switch (myType)
  {
  case INVALID:
  case SEPARATOR:
    return true;
  case INT:
    return getInt() == other.getInt();
  case DOUBLE:
    // An exact comparison without tolerance, so two values that differ only by rounding are
    // unequal.
    return getDouble() == other.getDouble();
  case STRING:
  {
    const char *mine = getString();
    const char *theirs = other.getString();
    // strcmp must not see a null pointer. Two null strings are equal, while null and an empty text
    // are not.
    if (mine == nullptr || theirs == nullptr)
      return mine == theirs;
    return strcmp(mine, theirs) == 0;
  }
  case BOOL:
    return getBool() == other.getBool();
  case FUNCTOR:
    // Compares the functor objects by address; two separate functors that do the same work are
    // unequal.
    return mySetFunctor == other.mySetFunctor &&
           myGetFunctor == other.myGetFunctor;
  case DESCRIPTION_HOLDER:
    return myDescription == other.myDescription;
  default:
    return false;
  }
}

// Logs at Terse level, one line for the kind and value and further lines for description and
// bounds. It changes nothing in this object, but for a FUNCTOR it runs the module's get functor.
void OvConfigArg::print(bool withBounds) const
{
  const char *name = myName.c_str();
  bool hasDescription = !myDescription.empty();
  switch (myType)
  {
  case INVALID:
    OvLog::log(OvLog::Terse,
               "\tType: %10s.  This argument was not created properly.",
               "invalid");
    break;
  case INT:
  {
    const char *intType;
    switch (myIntType)
    {
    case INT_NOT:
      intType = "Not";
      break;
    case INT_INT:
      intType = "Int";
      break;
    case INT_SHORT:
      intType = "Short";
      break;
    case INT_UNSIGNED_SHORT:
      intType = "Unsigned Short";
      break;
    case INT_UNSIGNED_CHAR:
      intType = "Unsigned Char";
      break;
    default:
      intType = "Unknown";
      break;
    }
    OvLog::log(OvLog::Terse, "\tType: %10s name: %12s value: %d intType: %s",
               "int", name, getInt(), intType);
    if (hasDescription)
      OvLog::log(OvLog::Terse, "\t\tDescription: %s", myDescription.c_str());
    if (withBounds)
      OvLog::log(OvLog::Terse, "\t\tMin: %10d     Max: %10d", myMinInt,
                 myMaxInt);
    break;
  }
  case DOUBLE:
    OvLog::log(OvLog::Terse, "\tType: %10s name: %12s value: %f", "double",
               name, getDouble());
    if (hasDescription)
      OvLog::log(OvLog::Terse, "\t\tDescription: %s", myDescription.c_str());
    if (withBounds)
      OvLog::log(OvLog::Terse, "\t\tMin: %10g     Max: %10g", myMinDouble,
                 myMaxDouble);
    break;
  case STRING:
  {
    const char *str = getString();
    // A null string is logged as empty, because %s needs a valid pointer.
    OvLog::log(OvLog::Terse, "\tType: %10s name: %12s value: %s", "string",
               name, (str != nullptr) ? str : "");
    if (hasDescription)
      OvLog::log(OvLog::Terse, "\t\tDescription: %s", myDescription.c_str());
    // The buffer size including the terminating zero; for text the object owns it is 0, which
    // stands for no limit.
    if (withBounds)
      OvLog::log(OvLog::Terse, "\t\tLength: %d", static_cast<int>(myMaxStrLen));
    break;
  }
  case BOOL:
    OvLog::log(OvLog::Terse, "\tType: %10s name: %12s value: %d", "bool", name,
               getBool() ? 1 : 0);
    if (hasDescription)
      OvLog::log(OvLog::Terse, "\t\tDescription: %s", myDescription.c_str());
    break;
  case FUNCTOR:
  {
    OvLog::log(OvLog::Terse, "\tType: %10s name: %12s", "functor", name);
    if (hasDescription)
      OvLog::log(OvLog::Terse, "\t\tDescription: %s", myDescription.c_str());
    OvLog::log(OvLog::Terse, "\t\tValues:");
    const std::list<OvArgumentBuilder *> *args = getArgsWithFunctor();
    // No get functor means no list, and the heading above then stands alone. Null entries within a
    // list are skipped.
    if (args != nullptr)
    {
      for (std::list<OvArgumentBuilder *>::const_iterator it = args->begin();
           it != args->end(); ++it)
      {
        if (*it != nullptr)
          OvLog::log(OvLog::Terse, "\t\t\t%s", (*it)->getFullString());
      }
    }
    break;
  }
  case DESCRIPTION_HOLDER:
    OvLog::log(OvLog::Terse, "\tType: %20s Description: %s",
               "description_holder", myDescription.c_str());
    break;
  default:
    OvLog::log(OvLog::Terse,
               "\tType: %10s.  This type doesn't have a case in "
               "OvConfigArg::print.",
               "unknown");
    break;
  }
  // Follows the switch so that every kind gets this line, even an INVALID one.
  OvLog::log(OvLog::Terse, "\t\tPriority: %s",
             OvPriority::nameOf(myConfigPriority));
}
