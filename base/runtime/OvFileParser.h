#ifndef OVFILEPARSER_H
#define OVFILEPARSER_H

#include <cstddef>
#include <cstdio>
#include <list>
#include <map>
#include <string>

#include "OvFunctor.h"

class OvArgumentBuilder;

/// Reads line-oriented keyword text.
///
/// Every line that is not blank or a comment starts with a keyword; the words
/// after it go, packed in an OvArgumentBuilder, to the handler registered for
/// that keyword (matched without regard to case), or to the one remainder
/// handler that takes every line whose keyword has no handler of its own.
/// Handlers are owned by whoever registered them.
///
/// Not thread safe: the owner serialises every use.
class OvFileParser
{
public:
  /// Size of the line buffer of parseFile by name; longer lines arrive as
  /// several chunks, each parsed as a line of its own.
  static constexpr int LINE_BUFFER_SIZE = 10000;
  /// Longest keyword; characters past it start the arguments.
  static constexpr size_t MAX_KEYWORD_LENGTH = 509;

  explicit OvFileParser(const char *baseDirectory = "");
  ~OvFileParser();

  OvFileParser(const OvFileParser &) = delete;
  OvFileParser &operator=(const OvFileParser &) = delete;

  /// Registers functor for keyword; a null keyword sets the remainder handler.
  /// False when the keyword (ignoring case) or the remainder is already taken.
  bool addHandler(const char *keyword,
                  OvRetFunctor1<bool, OvArgumentBuilder *> *functor);
  /// As addHandler, for handlers that take an error buffer and its size.
  bool addHandlerWithError(
      const char *keyword,
      OvRetFunctor3<bool, OvArgumentBuilder *, char *, unsigned int> *functor);

  /// Removes the handler of keyword (null: the remainder handler).
  bool remHandler(const char *keyword, bool logIfCannotFind = true);
  /// Lets remHandler(nullptr) name the remainder handler unambiguously.
  bool remHandler(std::nullptr_t, bool logIfCannotFind = true)
  {
    return remHandler(static_cast<const char *>(nullptr), logIfCannotFind);
  }
  /// Whether a handler is registered for keyword (ignoring case).
  bool hasHandler(const char *keyword) const;
  /// Removes every registration of that very functor.
  bool remHandler(OvRetFunctor1<bool, OvArgumentBuilder *> *functor);
  bool remHandler(
      OvRetFunctor3<bool, OvArgumentBuilder *, char *, unsigned int> *functor);

  /// Prefix for relative file names, used as given (no separator is added).
  void setBaseDirectory(const char *baseDirectory);
  const char *getBaseDirectory() const { return myBaseDir.c_str(); }

  /// Replaces the comment delimiters; empty ones are skipped with a log line.
  void setCommentDelimiters(const std::list<std::string> &delimiters);
  /// No comments at all.
  void clearCommentDelimiters();
  const std::list<std::string> &getCommentDelimiters() const
  {
    return myCommentDelimiters;
  }

  /// Called with every raw line before it is parsed (not owned; null: none).
  void setPreParseFunctor(OvFunctor1<const char *> *functor)
  {
    myPreParseFunctor = functor;
  }

  void setQuiet(bool isQuiet) { myIsQuiet = isQuiet; }
  bool getQuiet() const { return myIsQuiet; }
  void setMaxNumArguments(int maxNumArguments)
  {
    myMaxNumArguments = maxNumArguments;
  }
  int getMaxNumArguments() const { return myMaxNumArguments; }

  /// Line number back to 0.
  void resetCounters() { myLineNumber = 0; }
  int getLineNumber() const { return myLineNumber; }

  /// Parses one line, changing it in place. A refused line writes
  /// "Line <n>: <handler's text>" into errorBuffer unless it already held an
  /// earlier error: the first error text of a run stays.
  bool parseLine(char *line, char *errorBuffer = nullptr,
                 size_t errorBufferLen = 0);

  /// Parses the file fileName (relative names are appended to the base
  /// directory). Reading stops at the first refused line unless
  /// continueOnErrors.
  bool parseFile(const char *fileName, bool continueOnErrors = true,
                 bool noErrorIfMissing = false, char *errorBuffer = nullptr,
                 size_t errorBufferLen = 0);
  /// Parses an open stream, reading each line into buffer; the stream stays
  /// open.
  bool parseFile(FILE *file, char *buffer, int bufferLength,
                 bool continueOnErrors = true, char *errorBuffer = nullptr,
                 size_t errorBufferLen = 0);

protected:
  /// Exactly one of the two functors is set in a well-formed record.
  struct HandlerCallBack
  {
    OvRetFunctor1<bool, OvArgumentBuilder *> *myCallback = nullptr;
    OvRetFunctor3<bool, OvArgumentBuilder *, char *, unsigned int>
        *myCallbackWithError = nullptr;
  };

  struct CaseLess
  {
    bool operator()(const std::string &a, const std::string &b) const;
  };

  typedef std::map<std::string, HandlerCallBack, CaseLess> HandlerMap;

  bool addHandlerRecord(const char *keyword, const HandlerCallBack &record);
  bool remHandlerRecord(
      OvRetFunctor1<bool, OvArgumentBuilder *> *functor,
      OvRetFunctor3<bool, OvArgumentBuilder *, char *, unsigned int>
          *functorWithError);
  bool dispatch(HandlerCallBack record, OvArgumentBuilder *builder,
                char *errorBuffer, size_t errorBufferLen);
  bool parseStream(FILE *file, char *buffer, int bufferLength,
                   bool continueOnErrors, char *errorBuffer,
                   size_t errorBufferLen, const char *fileNameForLog);

  int myMaxNumArguments;
  int myLineNumber;
  std::string myBaseDir;
  std::list<std::string> myCommentDelimiters;
  OvFunctor1<const char *> *myPreParseFunctor;
  HandlerMap myMap;
  HandlerCallBack myRemainderHandler;
  bool myHasRemainderHandler;
  bool myIsQuiet;
};

#endif // OVFILEPARSER_H
