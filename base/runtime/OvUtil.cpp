/*
 * Small helpers around the C library and POSIX calls cover sleeping and clock fields, text, paths
 * and files, and keep no state between calls. The larger ones are built from the smaller:
 * matchCase walks the parts that splitFileName yields, the opening functions pass their descriptor
 * to setFileCloseOnExec, and moveFile falls back on createFileBeside and copyContents when a plain
 * rename cannot cross file systems. Failures come back as return values, in many cases with a log
 * line, but moveFile must stay off the log and hands its text to the caller.
 */
#include "OvUtil.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>
#include <utime.h>

#include <vector>

#include "OvLog.h"

const char *OvUtil::TRUESTRING = "true";
const char *OvUtil::FALSESTRING = "false";
const char *OvUtil::SEPARATOR_STRING = "/";

namespace
{
// Longest path component splitFileName keeps; longer ones are cut.
const size_t MAX_COMPONENT_LENGTH = 2047;

// Accepts both kinds so that appendSlash adds nothing after a path that already ends in a
// backslash.
bool isSeparator(char c) { return c == '/' || c == '\\'; }

// Writes one calendar field of the current local time into s.
void formatCurrentField(char *s, size_t len, const char *format, int tm::*field,
                        int offset)
{
  if (s == NULL || len == 0)
    return;
  struct tm now;
  // Zeroed so that the print below has defined values to work on even if the conversion to local
  // time fails.
  memset(&now, 0, sizeof(now));
  OvUtil::currentLocalTime(&now);
  // The offset turns the counting of struct tm into calendar numbers: tm_year 124 plus 1900 prints
  // 2024, and tm_mon 0 plus 1 prints 01.
  snprintf(s, len, format, now.*field + offset);
  s[len - 1] = '\0';
}
} // namespace

// --- Time and sleeping ---

void OvUtil::sleep(unsigned int ms)
{
  // Sleeps above 10 ms are 10 ms short on purpose: callers' timings are
  // tuned to it.
  unsigned long long usec =
      ms > 10 ? (ms - 10) * 1000ULL : static_cast<unsigned long long>(ms) * 1000;
  // usleep takes 32 bits of microseconds; longer sleeps go in pieces.
  const unsigned long long chunk = 1000000000ULL;
  // The test is strict, so a remainder of exactly one chunk is left to the final usleep: 2,000,010
  // ms becomes 2,000,000,000 microseconds, slept as two equal halves.
  while (usec > chunk)
  {
    usleep(static_cast<useconds_t>(chunk));
    usec -= chunk;
  }
  if (usec > 0)
    usleep(static_cast<useconds_t>(usec));
}

unsigned int OvUtil::getMillisecondClock()
{
  struct timespec ts;
  // Taking the seconds modulo 1000000 keeps the result at or below 999,999,999, which fits 32
  // bits. The value therefore starts again from zero about every 11.6 days, and code that
  // subtracts two readings has to allow for that.
  if (clock_gettime(CLOCK_MONOTONIC, &ts) == 0)
    return static_cast<unsigned int>((ts.tv_sec % 1000000) * 1000 +
                                     ts.tv_nsec / 1000000);
  struct timeval tv;
  if (gettimeofday(&tv, NULL) == 0)
    return static_cast<unsigned int>((tv.tv_sec % 1000000) * 1000 +
                                     tv.tv_usec / 1000);
  return 0;
}

void OvUtil::formatCurrentYear(char *s, size_t len)
{
  formatCurrentField(s, len, "%4d", &tm::tm_year, 1900);
}

void OvUtil::formatCurrentMonth(char *s, size_t len)
{
  formatCurrentField(s, len, "%02d", &tm::tm_mon, 1);
}

void OvUtil::formatCurrentDay(char *s, size_t len)
{
  formatCurrentField(s, len, "%02d", &tm::tm_mday, 0);
}

