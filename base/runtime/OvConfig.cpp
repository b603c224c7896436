/*
 * Keeps a configuration as a list of sections, each with a list of typed parameters, fills it from
 * a text file or from command-line options, and writes it back as text. In a file read the parser
 * calls back per line: a section line stores the current section and its broken or ignored state
 * in members, and the parameter lines after it are placed by that state. Words with no matching
 * parameter can be kept as text so that a later write returns them. After the lines come the
 * options of an argument parser, then the registered callbacks in order of priority, then
 * processFile. The sections and the callback records are held by raw pointer and belong to the
 * object, so copies duplicate sections instead of sharing them.
 */
#include "OvConfig.h"

#include "OvArgumentBuilder.h"
#include "OvArgumentParser.h"
#include "OvUtil.h"

#include <cctype>
#include <cstdarg>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#include <limits>

namespace {

// Handlers take their buffer size as unsigned int; callers may hold a
// larger size_t.
unsigned int clampLength(size_t length)
{
  // A plain cast would wrap: 5000000000 would become 705032704. Clamping gives 4294967295 instead,
  // so the handler is told of less room than there is, but not of an arbitrary remainder.
  return length > UINT_MAX ? UINT_MAX : static_cast<unsigned int>(length);
}

// Tells whether an error text is already in the buffer. It looks at the first byte alone, so the
// buffer must have been emptied at the start of the run for the answer to mean anything.
bool hasText(const char *buffer, size_t length)
{
  return buffer != nullptr && length > 0 && buffer[0] != '\0';
}

// Writes into buffer only when it is given and still empty, so the first
// error text of a run is the one that stays.
void writeFirstError(char *buffer, size_t length, const char *format, ...)
    __attribute__((format(printf, 3, 4)));
void writeFirstError(char *buffer, size_t length, const char *format, ...)
{
  // A null buffer, a length of zero and a text already present all drop the new text silently.
  // Callers can therefore pass on whatever buffer they were given without testing it first.
  if (buffer == nullptr || length == 0 || buffer[0] != '\0')
    return;
  va_list ptr;
  va_start(ptr, format);
  // Text longer than the buffer is cut, and the result is still terminated, because vsnprintf
  // counts the terminator within length.
  vsnprintf(buffer, length, format, ptr);
  va_end(ptr);
}

std::string formatText(const char *format, ...)
    __attribute__((format(printf, 1, 2)));
// Formats in two passes, the first to measure and the second to write, so the result has no fixed
// size limit. The first pass uses up its argument list, which is why it works on a copy.
std::string formatText(const char *format, ...)
{
  va_list ptr;
  va_start(ptr, format);
  va_list copy;
  va_copy(copy, ptr);
  // With a null target and size 0 this returns the length needed without the terminator, or a
  // negative number on a format error. An error therefore ends in an empty text.
  int needed = vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string text;
  if (needed > 0)
  {
    // The extra byte gives vsnprintf room for its terminator and is cut off again afterwards. For
    // " %d" with 42, needed is 3, the string grows to 4 and ends at 3.
    text.resize(static_cast<size_t>(needed) + 1);
    vsnprintf(&text[0], text.size(), format, ptr);
    text.resize(static_cast<size_t>(needed));
  }
  va_end(ptr);
  return text;
}

// Names holding a blank or a tab are quoted so the reader's quoted-keyword
// rule takes them back as one keyword.
std::string writtenName(const char *name)
{
  if (strchr(name, ' ') != nullptr || strchr(name, '\t') != nullptr)
    return std::string("\"") + name + "\"";
  return name;
}

// True when a parameter of the section (not a kept unknown line, a comment
// or a separator) carries the name, ignoring case as the reader does.
bool namesParameterOf(const OvConfigSection *section, const char *name)
{
  // Unlike namesParameter, this looks at a single section and ignores case, since the question is
  // whether a kept line would be taken for a parameter when that same section is read back.
  for (const OvConfigArg &param : *section->getParams())
  {
    OvConfigArg::Type type = param.getType();
    if (type != OvConfigArg::STRING_HOLDER &&
        type != OvConfigArg::DESCRIPTION_HOLDER &&
        type != OvConfigArg::SEPARATOR &&
        OvUtil::strcasecmp(param.getName(), name) == 0)
      return true;
  }
  return false;
}

// The name of a line kept as unknown, as it must be written to read back as
// the same word: a blank in it came escaped, and bare it would end the
// keyword, so that the line could read back as another parameter's.
std::string escapedBlanks(const char *name)
{
  std::string text;
  for (const char *c = name; *c != '\0'; ++c)
  {
    if (*c == ' ')
      text += '\\';
    text += *c;
  }
  return text;
}

// A text of several words (a section name, a text value, a line of a
// functor parameter) as it must be written to read back whole: the reader
// joins the words with single blanks, so a blank at either end or beside
// another blank (which came escaped) is escaped again. A section " Robot"
// would otherwise read back as the section "Robot", and a value of a
// backslash and a blank as a lone blank.
std::string wholeText(const char *words)
{
  const std::string text(words);
  // When the text is nothing but blanks there is no first word, so no blank counts as a separator
  // and each one is escaped.
  const size_t firstWord = text.find_first_not_of(' ');
  std::string written;
  // A blank stays bare only if it follows the first word, is not the last character, has no blank
  // after it and no backslash before it. In "a", two blanks, "b", the first blank is escaped
  // because another follows, and the second stays bare as the separator. The test i > firstWord
  // also keeps text[i - 1] inside the string.
  for (size_t i = 0; i < text.size(); ++i)
  {
    // After a backslash a bare blank would read as an escaped one.
    const bool isSeparator = firstWord != std::string::npos && i > firstWord &&
                             i + 1 < text.size() && text[i + 1] != ' ' &&
                             text[i - 1] != '\\';
    if (text[i] == ' ' && !isSeparator)
      written += '\\';
    written += text[i];
  }
  return written;
}

// Description words; split here rather than through an argument builder so
// that descriptions of any length and word count are written whole.
std::list<std::string> splitWords(const char *text)
{
  std::list<std::string> words;
  const char *pos = text;
  while (*pos != '\0')
  {
    // The cast is needed because isspace is undefined for negative values, which a plain char
    // holding a non-ASCII byte can have.
    while (*pos != '\0' && isspace(static_cast<unsigned char>(*pos)))
      ++pos;
    const char *start = pos;
    while (*pos != '\0' && !isspace(static_cast<unsigned char>(*pos)))
      ++pos;
    // Trailing white space leaves start equal to pos; without this test it would add an empty
    // word.
    if (pos > start)
      words.emplace_back(start, static_cast<size_t>(pos - start));
  }
  return words;
}

// A null text counts as having no break, so the callers can pass a parameter's string without
// testing it.
bool holdsLineBreak(const char *text)
{
  return text != nullptr && strpbrk(text, "\r\n") != nullptr;
}

// A name or text as a log line shows it: its line breaks as escapes.
std::string visibleLineBreaks(const char *text)
{
  std::string shown;
  for (const char *c = text; c != nullptr && *c != '\0'; ++c)
  {
    if (*c == '\n')
      shown += "\\n";
    else if (*c == '\r')
      shown += "\\r";
    else
      shown += *c;
  }
  return shown;
}

// What of the sections to be written holds a line break, described for the
// log ("the value of parameter 'Host' in section 'Server'"); empty when
// nothing does. The file format has no escape for a line break: written, it
// would end the line, and what follows would read as a line of its own (a
// parameter of its own, say).
std::string findLineBreak(const std::list<OvConfigSection *> &sections,
                          const std::list<std::string> *sectionsToWrite)
{
  // Walks the same sections that writeFile is about to write and stops at the first hit.
  // Descriptions are not examined: they go through splitWords, which treats a line break as a gap
  // between words.
  for (const OvConfigSection *section : sections)
  {
    if (section == nullptr)
      continue;
    const char *sectionName = section->getName();
    if (sectionsToWrite != nullptr)
    {
      // The choice of sections must match the one in writeFile. If this one were narrower, a break
      // could reach the file; if it were wider, a section nobody asked for could block the write.
      bool wanted = false;
      for (const std::string &name : *sectionsToWrite)
        if (OvUtil::strcasecmp(name, sectionName) == 0)
          wanted = true;
      if (!wanted)
        continue;
    }
    const std::string shownSection = visibleLineBreaks(sectionName);
    if (holdsLineBreak(sectionName))
      return "the name of section '" + shownSection + "'";
    for (const OvConfigArg &param : *section->getParams())
    {
      const OvConfigArg::Type type = param.getType();
      // writeSection puts out nothing for a separator, so there is nothing in it to check.
      if (type == OvConfigArg::SEPARATOR)
        continue;
      const std::string where = "parameter '" +
                                visibleLineBreaks(param.getName()) +
                                "' in section '" + shownSection + "'";
      if (holdsLineBreak(param.getName()))
        return "the name of " + where;
      // Only texts are looked at here, because numbers and booleans are formatted by the writer
      // and cannot contain a break.
      if ((type == OvConfigArg::STRING || type == OvConfigArg::STRING_HOLDER) &&
          holdsLineBreak(param.getString()))
        return "the value of " + where;
      if (type == OvConfigArg::FUNCTOR && param.getArgsWithFunctor() != nullptr)
        for (const OvArgumentBuilder *builder : *param.getArgsWithFunctor())
          if (builder != nullptr && holdsLineBreak(builder->getFullString()))
            return "a line of " + where;
    }
  }
  return std::string();
}

// Results are not checked here. A failed write sets the stream's error flag, which stays set, and
// writeFile tests it once at the end.
void writeLine(FILE *file, const std::string &line)
{
  fputs(line.c_str(), file);
  fputc('\n', file);
}

// A typed parameter was given a word that does not read as its type: said
// in the log and, if nothing was said there before, in the error buffer.
bool refuseValue(const char *prefix, const char *name, const char *article,
                 const char *kind, const char *given, char *errorBuffer,
                 size_t errorBufferLen)
{
  // The result is fixed at false so that a caller can refuse and return in one statement. With
  // kind "integer" and the word fast, the message says the parameter is an integer parameter but
  // was given non-integer argument of 'fast'. The log line is written in any case, the buffer only
  // while it is empty.
  OvLog::log(OvLog::Terse,
             "%sparameter '%s' is %s %s parameter but was given non-%s "
             "argument of '%s'",
             prefix, name, article, kind, kind, given);
  writeFirstError(errorBuffer, errorBufferLen,
                  "%s is %s %s parameter but was given non-%s argument of '%s'",
                  name, article, kind, kind, given);
  return false;
}

// True when a parameter of the configuration (not a saved unknown line, a
// comment or a separator) carries exactly this name.
bool namesParameter(const std::list<OvConfigSection *> &sections,
                    const char *name)
{
  // Compares with case, unlike the reader, because the answer decides what goes into the set of
  // written names, and that set also tells names apart by case.
  for (const OvConfigSection *section : sections)
  {
    if (section == nullptr)
      continue;
    for (const OvConfigArg &param : *section->getParams())
    {
      OvConfigArg::Type type = param.getType();
      if (type != OvConfigArg::STRING_HOLDER &&
          type != OvConfigArg::DESCRIPTION_HOLDER &&
          type != OvConfigArg::SEPARATOR && strcmp(param.getName(), name) == 0)
        return true;
    }
  }
  return false;
}

} // namespace

