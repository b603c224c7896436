/*
 * Turns lines of text into calls on registered functors. Both forms of parseFile clear the error
 * buffer and hand over to parseStream, which restarts the line count, reads with fgets and passes
 * each chunk to parseLine. parseLine cuts comments and line ends in place, isolates the keyword,
 * looks it up in myMap, falls back to the remainder record and calls the functor through dispatch.
 * A functor's false becomes the result of the whole run. When parseLine is called directly, the
 * line count runs on until resetCounters.
 */
#include "OvFileParser.h"

#include "OvArgumentBuilder.h"
#include "OvLog.h"
#include "OvUtil.h"

#include <cctype>
#include <climits>
#include <cstring>
#include <strings.h>
#include <vector>

namespace {

// The cast matters: isspace is undefined for negative values, which a plain char above 127 can
// have.
bool isSpaceChar(char c)
{
  return isspace(static_cast<unsigned char>(c)) != 0;
}

} // namespace

// Makes keys that differ only in case equal for the map, so "Speed" and "SPEED" share one entry
// and the second registration is refused.
bool OvFileParser::CaseLess::operator()(const std::string &a,
                                        const std::string &b) const
{
  return strcasecmp(a.c_str(), b.c_str()) < 0;
}

OvFileParser::OvFileParser(const char *baseDirectory)
    : myMaxNumArguments(512),
      myLineNumber(0),
      myPreParseFunctor(nullptr),
      myHasRemainderHandler(false),
      myIsQuiet(false)
{
  myCommentDelimiters.push_back(";");
  myCommentDelimiters.push_back("#");
  setBaseDirectory(baseDirectory);
}

OvFileParser::~OvFileParser()
{
  // The records are values; the functors in them belong to whoever
  // registered them and are left alone.
}

bool OvFileParser::addHandler(const char *keyword,
                              OvRetFunctor1<bool, OvArgumentBuilder *> *functor)
{
  // The other functor pointer stays null, which is how dispatch tells the two kinds of handler
  // apart.
  HandlerCallBack record;
  record.myCallback = functor;
  return addHandlerRecord(keyword, record);
}

bool OvFileParser::addHandlerWithError(
    const char *keyword,
    OvRetFunctor3<bool, OvArgumentBuilder *, char *, unsigned int> *functor)
{
  HandlerCallBack record;
  record.myCallbackWithError = functor;
  return addHandlerRecord(keyword, record);
}

// Keeps the first registration: a taken keyword or remainder slot is refused, not overwritten, so
// a handler must be removed before another can replace it. The remainder record lives outside
// myMap because a null keyword cannot be a key.
bool OvFileParser::addHandlerRecord(const char *keyword,
                                    const HandlerCallBack &record)
{
  if (keyword == nullptr)
  {
    if (myHasRemainderHandler)
    {
      OvLog::log(OvLog::Verbose,
                 "There is already a functor to handle unhandled lines");
      return false;
    }
    myRemainderHandler = record;
    myHasRemainderHandler = true;
    return true;
  }

  if (myMap.find(keyword) != myMap.end())
  {
    if (!myIsQuiet)
      OvLog::log(OvLog::Verbose,
                 "There is already a functor to handle keyword '%s'", keyword);
    return false;
  }
  if (!myIsQuiet)
    OvLog::log(OvLog::Verbose, "keyword '%s' handler added", keyword);
  myMap[keyword] = record;
  return true;
}

// Null gives false even when a remainder handler is set; only keyword records are looked at.
bool OvFileParser::hasHandler(const char *keyword) const
{
  return keyword != nullptr && myMap.find(keyword) != myMap.end();
}

bool OvFileParser::remHandler(const char *keyword, bool logIfCannotFind)
{
  if (keyword == nullptr)
  {
    if (!myHasRemainderHandler)
    {
      if (!myIsQuiet)
        OvLog::log(OvLog::Verbose,
                   "No remainder handler to remove for null keyword");
      return false;
    }
    // Record and flag are reset together, since parseLine goes by the flag alone when it chooses
    // the remainder record.
    myRemainderHandler = HandlerCallBack();
    myHasRemainderHandler = false;
    if (!myIsQuiet)
      OvLog::log(OvLog::Verbose, "Functor for remainder handler removed");
    return true;
  }

  HandlerMap::iterator it = myMap.find(keyword);
  if (it == myMap.end())
  {
    if (logIfCannotFind)
      OvLog::log(OvLog::Normal, "There is no keyword '%s' to remove.",
                 keyword);
    return false;
  }
  if (!myIsQuiet)
    OvLog::log(OvLog::Verbose, "keyword '%s' removed", keyword);
  myMap.erase(it);
  return true;
}

