/*
 * Turns text into a list of argument words and reads those words back as bool, int or double.
 * Added text goes through internalAdd, which splits it at white space and the separator, or
 * through internalAddAsIs, which keeps it whole; both end in storeArg, which puts a copy in the
 * list and keeps the full string in step. The copies belong to the builder. A word that is removed
 * or replaced moves to a retired list and lives until releaseAll, so a pointer from getArg
 * outlasts the word's place in the list.
 */
#include "OvArgumentBuilder.h"

#include "OvLog.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace {

// Copies exactly len characters and adds the end mark, so the source need not end there;
// internalAdd uses this to cut words out of the middle of its buffer. The result is freed with
// delete[], here by releaseAll.
char *copyText(const char *str, size_t len)
{
  char *text = new char[len + 1];
  if (len > 0)
    memcpy(text, str, len);
  text[len] = '\0';
  return text;
}

// Plain char may be signed; the ctype functions need the byte as unsigned.
bool isSpaceChar(char c)
{
  return isspace(static_cast<unsigned char>(c)) != 0;
}

bool endsWithQuote(const char *text)
{
  size_t len = strlen(text);
  return len > 0 && text[len - 1] == '"';
}

} // namespace

OvArgumentBuilder::OvArgumentBuilder(unsigned int argvLen, char extraSpaceChar)
    : myArgc(0),
      myArgv(nullptr),
      myMaxArgs(argvLen),
      myFirstAdd(true),
      mySeparator(extraSpaceChar),
      myQuiet(false)
{
  // A zero capacity still gets a real array so that getArgv never hands out
  // null; nothing is ever stored in it.
  myArgv = new char *[myMaxArgs > 0 ? myMaxArgs : 1];
}

OvArgumentBuilder::OvArgumentBuilder(const OvArgumentBuilder &builder)
    : myArgc(0),
      myArgv(nullptr),
      myMaxArgs(0),
      myFirstAdd(true),
      mySeparator('\0'),
      myQuiet(false)
{
  copyFrom(builder);
}

OvArgumentBuilder &OvArgumentBuilder::operator=(const OvArgumentBuilder &builder)
{
  if (this != &builder)
  {
    // The old array and texts must go first, since copyFrom overwrites myArgv without freeing it.
    // The test for self-assignment above keeps this from destroying the very texts to be copied.
    releaseAll();
    copyFrom(builder);
  }
  return *this;
}

OvArgumentBuilder::~OvArgumentBuilder()
{
  releaseAll();
}

void OvArgumentBuilder::copyFrom(const OvArgumentBuilder &builder)
{
  myFullString = builder.myFullString;
  myExtraString = builder.myExtraString;
  myMaxArgs = builder.myMaxArgs;
  myQuiet = builder.myQuiet;
  mySeparator = builder.mySeparator;
  myFirstAdd = builder.myFirstAdd;
  myArgv = new char *[myMaxArgs > 0 ? myMaxArgs : 1];
  for (myArgc = 0; myArgc < builder.myArgc; ++myArgc)
    myArgv[myArgc] =
        copyText(builder.myArgv[myArgc], strlen(builder.myArgv[myArgc]));
}

void OvArgumentBuilder::releaseAll()
{
  for (unsigned int i = 0; i < myArgc; ++i)
    delete[] myArgv[i];
  myArgc = 0;
  delete[] myArgv;
  myArgv = nullptr;
  for (char *text : myRetiredArgs)
    delete[] text;
  myRetiredArgs.clear();
}

void OvArgumentBuilder::retire(char *text)
{
  myRetiredArgs.push_back(text);
}

void OvArgumentBuilder::add(const char *str, ...)
{
  char buf[MAX_ADD_LENGTH + 1];
  buf[0] = '\0';
  if (str != nullptr)
  {
    va_list ptr;
    va_start(ptr, str);
    // Output longer than the buffer is cut here without a message: the cut text has exactly
    // MAX_ADD_LENGTH characters and so passes the length test in internalAdd.
    vsnprintf(buf, sizeof(buf), str, ptr);
    va_end(ptr);
  }
  internalAdd(buf, -1);
}

void OvArgumentBuilder::addPlain(const char *str, int position)
{
  internalAdd(str, position);
}

void OvArgumentBuilder::addPlainAsIs(const char *str, int position)
{
  internalAddAsIs(str, position);
}

void OvArgumentBuilder::addStrings(const char *const *argv, int argc,
                                   int position)
{
  addStrings(argc, argv, position);
}

void OvArgumentBuilder::addStrings(int argc, const char *const *argv,
                                   int position)
{
  if (argv == nullptr)
    return;
  for (int i = 0; i < argc; ++i)
    internalAdd(argv[i], position < 0 ? -1 : position + i);
}

void OvArgumentBuilder::addStringsAsIs(int argc, const char *const *argv,
                                       int position)
{
  if (argv == nullptr)
    return;
  for (int i = 0; i < argc; ++i)
    internalAddAsIs(argv[i], position < 0 ? -1 : position + i);
}

