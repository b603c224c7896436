#ifndef OVCONFIG_H
#define OVCONFIG_H

#include <cstddef>
#include <cstdio>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "OvConfigArg.h"
#include "OvConfigSection.h"
#include "OvFileParser.h"
#include "OvFunctor.h"
#include "OvLog.h"
#include "OvPriority.h"

class OvArgumentBuilder;
class OvArgumentParser;

/// A sectioned configuration.
///
/// Modules add their parameters to named sections; the object reads a
/// configuration file (and, optionally, program arguments named like
/// parameters) into them, then runs the process-file callbacks the modules
/// registered, highest priority first, so each module can act on its new
/// values. It also writes the whole configuration back as a file.
///
/// Holds no lock: the owner serialises every use, and callbacks run on the
/// thread that reads the file.
class OvConfig
{
public:
  /// Error-reporting form of a process-file callback: (error buffer, size).
  typedef OvRetFunctor2<bool, char *, unsigned int> ProcessFileWithErrorCB;
  /// Type of the three keyword handlers: (words, error buffer, size).
  typedef OvRetFunctor3C<bool, OvConfig, OvArgumentBuilder *, char *,
                         unsigned int>
      HandlerFunctor;

  /// Capacity of the argument builders made for unknown lines.
  static constexpr unsigned int BUILDER_ARGS = 512;
  /// Width to which a parameter's name and value are padded before ';'.
  static constexpr int PARAM_COLUMN = 25;
  /// Description words are wrapped so a line stays within this length plus
  /// the blank before a word.
  static constexpr size_t WRAP_LENGTH = 78;

  explicit OvConfig(const char *baseDirectory = nullptr,
                    bool noBlanksBetweenParams = false,
                    bool ignoreBounds = false, bool failOnBadSection = false,
                    bool saveUnknown = true);
  virtual ~OvConfig();
  /// Deep copy of the sections and options; the copy starts with no names,
  /// no argument parser, no file name and no callbacks.
  OvConfig(const OvConfig &config);
  /// Replaces the sections and reading options; keeps this object's names,
  /// file name, save-unknown and quiet flags and callbacks.
  OvConfig &operator=(const OvConfig &config);

  /// Stores both names (null as empty) and rebuilds the log prefix.
  virtual void setConfigName(const char *configName,
                             const char *robotName = nullptr);
  virtual void setQuiet(bool isQuiet);
  /// Called at the end of a callback run; derived classes check their values
  /// here.
  virtual bool processFile() { return true; }

  const char *getConfigName() const { return myConfigName.c_str(); }
  const char *getRobotName() const { return myRobotName.c_str(); }
  bool getQuiet() const { return myIsQuiet; }

  /// Null or empty gives the empty directory; relative file names are
  /// appended to it as they stand.
  void setBaseDirectory(const char *baseDirectory);
  const char *getBaseDirectory() const { return myBaseDirectory.c_str(); }
  /// The last name given to parseFile.
  const char *getFileName() const { return myFileName.c_str(); }

  void setNoBlanksBetweenParams(bool noBlanksBetweenParams)
  {
    myNoBlanksBetweenParams = noBlanksBetweenParams;
  }
  bool getNoBlanksBetweenParams() const { return myNoBlanksBetweenParams; }

  /// Options of this parser are applied after each file read (not owned;
  /// null: none).
  void useArgumentParser(OvArgumentParser *parser) { myArgumentParser = parser; }
  /// The parser given to useArgumentParser (not owned); assignment clears it.
  OvArgumentParser *getArgumentParser() const { return myArgumentParser; }

  void setProcessFileCallbacksLogLevel(int level)
  {
    myProcessFileCallbacksLogLevel = level;
  }
  int getProcessFileCallbacksLogLevel() const
  {
    return myProcessFileCallbacksLogLevel;
  }

  /// The sections in order of creation, for walking; callers must not delete
  /// them.
  std::list<OvConfigSection *> *getSections() { return &mySections; }
  /// The section named sectionName (ignoring case), or null.
  OvConfigSection *findSection(const char *sectionName) const;

  /// Adds a copy of arg to the section (created at the end when missing).
  bool addParam(const OvConfigArg &arg, const char *sectionName = "",
                int priority = OvPriority::LEVEL_INTERMEDIATE,
                const char *displayHint = nullptr);
  /// Adds a comment entry to the section.
  bool addComment(const char *comment, const char *sectionName = "",
                  int priority = OvPriority::LEVEL_INTERMEDIATE);
  void setSectionComment(const char *sectionName, const char *comment);
  bool addSectionFlags(const char *sectionName, const char *flags);
  /// False when there is no such section.
  bool remSectionFlag(const char *sectionName, const char *flag);
  /// Deletes every section and forgets the sections to parse.
  void clearSections();

  /// Registers a callback run after each file read; higher priorities run
  /// first, equal ones in the order they were added. Not owned.
  void addProcessFileCB(OvRetFunctor<bool> *functor, int priority = 0);
  /// Accepted, with a log line, for callers that meant
  /// addProcessFileWithErrorCB.
  void addProcessFileCB(ProcessFileWithErrorCB *functor, int priority = 0);
  void addProcessFileWithErrorCB(ProcessFileWithErrorCB *functor,
                                 int priority = 0);
  /// Removes every registration of that very functor.
  void remProcessFileCB(OvRetFunctor<bool> *functor);
  void remProcessFileCB(ProcessFileWithErrorCB *functor);