bool OvFileParser::remHandler(OvRetFunctor1<bool, OvArgumentBuilder *> *functor)
{
  return remHandlerRecord(functor, nullptr);
}

bool OvFileParser::remHandler(
    OvRetFunctor3<bool, OvArgumentBuilder *, char *, unsigned int> *functor)
{
  return remHandlerRecord(nullptr, functor);
}

// Finds records by the address of the functor, not by keyword. The two public overloads each pass
// null for the kind they do not mean. An owner should call one of them before destroying a
// functor, because the records hold bare pointers.
bool OvFileParser::remHandlerRecord(
    OvRetFunctor1<bool, OvArgumentBuilder *> *functor,
    OvRetFunctor3<bool, OvArgumentBuilder *, char *, unsigned int>
        *functorWithError)
{
  // A null functor would match every record of the other kind.
  if (functor == nullptr && functorWithError == nullptr)
    return false;

  auto holds = [&](const HandlerCallBack &record) {
    return (functor != nullptr && record.myCallback == functor) ||
           (functorWithError != nullptr &&
            record.myCallbackWithError == functorWithError);
  };

  if (myHasRemainderHandler && holds(myRemainderHandler))
  {
    myRemainderHandler = HandlerCallBack();
    myHasRemainderHandler = false;
    OvLog::log(OvLog::Verbose, "Functor for remainder handler removed");
    return true;
  }

  // One functor may serve several keywords: remove all of them.
  bool removed = false;
  HandlerMap::iterator it = myMap.begin();
  while (it != myMap.end())
  {
    if (holds(it->second))
    {
      if (!myIsQuiet)
        OvLog::log(OvLog::Verbose, "Functor for keyword '%s' removed.",
                   it->first.c_str());
      // erase gives the iterator after the removed entry; advancing the old one would use an
      // invalid iterator.
      it = myMap.erase(it);
      removed = true;
    }
    else
    {
      ++it;
    }
  }
  return removed;
}

void OvFileParser::setBaseDirectory(const char *baseDirectory)
{
  myBaseDir = (baseDirectory != nullptr) ? baseDirectory : "";
}

void OvFileParser::setCommentDelimiters(
    const std::list<std::string> &delimiters)
{
  myCommentDelimiters.clear();
  // Counts the skipped delimiters too, so the logged position, starting at 0, is the one in the
  // caller's list.
  int position = 0;
  for (const std::string &delimiter : delimiters)
  {
    if (delimiter.empty())
      OvLog::log(OvLog::Normal,
                 "OvFileParser::setCommentDelimiters cannot set empty "
                 "delimiter at position %i",
                 position);
    else
      myCommentDelimiters.push_back(delimiter);
    ++position;
  }
}

void OvFileParser::clearCommentDelimiters()
{
  myCommentDelimiters.clear();
}

bool OvFileParser::dispatch(HandlerCallBack record, OvArgumentBuilder *builder,
                            char *errorBuffer, size_t errorBufferLen)
{
  // Handlers take the size as unsigned int. A larger size_t is clamped, because plain narrowing
  // could wrap to a small or zero length.
  unsigned int len = errorBufferLen > UINT_MAX
                         ? UINT_MAX
                         : static_cast<unsigned int>(errorBufferLen);
  if (record.myCallbackWithError != nullptr)
    return record.myCallbackWithError->invokeR(builder, errorBuffer, len);
  if (record.myCallback != nullptr)
    return record.myCallback->invokeR(builder);
  // Reached when both pointers are null, as after registering a null functor. The line then counts
  // as refused.
  OvLog::log(OvLog::Terse,
             "OvFileParser: Horrible problem with process callbacks");
  return false;
}

