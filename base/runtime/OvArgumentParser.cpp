/*
 * Looks up options in a program's argument list and takes each one it finds out of that list, so
 * what is left at the end was asked for by nobody. The arguments sit either in the caller's
 * argc/argv or in an argument builder, and myUsingBuilder picks between them in the accessors and
 * removeArg. Lookups go through findArgument and removeArg, and the typed checks convert the text
 * that internalCheckParameterArgument returns. Default arguments come from a list of sources
 * shared by all parsers, so sources must be registered before loadDefaultArguments runs. Ask for
 * all known options before calling checkHelpAndWarnUnparsed, which reports whatever remains.
 */
#include "OvArgumentParser.h"

#include <cerrno>
#include <climits>

#include "OvArgumentBuilder.h"
#include "OvLog.h"
#include "OvUtil.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace {

// Names handed to the Var forms are formatted into a buffer of this size.
const size_t VAR_NAME_SIZE = 2048;
// Capacity of the builders made here, for the parser and for each source.
const unsigned int OWN_BUILDER_ARGS = 512;
// The first line of a defaults file is read up to this many characters.
const size_t DEFAULT_FILE_LINE_SIZE = 100000;

// Held in a function so that the name is there even when the library is
// initialised from another static initialiser.
std::string &defaultArgumentFileName()
{
  // The string is handed out by reference, and setDefaultArgumentFileName assigns straight into
  // it.
  static std::string fileName("/etc/Orvo.args");
  return fileName;
}

// The Var forms take the option name as a printf format; the name starts
// empty so that a failed format still leaves a valid string.
void formatVarName(char (&name)[VAR_NAME_SIZE], const char *format,
                   va_list ptr)
{
  // vsnprintf cuts a name that does not fit to 2047 characters plus the terminator, and the cut
  // name is then the one searched for.
  name[0] = '\0';
  vsnprintf(name, sizeof(name), format, ptr);
}

// The typed checks test for null themselves first, since null means the option is absent. What
// this catches for them is an option without a following argument, or one followed by a real ""
// argument.
bool isEmptyValue(const char *value)
{
  return value == nullptr || value[0] == '\0';
}

} // namespace

// These two lists belong to the class, so a source registered once is read by every parser that
// loads defaults afterwards.
std::vector<std::string> OvArgumentParser::ourDefaultArgumentLocs;
std::vector<bool> OvArgumentParser::ourDefaultArgumentLocIsFile;

// Both pointers are kept as given, so the count and the array must stay alive while the parser
// still works on them, which is until useOwnBuilder switches it over.
OvArgumentParser::OvArgumentParser(int *argc, char **argv)
    : myOwnBuilder(false),
      myBuilder(nullptr),
      myUsingBuilder(false),
      myArgv(argv),
      myArgc(argc)
{
  // Besides being an empty text, the address of this member marks "option found, but nothing
  // follows it" in internalCheckParameterArgument.
  myEmptyArg[0] = '\0';
}

// The builder must outlive the parser. myArgc and myArgv stay null here, so code that reads them
// has to test myUsingBuilder first.
OvArgumentParser::OvArgumentParser(OvArgumentBuilder *builder)
    : myOwnBuilder(false),
      myBuilder(builder),
      myUsingBuilder(true),
      myArgv(nullptr),
      myArgc(nullptr)
{
  myEmptyArg[0] = '\0';
}

OvArgumentParser::~OvArgumentParser()
{
  // Deleting the builder also releases the argument texts it holds, so values returned from a
  // parser with its own builder end with the parser.
  if (myOwnBuilder)
    delete myBuilder;
  myBuilder = nullptr;
}

// --- Access ---

size_t OvArgumentParser::getArgc() const
{
  if (myUsingBuilder)
    return myBuilder->getArgc();
  // A negative count is treated as zero; cast directly to size_t it would become a huge number and
  // defeat the index checks.
  return *myArgc > 0 ? static_cast<size_t>(*myArgc) : 0;
}

