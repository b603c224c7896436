#ifndef OVUTIL_H
#define OVUTIL_H

#include <cstddef>
#include <cstdio>
#include <ctime>
#include <list>
#include <string>
#include <sys/types.h>

#include "OvFunctor.h"

/// Small static services of the base runtime: sleeping, a millisecond clock,
/// text comparison and clean-up, path handling on both slash styles, and file
/// helpers that mark every descriptor they open close-on-exec.
///
/// Path helpers accept both '/' and '\\' on input and produce '/'. Functions
/// that write into a caller's buffer take its size and never write past it.
class OvUtil
{
public:
  /// Shared texts: callers compare against and copy from these.
  static const char *TRUESTRING;
  static const char *FALSESTRING;
  static const char *SEPARATOR_STRING;

  // --- Time and sleeping ---

  /// Sleeps ms milliseconds; above 10 ms it sleeps 10 ms less than asked.
  static void sleep(unsigned int ms);
  /// A millisecond count from the monotonic clock (time of day as fall-back,
  /// 0 when both fail); wraps every 1,000,000 seconds.
  static unsigned int getMillisecondClock();

  // Calendar fields of now in local time, written into s (len bytes, always
  // terminated): year "%4d", the others "%02d".
  static void formatCurrentYear(char *s, size_t len);
  static void formatCurrentMonth(char *s, size_t len);
  static void formatCurrentDay(char *s, size_t len);
  static void formatCurrentHour(char *s, size_t len);
  static void formatCurrentMinute(char *s, size_t len);
  static void formatCurrentSecond(char *s, size_t len);

  /// Reentrant local time of *t; false on failure.
  static bool toLocalTime(const time_t *t, struct tm *result);
  /// Reentrant local time of now; false on failure.
  static bool currentLocalTime(struct tm *result);

  // --- Strings ---

  /// strcmp of the two texts.
  static int compareTexts(const char *str, const char *str2);
  static int compareTexts(const std::string &str, const std::string &str2);
  static int compareTexts(const std::string &str, const char *str2);
  static int compareTexts(const char *str, const std::string &str2);
  /// strcasecmp of the two texts.
  static int strcasecmp(const char *str, const char *str2);
  static int strcasecmp(const std::string &str, const std::string &str2);
  static int strcasecmp(const std::string &str, const char *str2);
  static int strcasecmp(const char *str, const std::string &str2);

  /// True for a null pointer or an empty text.
  static bool isStrEmpty(const char *str);
  /// True for a null pointer or when every character is a letter or digit.
  static bool isOnlyAlphaNumeric(const char *str);
  /// TRUESTRING or FALSESTRING (the pointers themselves).
  static const char *convertBool(bool val);
  /// "inf" / "-inf" (any case) give the infinities, anything else atof.
  static double textToDouble(const char *str);

  /// Copies src into dest, removing one pair of enclosing double quotes.
  /// False (and a log line) when dest cannot hold the whole of src.
  static bool stripQuotes(char *dest, const char *src, size_t destLen);
  /// Copies at most maxLen characters lower-cased; dest holds maxLen + 1.
  static void lowerCaseCopy(char *dest, const char *src, size_t maxLen);
  /// Copies src with a backslash before every blank, stopping once maxLen
  /// characters are written; dest must hold maxLen + 2 bytes.
  static void backslashBlanks(char *dest, const char *src, size_t maxLen);

  /// Formats (at most 9998 characters) and hands the text to functor once.
  static void functorPrintf(OvFunctor1<const char *> *functor,
                            const char *format, ...)
      __attribute__((format(printf, 2, 3)));
  /// fputs of str to file; the target of line-sink functors that write files.
  static void writeToFile(const char *str, FILE *file);

  // --- Paths ---

  /// Appends "/" unless path ends in a separator; nothing when it would not
  /// fit in pathLength bytes.
  static void appendSlash(char *path, size_t pathLength);
  static void appendSlash(std::string &path);
  /// '\\' to '/' within the first pathLength characters.
  static void toForwardSlashes(char *path, size_t pathLength);
  /// '/' to '\\' within the first pathLength characters.
  static void toBackSlashes(char *path, size_t pathLength);
  static void fixSlashes(char *path, size_t pathLength);
  static void fixSlashes(std::string &path);
  /// baseDir/insideDir/ with forward slashes, cut to destLength bytes.
  static void joinDirectories(char *dest, size_t destLength,
                              const char *baseDir, const char *insideDir);
  /// Directory part of fileName (empty when it has none). False for a null
  /// or empty name or a zero size.
  static bool getDirectory(const char *fileName, char *dest,
                           size_t destLength);
  /// Part of fileName after its last separator. False for a null or empty
  /// name or a zero size.
  static bool getFileName(const char *fileName, char *dest, size_t destLength);
  /// Components of a '/'-separated path; a leading '/' gives an empty first
  /// component. Null gives the empty list.
  static std::list<std::string> splitFileName(const char *fileName);
  /// Finds how fileName (relative to baseDir, which ends in a separator) is
  /// spelt on disk, matching each component without regard to case.
  static bool matchCase(const char *baseDir, const char *fileName,
                        char *result, size_t resultLen);

  // --- Files (closeOnExec: every caller in the system passes true) ---

  static FILE *fopen(const char *path, const char *mode,
                     bool closeOnExec = true);
  static int open(const char *pathname, int flags, bool closeOnExec);
  static int open(const char *pathname, int flags, mode_t mode,
                  bool closeOnExec);
  static int createFile(const char *pathname, mode_t mode,
                        bool closeOnExec = true);
  static FILE *openPipe(const char *command, const char *type,
                        bool closeOnExec = true);
  /// Sets or clears FD_CLOEXEC; descriptors <= 0 are left alone.
  static void setFileCloseOnExec(int fd, bool closeOnExec = true);
  static void setFileCloseOnExec(FILE *file, bool closeOnExec = true);

  static bool isReadableFile(const char *fileName);
  /// Size of a regular file, -1 for anything else or when stat fails.
  static long getFileSize(const char *fileName);
  static long getFileSize(const std::string &fileName);
  /// First line of the file, without its line end, into str (strLen bytes).
  static bool getStringFromFile(const char *fileName, char *str,
                                size_t strLen);
  /// Sets access and modification time of fileName to timestamp.
  static bool changeFileTimestamp(const char *fileName, time_t timestamp);

  /// "what name: " followed by strerror(error), the reason text of a failed
  /// file operation.
  static std::string errnoText(const char *what, const std::string &name,
                               int error);
  /// The text with each control character written as "\xNN", for a log
  /// line that shows a text from outside (a null text gives "").
  static std::string printableText(const char *text);
  /// Creates an empty, unique file in the directory of target (so that a
  /// rename onto target never crosses file systems), named prefix plus six
  /// characters. Returns the descriptor (close-on-exec, mode 0600) or -1 with
  /// errno set; nameOut receives the name.
  static int createFileBeside(const char *target, const char *prefix,
                              std::string *nameOut);
  /// Gives a file made by createFileBeside the permissions target has, or
  /// those a new file of this process would get, instead of mode 0600.
  static void setModeForTarget(int fd, const char *target);
  /// Renames from onto to, replacing to. Across file systems the bytes are
  /// copied to a file beside to (keeping from's mode), synced and renamed
  /// over to, then from is removed; on failure the copy is removed and to is
  /// left as it was. errorText (may be null) receives the reason of a
  /// failure. Logs nothing, so the log itself may use it under its lock.
  static bool moveFile(const char *from, const char *to,
                       std::string *errorText = nullptr);
};

#endif // OVUTIL_H