void OvUtil::formatCurrentHour(char *s, size_t len)
{
  formatCurrentField(s, len, "%02d", &tm::tm_hour, 0);
}

void OvUtil::formatCurrentMinute(char *s, size_t len)
{
  formatCurrentField(s, len, "%02d", &tm::tm_min, 0);
}

void OvUtil::formatCurrentSecond(char *s, size_t len)
{
  formatCurrentField(s, len, "%02d", &tm::tm_sec, 0);
}

bool OvUtil::toLocalTime(const time_t *t, struct tm *result)
{
  if (t == NULL || result == NULL)
    return false;
  // localtime_r fills the caller's structure, whereas localtime would hand out a buffer shared by
  // all threads.
  return localtime_r(t, result) != NULL;
}

bool OvUtil::currentLocalTime(struct tm *result)
{
  time_t now = time(NULL);
  return toLocalTime(&now, result);
}

// --- Strings ---

int OvUtil::compareTexts(const char *str, const char *str2)
{
  return ::strcmp(str, str2);
}

int OvUtil::compareTexts(const std::string &str, const std::string &str2)
{
  // Going through c_str ends the comparison at the first null byte, so text behind an embedded
  // null does not count. The mixed overloads behave the same way.
  return ::strcmp(str.c_str(), str2.c_str());
}

int OvUtil::compareTexts(const std::string &str, const char *str2)
{
  return ::strcmp(str.c_str(), str2);
}

int OvUtil::compareTexts(const char *str, const std::string &str2)
{
  return ::strcmp(str, str2.c_str());
}

int OvUtil::strcasecmp(const char *str, const char *str2)
{
  // The leading :: selects the C library function; without it the name would resolve to the
  // overloads of this class and the call would recurse.
  return ::strcasecmp(str, str2);
}

int OvUtil::strcasecmp(const std::string &str, const std::string &str2)
{
  return ::strcasecmp(str.c_str(), str2.c_str());
}

int OvUtil::strcasecmp(const std::string &str, const char *str2)
{
  return ::strcasecmp(str.c_str(), str2);
}

int OvUtil::strcasecmp(const char *str, const std::string &str2)
{
  return ::strcasecmp(str, str2.c_str());
}

bool OvUtil::isStrEmpty(const char *str)
{
  return str == NULL || str[0] == '\0';
}

bool OvUtil::isOnlyAlphaNumeric(const char *str)
{
  // Null passes as alphanumeric, and so does the empty text, because the loop below then finds
  // nothing to object to. Callers that need content must test for it separately.
  if (str == NULL)
    return true;
  for (const char *p = str; *p != '\0'; p++)
  {
    // The character functions are defined only for unsigned char values and EOF, so a negative
    // char must be converted first.
    unsigned char c = static_cast<unsigned char>(*p);
    if (!isalpha(c) && !isdigit(c))
      return false;
  }
  return true;
}

const char *OvUtil::convertBool(bool val)
{
  return val ? TRUESTRING : FALSESTRING;
}

double OvUtil::textToDouble(const char *str)
{
  if (str == NULL)
  {
    OvLog::log(OvLog::Normal, "OvUtil::textToDouble: given a null text");
    return 0;
  }
  if (::strcasecmp(str, "inf") == 0)
    return HUGE_VAL;
  if (::strcasecmp(str, "-inf") == 0)
    return -HUGE_VAL;
  // atof stops at the first character that does not fit, so "12mm" gives 12. Text without a
  // leading number gives 0, which the caller cannot tell from a real zero.
  return atof(str);
}