char **OvArgumentParser::getArgv() const
{
  if (myUsingBuilder)
    return myBuilder->getArgv();
  return myArgv;
}

const char *OvArgumentParser::getArg(size_t whichArg) const
{
  if (whichArg >= getArgc())
    return nullptr;
  return getArgv()[whichArg];
}

const char *OvArgumentParser::getFullString() const
{
  if (myUsingBuilder)
    return myBuilder->getFullString();
  return nullptr;
}

void OvArgumentParser::log() const
{
  if (myUsingBuilder)
  {
    myBuilder->log();
    return;
  }
  size_t argc = getArgc();
  OvLog::log(OvLog::Terse, "Num arguments: %d", static_cast<int>(argc));
  for (size_t i = 0; i < argc; ++i)
    OvLog::log(OvLog::Terse, "Arg %d: %s", static_cast<int>(i), myArgv[i]);
}

void OvArgumentParser::removeArg(size_t which)
{
  size_t argc = getArgc();
  if (which >= argc)
  {
    OvLog::log(OvLog::Terse,
               "OvArgumentParser::removeArg: %d is greater than the number of "
               "arguments which is %d",
               static_cast<int>(which), static_cast<int>(argc));
    return;
  }
  if (myUsingBuilder)
  {
    // Without a rebuild the removed text stays valid, so a value handed out
    // by checkParameterArgument survives its own removal.
    myBuilder->removeArg(which, false);
    return;
  }
  // Only pointers move, so a value handed out earlier stays readable. With four arguments and
  // which = 1, slots 2 and 3 move to 1 and 2 and the count becomes 3. Slot 3 keeps its old
  // pointer, so the count, not the array, tells where the arguments end.
  for (size_t i = which; i + 1 < argc; ++i)
    myArgv[i] = myArgv[i + 1];
  --*myArgc;
}

// --- Plain options ---

long OvArgumentParser::findArgument(const char *argument) const
{
  if (argument == nullptr)
    return -1;
  size_t argc = getArgc();
  char **argv = getArgv();
  for (size_t i = 0; i < argc; ++i)
  {
    const char *arg = argv[i];
    // strcasecmp must not be given null, so empty slots in a caller's array are stepped over.
    if (arg == nullptr)
      continue;
    // The second test skips one dash of the argument, not of the name asked for: "port" finds
    // "port" and "-Port", while "-help" does not find "help".
    if (strcasecmp(arg, argument) == 0 ||
        (arg[0] == '-' && strcasecmp(arg + 1, argument) == 0))
      return static_cast<long>(i);
  }
  return -1;
}

// Takes out one occurrence per call. With "-v -v" on the command line, two calls return true and
// the third returns false, so a caller can count repeats by looping.
bool OvArgumentParser::internalCheckArgument(const char *argument)
{
  long index = findArgument(argument);
  if (index < 0)
    return false;
  removeArg(static_cast<size_t>(index));
  return true;
}

bool OvArgumentParser::checkArgument(const char *argument)
{
  return internalCheckArgument(argument);
}

// The name is a printf format, so a literal percent sign in it has to be doubled.
bool OvArgumentParser::checkArgumentVar(const char *argument, ...)
{
  char name[VAR_NAME_SIZE];
  va_list ptr;
  va_start(ptr, argument);
  formatVarName(name, argument, ptr);
  va_end(ptr);
  return internalCheckArgument(name);
}

// --- Options with a value ---

char *OvArgumentParser::internalCheckParameterArgument(const char *argument,
                                                       bool returnFirst)
{
  // Iterative form of "consume this occurrence, then let a later one win".
  char *result = nullptr;
  // Each pass removes at least one argument, so the loop ends. For "prog -port 80 -port 90 x" the
  // first pass takes "-port 80", the second "-port 90", and the third finds nothing and returns
  // "90", leaving "prog x".
  for (;;)
  {
    long found = findArgument(argument);
    if (found < 0)
      return result;
    size_t index = static_cast<size_t>(found);
    char *value = myEmptyArg;
    // The value must be read before the removal shifts the array. Whatever comes next is taken,
    // even if it looks like an option: "-port -v" gives the value "-v".
    if (index + 1 < getArgc())
      value = getArgv()[index + 1];
    removeArg(index);
    // After the first removal the value sits at the same index, so the same call removes it. The
    // test compares addresses, not texts: a real "" argument is still removed, but when the option
    // was last there is no value to remove.
    if (value != myEmptyArg)
      removeArg(index);
    // A later occurrence replaces an earlier one even when it has no value: "-port 80 -port"
    // yields the empty text, and the typed checks then report failure.
    result = value;
    if (returnFirst)
      return result;
  }
}