// Returns false only when a handler refuses the line or its record holds no functor. Blank lines,
// comments and unknown keywords give true, so they do not stop a run. The caller's text is
// shortened in place and must be writable.
bool OvFileParser::parseLine(char *line, char *errorBuffer,
                             size_t errorBufferLen)
{
  // Counted before any early return, so skipped lines, and even a null one, keep the number in
  // step with the input.
  ++myLineNumber;
  if (line == nullptr)
    return true;

  // Runs before anything is cut, so the functor still sees comments and the line end.
  if (myPreParseFunctor != nullptr)
    myPreParseFunctor->invoke(line);

  // Each delimiter cuts at its first occurrence, also inside double quotes or in the middle of a
  // word. With the default delimiters "speed 5 ; slow # x" becomes "speed 5 ", and the search for
  // "#" then finds nothing.
  for (const std::string &delimiter : myCommentDelimiters)
  {
    char *comment = strstr(line, delimiter.c_str());
    if (comment != nullptr)
      *comment = '\0';
  }

  char *newline = strchr(line, '\n');
  if (newline != nullptr)
    *newline = '\0';
  // Lines written on other systems end in "\r\n"; drop every carriage
  // return so that they read like any other line.
  char *to = line;
  // Compacts the text in place: the write position never passes the read position, so no character
  // is overwritten before it is read.
  for (char *from = line; *from != '\0'; ++from)
    if (*from != '\r')
      *to++ = *from;
  *to = '\0';

  if (line[0] == '\0')
    return true;

  const char *start = line;
  while (*start != '\0' && isSpaceChar(*start))
    ++start;
  if (*start == '\0')
  {
    if (!myIsQuiet)
      OvLog::log(OvLog::Verbose, "line %d: just white space at start of line",
                 myLineNumber);
    return true;
  }

  // The keyword: up to the next white space, or between double quotes so that
  // it may hold blanks. Characters past the length limit begin the arguments.
  char keyword[MAX_KEYWORD_LENGTH + 1];
  size_t keywordLen = 0;
  const char *keywordStart = start;
  const char *pos = start;
  // The line "Max Speed" 300, with the quotes around the first two words, gives the keyword max
  // speed and the arguments 300. Without a closing quote the keyword runs to the end of the line
  // or to the length limit.
  if (*pos == '"')
  {
    keywordStart = ++pos;
    while (*pos != '\0' && *pos != '"' && keywordLen < MAX_KEYWORD_LENGTH)
      keyword[keywordLen++] = static_cast<char>(
          tolower(static_cast<unsigned char>(*pos++)));
    if (*pos == '"')
      ++pos;
  }
  else
  {
    // A word of 510 characters gives a keyword of 509, and its last character becomes the start of
    // the arguments.
    while (*pos != '\0' && !isSpaceChar(*pos) &&
           keywordLen < MAX_KEYWORD_LENGTH)
      keyword[keywordLen++] = static_cast<char>(
          tolower(static_cast<unsigned char>(*pos++)));
  }
  keyword[keywordLen] = '\0';

  while (*pos != '\0' && isSpaceChar(*pos))
    ++pos;
  const char *args = pos;

  // Copy the record: a handler may remove its own keyword while it runs.
  HandlerCallBack record;
  bool isKeywordHandler = false;
  HandlerMap::const_iterator it = myMap.find(keyword);
  if (it != myMap.end())
  {
    record = it->second;
    isKeywordHandler = true;
  }
  else if (myHasRemainderHandler)
  {
    // The remainder handler serves many keywords, so its arguments begin at the keyword itself:
    // for an unregistered "Go home 5" it receives all of "Go home 5", in the original case.
    record = myRemainderHandler;
    args = keywordStart;
  }
  else
  {
    OvLog::log(OvLog::Verbose,
               "line %d: unknown keyword '%s' line '%s', continuing",
               myLineNumber, keyword, keywordStart);
    return true;
  }

  OvArgumentBuilder builder(
      myMaxNumArguments > 0 ? static_cast<unsigned int>(myMaxNumArguments)
                            : 0U);
  if (*args != '\0')
    builder.addPlain(args, -1);
  // Tells a functor that serves several keywords which one matched. The text is the lower-case
  // form, not the spelling in the file or at registration.
  if (isKeywordHandler)
    builder.setExtraString(keyword);

  // Only the first refusal of a run writes the buffer: once it holds text the
  // handler gets none.
  char *handlerBuffer = nullptr;
  size_t handlerBufferLen = 0;
  // The buffer must hold a terminated string on entry, and an empty one for an error to be
  // recorded. Whoever calls parseLine directly has to clear its first byte before the first line.
  // Handlers must cope with a null buffer of size 0.
  if (errorBuffer != nullptr && errorBufferLen > 0 && errorBuffer[0] == '\0')
  {
    handlerBuffer = errorBuffer;
    handlerBufferLen = errorBufferLen;
  }

  if (dispatch(record, &builder, handlerBuffer, handlerBufferLen))
    return true;

  if (handlerBuffer != nullptr)
  {
    std::string handlerText(handlerBuffer,
                            strnlen(handlerBuffer, handlerBufferLen));
    snprintf(handlerBuffer, handlerBufferLen, "Line %d: %s", myLineNumber,
             handlerText.c_str());
  }
  return false;
}