void OvArgumentBuilder::storeArg(const char *str, size_t len, int *insertAt)
{
  // One slot is left free: a capacity of 4 takes 3 arguments. A refused argument leaves the list
  // and the full string unchanged.
  if (myArgc + 1 >= myMaxArgs)
  {
    OvLog::log(OvLog::Terse,
               "OvArgumentBuilder::Add: could not add argument since argc "
               "(%u) has grown beyond the argv given in the constructor (%u)",
               myArgc, myMaxArgs);
    return;
  }

  if (*insertAt < 0)
  {
    myArgv[myArgc] = copyText(str, len);
    if (!myFirstAdd)
    {
      if (mySeparator == '\0')
        myFullString += ' ';
      else
        myFullString += mySeparator;
    }
    myFullString.append(str, len);
    myFirstAdd = false;
    ++myArgc;
    return;
  }

  // Shifting runs from the top down so that no pointer is overwritten before it has moved.
  // Inserting at 1 into a, b, c moves c to slot 3 and b to slot 2, then fills slot 1. The full
  // string cannot simply grow at its end here, so it is rebuilt, with blanks whatever the
  // separator.
  unsigned int pos = static_cast<unsigned int>(*insertAt);
  for (unsigned int i = myArgc; i > pos; --i)
    myArgv[i] = myArgv[i - 1];
  myArgv[pos] = copyText(str, len);
  ++myArgc;
  // The words of one text keep their order.
  ++*insertAt;
  rebuildFullString();
  myFirstAdd = false;
}

void OvArgumentBuilder::internalAdd(const char *str, int position)
{
  int insertAt = -1;
  if (position >= 0 && static_cast<unsigned int>(position) <= myArgc)
    insertAt = position;

  if (str == nullptr)
    str = "";

  char buf[MAX_ADD_LENGTH + 1];
  size_t len = strnlen(str, MAX_ADD_LENGTH + 1);
  if (len > MAX_ADD_LENGTH)
  {
    OvLog::log(OvLog::Normal,
               "OvArgumentBuilder::Add: text longer than %u characters cut "
               "to its first %u characters",
               static_cast<unsigned int>(MAX_ADD_LENGTH),
               static_cast<unsigned int>(MAX_ADD_LENGTH));
    len = MAX_ADD_LENGTH;
  }
  memcpy(buf, str, len);
  buf[len] = '\0';

  size_t i = 0;
  while (i < len && isSpaceChar(buf[i]) &&
         !(mySeparator != '\0' && buf[i] == mySeparator))
    ++i;

  if (i == len)
  {
    if (!myQuiet)
      OvLog::log(OvLog::Verbose, "All white space add for argument builder.");
    return;
  }

  // The first word begins at the first character left, even when that is
  // an escaped blank or the separator (which then yields an empty word).
  bool inWord = true;
  size_t wordStart = i;
  for (;; ++i)
  {
    if (i < len && buf[i] == '\\' && buf[i + 1] == ' ')
    {
      // Drop the backslash; the loop step then passes over the blank that
      // takes its place: kept inside a word, dropped between words.
      memmove(buf + i, buf + i + 1, len - i);
      --len;
      continue;
    }
    // The end counts as a break so that the last word is stored by the same code; the loop leaves
    // only afterwards. Further breaks in a row store nothing, since inWord is already false.
    bool atEnd = (i >= len);
    bool isBreak = atEnd || isSpaceChar(buf[i]) ||
                   (mySeparator != '\0' && buf[i] == mySeparator);
    if (inWord)
    {
      if (isBreak)
      {
        storeArg(buf + wordStart, i - wordStart, &insertAt);
        inWord = false;
      }
    }
    else if (!isBreak)
    {
      inWord = true;
      wordStart = i;
    }
    if (atEnd)
      break;
  }
}

void OvArgumentBuilder::internalAddAsIs(const char *str, int position)
{
  int insertAt = -1;
  if (position >= 0 && static_cast<unsigned int>(position) <= myArgc)
    insertAt = position;
  if (str == nullptr)
    str = "";
  storeArg(str, strlen(str), &insertAt);
}

void OvArgumentBuilder::rebuildFullString()
{
  myFullString.clear();
  for (unsigned int i = 0; i < myArgc; ++i)
  {
    if (i > 0)
      myFullString += ' ';
    myFullString += myArgv[i];
  }
}

void OvArgumentBuilder::removeArg(size_t which, bool isRebuildFullString)
{
  if (which >= myArgc)
  {
    OvLog::log(OvLog::Terse,
               "OvArgumentBuilder::removeArg: %d is greater than the number "
               "of arguments which is %d",
               static_cast<int>(which), static_cast<int>(myArgc));
    return;
  }
  // Callers may still hold the removed text (an option's value, say).
  retire(myArgv[which]);
  for (size_t i = which; i + 1 < myArgc; ++i)
    myArgv[i] = myArgv[i + 1];
  --myArgc;
  // compressQuoted passes false, so the full string keeps the text as it stood before the joining,
  // quotes included.
  if (isRebuildFullString)
    rebuildFullString();
}