char *OvArgumentParser::checkParameterArgument(const char *argument,
                                               bool returnFirst)
{
  return internalCheckParameterArgument(argument, returnFirst);
}

char *OvArgumentParser::checkParameterArgumentVar(const char *argument, ...)
{
  char name[VAR_NAME_SIZE];
  va_list ptr;
  va_start(ptr, argument);
  formatVarName(name, argument, ptr);
  va_end(ptr);
  return internalCheckParameterArgument(name, false);
}

// --- Typed options ---

bool OvArgumentParser::internalCheckString(const char *argument, char **dest,
                                           bool *wasReallySet,
                                           bool returnFirst)
{
  // The option and its value are consumed before they are examined, so a rejected value does not
  // turn up again among the unhandled arguments. The same holds for the other typed checks.
  char *value = internalCheckParameterArgument(argument, returnFirst);
  if (value == nullptr)
  {
    if (wasReallySet != nullptr)
      *wasReallySet = false;
    return true;
  }
  if (isEmptyValue(value))
  {
    OvLog::log(OvLog::Normal, "No argument given to %s", argument);
    return false;
  }
  // The caller receives a pointer into the argument text itself, not a copy, and must not free it.
  if (dest != nullptr)
    *dest = value;
  if (wasReallySet != nullptr)
    *wasReallySet = true;
  return true;
}

bool OvArgumentParser::internalCheckBool(const char *argument, bool *dest,
                                         bool *wasReallySet, bool returnFirst)
{
  char *value = internalCheckParameterArgument(argument, returnFirst);
  if (value == nullptr)
  {
    if (wasReallySet != nullptr)
      *wasReallySet = false;
    return true;
  }
  if (isEmptyValue(value))
  {
    OvLog::log(OvLog::Normal, "No argument given to %s", argument);
    return false;
  }
  bool result;
  // Words are compared without regard to case, digits exactly. Other spellings such as "yes", "on"
  // or "01" are refused, and dest is written only after a match.
  if (strcasecmp(value, "true") == 0 || strcmp(value, "1") == 0)
    result = true;
  else if (strcasecmp(value, "false") == 0 || strcmp(value, "0") == 0)
    result = false;
  else
  {
    OvLog::log(OvLog::Normal,
               "Argument given to %s was not a bool (true, false, 1, 0) it "
               "was the string %s",
               argument, value);
    return false;
  }
  if (dest != nullptr)
    *dest = result;
  if (wasReallySet != nullptr)
    *wasReallySet = true;
  return true;
}

bool OvArgumentParser::internalCheckInteger(const char *argument, int *dest,
                                            bool *wasReallySet,
                                            bool returnFirst)
{
  char *value = internalCheckParameterArgument(argument, returnFirst);
  if (value == nullptr)
  {
    if (wasReallySet != nullptr)
      *wasReallySet = false;
    return true;
  }
  // This test has to come before strtol: for an empty text strtol stops at the terminator and
  // returns 0, which would pass the check below as a valid number.
  if (isEmptyValue(value))
  {
    OvLog::log(OvLog::Normal, "No argument given to %s", argument);
    return false;
  }
  char *end = nullptr;
  // strtol sets errno on overflow but does not clear it on success, so a leftover ERANGE would
  // reject a good number.
  errno = 0;
  // The base is fixed at 10, so "0x10" stops at the x and is refused, as is "12abc". Where long
  // has 64 bits, 3000000000 converts without ERANGE and is caught by the INT_MAX comparison; where
  // it has 32, ERANGE catches it.
  long result = strtol(value, &end, 10);
  // A number the int cannot hold is no integer option: it would wrap.
  if (end == nullptr || *end != '\0' || errno == ERANGE || result < INT_MIN ||
      result > INT_MAX)
  {
    OvLog::log(OvLog::Normal,
               "Argument given to %s was not an integer it was the string %s",
               argument, value);
    return false;
  }
  if (dest != nullptr)
    *dest = static_cast<int>(result);
  if (wasReallySet != nullptr)
    *wasReallySet = true;
  return true;
}