// ---------------------------------------------------------------------------
// Callback records

bool OvConfig::ProcessFileCBType::call(char *errorBuffer, size_t errorBufferLen)
{
  // The functor that takes an error buffer goes first. A record holding neither functor counts as
  // a failed callback, so it can stop the processing like any other failure.
  if (myCallbackWithError != nullptr)
    return myCallbackWithError->invokeR(errorBuffer,
                                        clampLength(errorBufferLen));
  if (myCallback != nullptr)
    return myCallback->invokeR();
  OvLog::log(OvLog::Terse, "OvConfig: Horrible problem with process callbacks");
  return false;
}

// The result may be null, which is why the caller tests it for emptiness before using it in a
// message.
const char *OvConfig::ProcessFileCBType::getName()
{
  if (myCallbackWithError != nullptr)
    return myCallbackWithError->getName();
  if (myCallback != nullptr)
    return myCallback->getName();
  OvLog::log(OvLog::Terse,
             "OvConfig: Horrible problem with process callback names");
  return nullptr;
}

// ---------------------------------------------------------------------------
// Construction, copying

OvConfig::OvConfig(const char *baseDirectory, bool noBlanksBetweenParams,
                   bool ignoreBounds, bool failOnBadSection, bool saveUnknown)
    : myLogPrefix("OvConfig: "),
      myArgumentParser(nullptr),
      myNoBlanksBetweenParams(noBlanksBetweenParams),
      mySectionBroken(false),
      mySectionIgnored(false),
      myUsingSections(false),
      myParser(nullptr),
      myIgnoreBounds(ignoreBounds),
      myFailOnBadSection(failOnBadSection),
      myDuplicateParams(false),
      mySaveUnknown(saveUnknown),
      myIsQuiet(false),
      myProcessFileCallbacksLogLevel(OvLog::Verbose),
      myParserCB(this, &OvConfig::parseArgument),
      mySectionCB(this, &OvConfig::parseSection),
      myUnknownCB(this, &OvConfig::parseUnknown)
{
  // The three functors are bound to this object and handed to the parser by address, so they must
  // live as long as the parser can call them. As members of the same object they do.
  myParserCB.setName("OvConfig::parseArgument");
  mySectionCB.setName("OvConfig::parseSection");
  myUnknownCB.setName("OvConfig::parseUnknown");
  setBaseDirectory(baseDirectory);
  // There are no sections yet, so this registers just the section keyword and the handler for
  // unknown words. Parameter keywords follow one by one in addParam.
  addParserHandlers();
}

// The functors are bound afresh to the new object, since copied ones would parse into the source.
// The argument parser, the configuration and robot names and the process-file callbacks are not
// taken over, so the log prefix starts out plain.
OvConfig::OvConfig(const OvConfig &config)
    : myLogPrefix("OvConfig: "),
      myArgumentParser(nullptr),
      myNoBlanksBetweenParams(config.myNoBlanksBetweenParams),
      mySection(config.mySection),
      mySectionBroken(config.mySectionBroken),
      mySectionIgnored(config.mySectionIgnored),
      myUsingSections(config.myUsingSections),
      myParser(nullptr),
      myIgnoreBounds(config.myIgnoreBounds),
      myFailOnBadSection(config.myFailOnBadSection),
      myDuplicateParams(config.myDuplicateParams),
      mySaveUnknown(config.mySaveUnknown),
      myIsQuiet(config.myIsQuiet),
      myProcessFileCallbacksLogLevel(config.myProcessFileCallbacksLogLevel),
      myParserCB(this, &OvConfig::parseArgument),
      mySectionCB(this, &OvConfig::parseSection),
      myUnknownCB(this, &OvConfig::parseUnknown)
{
  myParserCB.setName("OvConfig::parseArgument");
  mySectionCB.setName("OvConfig::parseSection");
  myUnknownCB.setName("OvConfig::parseUnknown");
  setBaseDirectory(config.myBaseDirectory.c_str());
  myParser.setQuiet(myIsQuiet);
  // Must come before the handlers are added, because addParserHandlers takes its keywords from the
  // sections present at that moment.
  copySectionsFrom(config);
  addParserHandlers();
}

OvConfig &OvConfig::operator=(const OvConfig &config)
{
  // Without this test, assigning an object to itself would delete the sections in clearSections
  // and then try to copy them.
  if (this == &config)
    return *this;

  // The argument parser is not owned here and is dropped rather than shared; parseFile skips the
  // option step while the pointer is null.
  myArgumentParser = nullptr;
  setBaseDirectory(config.myBaseDirectory.c_str());
  myNoBlanksBetweenParams = config.myNoBlanksBetweenParams;
  myIgnoreBounds = config.myIgnoreBounds;
  myFailOnBadSection = config.myFailOnBadSection;
  mySection = config.mySection;
  mySectionBroken = config.mySectionBroken;
  mySectionIgnored = config.mySectionIgnored;
  myUsingSections = config.myUsingSections;
  myDuplicateParams = config.myDuplicateParams;

  // copySectionsFrom appends, so the old sections must be gone first. clearSections also drops the
  // old choice of sections to parse, which the copy then sets from the source.
  clearSections();
  copySectionsFrom(config);

  // The keywords of the old sections go with them; the handler setup then
  // registers the new ones.
  typedef OvRetFunctor3<bool, OvArgumentBuilder *, char *, unsigned int>
      ParserFunctor;
  myParser.remHandler(static_cast<ParserFunctor *>(&myParserCB));
  myParser.remHandler(static_cast<ParserFunctor *>(&mySectionCB));
  myParser.remHandler(static_cast<ParserFunctor *>(&myUnknownCB));
  addParserHandlers();
  return *this;
}

