#ifndef OVCONFIGARG_H
#define OVCONFIGARG_H

#include <climits>
#include <cstddef>
#include <limits>
#include <list>
#include <string>

#include "OvArgumentBuilder.h"
#include "OvFunctor.h"
#include "OvPriority.h"

/// One named, typed configuration parameter.
///
/// A parameter either points into a variable that its creator owns (setting
/// the parameter changes that variable directly) or owns its value. Besides
/// the value it carries a description, optional bounds (INT_MIN / INT_MAX and
/// the infinities mean "no bound"), a priority saying how advanced the
/// setting is, a free-text display hint for editors and a flag recording
/// whether any setter was called since the flag was last cleared.
///
/// Copies duplicate owned values and share the creator's variables, buffers
/// and functors. Nothing here is locked: the owning configuration object
/// guards its parameters.
class OvConfigArg
{
public:
  enum Type
  {
    INVALID = 0,            ///< not set up
    INT = 1,                ///< integer through one of the int kinds
    DOUBLE = 2,
    STRING = 3,             ///< creator's buffer or own string
    BOOL = 4,
    FUNCTOR = 5,            ///< lines handed to / taken from functors
    DESCRIPTION_HOLDER = 6, ///< a comment: description only
    STRING_HOLDER = 7,      ///< an unknown parameter kept by name and text
    SEPARATOR = 8,          ///< no name, no value, never written to files

    LAST_TYPE = SEPARATOR
  };

  /// How an int parameter reaches its variable.
  enum IntType
  {
    INT_NOT = 0,
    INT_INT = 1,
    INT_SHORT = 2,
    INT_UNSIGNED_SHORT = 3,
    INT_UNSIGNED_CHAR = 4
  };

  typedef OvRetFunctor1<bool, OvArgumentBuilder *> SetFunctor;
  typedef OvRetFunctor<
      const std::list<OvArgumentBuilder *, std::allocator<OvArgumentBuilder *> > *>
      GetFunctor;

  /// An invalid (type 0) parameter, usually a holder that is assigned later.
  OvConfigArg();

  // Parameters over the creator's variables.
  OvConfigArg(const char *name, int *pointer, const char *description = "",
              int minInt = INT_MIN, int maxInt = INT_MAX);
  // The narrow kinds store the low bits of a value: the bounds are their
  // only range check, so give them when the variable's range matters.
  OvConfigArg(const char *name, short *pointer, const char *description = "",
              int minInt = INT_MIN, int maxInt = INT_MAX);
  OvConfigArg(const char *name, unsigned short *pointer,
              const char *description = "", int minInt = INT_MIN,
              int maxInt = INT_MAX);
  OvConfigArg(const char *name, unsigned char *pointer,
              const char *description = "", int minInt = INT_MIN,
              int maxInt = INT_MAX);
  OvConfigArg(const char *name, double *pointer, const char *description = "",
              double minDouble = -std::numeric_limits<double>::infinity(),
              double maxDouble = std::numeric_limits<double>::infinity());
  OvConfigArg(const char *name, bool *pointer, const char *description = "");

  // Parameters that own their value.
  OvConfigArg(const char *name, int val, const char *description = "",
              int minInt = INT_MIN, int maxInt = INT_MAX);
  OvConfigArg(const char *name, double val, const char *description = "",
              double minDouble = -std::numeric_limits<double>::infinity(),
              double maxDouble = std::numeric_limits<double>::infinity());
  OvConfigArg(const char *name, bool val, const char *description = "");

  /// A text parameter. With maxStrLen above 0, str is the creator's buffer of
  /// that many bytes (a text must be shorter than maxStrLen); with 0 the
  /// parameter owns a copy of str (null counts as empty).
  OvConfigArg(const char *name, char *str, const char *description,
              size_t maxStrLen = 0);
  /// The same for a text the caller cannot hand over as writable (a
  /// literal): with maxStrLen 0, as is usual, the parameter owns a copy.
  /// A size above 0 still makes str the buffer that setString writes into,
  /// so it must point at writable storage.
  OvConfigArg(const char *name, const char *str, const char *description,
              size_t maxStrLen = 0);

  /// A functor parameter: each line carrying the name goes to setFunctor;
  /// getFunctor lists the lines to write. Neither functor is owned.
  OvConfigArg(const char *name, SetFunctor *setFunctor,
              GetFunctor *getFunctor, const char *description);