  /// Runs the callbacks and then processFile. The first error text written
  /// into errorBuffer stays.
  bool callProcessFileCallBacks(bool continueOnErrors,
                                char *errorBuffer = nullptr,
                                size_t errorBufferLen = 0);

  /// Reads fileName (relative names go under the base directory), then the
  /// argument parser's options, then runs the callbacks. sectionsToParse
  /// (null: all) restricts the file read to those sections.
  bool parseFile(const char *fileName, bool continueOnErrors = false,
                 bool noFileNotFoundMessage = false,
                 char *errorBuffer = nullptr, size_t errorBufferLen = 0,
                 std::list<std::string> *sectionsToParse = nullptr);
  /// Writes the configuration as a file. alreadyWritten (null: the call's
  /// own) collects the names written, so that a name is written once;
  /// sectionsToWrite (null: all) restricts the sections written. A line
  /// break in a section's or parameter's name, a text value or a functor
  /// line of the sections to write cannot be written (it would start a line
  /// of its own): such a write is refused with a Terse log line, false, and
  /// the file left as it was.
  bool writeFile(const char *fileName, bool append = false,
                 std::set<std::string> *alreadyWritten = nullptr,
                 bool writePriorities = false,
                 std::list<std::string> *sectionsToWrite = nullptr);

  /// Applies every option of parser that names a parameter; used options
  /// and their values are removed from the parser.
  bool parseArgumentParser(OvArgumentParser *parser,
                           bool continueOnError = false,
                           char *errorBuffer = nullptr,
                           size_t errorBufferLen = 0);
  /// Copies the list (null: every section).
  void setSectionsToParse(std::list<std::string> *sectionsToParse);

  // Keyword handlers; the remote configuration client also calls the first
  // two for lines that arrive from a server.
  bool parseSection(OvArgumentBuilder *arg, char *errorBuffer,
                    unsigned int errorBufferLen);
  bool parseArgument(OvArgumentBuilder *arg, char *errorBuffer,
                     unsigned int errorBufferLen);
  bool parseUnknown(OvArgumentBuilder *arg, char *errorBuffer,
                    unsigned int errorBufferLen);

  /// Clears the value-set flag of every parameter.
  void clearAllValueSet();
  /// Removes every parameter whose value was not set since the flags were
  /// cleared; comments, saved unknown entries and separators stay.
  void removeAllUnsetValues();

  /// Logs every section (and, unless isSummary, every parameter).
  void log(bool isSummary = true);

protected:
  /// One process-file callback; exactly one functor is set. Not owned.
  class ProcessFileCBType
  {
  public:
    explicit ProcessFileCBType(OvRetFunctor<bool> *functor)
        : myCallbackWithError(nullptr), myCallback(functor)
    {
    }
    explicit ProcessFileCBType(ProcessFileWithErrorCB *functor)
        : myCallbackWithError(functor), myCallback(nullptr)
    {
    }
    bool call(char *errorBuffer, size_t errorBufferLen);
    /// The functor's name; null (with a log line) when neither is set.
    const char *getName();
    bool holds(const OvFunctor *functor) const
    {
      return functor != nullptr &&
             (static_cast<const OvFunctor *>(myCallbackWithError) == functor ||
              static_cast<const OvFunctor *>(myCallback) == functor);
    }

  protected:
    ProcessFileWithErrorCB *myCallbackWithError;
    OvRetFunctor<bool> *myCallback;
  };

  /// Sets one parameter from the words of a file line or option.
  bool setParamFromLine(OvConfigArg &param, OvArgumentBuilder *arg,
                        char *errorBuffer, unsigned int errorBufferLen);
  void writeSection(OvConfigSection *section, FILE *file,
                    std::set<std::string> *alreadyWritten,
                    bool writePriorities);
  /// Writes text as ';'-prefixed comment lines wrapped like descriptions.
  void writeCommentBlock(FILE *file, const char *text);
  /// Appends the words of text to line, writing a line and starting a new
  /// one from startOfLine whenever the next word would pass the wrap length.
  void writeWrappedWords(FILE *file, std::string &line, const char *text,
                         const std::string &startOfLine);

  /// Registers "section", every parameter name and the remainder handler
  /// with the file parser.
  void addParserHandlers();
  void removeProcessFileCBs(const OvFunctor *functor);
  void copySectionsFrom(const OvConfig &config);
  void rebuildLogPrefix();

  std::string myRobotName;
  std::string myConfigName;
  std::string myLogPrefix;
  OvArgumentParser *myArgumentParser;
  /// Keyed by the negated priority, so the highest priority runs first;
  /// records of one key keep their order of insertion.
  std::multimap<int, ProcessFileCBType *> myProcessFileCBList;
  bool myNoBlanksBetweenParams;

  // Reading state, carried from line to line and from file to file.
  std::string mySection;
  std::unique_ptr<std::list<std::string>> mySectionsToParse;
  bool mySectionBroken;
  bool mySectionIgnored;
  bool myUsingSections;

  std::string myFileName;
  std::string myBaseDirectory;
  OvFileParser myParser;
  bool myIgnoreBounds;
  bool myFailOnBadSection;
  bool myDuplicateParams;
  bool mySaveUnknown;
  bool myIsQuiet;
  int myProcessFileCallbacksLogLevel;
  std::list<OvConfigSection *> mySections;

  HandlerFunctor myParserCB;
  HandlerFunctor mySectionCB;
  HandlerFunctor myUnknownCB;
};

#endif // OVCONFIG_H