// The callback map holds raw pointers to records made with new in the add methods, so they are
// deleted one by one before the map is cleared.
OvConfig::~OvConfig()
{
  clearSections();
  for (std::multimap<int, ProcessFileCBType *>::iterator it =
           myProcessFileCBList.begin();
       it != myProcessFileCBList.end(); ++it)
    delete it->second;
  myProcessFileCBList.clear();
}

// Makes a new section object for each one copied, because clearSections deletes what the list
// points to and a shared section would be deleted twice. Null entries are left behind. It appends,
// so the caller must start with an empty list.
void OvConfig::copySectionsFrom(const OvConfig &config)
{
  for (OvConfigSection *section : config.mySections)
    if (section != nullptr)
      mySections.push_back(new OvConfigSection(*section));
  if (config.mySectionsToParse)
    mySectionsToParse.reset(
        new std::list<std::string>(*config.mySectionsToParse));
  else
    mySectionsToParse.reset();
}

void OvConfig::addParserHandlers()
{
  const char *prefix = myLogPrefix.c_str();
  // Registered before the parameter names, so that a parameter which is itself called section
  // cannot take the keyword that switches sections.
  if (!myParser.addHandlerWithError("section", &mySectionCB) && !myIsQuiet)
    OvLog::log(OvLog::Verbose,
               "%sCould not add section parser (probably unimportant)",
               prefix);

  for (OvConfigSection *section : mySections)
  {
    if (section == nullptr)
      continue;
    for (OvConfigArg &param : *section->getParams())
    {
      // One keyword serves every section, so a name that another section
      // already registered is refused harmlessly.
      if (!myParser.addHandlerWithError(param.getName(), &myParserCB) &&
          !myIsQuiet)
        OvLog::log(OvLog::Verbose,
                   "%sCould not add keyword %s (probably unimportant)", prefix,
                   param.getName());
    }
  }

  // The null keyword registers the handler for words that no other handler claims.
  if (!myParser.addHandlerWithError(nullptr, &myUnknownCB) && !myIsQuiet)
    OvLog::log(OvLog::Verbose,
               "%sCould not add unknown param parser (probably unimportant)",
               prefix);
}

// ---------------------------------------------------------------------------
// Names and options

void OvConfig::setConfigName(const char *configName, const char *robotName)
{
  // Null is accepted and stored as empty, and an empty name leaves its part out of the prefix.
  myConfigName = (configName != nullptr) ? configName : "";
  myRobotName = (robotName != nullptr) ? robotName : "";
  rebuildLogPrefix();
}

// Robot r1 with configuration main gives "r1: OvConfig (main): ", and with both names empty the
// result is "OvConfig: ". Messages are printed directly behind the prefix, so it has to end in a
// colon and a blank.
void OvConfig::rebuildLogPrefix()
{
  myLogPrefix.clear();
  if (!myRobotName.empty())
    myLogPrefix = myRobotName + ": ";
  myLogPrefix += "OvConfig";
  if (!myConfigName.empty())
    myLogPrefix += " (" + myConfigName + ")";
  myLogPrefix += ": ";
}

// The parser keeps a setting of its own, so both must be changed together or one of them would go
// on logging.
void OvConfig::setQuiet(bool isQuiet)
{
  myIsQuiet = isQuiet;
  myParser.setQuiet(isQuiet);
}

// writeFile joins this text and a relative file name with nothing in between, so the directory has
// to bring its own closing slash. The parser is given the same directory so that reading and
// writing start from the same place.
void OvConfig::setBaseDirectory(const char *baseDirectory)
{
  myBaseDirectory = (baseDirectory != nullptr) ? baseDirectory : "";
  myParser.setBaseDirectory(myBaseDirectory.c_str());
}

// ---------------------------------------------------------------------------
// Sections and parameters

OvConfigSection *OvConfig::findSection(const char *sectionName) const
{
  // Null and the empty name both mean the unnamed section, the one for parameters outside any
  // section line.
  if (sectionName == nullptr)
    sectionName = "";
  for (OvConfigSection *section : mySections)
  {
    if (section == nullptr)
    {
      OvLog::log(OvLog::Normal,
                 "OvConfig::findSection(%s) unexpected null section in config",
                 sectionName);
      continue;
    }
    // Names are compared without regard to case and the first match wins. Since the methods here
    // look a section up before making one, Server and server end up as one section.
    if (OvUtil::strcasecmp(section->getName(), sectionName) == 0)
      return section;
  }
  return nullptr;
}

// Adds a copy of the parameter to the named section, making the section when needed, and registers
// its name as a keyword with the parser. Duplicates are logged and not refused, so the result is
// true on every path.
bool OvConfig::addParam(const OvConfigArg &arg, const char *sectionName,
                        int priority, const char *displayHint)
{
  if (sectionName == nullptr)
    sectionName = "";
  const char *prefix = myLogPrefix.c_str();

  OvConfigSection *section = findSection(sectionName);
  if (section == nullptr)
  {
    OvLog::log(OvLog::Verbose,
               "OvConfigArg %s: Making new section '%s' (for param)", prefix,
               sectionName);
    section = new OvConfigSection(sectionName);
    mySections.push_back(section);
  }

  std::list<OvConfigArg> *params = section->getParams();
  // Two separators in a row are folded into one. Only the last entry is looked at, so separators
  // with a parameter between them both stay.
  if (arg.getType() == OvConfigArg::SEPARATOR && !params->empty() &&
      params->back().getType() == OvConfigArg::SEPARATOR)
    return true;

  const char *name = arg.getName();
  // An entry without a name cannot clash with another, so it skips the search for duplicates.
  if (!OvUtil::isStrEmpty(name))
  {
    // A name in two sections only logs: the reader then needs section lines
    // to tell them apart (see parseArgument).
    for (OvConfigSection *other : mySections)
    {
      if (other == nullptr || other->findParam(name) == nullptr)
        continue;
      if (OvUtil::strcasecmp(other->getName(), section->getName()) != 0)
      {
        OvLog::log(OvLog::Verbose,
                   "%sParameter %s duplicated in section %s and %s", prefix,
                   name, other->getName(), section->getName());
        // From now on parseArgument may demand a section line before it accepts a parameter.
        // Removing the parameter later does not clear the flag.
        myDuplicateParams = true;
      }
      else
      {
        // The new parameter is still added behind the old one. parseArgument sets every match in
        // the section, so both then receive the value from the file.
        OvLog::log(OvLog::Verbose, "%sParameter %s already exists in section %s",
                   prefix, name, section->getName());
      }
    }
  }

  if (!myParser.addHandlerWithError(name, &myParserCB) && !myIsQuiet)
    OvLog::log(OvLog::Verbose,
               "%sCould not add parameter '%s' to file parser, probably "
               "already there.",
               prefix, name);

  // A parameter a module adds replaces the unknown value a file saved under
  // its name.
  section->remStringHolder(name);

  // The old holder has to be removed before this line. The new entry can be such a holder itself,
  // when parseUnknown adds it, and a removal afterwards could take it out again.
  params->push_back(arg);
  OvConfigArg &added = params->back();
  // Priority, hint and bounds setting go onto the copy in the list; the caller's object is left as
  // it was.
  added.setConfigPriority(priority);
  added.setDisplayHint(displayHint);
  added.setIgnoreBounds(myIgnoreBounds);
  return true;
}

bool OvConfig::addComment(const char *comment, const char *sectionName,
                          int priority)
{
  // A comment is stored as an entry in the parameter list, so it keeps its place between the
  // parameters when the section is written.
  return addParam(OvConfigArg(comment, OvConfigArg::DESCRIPTION_HOLDER),
                  sectionName, priority, nullptr);
}

