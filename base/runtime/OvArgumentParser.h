#ifndef OVARGUMENTPARSER_H
#define OVARGUMENTPARSER_H

#include <cstddef>
#include <string>
#include <vector>

class OvArgumentBuilder;

/// Answers questions about a program's arguments: is an option present, and
/// what value follows it. Every answer consumes what it found, so once all
/// parts of the program have asked, whatever remains was handled by nobody.
///
/// Options are matched without regard to case, with or without one leading
/// "-" ("port" matches "port", "-Port" and "--PORT"). The parser works on a
/// caller's argc/argv (shrinking them in place) or on an OvArgumentBuilder.
/// Argument 0 is the program name by convention, but it is checked like any
/// other argument.
///
/// Default arguments can be pulled in from registered sources: files (their
/// first line) and environment variables. The library registers the defaults
/// file (getDefaultArgumentFileName(), "/etc/Orvo.args" unless changed) and
/// the variable "ORVOARGS".
class OvArgumentParser
{
public:
  /// Works on the caller's arguments: removals shift argv and decrease *argc.
  OvArgumentParser(int *argc, char **argv);
  /// Works on the builder's arguments; the builder is not deleted.
  explicit OvArgumentParser(OvArgumentBuilder *builder);
  /// Deletes the builder only when the parser made it itself.
  ~OvArgumentParser();

  OvArgumentParser(const OvArgumentParser &) = delete;
  OvArgumentParser &operator=(const OvArgumentParser &) = delete;

  /// Consumes the first argument equal to argument (or "-" + argument),
  /// ignoring case. True when there was one.
  bool checkArgument(const char *argument);
  /// checkArgument with a printf-style name (at most 2047 characters).
  bool checkArgumentVar(const char *argument, ...)
      __attribute__((format(printf, 2, 3)));

  /// Consumes the option and its value. Returns the value, an empty text when
  /// the option is the last argument, or null when the option is absent.
  /// Without returnFirst every occurrence is consumed and the last one's
  /// value is returned; with it only the first occurrence is consumed.
  char *checkParameterArgument(const char *argument, bool returnFirst = false);
  /// checkParameterArgument with a printf-style name, returnFirst false.
  char *checkParameterArgumentVar(const char *argument, ...)
      __attribute__((format(printf, 2, 3)));

  // Typed options. An absent option leaves dest alone, sets *wasReallySet
  // (when given) to false and returns true. A present option with a value
  // that converts stores it, sets *wasReallySet to true and returns true; a
  // missing or unconvertible value is logged and returns false, leaving dest
  // and *wasReallySet alone.

  /// dest receives a pointer to the value text, valid as long as the
  /// arguments' owner lives.
  bool checkParameterArgumentString(const char *argument, char **dest,
                                    bool *wasReallySet = nullptr,
                                    bool returnFirst = false);
  /// "true"/"false" in any case, or exactly "1"/"0".
  bool checkParameterArgumentBool(const char *argument, bool *dest,
                                  bool *wasReallySet = nullptr,
                                  bool returnFirst = false);
  /// A decimal integer filling the whole value.
  bool checkParameterArgumentInteger(const char *argument, int *dest,
                                     bool *wasReallySet = nullptr,
                                     bool returnFirst = false);
  /// A number of which at least a leading part reads ("2.5m" gives 2.5).
  bool checkParameterArgumentFloat(const char *argument, float *dest,
                                   bool *wasReallySet = nullptr,
                                   bool returnFirst = false);
  /// As checkParameterArgumentFloat.
  bool checkParameterArgumentDouble(const char *argument, double *dest,
                                    bool *wasReallySet = nullptr,
                                    bool returnFirst = false);

  // The typed forms with a printf-style name (at most 2047 characters) and
  // returnFirst false.
  bool checkParameterArgumentStringVar(bool *wasReallySet, char **dest,
                                       const char *argument, ...)
      __attribute__((format(printf, 4, 5)));
  bool checkParameterArgumentBoolVar(bool *wasReallySet, bool *dest,
                                     const char *argument, ...)
      __attribute__((format(printf, 4, 5)));
  bool checkParameterArgumentIntegerVar(bool *wasReallySet, int *dest,
                                        const char *argument, ...)
      __attribute__((format(printf, 4, 5)));
  bool checkParameterArgumentFloatVar(bool *wasReallySet, float *dest,
                                      const char *argument, ...)
      __attribute__((format(printf, 4, 5)));
  bool checkParameterArgumentDoubleVar(bool *wasReallySet, double *dest,
                                       const char *argument, ...)
      __attribute__((format(printf, 4, 5)));

  /// Removes argument which; an index out of range is logged and ignored.
  void removeArg(size_t which);

  /// Count and array of the arguments the parser works on.
  size_t getArgc() const;
  char **getArgv() const;
  /// Argument whichArg, or null when it is not below the count.
  const char *getArg(size_t whichArg) const;
  /// The builder's full string, or null while working on a caller's array.
  const char *getFullString() const;
  /// Logs the count and each argument at level Terse.
  void log() const;

  /// Registers a file whose first line holds default arguments.
  static void addDefaultArgumentFile(const char *file);
  /// Registers an environment variable whose value holds default arguments.
  static void addDefaultArgumentEnv(const char *env);
  /// Logs the registered sources in order.
  static void logDefaultArgumentLocations();

  /// The defaults file the library registers at initialisation,
  /// "/etc/Orvo.args" unless changed. Tests point it elsewhere so that they
  /// never read the machine's own file.
  static const char *getDefaultArgumentFileName();
  static void setDefaultArgumentFileName(const char *fileName);

  /// Adds the words of argument at position (negative appends). Switches a
  /// parser on a caller's array to a builder of its own first.
  void addDefaultArgument(const char *argument, int position = -1);
  /// Adds the arguments of every registered source at position (negative
  /// appends), sources in registration order. Switches a parser on a
  /// caller's array to a builder of its own first.
  void loadDefaultArguments(int position = 1);

  /// Consumes a help option ("-help", "-h", "/?", "/h") and returns false
  /// when there was one. Otherwise logs the arguments beyond the first
  /// numArgsOkay (after the program name) as unhandled, and returns true.
  bool checkHelpAndWarnUnparsed(unsigned int numArgsOkay = 0);

protected:
  /// Index of the first argument naming the option, or -1.
  long findArgument(const char *argument) const;
  bool internalCheckArgument(const char *argument);
  char *internalCheckParameterArgument(const char *argument,
                                       bool returnFirst);
  bool internalCheckString(const char *argument, char **dest,
                           bool *wasReallySet, bool returnFirst);
  bool internalCheckBool(const char *argument, bool *dest,
                         bool *wasReallySet, bool returnFirst);
  bool internalCheckInteger(const char *argument, int *dest,
                            bool *wasReallySet, bool returnFirst);
  bool internalCheckFloat(const char *argument, float *dest,
                          bool *wasReallySet, bool returnFirst);
  bool internalCheckDouble(const char *argument, double *dest,
                           bool *wasReallySet, bool returnFirst);
  /// Moves a parser on a caller's array over to a builder of its own.
  void useOwnBuilder();

  bool myOwnBuilder;
  OvArgumentBuilder *myBuilder;
  bool myUsingBuilder;
  char **myArgv;
  int *myArgc;
  char myEmptyArg[1];

  // Kept in step: same length, same order.
  static std::vector<std::string> ourDefaultArgumentLocs;
  static std::vector<bool> ourDefaultArgumentLocIsFile;
};

#endif // OVARGUMENTPARSER_H