bool OvUtil::stripQuotes(char *dest, const char *src, size_t destLen)
{
  if (dest == NULL || src == NULL)
  {
    OvLog::log(OvLog::Normal, "OvUtil::stripQuotes: given a null text");
    return false;
  }
  size_t len = strlen(src);
  // Room is demanded for the text with its quotes, even if they are about to go: "ab" in quotes is
  // 4 characters and needs a destLen of 5, although only 3 bytes get written.
  if (destLen < len + 1)
  {
    OvLog::log(OvLog::Normal,
               "OvUtil::stripQuotes: destLen isn't long enough to fit copy its "
               "%d should be %d",
               static_cast<int>(destLen), static_cast<int>(len + 1));
    return false;
  }
  // The length test keeps a lone quote character from serving as both the opening and the closing
  // one. A pair with nothing between them becomes the empty text.
  if (len > 1 && src[0] == '"' && src[len - 1] == '"')
  {
    memcpy(dest, src + 1, len - 2);
    dest[len - 2] = '\0';
  }
  else
  {
    memcpy(dest, src, len + 1);
  }
  return true;
}

void OvUtil::lowerCaseCopy(char *dest, const char *src, size_t maxLen)
{
  if (dest == NULL)
    return;
  size_t i = 0;
  if (src != NULL)
  {
    for (; i < maxLen && src[i] != '\0'; i++)
      dest[i] = static_cast<char>(tolower(static_cast<unsigned char>(src[i])));
  }
  // With a null src the index is still zero here, so dest becomes the empty text.
  dest[i] = '\0';
}

void OvUtil::backslashBlanks(char *dest, const char *src, size_t maxLen)
{
  if (dest == NULL)
    return;
  size_t j = 0;
  if (src != NULL)
  {
    for (size_t i = 0; src[i] != '\0' && j < maxLen; i++)
    {
      // Only the space character gets a backslash, so "a b" grows from 3 to 4 characters; tabs are
      // copied as they are.
      if (src[i] == ' ')
        dest[j++] = '\\';
      dest[j++] = src[i];
    }
  }
  dest[j] = '\0';
}

void OvUtil::functorPrintf(OvFunctor1<const char *> *functor,
                           const char *format, ...)
{
  if (functor == NULL || format == NULL)
  {
    OvLog::log(OvLog::Normal,
               "OvUtil::functorPrintf: given a null functor or format");
    return;
  }
  char buf[10000];
  va_list ap;
  va_start(ap, format);
  // Output beyond 9998 characters is cut without notice.
  vsnprintf(buf, sizeof(buf) - 1, format, ap);
  va_end(ap);
  buf[sizeof(buf) - 1] = '\0';
  // The text lives in this call's stack buffer, so a functor that needs it later has to copy it.
  functor->invoke(buf);
}

void OvUtil::writeToFile(const char *str, FILE *file)
{
  if (str == NULL || file == NULL)
    return;
  fputs(str, file);
}

// --- Paths ---

void OvUtil::appendSlash(char *path, size_t pathLength)
{
  if (path == NULL || pathLength < 2)
    return;
  size_t len = strlen(path);
  // Two bytes must be free, for the slash and the terminator: with pathLength 5, "abc" becomes
  // "abc/" while "abcd" stays unchanged. The earlier test for less than 2 keeps this unsigned
  // subtraction from wrapping.
  if (len > pathLength - 2)
    return;
  if (len > 0 && isSeparator(path[len - 1]))
    return;
  path[len] = '/';
  path[len + 1] = '\0';
}

void OvUtil::appendSlash(std::string &path)
{
  // An empty path does not count as ending in a separator, so it becomes "/".
  if (!path.empty() && isSeparator(path[path.size() - 1]))
    return;
  path += SEPARATOR_STRING;
}

void OvUtil::toForwardSlashes(char *path, size_t pathLength)
{
  if (path == NULL)
    return;
  for (size_t i = 0; i < pathLength && path[i] != '\0'; i++)
    if (path[i] == '\\')
      path[i] = '/';
}

void OvUtil::toBackSlashes(char *path, size_t pathLength)
{
  if (path == NULL)
    return;
  for (size_t i = 0; i < pathLength && path[i] != '\0'; i++)
    if (path[i] == '/')
      path[i] = '\\';
}