// Replaces the comment of an existing section, or makes the section if it is not there yet, so a
// comment can be given before any parameter is added.
void OvConfig::setSectionComment(const char *sectionName, const char *comment)
{
  if (sectionName == nullptr)
    sectionName = "";
  OvConfigSection *section = findSection(sectionName);
  if (section != nullptr)
  {
    section->setComment(comment);
    return;
  }
  OvLog::log(OvLog::Verbose, "%sMaking new section '%s' (for comment)",
             myLogPrefix.c_str(), sectionName);
  mySections.push_back(new OvConfigSection(sectionName, comment));
}

bool OvConfig::addSectionFlags(const char *sectionName, const char *flags)
{
  if (sectionName == nullptr)
    sectionName = "";
  OvConfigSection *section = findSection(sectionName);
  if (section == nullptr)
  {
    OvLog::log(OvLog::Verbose, "%sMaking new section '%s' (flags)",
               myLogPrefix.c_str(), sectionName);
    section = new OvConfigSection(sectionName);
    mySections.push_back(section);
  }
  section->addFlags(flags, myIsQuiet);
  return true;
}

// Unlike addSectionFlags this does not make a missing section. False means that there is no such
// section; whether the flag was set is not reported.
bool OvConfig::remSectionFlag(const char *sectionName, const char *flag)
{
  OvConfigSection *section = findSection(sectionName);
  if (section == nullptr)
    return false;
  section->remFlag(flag);
  return true;
}

// Keywords already registered with the parser stay there. A line with such a keyword still reaches
// parseArgument, finds no parameter and is passed on to parseUnknown.
void OvConfig::clearSections()
{
  for (OvConfigSection *section : mySections)
    delete section;
  mySections.clear();
  mySectionsToParse.reset();
}

// Resets the mark that removeAllUnsetValues goes by, so calling that method directly afterwards
// would remove every ordinary parameter.
void OvConfig::clearAllValueSet()
{
  for (OvConfigSection *section : mySections)
  {
    if (section == nullptr)
      continue;
    for (OvConfigArg &param : *section->getParams())
      param.clearValueSet();
  }
}

// Drops parameters without a set value, while comments, separators and saved unknown lines stay
// whatever their mark. The keyword of a removed parameter remains registered, so a later line for
// it is handled as an unknown one.
void OvConfig::removeAllUnsetValues()
{
  for (OvConfigSection *section : mySections)
  {
    if (section == nullptr)
      continue;
    std::list<OvConfigArg> *params = section->getParams();
    for (std::list<OvConfigArg>::iterator it = params->begin();
         it != params->end();)
    {
      OvConfigArg::Type type = it->getType();
      if (!it->isValueSet() && type != OvConfigArg::DESCRIPTION_HOLDER &&
          type != OvConfigArg::STRING_HOLDER &&
          type != OvConfigArg::SEPARATOR)
      {
        // Logged before the erase, because the names come from the entry that is about to be
        // destroyed.
        OvLog::log(OvLog::Verbose, "%s:removeAllUnsetValues: Removing %s:%s",
                   myLogPrefix.c_str(), section->getName(), it->getName());
        // erase returns the next entry, so the iterator moves on only in the other branch;
        // advancing it here too would skip one parameter.
        it = params->erase(it);
      }
      else
      {
        ++it;
      }
    }
  }
}

void OvConfig::log(bool isSummary)
{
  OvLog::log(OvLog::Normal, "%slog", myLogPrefix.c_str());
  for (OvConfigSection *section : mySections)
  {
    if (section == nullptr)
      continue;
    std::list<OvConfigArg> *params = section->getParams();
    if (isSummary)
    {
      OvLog::log(OvLog::Normal, "    Section %s has %i params",
                 section->getName(), static_cast<int>(params->size()));
      continue;
    }
    OvLog::log(OvLog::Normal, "    Section %s:", section->getName());
    for (const OvConfigArg &param : *params)
      param.print(false);
  }
  OvLog::log(OvLog::Normal, "%send", myLogPrefix.c_str());
}

// ---------------------------------------------------------------------------
// Process-file callbacks

void OvConfig::addProcessFileCB(OvRetFunctor<bool> *functor, int priority)
{
  // The map sorts upwards, so the priority is stored negated to run high values first: 50 and 10
  // become -50 and -10, and -50 comes first. Callbacks of equal priority run in the order they
  // were added.
  myProcessFileCBList.insert(std::pair<const int, ProcessFileCBType *>(
      -priority, new ProcessFileCBType(functor)));
}

void OvConfig::addProcessFileCB(ProcessFileWithErrorCB *functor, int priority)
{
  const char *name = (functor != nullptr) ? functor->getName() : nullptr;
  if (!OvUtil::isStrEmpty(name))
    OvLog::log(OvLog::Normal,
               "OvConfig::addProcessFileCB: Adding error handler callback %s "
               "that should have used addProcessFileWithErrorCB",
               name);
  else
    OvLog::log(OvLog::Normal,
               "OvConfig::addProcessFileCB: Adding anonymous error handler "
               "callback that should have used addProcessFileWithErrorCB");
  // The callback is registered all the same; the messages above only point the caller to the other
  // method.
  addProcessFileWithErrorCB(functor, priority);
}

void OvConfig::addProcessFileWithErrorCB(ProcessFileWithErrorCB *functor,
                                         int priority)
{
  myProcessFileCBList.insert(std::pair<const int, ProcessFileCBType *>(
      -priority, new ProcessFileCBType(functor)));
}

void OvConfig::remProcessFileCB(OvRetFunctor<bool> *functor)
{
  removeProcessFileCBs(functor);
}

void OvConfig::remProcessFileCB(ProcessFileWithErrorCB *functor)
{
  removeProcessFileCBs(functor);
}

// Both public overloads end here through the common base type. It removes every record that holds
// the functor, at whatever priority, so one call undoes several registrations.
void OvConfig::removeProcessFileCBs(const OvFunctor *functor)
{
  for (std::multimap<int, ProcessFileCBType *>::iterator it =
           myProcessFileCBList.begin();
       it != myProcessFileCBList.end();)
  {
    if (it->second->holds(functor))
    {
      // The record is deleted before its map entry goes, since the entry holds the only pointer to
      // it.
      delete it->second;
      it = myProcessFileCBList.erase(it);
    }
    else
    {
      ++it;
    }
  }
}

// Runs the callbacks from high to low priority and then processFile. The result is false if any of
// them failed, even when continueOnErrors let the rest run.
bool OvConfig::callProcessFileCallBacks(bool continueOnErrors,
                                        char *errorBuffer,
                                        size_t errorBufferLen)
{
  bool ret = true;
  const char *prefix = myLogPrefix.c_str();
  int level = myProcessFileCallbacksLogLevel;

  // The section of the last file line must not linger: a callback that parses something itself
  // would otherwise start in that section.
  mySection.clear();
  if (errorBuffer != nullptr && errorBufferLen > 0)
    errorBuffer[0] = '\0';

  OvLog::log(level, "%sProcessing file", prefix);
  // The iterator stays on its entry during the call, so a callback must not remove its own
  // registration while it runs.
  for (std::multimap<int, ProcessFileCBType *>::iterator it =
           myProcessFileCBList.begin();
       it != myProcessFileCBList.end(); ++it)
  {
    const char *name = it->second->getName();
    bool named = !OvUtil::isStrEmpty(name);
    // The key is negated again here so that the log shows the priority as it was given.
    if (named)
      OvLog::log(level, "%sProcessing functor '%s' (%d)", prefix, name,
                 -it->first);
    else
      OvLog::log(level, "%sProcessing unnamed functor (%d)", prefix,
                 -it->first);

    if (it->second->call(errorBuffer, errorBufferLen))
      continue;

    ret = false;
    // Later callbacks get no buffer once one has explained its failure.
    if (hasText(errorBuffer, errorBufferLen))
    {
      errorBuffer = nullptr;
      errorBufferLen = 0;
    }
    if (!continueOnErrors)
    {
      if (named)
        OvLog::log(OvLog::Normal,
                   "OvConfig: Failed, stopping because the '%s' process file "
                   "callback failed",
                   name);
      else
        OvLog::log(OvLog::Normal,
                   "OvConfig: Failed, stopping because unnamed process file "
                   "callback failed");
      // Leaves ret false with continueOnErrors off, which also skips processFile below.
      break;
    }
    if (named)
      OvLog::log(OvLog::Normal,
                 "OvConfig: Failed but continuing, the '%s' process file "
                 "callback failed",
                 name);
    else
      OvLog::log(OvLog::Normal,
                 "OvConfig: Failed but continuing, an unnamed process file "
                 "callback failed");
  }

  if (ret || continueOnErrors)
  {
    OvLog::log(level, "%sProcessing with own processFile", prefix);
    // processFile gets no error buffer, so its failure shows in the result alone.
    if (!processFile())
      ret = false;
  }
  OvLog::log(level, "%sDone processing file, ret is %s", prefix,
             OvUtil::convertBool(ret));
  return ret;
}