bool OvFileParser::parseFile(const char *fileName, bool continueOnErrors,
                             bool noErrorIfMissing, char *errorBuffer,
                             size_t errorBufferLen)
{
  if (errorBuffer != nullptr && errorBufferLen > 0)
    errorBuffer[0] = '\0';

  if (fileName == nullptr)
    fileName = "";

  // The base directory carries its own trailing separator.
  std::string fullName;
  // With the base directory "conf/" the name "arm.txt" gives "conf/arm.txt"; with "conf" it would
  // give "confarm.txt". A leading slash or backslash bypasses the base directory.
  if (fileName[0] == '/' || fileName[0] == '\\')
    fullName = fileName;
  else
    fullName = myBaseDir + fileName;

  OvLog::log(OvLog::Verbose,
             "Opening file %s from fileName given %s and base directory %s",
             fullName.c_str(), fileName, myBaseDir.c_str());

  FILE *file = OvUtil::fopen(fullName.c_str(), "r", true);
  if (file == nullptr)
  {
    // Written even with noErrorIfMissing, which silences only the log line below; the result is
    // false either way.
    if (errorBuffer != nullptr && errorBufferLen > 0)
      snprintf(errorBuffer, errorBufferLen, "cannot open file %s", fileName);
    if (!noErrorIfMissing)
      OvLog::log(OvLog::Terse,
                 "OvFileParser::parseFile: Could not open file %s to parse "
                 "file.",
                 fullName.c_str());
    return false;
  }

  std::vector<char> buffer(LINE_BUFFER_SIZE);
  bool ret = parseStream(file, buffer.data(), LINE_BUFFER_SIZE,
                         continueOnErrors, errorBuffer, errorBufferLen,
                         fullName.c_str());
  fclose(file);
  return ret;
}

bool OvFileParser::parseFile(FILE *file, char *buffer, int bufferLength,
                             bool continueOnErrors, char *errorBuffer,
                             size_t errorBufferLen)
{
  if (errorBuffer != nullptr && errorBufferLen > 0)
    errorBuffer[0] = '\0';

  // A one-byte buffer holds no character: fgets would return an empty text
  // forever without reading.
  if (file == nullptr || buffer == nullptr || bufferLength <= 1)
  {
    if (errorBuffer != nullptr && errorBufferLen > 0)
      snprintf(errorBuffer, errorBufferLen, "parseFile: bad setup");
    return false;
  }
  return parseStream(file, buffer, bufferLength, continueOnErrors,
                     errorBuffer, errorBufferLen, nullptr);
}

// Expects what both callers ensure: an open file, a buffer of at least two bytes and a cleared
// error buffer. The file is left open for the caller to close. A null fileNameForLog marks a
// stream without a name and also leaves out the "Last error" log line.
bool OvFileParser::parseStream(FILE *file, char *buffer, int bufferLength,
                               bool continueOnErrors, char *errorBuffer,
                               size_t errorBufferLen,
                               const char *fileNameForLog)
{
  bool ret = true;
  resetCounters();
  while (fgets(buffer, bufferLength, file) != nullptr)
  {
    size_t len = strlen(buffer);
    // fgets stores at most bufferLength - 1 characters. With a length of 10, a text of 9 without a
    // newline fills the buffer, so the line may go on.
    if (len + 1 == static_cast<size_t>(bufferLength) &&
        buffer[len - 1] != '\n')
    {
      // Looks one character ahead to tell a cut line from one that just fits: at the end of the
      // file, or with only the newline left, no text is split and no warning is due.
      int next = getc(file);
      if (next != EOF)
      {
        // Without this the next chunk would lose its first character.
        ungetc(next, file);
        // The log adds 1 to myLineNumber because parseLine has not counted this chunk yet.
        if (next != '\n')
          OvLog::log(OvLog::Normal,
                     "OvFileParser::parseFile: line %d of file '%s' is "
                     "longer than %d characters, the rest is parsed as the "
                     "next line",
                     myLineNumber + 1,
                     fileNameForLog != nullptr ? fileNameForLog : "(stream)",
                     bufferLength - 1);
      }
    }

    if (!parseLine(buffer, errorBuffer, errorBufferLen))
    {
      if (fileNameForLog != nullptr)
        OvLog::log(OvLog::Terse, "## Last error on line %d of file '%s'",
                   myLineNumber, fileNameForLog);
      // Stays false for the rest of the run: with continueOnErrors later lines are still handled,
      // but their success does not hide the refusal.
      ret = false;
      if (!continueOnErrors)
        break;
    }
  }

  // A read failure (a directory opened as a file, an I/O error) must not look
  // like a complete read.
  if (ferror(file))
  {
    const char *name = fileNameForLog != nullptr ? fileNameForLog : "(stream)";
    OvLog::log(OvLog::Terse,
               "OvFileParser::parseFile: Error reading file %s after line %d",
               name, myLineNumber);
    // An earlier refusal keeps its text; the read failure then shows only in the log and the
    // result.
    if (errorBuffer != nullptr && errorBufferLen > 0 && errorBuffer[0] == '\0')
      snprintf(errorBuffer, errorBufferLen, "cannot read file %s", name);
    ret = false;
  }
  return ret;
}