bool OvArgumentParser::internalCheckDouble(const char *argument, double *dest,
                                           bool *wasReallySet,
                                           bool returnFirst)
{
  char *value = internalCheckParameterArgument(argument, returnFirst);
  if (value == nullptr)
  {
    if (wasReallySet != nullptr)
      *wasReallySet = false;
    return true;
  }
  if (isEmptyValue(value))
  {
    OvLog::log(OvLog::Normal, "No argument given with %s", argument);
    return false;
  }
  char *end = nullptr;
  // strtod leaves end at the start of the text when it can read no number, as with "abc"; that is
  // the one case refused below.
  double result = strtod(value, &end);
  // A leading number is enough: "2.5m" reads as 2.5.
  if (end == value)
  {
    OvLog::log(OvLog::Normal, "Argument given with %s was not a valid number",
               argument);
    return false;
  }
  if (dest != nullptr)
    *dest = result;
  if (wasReallySet != nullptr)
    *wasReallySet = true;
  return true;
}

bool OvArgumentParser::internalCheckFloat(const char *argument, float *dest,
                                          bool *wasReallySet, bool returnFirst)
{
  // The value is read into locals so that dest is touched only when the option was present and
  // converted. An absent option succeeds with set false, which is passed on to wasReallySet.
  double result = 0;
  bool set = false;
  if (!internalCheckDouble(argument, &result, &set, returnFirst))
    return false;
  if (set && dest != nullptr)
    *dest = static_cast<float>(result);
  if (wasReallySet != nullptr)
    *wasReallySet = set;
  return true;
}

bool OvArgumentParser::checkParameterArgumentString(const char *argument,
                                                    char **dest,
                                                    bool *wasReallySet,
                                                    bool returnFirst)
{
  return internalCheckString(argument, dest, wasReallySet, returnFirst);
}

bool OvArgumentParser::checkParameterArgumentBool(const char *argument,
                                                  bool *dest,
                                                  bool *wasReallySet,
                                                  bool returnFirst)
{
  return internalCheckBool(argument, dest, wasReallySet, returnFirst);
}

bool OvArgumentParser::checkParameterArgumentInteger(const char *argument,
                                                     int *dest,
                                                     bool *wasReallySet,
                                                     bool returnFirst)
{
  return internalCheckInteger(argument, dest, wasReallySet, returnFirst);
}

bool OvArgumentParser::checkParameterArgumentFloat(const char *argument,
                                                   float *dest,
                                                   bool *wasReallySet,
                                                   bool returnFirst)
{
  return internalCheckFloat(argument, dest, wasReallySet, returnFirst);
}

bool OvArgumentParser::checkParameterArgumentDouble(const char *argument,
                                                    double *dest,
                                                    bool *wasReallySet,
                                                    bool returnFirst)
{
  return internalCheckDouble(argument, dest, wasReallySet, returnFirst);
}

// The outputs come first in the typed Var forms because va_start needs the format to be the last
// named parameter. For example, "port%d" with 2 looks for "port2".
bool OvArgumentParser::checkParameterArgumentStringVar(bool *wasReallySet,
                                                       char **dest,
                                                       const char *argument,
                                                       ...)
{
  char name[VAR_NAME_SIZE];
  va_list ptr;
  va_start(ptr, argument);
  formatVarName(name, argument, ptr);
  va_end(ptr);
  return internalCheckString(name, dest, wasReallySet, false);
}