// ---------------------------------------------------------------------------
// Reading

bool OvConfig::parseFile(const char *fileName, bool continueOnErrors,
                         bool noFileNotFoundMessage, char *errorBuffer,
                         size_t errorBufferLen,
                         std::list<std::string> *sectionsToParse)
{
  if (fileName == nullptr)
    fileName = "";
  OvLog::log(OvLog::Verbose, "Starting parsing file %s", fileName);
  myFileName = fileName;
  // Emptied first, because the later steps take any text found in the buffer as an error from this
  // run.
  if (errorBuffer != nullptr && errorBufferLen > 0)
    errorBuffer[0] = '\0';

  // Must be set before the parser starts, since parseSection consults it while the lines are being
  // read.
  setSectionsToParse(sectionsToParse);

  bool ret = myParser.parseFile(myFileName.c_str(), continueOnErrors,
                                noFileNotFoundMessage);

  // Options are applied after the file, so a value given on the command line replaces the one the
  // file set. They come before the callbacks, which therefore see the final values.
  if (myArgumentParser != nullptr && (ret || continueOnErrors))
  {
    // The steps below clear the buffer they are given, so it is passed on only while it is empty.
    // Otherwise the first explanation would be lost.
    bool handOn = !hasText(errorBuffer, errorBufferLen);
    if (!parseArgumentParser(myArgumentParser, continueOnErrors,
                             handOn ? errorBuffer : nullptr,
                             handOn ? errorBufferLen : 0))
      ret = false;
  }

  if (ret || continueOnErrors)
  {
    bool handOn = !hasText(errorBuffer, errorBufferLen);
    if (!callProcessFileCallBacks(continueOnErrors,
                                  handOn ? errorBuffer : nullptr,
                                  handOn ? errorBufferLen : 0))
      ret = false;
  }

  // The choice holds for one read. Left in place it would also make parseSection and parseUnknown
  // ignore unknown lines in later calls.
  mySectionsToParse.reset();
  return ret;
}

// Keeps a copy, so the caller's list need not outlive the call. An empty list differs from null:
// null reads all sections, while an empty list matches no section line, so each one leads to an
// ignored section.
void OvConfig::setSectionsToParse(std::list<std::string> *sectionsToParse)
{
  if (sectionsToParse == nullptr)
  {
    mySectionsToParse.reset();
    OvLog::log(OvLog::Verbose, "Will parse all sections");
    return;
  }
  mySectionsToParse.reset(new std::list<std::string>(*sectionsToParse));
  std::string names;
  for (const std::string &name : *mySectionsToParse)
    names += "'" + name + "' ";
  OvLog::log(OvLog::Verbose, "Will parse section(s) %s", names.c_str());
}

// Decides what happens to the lines that follow, by setting the section name with the broken and
// ignored flags. A known section is read or ignored, and an unknown one fails, is ignored or is
// created. Only the failing case returns false.
bool OvConfig::parseSection(OvArgumentBuilder *arg, char *errorBuffer,
                            unsigned int errorBufferLen)
{
  const char *prefix = myLogPrefix.c_str();
  if (myFailOnBadSection && errorBuffer != nullptr && errorBufferLen > 0)
    errorBuffer[0] = '\0';

  std::string name = (arg != nullptr) ? arg->getFullString() : "";

  if (findSection(name.c_str()) != nullptr)
  {
    bool toRead = true;
    if (mySectionsToParse)
    {
      // With a choice in force a section counts as unwanted until its name is found in the list,
      // ignoring case.
      toRead = false;
      for (const std::string &wanted : *mySectionsToParse)
        if (OvUtil::strcasecmp(wanted, name) == 0)
          toRead = true;
    }
    if (toRead)
      OvLog::log(OvLog::Verbose, "%sConfig switching to section '%s'", prefix,
                 name.c_str());
    else
      OvLog::log(OvLog::Verbose, "%signoring section '%s'", prefix,
                 name.c_str());
    mySection = name;
    mySectionBroken = false;
    // The section is still recorded as the current one when it is ignored; the flag alone makes
    // parseArgument pass over its parameters.
    mySectionIgnored = !toRead;
    myUsingSections = true;
    return true;
  }

  if (myFailOnBadSection)
  {
    mySection.clear();
    // Parameters after this line belong to a section that does not exist. The flag makes
    // parseArgument refuse them instead of placing them in the unnamed section, which the cleared
    // name would otherwise select.
    mySectionBroken = true;
    mySectionIgnored = false;
    if (errorBuffer != nullptr && errorBufferLen > 0)
      snprintf(errorBuffer, errorBufferLen,
               "OvConfig: Could not find section '%s'", name.c_str());
    OvLog::log(OvLog::Terse, "%sCould not find section '%s', failing", prefix,
               name.c_str());
    return false;
  }

  // While only certain sections are being read, an unknown section is not created even if unknown
  // lines are normally saved.
  if (!mySaveUnknown || mySectionsToParse)
  {
    mySection.clear();
    mySectionBroken = false;
    mySectionIgnored = true;
    OvLog::log(OvLog::Normal, "%sIgnoring unknown section '%s'", prefix,
               name.c_str());
    return true;
  }

  OvLog::log(OvLog::Verbose, "%smaking new section '%s' to save unknown",
             prefix, name.c_str());
  mySection = name;
  mySectionBroken = false;
  mySectionIgnored = false;
  // The new section has no parameters, so the lines after it match nothing there and are saved by
  // way of parseUnknown.
  mySections.push_back(new OvConfigSection(name.c_str()));
  return true;
}

// Finds the parameter for a keyword within the current section and sets it. The builder carries
// the keyword as its extra string and the value as its words. A keyword the current section does
// not have goes on to parseUnknown.
bool OvConfig::parseArgument(OvArgumentBuilder *arg, char *errorBuffer,
                             unsigned int errorBufferLen)
{
  if (arg == nullptr)
    return false;
  const char *prefix = myLogPrefix.c_str();
  const char *keyword = arg->getExtraString();

  if (mySectionBroken)
  {
    OvLog::log(OvLog::Verbose, "%sSkipping parameter %s because section broken",
               prefix, keyword);
    if (myFailOnBadSection)
    {
      if (errorBuffer != nullptr && errorBufferLen > 0)
        snprintf(errorBuffer, errorBufferLen,
                 "Failed because broken config section");
      return false;
    }
    return true;
  }
  // Reported as success, because the lines of an ignored section are no error and must not stop
  // the read.
  if (mySectionIgnored)
    return true;

  // A name that two sections share cannot be placed without a section line.
  if (myDuplicateParams && myUsingSections && mySection.empty())
  {
    if (errorBuffer != nullptr && errorBufferLen > 0)
      snprintf(errorBuffer, errorBufferLen,
               "%s not in section, client needs an upgrade", keyword);
    OvLog::log(OvLog::Normal, "%s%s not in a section, client needs an upgrade",
               prefix, keyword);
    return false;
  }

  // setParamFromLine writes an error only into an empty buffer, so an old text has to go before
  // the loop.
  if (errorBuffer != nullptr && errorBufferLen > 0)
    errorBuffer[0] = '\0';

  bool ret = true;
  bool matched = false;
  for (OvConfigSection *section : mySections)
  {
    if (section == nullptr ||
        OvUtil::strcasecmp(section->getName(), mySection) != 0)
      continue;
    // The loop does not stop at a match: each parameter with this name is set, and one failure is
    // remembered without keeping the others from being tried.
    for (OvConfigArg &param : *section->getParams())
    {
      if (OvUtil::strcasecmp(param.getName(), keyword) != 0)
        continue;
      matched = true;
      if (!setParamFromLine(param, arg, errorBuffer, errorBufferLen))
        ret = false;
    }
  }

  if (matched)
    return ret;

  // The keyword belongs to a parameter of another section: here it is an
  // unknown line.
  OvArgumentBuilder unknown(BUILDER_ARGS);
  unknown.setQuiet(myIsQuiet);
  // parseUnknown expects the name as word 0, while here it stands apart as the extra string, so
  // the line is put together again. Keyword Speed with the words 5 and fast becomes Speed, 5,
  // fast.
  unknown.addPlainAsIs(keyword);
  // Without a value the builder holds one word, the name, and parseUnknown then saves it with an
  // empty text.
  if (arg->getArgc() > 0)
    unknown.addPlain(arg->getFullString());
  return parseUnknown(&unknown, errorBuffer, errorBufferLen);
}