  /// A comment (type DESCRIPTION_HOLDER); any other type is logged and the
  /// parameter stays invalid.
  OvConfigArg(const char *str, Type type);
  /// A nameless parameter of that type (used for separators).
  explicit OvConfigArg(Type type);
  /// A saved unknown parameter (type STRING_HOLDER) keeping name and text.
  OvConfigArg(const char *name, const char *str);

  OvConfigArg(const OvConfigArg &arg);
  OvConfigArg &operator=(const OvConfigArg &arg);
  virtual ~OvConfigArg();

  Type getType() const;
  const char *getName() const;
  const char *getDescription() const;
  int getMinInt() const;
  int getMaxInt() const;
  double getMinDouble() const;
  double getMaxDouble() const;
  int getConfigPriority() const;
  bool isValueSet() const;

  /// Value through the first variable that is set (int, short, unsigned
  /// short, unsigned char); 0 when there is none.
  int getInt() const;
  double getDouble() const;
  bool getBool() const;
  /// The own string when used, else the creator's buffer, else null.
  const char *getString() const;
  /// The get functor's list (owned by the functor's object), or null.
  const std::list<OvArgumentBuilder *> *getArgsWithFunctor() const;
  /// The display hint, or null when it is empty.
  const char *getDisplayHint() const;

  void setConfigPriority(int priority);
  /// Null gives the empty hint.
  void setDisplayHint(const char *hintText);
  /// When true the setters skip the bound checks.
  void setIgnoreBounds(bool ignoreBounds);
  void clearValueSet();

  // Value setters. Every call marks the value as set, even a refused one or
  // a dry run (doNotSet true: every check is made, nothing is stored). A
  // refusal logs at Normal and writes a short text into errorBuffer when one
  // is given (cut to errorBufferLen).
  bool setInt(int val, char *errorBuffer = nullptr,
              size_t errorBufferLen = 0, bool doNotSet = false);
  bool setDouble(double val, char *errorBuffer = nullptr,
                 size_t errorBufferLen = 0, bool doNotSet = false);
  bool setBool(bool val, char *errorBuffer = nullptr,
               size_t errorBufferLen = 0, bool doNotSet = false);
  bool setString(const char *str, char *errorBuffer = nullptr,
                 size_t errorBufferLen = 0, bool doNotSet = false);
  bool setArgWithFunctor(OvArgumentBuilder *argBuilder,
                         char *errorBuffer = nullptr,
                         size_t errorBufferLen = 0, bool doNotSet = false);

  /// Copies the other parameter's value through this one's setters, so this
  /// one's bounds and buffer size apply. False when the types differ or the
  /// type carries no copyable value; otherwise true even when the setter
  /// refused the value.
  bool setValue(const OvConfigArg &source);

  /// Same name (case matters), type and value.
  bool isEqual(const OvConfigArg &other) const;

  /// Writes the parameter to the log at Terse, with its bounds when
  /// withBounds is set.
  void print(bool withBounds = true) const;

private:
  /// Every member to its default; owned storage is not touched.
  void resetMembers();
  /// What every typed constructor sets: type, name and description (null
  /// counts as empty).
  void setUp(Type type, const char *name, const char *description);
  void setUpInt(const char *name, const char *description, IntType intType,
                int minInt, int maxInt);

protected:
  /// Back to the defaults, deleting owned storage.
  void clear();
  void copy(const OvConfigArg &arg);
  /// Copies text into errorBuffer when one is given.
  static void writeError(char *errorBuffer, size_t errorBufferLen,
                         const char *format, ...)
      __attribute__((format(printf, 3, 4)));

  Type myType;
  std::string myName;
  std::string myDescription;
  bool myOwnPointedTo;
  int *myIntPointer;
  short *myIntShortPointer;
  unsigned short *myIntUnsignedShortPointer;
  unsigned char *myIntUnsignedCharPointer;
  int myMinInt;
  int myMaxInt;
  double *myDoublePointer;
  double myMinDouble;
  double myMaxDouble;
  bool *myBoolPointer;
  char *myStringPointer;
  size_t myMaxStrLen;
  bool myUsingOwnedString;
  std::string myString;
  int myConfigPriority;
  IntType myIntType;
  bool myIgnoreBounds;
  SetFunctor *mySetFunctor;
  GetFunctor *myGetFunctor;
  std::string myDisplayHint;
  bool myValueSet;
};

#endif // OVCONFIGARG_H