void OvUtil::fixSlashes(char *path, size_t pathLength)
{
  toForwardSlashes(path, pathLength);
}

void OvUtil::fixSlashes(std::string &path)
{
  for (size_t i = 0; i < path.size(); i++)
    if (path[i] == '\\')
      path[i] = '/';
}

void OvUtil::joinDirectories(char *dest, size_t destLength,
                             const char *baseDir, const char *insideDir)
{
  if (dest == NULL || destLength == 0)
    return;
  if (baseDir == NULL)
    baseDir = "";
  if (insideDir == NULL)
    insideDir = "";
  // For "/a" and "b\c" the steps give "/a/", then "/a/b\c/", and finally "/a/b/c/". A null or
  // empty baseDir also receives its slash, which makes the result start at the root.
  strncpy(dest, baseDir, destLength - 1);
  // strncpy writes no terminator when the source fills the whole space.
  dest[destLength - 1] = '\0';
  appendSlash(dest, destLength);
  strncat(dest, insideDir, destLength - 1 - strlen(dest));
  appendSlash(dest, destLength);
  fixSlashes(dest, destLength);
}

bool OvUtil::getDirectory(const char *fileName, char *dest, size_t destLength)
{
  if (isStrEmpty(fileName) || dest == NULL || destLength == 0)
  {
    OvLog::log(OvLog::Normal, "OvUtil: getDirectory, bad setup");
    return false;
  }
  strncpy(dest, fileName, destLength - 1);
  dest[destLength - 1] = '\0';
  fixSlashes(dest, destLength);
  // "/etc/x" gives "/etc". A name without a slash gives the empty text, and so does one directly
  // below the root, such as "/x".
  char *lastSlash = strrchr(dest, '/');
  if (lastSlash != NULL)
    *lastSlash = '\0';
  else
    dest[0] = '\0';
  return true;
}

bool OvUtil::getFileName(const char *fileName, char *dest, size_t destLength)
{
  if (isStrEmpty(fileName) || dest == NULL || destLength == 0)
  {
    OvLog::log(OvLog::Normal, "OvUtil: getFileName, bad setup");
    return false;
  }
  // The full name is searched before anything is cut to destLength, so a long directory part takes
  // no room from the file name. A name ending in a slash gives an empty result.
  std::string name(fileName);
  fixSlashes(name);
  std::string::size_type lastSlash = name.rfind('/');
  const char *part =
      lastSlash == std::string::npos ? name.c_str() : name.c_str() + lastSlash + 1;
  strncpy(dest, part, destLength - 1);
  dest[destLength - 1] = '\0';
  return true;
}

std::list<std::string> OvUtil::splitFileName(const char *fileName)
{
  std::list<std::string> split;
  if (fileName == NULL)
    return split;

  size_t len = strlen(fileName);
  size_t start = 0;
  bool justSeparated = false;
  // The loop runs one step past the last character so that the end of the text closes the final
  // component. "a//b/" yields "a" and "b", while a leading slash yields an empty first component.
  for (size_t end = 0; end <= len; end++)
  {
    bool atEnd = end == len;
    if (!atEnd && fileName[end] != '/')
    {
      justSeparated = false;
      continue;
    }
    if (justSeparated)
    {
      // A run of separators, or a trailing one, adds no component.
      start = end + 1;
      continue;
    }
    size_t compLen = end - start;
    if (compLen > MAX_COMPONENT_LENGTH)
    {
      OvLog::log(OvLog::Normal,
                 "OvUtil::splitFileName: some directory or file too long");
      compLen = MAX_COMPONENT_LENGTH;
    }
    split.push_back(std::string(fileName + start, compLen));
    start = end + 1;
    justSeparated = true;
  }
  return split;
}