bool OvConfig::setParamFromLine(OvConfigArg &param, OvArgumentBuilder *arg,
                                char *errorBuffer, unsigned int errorBufferLen)
{
  const char *prefix = myLogPrefix.c_str();
  const char *name = param.getName();
  OvConfigArg::Type type = param.getType();

  // A missing word leaves a number or boolean as it was and counts as success. Texts and functors
  // are exempt because for them an empty line can be a value of its own.
  if (type != OvConfigArg::STRING && type != OvConfigArg::FUNCTOR &&
      arg->getArgc() < 1)
  {
    if (!myIsQuiet)
      OvLog::log(OvLog::Verbose, "%sparameter '%s' has no argument.", prefix,
                 name);
    return true;
  }

  // The setters write their own error text; hand them the buffer only while
  // it is empty so that an earlier text stays.
  bool bufferFree = errorBuffer != nullptr && errorBufferLen > 0 &&
                    errorBuffer[0] == '\0';
  char *setterBuffer = bufferFree ? errorBuffer : nullptr;
  size_t setterBufferLen = bufferFree ? errorBufferLen : 0;

  switch (type)
  {
  case OvConfigArg::DESCRIPTION_HOLDER:
  case OvConfigArg::STRING_HOLDER:
  case OvConfigArg::SEPARATOR:
    return true;

  case OvConfigArg::INT:
  {
    bool ok = false;
    // Only the first word is read, so further words on the line have no effect on a number or
    // boolean.
    int value = arg->getArgInt(0, &ok);
    if (!ok)
    {
      return refuseValue(prefix, name, "an", "integer", arg->getArg(0),
                         errorBuffer, errorBufferLen);
    }
    // A word that reads well as a number can still be turned down by the setter. The setter then
    // explains it in the buffer, so this branch only logs.
    if (!param.setInt(value, setterBuffer, setterBufferLen))
    {
      OvLog::log(OvLog::Verbose, "%sCould not set parameter '%s' to '%d'",
                 prefix, name, value);
      return false;
    }
    return true;
  }

  case OvConfigArg::DOUBLE:
  {
    bool ok = false;
    double value = arg->getArgDouble(0, &ok);
    if (!ok)
    {
      return refuseValue(prefix, name, "a", "double", arg->getArg(0),
                         errorBuffer, errorBufferLen);
    }
    if (!param.setDouble(value, setterBuffer, setterBufferLen))
    {
      OvLog::log(OvLog::Verbose, "%sCould not set parameter '%s' to '%.10f'",
                 prefix, name, value);
      return false;
    }
    return true;
  }

  case OvConfigArg::BOOL:
  {
    bool ok = false;
    bool value = arg->getArgBool(0, &ok);
    if (!ok)
    {
      return refuseValue(prefix, name, "a", "bool", arg->getArg(0),
                         errorBuffer, errorBufferLen);
    }
    if (!param.setBool(value, setterBuffer, setterBufferLen))
    {
      OvLog::log(OvLog::Verbose, "%sCould not set parameter '%s' to %s",
                 prefix, name, value ? "true" : "false");
      return false;
    }
    return true;
  }

  case OvConfigArg::STRING:
  {
    // A text takes all words of the line, not just the first, and a line without words sets it to
    // the empty text.
    const char *text = arg->getFullString();
    if (!param.setString(text))
    {
      OvLog::log(OvLog::Verbose,
                 "%sCould not set string parameter '%s' to '%s'", prefix, name,
                 text);
      // setString is given no buffer, so the error text is written here instead.
      writeFirstError(errorBuffer, errorBufferLen, "%s could not be set to '%s'.",
                      name, text);
      return false;
    }
    return true;
  }

  case OvConfigArg::FUNCTOR:
    if (!param.setArgWithFunctor(arg))
    {
      OvLog::log(OvLog::Verbose, "OvConfig: Could not set parameter '%s' to '%s'",
                 name, arg->getFullString());
      writeFirstError(errorBuffer, errorBufferLen, "%s could not be set to '%s'.",
                      name, arg->getFullString());
      return false;
    }
    return true;

  // A parameter without a usable type is logged and passed over; returning true lets the rest of
  // the file be read.
  case OvConfigArg::INVALID:
  default:
    OvLog::log(OvLog::Terse,
               "%sHave no argument type for config '%s' in section, got "
               "string '%s', in section '%s'.",
               prefix, arg->getExtraString(), arg->getFullString(),
               mySection.c_str());
    return true;
  }
}

// Saves a line that fits no parameter, or ignores it. Every path returns true, so an unknown word
// cannot make a read fail.
bool OvConfig::parseUnknown(OvArgumentBuilder *arg, char *errorBuffer,
                            unsigned int errorBufferLen)
{
  const char *prefix = myLogPrefix.c_str();
  if (arg == nullptr || arg->getArgc() < 1)
  {
    if (!myIsQuiet)
      OvLog::log(OvLog::Verbose, "%sEmpty arg in section '%s', ignoring it",
                 prefix, mySection.c_str());
    return true;
  }

  // While only chosen sections are read, unknown lines are dropped, since they may come from a
  // section that was not wanted.
  if (!mySaveUnknown || mySectionsToParse)
  {
    OvLog::log(OvLog::Verbose, "%sUnknown '%s' in section '%s', ignoring it",
               prefix, arg->getFullString(), mySection.c_str());
    return true;
  }

  const char *name = arg->getArg(0);
  if (arg->getArgc() >= 2)
  {
    // Every word of the value is kept: a value of several words must come
    // back whole when the configuration is written out again.
    std::string text;
    // The words after the name are joined with single blanks: Foo 1 2 3 is saved as name Foo with
    // the text 1 2 3.
    for (unsigned int i = 1; i < arg->getArgc(); ++i)
    {
      if (i > 1)
        text += ' ';
      text += arg->getArg(i);
    }
    OvLog::log(OvLog::Verbose, "%sUnknown '%s %s' in section '%s', saving it",
               prefix, name, text.c_str(), mySection.c_str());
    addParam(OvConfigArg(name, text.c_str()), mySection.c_str(),
             OvPriority::LEVEL_INTERMEDIATE, nullptr);
  }
  else
  {
    OvLog::log(OvLog::Verbose,
               "%sNo arg for param '%s' in section '%s', saving it anyways",
               prefix, name, mySection.c_str());
    // The name is kept with an empty text so that the line is still there when the configuration
    // is written.
    addParam(OvConfigArg(name, ""), mySection.c_str(),
             OvPriority::LEVEL_INTERMEDIATE, nullptr);
  }
  return true;
}