const char *OvArgumentBuilder::getArg(size_t whichArg) const
{
  if (whichArg >= myArgc)
    return nullptr;
  return myArgv[whichArg];
}

void OvArgumentBuilder::setFullString(const char *str)
{
  // Only the text is replaced, not the arguments. A later insert or rebuilding removal builds the
  // text anew from the arguments and drops what was set here.
  myFullString = (str != nullptr) ? str : "";
}

void OvArgumentBuilder::setExtraString(const char *str)
{
  myExtraString = (str != nullptr) ? str : "";
}

void OvArgumentBuilder::log() const
{
  OvLog::log(OvLog::Terse, "Num arguments: %d", static_cast<int>(myArgc));
  for (unsigned int i = 0; i < myArgc; ++i)
    OvLog::log(OvLog::Terse, "Arg %d: %s", static_cast<int>(i), myArgv[i]);
}

bool OvArgumentBuilder::isArgBool(size_t whichArg) const
{
  bool ok = false;
  getArgBool(whichArg, &ok);
  return ok;
}

bool OvArgumentBuilder::getArgBool(size_t whichArg, bool *ok) const
{
  bool isOk = false;
  bool value = false;
  const char *str = getArg(whichArg);
  if (str != nullptr)
  {
    if (strcasecmp(str, "true") == 0 || strcasecmp(str, "1") == 0)
    {
      isOk = true;
      value = true;
    }
    else if (strcasecmp(str, "false") == 0 || strcasecmp(str, "0") == 0)
    {
      isOk = true;
      value = false;
    }
  }
  if (ok != nullptr)
    *ok = isOk;
  return value;
}

bool OvArgumentBuilder::isArgInt(size_t whichArg) const
{
  bool ok = false;
  getArgInt(whichArg, &ok);
  return ok;
}

int OvArgumentBuilder::getArgInt(size_t whichArg, bool *ok) const
{
  bool isOk = false;
  int value = 0;
  const char *str = getArg(whichArg);
  if (str != nullptr)
  {
    int base = 10;
    // Only 0x or 0X with at least one character after it selects base 16. Everything else is read
    // as decimal, so 010 gives 10, not 8, and -0x10 is refused because reading stops at the x.
    if (strlen(str) > 2 && str[0] == '0' && (str[1] == 'x' || str[1] == 'X'))
      base = 16;
    // A number beyond an int is no int: it is refused, not wrapped.
    char *end = nullptr;
    // strtol sets errno on overflow but does not clear it on success, so an old ERANGE would
    // refuse a good number.
    errno = 0;
    long ret = strtol(str, &end, base);
    if (end != str && *end == '\0' && errno != ERANGE && ret >= INT_MIN && ret <= INT_MAX)
    {
      isOk = true;
      value = static_cast<int>(ret);
    }
  }
  if (ok != nullptr)
    *ok = isOk;
  return value;
}

bool OvArgumentBuilder::isArgDouble(size_t whichArg) const
{
  bool ok = false;
  getArgDouble(whichArg, &ok);
  return ok;
}

double OvArgumentBuilder::getArgDouble(size_t whichArg, bool *ok) const
{
  bool isOk = false;
  double value = 0.0;
  const char *str = getArg(whichArg);
  if (str != nullptr)
  {
    if (strcmp(str, "-INF") == 0)
    {
      isOk = true;
      value = -HUGE_VAL;
    }
    else if (strcmp(str, "INF") == 0)
    {
      isOk = true;
      value = HUGE_VAL;
    }
    else
    {
      char *end = nullptr;
      double ret = strtod(str, &end);
      if (end != str && *end == '\0')
      {
        isOk = true;
        value = ret;
      }
    }
  }
  if (ok != nullptr)
    *ok = isOk;
  return value;
}

// Joins the words of a quoted text back into one argument. With stripping, the three arguments "a,
// b and c" become the single argument a b c; one blank goes between the words, whatever stood
// there in the added text. A quote that is not closed takes in all arguments up to the end and
// loses only its opening mark.
void OvArgumentBuilder::compressQuoted(bool stripQuotes)
{
  for (unsigned int i = 0; i < myArgc; ++i)
  {
    const char *arg = myArgv[i];
    size_t len = strlen(arg);
    if (len < 2 || arg[0] != '"')
      continue;

    if (arg[len - 1] == '"')
    {
      if (stripQuotes)
      {
        retire(myArgv[i]);
        myArgv[i] = copyText(arg + 1, len - 2);
      }
      continue;
    }

    std::string joined(arg);
    bool closed = false;
    // removeArg pulls the following word into slot i + 1 and lowers myArgc, so the index stays put
    // while the list shrinks.
    while (i + 1 < myArgc)
    {
      const char *next = myArgv[i + 1];
      joined += ' ';
      joined += next;
      closed = endsWithQuote(next);
      removeArg(i + 1, false);
      if (closed)
        break;
    }

    size_t start = 0;
    size_t end = joined.size();
    if (stripQuotes)
    {
      start = 1;
      if (closed)
        --end;
    }
    retire(myArgv[i]);
    myArgv[i] = copyText(joined.c_str() + start, end - start);
  }
}