// Finds the real spelling of a relative path by reading one directory per component and comparing
// without regard to case. The result grows as components match, so after a false return it may
// hold only the first part of the path and must not be used.
bool OvUtil::matchCase(const char *baseDir, const char *fileName, char *result,
                       size_t resultLen)
{
  if (result != NULL && resultLen > 0)
    result[0] = '\0';
  if (baseDir == NULL || result == NULL || resultLen == 0)
  {
    OvLog::log(OvLog::Normal,
               "OvUtil::matchCase: bad setup (null base or no room for result)");
    return false;
  }

  std::list<std::string> split = splitFileName(fileName);

  DIR *dir = opendir(baseDir);
  if (dir == NULL)
  {
    OvLog::log(OvLog::Normal, "OvUtil: No such directory '%s' for base",
               baseDir);
    return false;
  }

  std::list<std::string>::const_iterator it = split.begin();
  // One leading "." is skipped, so "./maps/x" is looked up like "maps/x".
  if (it != split.end() && *it == ".")
    ++it;
  if (it == split.end())
  {
    OvLog::log(OvLog::Normal,
               "OvUtil: No file or directory given (base = %s file = %s)",
               baseDir, fileName != NULL ? fileName : "");
    closedir(dir);
    return false;
  }

  size_t resultUsed = 0;
  for (;;)
  {
    const struct dirent *ent = NULL;
    while ((ent = readdir(dir)) != NULL)
    {
      // This passes over the "." and ".." entries but also hidden files, so a component that
      // starts with a dot is not found.
      if (ent->d_name[0] == '.')
        continue;
      if (::strcasecmp(ent->d_name, it->c_str()) == 0)
        break;
    }
    if (ent == NULL)
    {
      OvLog::log(OvLog::Normal, "OvUtil::matchCase: %s doesn't exist in %s",
                 fileName, baseDir);
      closedir(dir);
      return false;
    }

    size_t nameLen = strlen(ent->d_name);
    // The 2 stands for a slash and the terminator. It is asked for even with the first component,
    // which gets no slash, so a single name of 3 characters needs a resultLen of 5.
    if (resultUsed + 2 + nameLen > resultLen)
    {
      OvLog::log(OvLog::Normal, "OvUtil::matchCase: result not long enough");
      closedir(dir);
      return false;
    }
    if (resultUsed > 0)
      result[resultUsed++] = '/';
    // The terminator is copied along, which keeps result a complete string for the opendir further
    // down.
    memcpy(result + resultUsed, ent->d_name, nameLen + 1);
    resultUsed += nameLen;

    ++it;
    // The directory may be closed only after the copy, because ent points into storage that
    // belongs to the stream.
    closedir(dir);
    if (it == split.end())
      return true;

    // The two parts are joined as they stand, so for a path of several components baseDir must
    // already end in a slash.
    std::string next(baseDir);
    next += result;
    dir = opendir(next.c_str());
    if (dir == NULL)
    {
      OvLog::log(OvLog::Normal, "OvUtil::matchCase: Error going into %s",
                 result);
      return false;
    }
  }
}

// --- Files ---

FILE *OvUtil::fopen(const char *path, const char *mode, bool closeOnExec)
{
  if (path == NULL || mode == NULL)
    return NULL;
  FILE *file = ::fopen(path, mode);
  if (file != NULL)
    setFileCloseOnExec(file, closeOnExec);
  return file;
}

int OvUtil::open(const char *pathname, int flags, bool closeOnExec)
{
  if (pathname == NULL)
  {
    // Reports the error the system call itself would give for a bad address, so callers can treat
    // it like a failed open.
    errno = EFAULT;
    return -1;
  }
  // No mode is passed in this form; flags containing O_CREAT belong with the overload that takes
  // one.
  int fd = ::open(pathname, flags);
  // After a failed open this receives -1 and returns before making a system call, so errno still
  // holds the cause.
  setFileCloseOnExec(fd, closeOnExec);
  return fd;
}