bool OvArgumentParser::checkParameterArgumentBoolVar(bool *wasReallySet,
                                                     bool *dest,
                                                     const char *argument, ...)
{
  char name[VAR_NAME_SIZE];
  va_list ptr;
  va_start(ptr, argument);
  formatVarName(name, argument, ptr);
  va_end(ptr);
  return internalCheckBool(name, dest, wasReallySet, false);
}

bool OvArgumentParser::checkParameterArgumentIntegerVar(bool *wasReallySet,
                                                        int *dest,
                                                        const char *argument,
                                                        ...)
{
  char name[VAR_NAME_SIZE];
  va_list ptr;
  va_start(ptr, argument);
  formatVarName(name, argument, ptr);
  va_end(ptr);
  return internalCheckInteger(name, dest, wasReallySet, false);
}

bool OvArgumentParser::checkParameterArgumentFloatVar(bool *wasReallySet,
                                                      float *dest,
                                                      const char *argument,
                                                      ...)
{
  char name[VAR_NAME_SIZE];
  va_list ptr;
  va_start(ptr, argument);
  formatVarName(name, argument, ptr);
  va_end(ptr);
  return internalCheckFloat(name, dest, wasReallySet, false);
}

bool OvArgumentParser::checkParameterArgumentDoubleVar(bool *wasReallySet,
                                                       double *dest,
                                                       const char *argument,
                                                       ...)
{
  char name[VAR_NAME_SIZE];
  va_list ptr;
  va_start(ptr, argument);
  formatVarName(name, argument, ptr);
  va_end(ptr);
  return internalCheckDouble(name, dest, wasReallySet, false);
}

// --- Default arguments ---

void OvArgumentParser::addDefaultArgumentFile(const char *file)
{
  if (file == nullptr)
    return;
  // Both lists must grow together, since the loaders use one index for both. Duplicates are not
  // filtered: a source registered twice is loaded twice.
  ourDefaultArgumentLocs.push_back(file);
  ourDefaultArgumentLocIsFile.push_back(true);
}

void OvArgumentParser::addDefaultArgumentEnv(const char *env)
{
  if (env == nullptr)
    return;
  ourDefaultArgumentLocs.push_back(env);
  ourDefaultArgumentLocIsFile.push_back(false);
}

void OvArgumentParser::logDefaultArgumentLocations()
{
  OvLog::log(OvLog::Normal,
             "Default argument files or environmental variables:");
  // The empty string padded to ten columns makes the indent, and the kind is padded to ten more so
  // that the names line up. For a variable its name is logged, not its value.
  for (size_t i = 0; i < ourDefaultArgumentLocs.size(); ++i)
    OvLog::log(OvLog::Normal, "%10s%-10s%s", "",
               ourDefaultArgumentLocIsFile[i] ? "file" : "envVar",
               ourDefaultArgumentLocs[i].c_str());
}

const char *OvArgumentParser::getDefaultArgumentFileName()
{
  // The pointer is good until the next setDefaultArgumentFileName, which may replace the string's
  // storage.
  return defaultArgumentFileName().c_str();
}

void OvArgumentParser::setDefaultArgumentFileName(const char *fileName)
{
  // Null is turned into an empty name because a string cannot be assigned from null. A file
  // already registered is unaffected, as the source list holds its own copy of the name.
  defaultArgumentFileName() = (fileName != nullptr) ? fileName : "";
}

// A caller's array has no known room to grow, so adding arguments needs a builder. The switch is
// one-way: later removals no longer change the caller's argc and argv. A parser already on a
// builder, its own or the caller's, keeps it.
void OvArgumentParser::useOwnBuilder()
{
  if (myUsingBuilder)
    return;
  OvArgumentBuilder *builder = new OvArgumentBuilder(OWN_BUILDER_ARGS, '\0');
  // Arguments are added unsplit, so one such as "my file" stays a single argument.
  builder->addStringsAsIs(*myArgc, myArgv, -1);
  myBuilder = builder;
  myOwnBuilder = true;
  myUsingBuilder = true;
}