// Searches the options for parameter names, with or without one leading dash, and feeds each hit
// through parseArgument as if it had been a file line. Options that match nothing stay in the
// parser for others to use.
bool OvConfig::parseArgumentParser(OvArgumentParser *parser,
                                   bool continueOnError, char *errorBuffer,
                                   size_t errorBufferLen)
{
  if (parser == nullptr)
    return true;
  const char *prefix = myLogPrefix.c_str();

  // Each option that is taken removes itself (and its value) from the
  // parser, so the pass starts over on what remains.
  bool restart = true;
  while (restart)
  {
    restart = false;
    // Fetched again on each pass, because removing arguments changes both the array and its count.
    // The loop ends because a new pass starts only after at least one argument was removed.
    char **argv = parser->getArgv();
    size_t argc = parser->getArgc();
    for (size_t i = 0; i < argc; ++i)
    {
      const char *argument = (argv != nullptr) ? argv[i] : nullptr;
      if (argument == nullptr)
      {
        OvLog::log(OvLog::Terse, "%sset up wrong (parseArgumentParser broken).",
                   prefix);
        if (errorBuffer != nullptr && errorBufferLen > 0)
          snprintf(errorBuffer, errorBufferLen,
                   "OvConfig set up wrong (parseArgumentParser broken).");
        return false;
      }

      std::string whole = argument;
      // One dash is taken off, so -speed matches a parameter speed, while --speed leaves -speed
      // and does not. An argument without a dash gives an empty text here, which no named
      // parameter equals.
      std::string withoutDash = (argument[0] == '-') ? argument + 1 : "";

      OvConfigSection *owner = nullptr;
      bool nameIsWhole = false;
      for (OvConfigSection *section : mySections)
      {
        if (section == nullptr)
          continue;
        for (OvConfigArg &param : *section->getParams())
        {
          const char *name = param.getName();
          if (OvUtil::isStrEmpty(name))
            continue;
          if (OvUtil::strcasecmp(name, whole) == 0)
            nameIsWhole = true;
          else if (OvUtil::strcasecmp(name, withoutDash) != 0)
            continue;
          // The first section in list order that has the name becomes the owner, even if another
          // section has a parameter of the same name.
          owner = section;
          break;
        }
        if (owner != nullptr)
          break;
      }
      if (owner == nullptr)
        continue;

      OvArgumentBuilder builder(BUILDER_ARGS);
      builder.setQuiet(myIsQuiet);
      builder.setExtraString(nameIsWhole ? whole.c_str() : withoutDash.c_str());
      // The next word is taken as the value even if it starts with a dash, so -offset -5 works. An
      // option in last place is handed over without a value.
      if (i + 1 < argc)
      {
        builder.addPlain(parser->getArg(i + 1));
        // The value is removed before the option. For prog -speed 5, index 2 goes first and then
        // index 1; the other way round, the value would move to index 1 and the second removal
        // would miss it.
        parser->removeArg(i + 1);
      }
      parser->removeArg(i);

      // The option names its parameter directly, whatever section a file
      // read last left the state in.
      std::string savedSection = mySection;
      bool savedBroken = mySectionBroken;
      bool savedIgnored = mySectionIgnored;
      bool savedUsingSections = myUsingSections;
      bool savedDuplicates = myDuplicateParams;
      mySection = owner->getName();
      mySectionBroken = false;
      mySectionIgnored = false;
      myUsingSections = true;
      // The owner may be the unnamed section. With shared names flagged and sections in use,
      // parseArgument would refuse its parameters for want of a section line, so the check is
      // switched off for this call.
      myDuplicateParams = false;

      bool ok = parseArgument(&builder, errorBuffer, clampLength(errorBufferLen));

      // Restored before the result is looked at, so a refused option also leaves the file state as
      // it was.
      mySection = savedSection;
      mySectionBroken = savedBroken;
      mySectionIgnored = savedIgnored;
      myUsingSections = savedUsingSections;
      myDuplicateParams = savedDuplicates;

      if (!ok)
        return false;
      restart = true;
      break;
    }
  }
  return true;
}

// ---------------------------------------------------------------------------
// Writing

bool OvConfig::writeFile(const char *fileName, bool append,
                         std::set<std::string> *alreadyWritten,
                         bool writePriorities,
                         std::list<std::string> *sectionsToWrite)
{
  if (fileName == nullptr)
    fileName = "";
  std::set<std::string> ownWritten;
  // With no set from the caller a local one is used, so a name still goes out once within this
  // file. A caller that passes the same set to several calls extends this across files.
  if (alreadyWritten == nullptr)
    alreadyWritten = &ownWritten;

  std::string fullName;
  if (fileName[0] == '/' || fileName[0] == '\\')
    fullName = fileName;
  else
    fullName = myBaseDirectory + fileName;

  // Refused before the file is touched, so that it keeps what it held.
  const std::string lineBreak = findLineBreak(mySections, sectionsToWrite);
  if (!lineBreak.empty())
  {
    OvLog::log(OvLog::Terse,
               "%sCannot write file '%s': %s holds a line break",
               myLogPrefix.c_str(), fullName.c_str(), lineBreak.c_str());
    return false;
  }

  // A whole file goes to a new file beside the target, which replaces the
  // target only once it is complete: a failed write leaves the old file.
  // What is not a plain file (a device, a link) and a target beside which
  // no file can be made (a folder that may not be written) are written in
  // place.
  std::string tempName;
  FILE *file = nullptr;
  struct stat targetInfo;
  // lstat looks at a link itself and not at its target, so a link is not a regular file here and
  // gets written through in place. A missing target counts as plain, since a new file can be moved
  // there.
  const bool isPlainTarget = lstat(fullName.c_str(), &targetInfo) == 0
                                 ? S_ISREG(targetInfo.st_mode)
                                 : errno == ENOENT;
  if (!append && isPlainTarget)
  {
    int fd = OvUtil::createFileBeside(fullName.c_str(), "OvConfig.", &tempName);
    if (fd >= 0)
    {
      // Done on the new file because the move puts that very file in the target's place, along
      // with its mode.
      OvUtil::setModeForTarget(fd, fullName.c_str());
      file = fdopen(fd, "w");
      if (file == nullptr)
      {
        // When fdopen fails the descriptor is still open and still ours, so it is closed and the
        // unused file removed. The write then falls back to the target itself.
        close(fd);
        unlink(tempName.c_str());
      }
    }
    // From here on an empty tempName means that the target is written in place, and the steps at
    // the end go by that.
    if (file == nullptr)
      tempName.clear();
  }
  if (file == nullptr)
    file = OvUtil::fopen(fullName.c_str(), append ? "a" : "w", true);
  if (file == nullptr)
  {
    OvLog::log(OvLog::Terse, "%sCannot open file '%s' for writing",
               myLogPrefix.c_str(), fullName.c_str());
    return false;
  }

  bool first = true;
  if (sectionsToWrite == nullptr)
  {
    // The unnamed section has no section line, so it must come first: behind another section its
    // parameters would read back as belonging to that one. With a list of sections given it is
    // left out.
    OvConfigSection *unnamed = findSection("");
    if (unnamed != nullptr)
    {
      writeSection(unnamed, file, alreadyWritten, writePriorities);
      first = false;
    }
  }
  for (OvConfigSection *section : mySections)
  {
    if (section == nullptr || section->getName()[0] == '\0')
      continue;
    if (sectionsToWrite != nullptr)
    {
      bool wanted = false;
      for (const std::string &name : *sectionsToWrite)
        if (OvUtil::strcasecmp(name, section->getName()) == 0)
          wanted = true;
      if (!wanted)
        continue;
    }
    if (!first)
      fputc('\n', file);
    writeSection(section, file, alreadyWritten, writePriorities);
    first = false;
  }

  // A full disk shows only when the buffered text is flushed: check both the
  // stream and the close. A new file is on disk before it replaces the old.
  bool writeFailed = ferror(file) != 0;
  // Saved at once, because the calls that follow may overwrite errno before it is logged.
  int writeErrno = errno;
  if (!writeFailed && !tempName.empty() &&
      (fflush(file) != 0 || fsync(fileno(file)) != 0))
  {
    writeFailed = true;
    writeErrno = errno;
  }
  // Called even after a failure, since the stream has to be released either way; the first error
  // stays the one that is reported.
  if (fclose(file) != 0 && !writeFailed)
  {
    writeFailed = true;
    writeErrno = errno;
  }
  std::string moveError;
  // Reached with a complete and closed file. If the move fails, the new file is removed and the
  // target keeps its old contents.
  if (!writeFailed && !tempName.empty() &&
      !OvUtil::moveFile(tempName.c_str(), fullName.c_str(), &moveError))
  {
    unlink(tempName.c_str());
    OvLog::log(OvLog::Terse, "%sCould not write file '%s': %s",
               myLogPrefix.c_str(), fullName.c_str(), moveError.c_str());
    return false;
  }
  if (writeFailed)
  {
    if (!tempName.empty())
      unlink(tempName.c_str());
    OvLog::log(OvLog::Terse, "%sCould not write file '%s': %s",
               myLogPrefix.c_str(), fullName.c_str(), strerror(writeErrno));
    return false;
  }
  return true;
}