int OvUtil::open(const char *pathname, int flags, mode_t mode, bool closeOnExec)
{
  if (pathname == NULL)
  {
    errno = EFAULT;
    return -1;
  }
  int fd = ::open(pathname, flags, mode);
  setFileCloseOnExec(fd, closeOnExec);
  return fd;
}

int OvUtil::createFile(const char *pathname, mode_t mode, bool closeOnExec)
{
  if (pathname == NULL)
  {
    errno = EFAULT;
    return -1;
  }
  int fd = ::creat(pathname, mode);
  setFileCloseOnExec(fd, closeOnExec);
  return fd;
}

FILE *OvUtil::openPipe(const char *command, const char *type, bool closeOnExec)
{
  if (command == NULL || type == NULL)
    return NULL;
  // A stream from popen has to be closed with pclose, which also waits for the command to end.
  FILE *pipe = popen(command, type);
  if (pipe != NULL)
    setFileCloseOnExec(pipe, closeOnExec);
  return pipe;
}

void OvUtil::setFileCloseOnExec(int fd, bool closeOnExec)
{
  // 0 is standard input, never ours to change; below that is no descriptor.
  if (fd <= 0)
    return;
  // The present flags are read first so that only the close-on-exec bit changes.
  int flags = fcntl(fd, F_GETFD);
  if (flags < 0)
  {
    OvLog::log(OvLog::Normal,
               "OvUtil::setFileCloseOnExec: Cannot use F_GETFD in fnctl on fd %d",
               fd);
    return;
  }
  if (closeOnExec)
    flags |= FD_CLOEXEC;
  else
    flags &= ~FD_CLOEXEC;
  if (fcntl(fd, F_SETFD, flags) < 0)
  {
    OvLog::log(OvLog::Normal,
               "OvUtil::setFileCloseOnExec: Cannot use F_GETFD in fnctl on fd %d",
               fd);
  }
}

void OvUtil::setFileCloseOnExec(FILE *file, bool closeOnExec)
{
  if (file != NULL)
    setFileCloseOnExec(fileno(file), closeOnExec);
}

bool OvUtil::isReadableFile(const char *fileName)
{
  // Readability is tested by really opening the file, so the answer reflects the process's rights
  // at this moment. A null name comes back as a null stream and counts as not readable.
  FILE *file = OvUtil::fopen(fileName, "r", true);
  if (file == NULL)
    return false;
  fclose(file);
  return true;
}

long OvUtil::getFileSize(const char *fileName)
{
  if (fileName == NULL)
    return -1;
  struct stat info;
  // stat follows symbolic links, so a link reports the size of the file it leads to.
  if (stat(fileName, &info) < 0)
  {
    perror("stat");
    return -1;
  }
  // Directories, devices and pipes have no meaningful size here and give the same -1 as an error.
  if (!S_ISREG(info.st_mode))
    return -1;
  return static_cast<long>(info.st_size);
}

long OvUtil::getFileSize(const std::string &fileName)
{
  return getFileSize(fileName.c_str());
}

bool OvUtil::getStringFromFile(const char *fileName, char *str, size_t strLen)
{
  if (str == NULL || strLen == 0)
  {
    OvLog::log(OvLog::Normal,
               "OvUtil::getStringFromFile: no room given for the text of %s",
               fileName != NULL ? fileName : "");
    return false;
  }
  // Emptied before the file is opened, so str is a valid text even when that fails.
  str[0] = '\0';
  FILE *file = OvUtil::fopen(fileName, "r", true);
  if (file == NULL)
    return false;
  // fgets takes an int size; one line of a settings file is far below that.
  int size = strLen > 1000000 ? 1000000 : static_cast<int>(strLen);
  // Nothing to read, as in an empty file, still counts as success and gives the empty text.
  if (fgets(str, size, file) == NULL)
    str[0] = '\0';
  // strcspn returns the index of the first line-end character, or of the terminator if there is
  // none, so the write always lands inside the text: "on\r\n" is cut at index 2.
  str[strcspn(str, "\r\n")] = '\0';
  fclose(file);
  return true;
}