void OvArgumentParser::addDefaultArgument(const char *argument, int position)
{
  // Must come first, since myBuilder is null while the parser works on a caller's array.
  useOwnBuilder();
  // The text is split into words, so "-port 80" becomes two arguments. Quoted runs are not joined
  // here, unlike in loadDefaultArguments.
  myBuilder->addPlain(argument, position);
}

// Position 1 puts defaults after the program name and before the real arguments. As the last
// occurrence wins by default, "prog -port 90" with a default of "-port 80" becomes "prog -port 80
// -port 90" and yields 90. Each source is inserted at the same position, so a later source lands
// in front of an earlier one, and the earlier one wins between them. With a negative position both
// orders turn round: defaults follow the real arguments and override them.
void OvArgumentParser::loadDefaultArguments(int position)
{
  useOwnBuilder();
  std::vector<char> line(DEFAULT_FILE_LINE_SIZE);
  for (size_t i = 0; i < ourDefaultArgumentLocs.size(); ++i)
  {
    const char *source = ourDefaultArgumentLocs[i].c_str();
    const char *text = nullptr;
    // getenv returns null for an unset variable. One that is set but empty still counts as loaded.
    if (!ourDefaultArgumentLocIsFile[i])
      text = getenv(source);
    else if (OvUtil::getStringFromFile(source, line.data(), line.size()))
      text = line.data();

    // A source that cannot be read is no error; it is noted at level Verbose and the remaining
    // sources are still tried.
    if (text == nullptr)
    {
      OvLog::log(OvLog::Verbose,
                 "Could not load from environmental variable or file '%s'",
                 source);
      continue;
    }

    // Split apart from the parser's builder so that a quoted run can be
    // joined without touching the arguments already there.
    OvArgumentBuilder words(OWN_BUILDER_ARGS, '\0');
    words.addPlain(text);
    // Splitting has already broken a quoted run into words, so it is put together here and loses
    // its quotes: -name "my file" ends as the two arguments -name and my file. The words are then
    // added unsplit so that the blank survives.
    words.compressQuoted(true);
    myBuilder->addStringsAsIs(static_cast<int>(words.getArgc()),
                              words.getArgv(), position);
    if (ourDefaultArgumentLocIsFile[i])
      OvLog::log(OvLog::Normal, "Added arguments from file '%s'", source);
    else
      OvLog::log(OvLog::Normal,
                 "Added arguments from environmental variable '%s'", source);
  }
}

// --- Help ---

bool OvArgumentParser::checkHelpAndWarnUnparsed(unsigned int numArgsOkay)
{
  // Evaluation stops at the first match, so one help option is consumed and the leftovers are not
  // reported in that case.
  if (checkArgument("-help") || checkArgument("-h") || checkArgument("/?") ||
      checkArgument("/h"))
    return false;

  size_t argc = getArgc();
  // The extra 1 stands for the program name. With numArgsOkay = 1, "prog file -x" has three
  // arguments, index 2 is the first unhandled one, and "-x" is reported. Widening before the
  // addition keeps a very large numArgsOkay from wrapping to 0 where size_t is wider than unsigned
  // int.
  size_t firstUnhandled = static_cast<size_t>(numArgsOkay) + 1;
  if (argc > firstUnhandled)
  {
    // A growing text: a long tail of leftovers is not cut here (the log's
    // own line limit still applies).
    std::string line("Unhandled arguments to program:");
    for (size_t i = firstUnhandled; i < argc; ++i)
    {
      line += ' ';
      line += getArg(i);
    }
    // The text holds raw arguments; used as the format of log, a percent sign in one of them would
    // be read as a conversion.
    OvLog::logPlain(OvLog::Normal, line.c_str());
    OvLog::log(OvLog::Normal,
               "Program will continue but to see the help listing type '%s "
               "-help'",
               getArg(0));
  }
  // Leftover arguments are reported but neither removed nor treated as failure; false is returned
  // for a help option alone.
  return true;
}