// Appends words to line and writes it out whenever the next word would not fit. The last line is
// left in the string unwritten, so the caller can start with text of its own and must finish with
// writeLine.
void OvConfig::writeWrappedWords(FILE *file, std::string &line,
                                 const char *text,
                                 const std::string &startOfLine)
{
  for (const std::string &word : splitWords(text))
  {
    // The joining blank is not counted, so a line can come out one character longer than
    // WRAP_LENGTH. A word longer than the limit is not split.
    if (line.size() + word.size() > WRAP_LENGTH)
    {
      writeLine(file, line);
      line = startOfLine;
    }
    line += ' ';
    line += word;
  }
}

void OvConfig::writeCommentBlock(FILE *file, const char *text)
{
  const std::string startOfLine = "; ";
  std::string line = startOfLine;
  // Every word is added with a blank in front, so the first word stands two blanks behind the
  // semicolon.
  writeWrappedWords(file, line, text, startOfLine);
  writeLine(file, line);
}

void OvConfig::writeSection(OvConfigSection *section, FILE *file,
                            std::set<std::string> *alreadyWritten,
                            bool writePriorities)
{
  const char *sectionName = section->getName();
  // The unnamed section gets no section line; its parameters are recognised by standing before the
  // first one.
  if (sectionName[0] != '\0')
    fprintf(file, "Section %s\n", wholeText(sectionName).c_str());
  if (section->getComment()[0] != '\0')
    writeCommentBlock(file, section->getComment());
  fprintf(file, ";SectionFlags for %s: %s\n", sectionName, section->getFlags());

  const std::string paramContinuation =
      std::string(static_cast<size_t>(PARAM_COLUMN), ' ') + ";";
  const std::string commentContinuation = "; ";

  for (const OvConfigArg &param : *section->getParams())
  {
    OvConfigArg::Type type = param.getType();
    const char *name = param.getName();

    if (type == OvConfigArg::SEPARATOR)
      continue;

    // Comments are exempt from the set, so equal ones can appear more than once. For everything
    // else a name already in the set is not written again, whichever section it comes from.
    if (alreadyWritten != nullptr && type != OvConfigArg::DESCRIPTION_HOLDER)
    {
      if (alreadyWritten->find(name) != alreadyWritten->end())
        continue;
      // A line saved as unknown under a parameter's name (a stray quoted
      // line, say) is written, but must not keep the parameter itself from
      // being written in its own section.
      if (type != OvConfigArg::STRING_HOLDER ||
          !namesParameter(mySections, name))
        alreadyWritten->insert(name);
    }

    if (type == OvConfigArg::FUNCTOR)
    {
      if (param.getDescription()[0] != '\0')
        writeCommentBlock(file, param.getDescription());
      const std::list<OvArgumentBuilder *> *lines = param.getArgsWithFunctor();
      // A functor parameter can stand for several lines. Each is written with the name in front,
      // so reading the file back calls the functor once per line.
      if (lines != nullptr)
      {
        std::string quoted = writtenName(name);
        for (const OvArgumentBuilder *builder : *lines)
          if (builder != nullptr)
            fprintf(file, "%s %s\n", quoted.c_str(),
                    wholeText(builder->getFullString()).c_str());
      }
      continue;
    }

    if (type == OvConfigArg::STRING_HOLDER)
    {
      // A kept line must read back as itself: one named "Section" or like a
      // parameter of this section (a stray quoted line, say) would switch
      // sections or set the parameter, and one whose name is empty or starts
      // with a quote would lose its first word or the quote. Behind an
      // opening quote left open the reader takes the whole line for an
      // unknown one again.
      const bool isQuoted = name[0] == '\0' || name[0] == '"' ||
                            OvUtil::strcasecmp(name, "Section") == 0 ||
                            namesParameterOf(section, name);
      const char *text = param.getString();
      // A kept line named Section with the text foo goes out as "Section foo with just the opening
      // quote. The text is written as it was saved, and an ordinary name gets no quote.
      fprintf(file, "%s%s %s\n", isQuoted ? "\"" : "",
              escapedBlanks(name).c_str(), text != nullptr ? text : "");
      if (!myNoBlanksBetweenParams)
        fputc('\n', file);
      continue;
    }

    bool isComment = (type == OvConfigArg::DESCRIPTION_HOLDER);
    // An empty comment serves as spacing and becomes a blank line.
    if (isComment && param.getDescription()[0] == '\0')
    {
      fputc('\n', file);
      continue;
    }

    std::string line = writtenName(name);
    switch (type)
    {
    case OvConfigArg::INT:
      line += formatText(" %d", param.getInt());
      break;
    case OvConfigArg::DOUBLE:
      line += formatText(" %g", param.getDouble());
      break;
    case OvConfigArg::STRING:
    {
      const char *text = param.getString();
      line += ' ';
      line += wholeText((text != nullptr) ? text : "");
      break;
    }
    case OvConfigArg::BOOL:
      line += param.getBool() ? " true" : " false";
      break;
    case OvConfigArg::DESCRIPTION_HOLDER:
      break;
    default:
      OvLog::log(OvLog::Terse, "%sno argument type", myLogPrefix.c_str());
      break;
    }

    const std::string *startOfLine;
    if (isComment)
    {
      // Replaces the name put there above: a comment line consists of the semicolon and its
      // description.
      line = "; ";
      startOfLine = &commentContinuation;
    }
    else
    {
      // A blank behind a text's closing backslash would read back as an
      // escaped blank, so such a text takes the semicolon directly.
      bool endsInBackslash = type == OvConfigArg::STRING && !line.empty() &&
                             line.back() == '\\';
      if (!endsInBackslash)
      {
        // Short lines are padded so that their semicolons stand in one column, the same column
        // paramContinuation uses for wrapped lines. A line already that long gets a single blank
        // instead.
        if (line.size() < static_cast<size_t>(PARAM_COLUMN))
          line.resize(static_cast<size_t>(PARAM_COLUMN), ' ');
        else
          line += ' ';
      }
      line += ';';
      startOfLine = &paramContinuation;
    }

    if (type == OvConfigArg::INT)
    {
      // The extreme values of int stand for no limit, so only real limits are shown. Limits of 0
      // and 100 give " range [0, 100], " ahead of the description.
      bool hasMin = param.getMinInt() != INT_MIN;
      bool hasMax = param.getMaxInt() != INT_MAX;
      if (hasMin && hasMax)
        line += formatText(" range [%d, %d], ", param.getMinInt(),
                           param.getMaxInt());
      else if (hasMin)
        line += formatText(" minumum %d, ", param.getMinInt());
      else if (hasMax)
        line += formatText(" maximum %d, ", param.getMaxInt());
    }
    else if (type == OvConfigArg::DOUBLE)
    {
      // For doubles the infinities mark a missing limit, in the place of INT_MIN and INT_MAX
      // above.
      const double inf = std::numeric_limits<double>::infinity();
      bool hasMin = param.getMinDouble() != -inf;
      bool hasMax = param.getMaxDouble() != inf;
      if (hasMin && hasMax)
        line += formatText(" range [%g, %g], ", param.getMinDouble(),
                           param.getMaxDouble());
      else if (hasMin)
        line += formatText(" minimum %g, ", param.getMinDouble());
      else if (hasMax)
        line += formatText(" Maximum %g, ", param.getMaxDouble());
    }

    // The value, the range and the start of the description share the first line; what does not
    // fit continues on lines that begin with startOfLine, so it stays within the comment.
    writeWrappedWords(file, line, param.getDescription(), *startOfLine);
    writeLine(file, line);

    // The priority goes on a comment line of its own, below the last line of the description.
    if (writePriorities)
      fprintf(file, "%s Priority: %s\n", startOfLine->c_str(),
              OvPriority::nameOf(param.getConfigPriority()));

    if (!myNoBlanksBetweenParams)
      fputc('\n', file);
  }
}