bool OvUtil::changeFileTimestamp(const char *fileName, time_t timestamp)
{
  if (isStrEmpty(fileName))
  {
    OvLog::log(OvLog::Normal, "Cannot change date on file with empty name");
    return false;
  }
  char timeBuf[500];
  timeBuf[0] = '\0';
  struct tm local;
  if (toLocalTime(&timestamp, &local))
    strftime(timeBuf, sizeof(timeBuf), "%c", &local);
  OvLog::log(OvLog::Normal, "Changing file %s modified time to %s", fileName,
             timeBuf);

  struct utimbuf times;
  times.actime = timestamp;
  times.modtime = timestamp;
  utime(fileName, &times);
  return true;
}

int OvUtil::createFileBeside(const char *target, const char *prefix,
                             std::string *nameOut)
{
  if (target == NULL || prefix == NULL || nameOut == NULL)
  {
    errno = EFAULT;
    return -1;
  }
  std::string pattern = target;
  size_t slash = pattern.find_last_of('/');
  // Keeping only the directory part puts the new file on the target's side, where a later rename
  // can replace the target in one step. "/a/b.txt" with prefix "new." gives "/a/new.XXXXXX"; a
  // target without a slash leaves just the prefix, meaning the current directory.
  pattern.erase(slash == std::string::npos ? 0 : slash + 1);
  pattern += prefix;
  pattern += "XXXXXX";
  // mkostemp overwrites the six X characters in place, so it needs a writable, terminated copy of
  // the pattern.
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  int fd = mkostemp(name.data(), O_CLOEXEC);
  *nameOut = name.data();
  // The caller owns both the descriptor and the file. mkostemp creates it readable and writable
  // for the owner only, so wider permissions must be set afterwards.
  return fd;
}

namespace
{
/// The permission bits a newly created file gets from this process: 0666
/// less the umask. The umask is read from /proc, since asking umask(2) means
/// changing it for every thread for a moment.
mode_t newFileMode()
{
  // Used when the status file cannot be opened or has no such line; the result is then 0644.
  mode_t mask = 022;
  FILE *status = OvUtil::fopen("/proc/self/status", "r", true);
  if (status != nullptr)
  {
    char line[256];
    while (fgets(line, sizeof(line), status) != nullptr)
    {
      if (strncmp(line, "Umask:", 6) == 0)
      {
        // The field is octal: 0027 is read as 027 and leads to a mode of 0640.
        mask = static_cast<mode_t>(strtol(line + 6, nullptr, 8));
        break;
      }
    }
    fclose(status);
  }
  return 0666 & ~mask;
}
} // namespace

void OvUtil::setModeForTarget(int fd, const char *target)
{
  struct stat info;
  mode_t mode;
  // The mask drops the file type bits and keeps the permissions together with the set-id and
  // sticky bits.
  if (target != NULL && stat(target, &info) == 0)
    mode = info.st_mode & 07777;
  else
    mode = newFileMode();
  // fchmod does not apply the umask, which is why newFileMode has to take it off itself.
  fchmod(fd, mode);
}

std::string OvUtil::errnoText(const char *what, const std::string &name,
                              int error)
{
  std::string text = what != NULL ? what : "";
  text += " ";
  text += name;
  text += ": ";
  text += strerror(error);
  return text;
}

std::string OvUtil::printableText(const char *text)
{
  std::string printable;
  if (text == NULL)
    return printable;
  for (const char *at = text; *at != '\0'; ++at)
  {
    // Without the conversion, bytes from 0x80 up would be negative where char is signed and be
    // escaped as control characters; this way UTF-8 text passes unchanged.
    const unsigned char c = static_cast<unsigned char>(*at);
    if (c < 0x20 || c == 0x7F)
    {
      char escaped[8];
      // A newline becomes the four characters \x0A, which fit the buffer with their terminator.
      snprintf(escaped, sizeof(escaped), "\\x%02X", c);
      printable += escaped;
    }
    else
    {
      printable += static_cast<char>(c);
    }
  }
  return printable;
}

namespace
{
// Copies every byte of in to out; on failure fills *failed and returns the
// errno of it, else 0.
int copyContents(int in, int out, const char *inName,
                 const std::string &outName, std::string *failed)
{
  char buffer[65536];
  for (;;)
  {
    ssize_t got = ::read(in, buffer, sizeof(buffer));
    if (got == 0)
      return 0;
    if (got < 0)
    {
      if (errno == EINTR)
        continue;
      // Saved at once, since building the message may itself change errno.
      int error = errno;
      *failed = OvUtil::errnoText("read", inName, error);
      return error;
    }
    ssize_t done = 0;
    // write may accept less than it was given. If it takes 4096 of 65536 bytes, the next round
    // offers the remaining 61440 from offset 4096.
    while (done < got)
    {
      ssize_t put =
          ::write(out, buffer + done, static_cast<size_t>(got - done));
      if (put < 0)
      {
        if (errno == EINTR)
          continue;
        int error = errno;
        *failed = OvUtil::errnoText("write", outName, error);
        return error;
      }
      done += put;
    }
  }
}
} // namespace

bool OvUtil::moveFile(const char *from, const char *to, std::string *errorText)
{
  // No OvLog here: the log moves its own files with this while holding its
  // lock, so failures only go back through errorText.
  if (from == NULL || to == NULL)
  {
    if (errorText != NULL)
      *errorText = "no file name";
    return false;
  }
  if (::rename(from, to) == 0)
    return true;
  // Only a move between file systems can be rescued by copying; other errors go straight back to
  // the caller.
  if (errno != EXDEV)
  {
    if (errorText != NULL)
      *errorText = errnoText("rename", std::string(from) + " to " + to, errno);
    return false;
  }

  // Across file systems: copy next to the target and rename there, so that
  // the target is still replaced in one step.
  int in = OvUtil::open(from, O_RDONLY, true);
  if (in < 0)
  {
    if (errorText != NULL)
      *errorText = errnoText("open", from, errno);
    return false;
  }
  std::string copyName;
  int out = createFileBeside(to, "OvUtil.copy.", &copyName);
  if (out < 0)
  {
    if (errorText != NULL)
      *errorText = errnoText("create", copyName, errno);
    ::close(in);
    return false;
  }

  struct stat info;
  // The copy starts out with owner-only permissions, so it takes over those of the source here.
  // Ownership and time stamps are not carried over.
  if (fstat(in, &info) == 0)
    fchmod(out, info.st_mode & 07777);

  std::string failed;
  int error = copyContents(in, out, from, copyName, &failed);
  ::close(in);
  // The data must reach the disk before the rename, or a crash could leave the target's name on an
  // incomplete file. Testing error first keeps the earliest failure as the one reported.
  if (error == 0 && fsync(out) != 0)
  {
    error = errno;
    failed = errnoText("fsync", copyName, error);
  }
  // The close stands first in the condition so that it runs even after an earlier failure; swapped
  // around, the descriptor would then stay open.
  if (::close(out) != 0 && error == 0)
  {
    error = errno;
    failed = errnoText("close", copyName, error);
  }
  if (error == 0 && ::rename(copyName.c_str(), to) != 0)
  {
    error = errno;
    failed = errnoText("rename", copyName + " to " + to, error);
  }
  // Whichever step failed, the target has not been replaced and the source still exists, so
  // removing the copy restores the starting state. The source is unlinked only beyond this point.
  if (error != 0)
  {
    ::unlink(copyName.c_str());
    if (errorText != NULL)
      *errorText = failed;
    return false;
  }
  ::unlink(from);
  return true;
}
