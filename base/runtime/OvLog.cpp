/*
 * Formats messages into single lines and sends them to one chosen output, with an optional copy to
 * standard output. A call to log passes the level test, takes ourMutex, builds the line, writes it
 * and may then rotate the files. init picks the output under the same mutex. init and the rotation
 * report through logNoLock, because the mutex is already held there.
 */
#include "OvLog.h"

#include <cctype>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "OvUtil.h"

// Constructed ahead of the other static objects of the process, so that
// constructors of statics elsewhere may already log.
OvMutex OvLog::ourMutex __attribute__((init_priority(101)));

// With these start values a message logged before init takes the printf branch of writeLine, as
// ourFP is still null.
int OvLog::ourType = OvLog::StdOut;
// Atomic because log and logNoLock read it without holding the mutex.
std::atomic<int> OvLog::ourLevel{OvLog::Normal};
FILE *OvLog::ourFP = nullptr;
char OvLog::ourFileName[OvLog::NAME_BUFFER_SIZE] = "";
bool OvLog::ourLoggingTime = false;
bool OvLog::ourAlsoPrint = false;
size_t OvLog::ourCharsLogged = 0;
void (*OvLog::wendrelPrint)(int, const char *) = nullptr;
int OvLog::ourWendrelStream = -1;
bool OvLog::ourUseFennBehavior = false;
size_t OvLog::ourFennLogSize = 0;
char OvLog::ourFennPrefix[OvLog::NAME_BUFFER_SIZE] = "";

namespace
{
// Length of the time prefix: the first 20 characters of ctime().
const size_t TIME_PREFIX_LENGTH = 20;

// Builds the line into buf: the time prefix when asked for, then the message,
// cut so that the whole line holds at most size - 3 characters.
void buildLine(char *buf, size_t size, bool logTime, const char *format,
               va_list ap)
{
  size_t len = 0;
  buf[0] = '\0';
  if (logTime)
  {
    time_t now = time(nullptr);
    char timeBuf[64];
    if (ctime_r(&now, timeBuf) != nullptr && strlen(timeBuf) >= TIME_PREFIX_LENGTH)
    {
      // These characters run from the weekday to the space after the seconds, leaving out the year
      // and the newline that ctime_r adds.
      memcpy(buf, timeBuf, TIME_PREFIX_LENGTH);
      len = TIME_PREFIX_LENGTH;
      buf[len] = '\0';
    }
  }
  // With size 100 and the time prefix, vsnprintf gets 78 bytes, so 77 characters follow the 20 and
  // the line ends at 97. The subtraction is unsigned, so size must be above 22.
  vsnprintf(buf + len, size - 2 - len, format, ap);
}

// Opens a log file for writing, truncating it, with close-on-exec so that
// child processes do not inherit the descriptor.
FILE *openLogFile(const char *fileName)
{
  int fd = ::open(fileName, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0)
    return nullptr;
  FILE *fp = fdopen(fd, "w");
  // fdopen takes over the descriptor only when it succeeds, so on failure it is closed here.
  if (fp == nullptr)
    ::close(fd);
  return fp;
}
} // namespace

bool OvLog::moveFile(const char *from, const char *to)
{
  return OvUtil::moveFile(from, to);
}

void OvLog::writeLine(char *line, bool noLock)
{
  if (ourType == Wendrel)
  {
    if (wendrelPrint != nullptr)
      wendrelPrint(ourWendrelStream, line);
  }
  else if (ourFP != nullptr)
  {
    // The count includes the newline and feeds the rotation test in log; a negative result means
    // the write failed and is not added.
    int written = fprintf(ourFP, "%s\n", line);
    if (written > 0)
      ourCharsLogged += static_cast<size_t>(written);
    fflush(ourFP);
  }
  else if (ourType != None)
  {
    printf("%s\n", line);
    if (!noLock)
      fflush(stdout);
  }
  if (ourAlsoPrint)
    printf("%s\n", line);
}

void OvLog::log(int level, const char *format, ...)
{
  if (level > ourLevel)
    return;
  ourMutex.lock();
  char line[LINE_BUFFER_SIZE];
  va_list ap;
  va_start(ap, format);
  buildLine(line, sizeof(line), ourLoggingTime, format, ap);
  va_end(ap);
  writeLine(line, false);
  // Tested after the write, so a file can pass the limit by its last line; a size of 0 turns
  // rotation off.
  if (ourUseFennBehavior && ourFP != nullptr && ourFennLogSize > 0 &&
      ourCharsLogged > ourFennLogSize)
    rotateLogFiles();
  ourMutex.unlock();
}

void OvLog::logNoLock(int level, const char *format, ...)
{
  if (level > ourLevel)
    return;
  char line[NOLOCK_LINE_BUFFER_SIZE];
  va_list ap;
  va_start(ap, format);
  buildLine(line, sizeof(line), ourLoggingTime, format, ap);
  va_end(ap);
  writeLine(line, true);
}

void OvLog::logPlain(int level, const char *text)
{
  // Passing the text as an argument keeps percent signs in it from being read as a format.
  log(level, "%s", text != nullptr ? text : "");
}

bool OvLog::init(int type, int level, const char *fileName, bool logTime,
                 bool alsoPrint, bool printThisCall)
{
  ourMutex.setLogName("OvLog::ourMutex");
  ourMutex.lock();

  if (ourType != File || type != File)
    close();

  if (type == StdOut)
    ourFP = stdout;
  else if (type == StdErr)
    ourFP = stderr;
  else if (type == File)
  {
    if (fileName != nullptr && fileName[0] != '\0')
    {
      if (strcmp(fileName, ourFileName) != 0)
      {
        // The new file is opened before the old one is let go, so that a
        // name that cannot be opened leaves the previous output in place.
        FILE *fp = openLogFile(fileName);
        if (fp == nullptr)
        {
          logNoLock(Terse, "OvLog::init: Could not open file %s for logging.",
                    fileName);
          ourMutex.unlock();
          return false;
        }
        // This runs while ourType still names the old output, since close only acts on a File, and
        // before ourFileName is filled, since close empties it.
        close();
        ourFP = fp;
        snprintf(ourFileName, sizeof(ourFileName), "%s", fileName);
        ourCharsLogged = 0;
      }
      else
      {
        logNoLock(Terse, "OvLog::init: Continuing to log to the same file.");
      }
    }
  }
  else if (type == Wendrel)
  {
    wendrelPrint = nullptr;
    ourWendrelStream = -1;
    ourFP = nullptr;
  }
  else if (type == None)
  {
    ourFP = nullptr;
  }

  ourType = type;
  ourLevel = level;

  const char *env = getenv("OVLOG_LEVEL");
  if (env != nullptr && env[0] != '\0')
  {
    // The environment wins over the level argument. Only the first letter counts, in either case,
    // so "verbose" sets Verbose; an unlisted letter changes nothing.
    switch (toupper(static_cast<unsigned char>(env[0])))
    {
    case 'N':
      ourLevel = Normal;
      break;
    case 'T':
      ourLevel = Terse;
      break;
    case 'V':
      ourLevel = Verbose;
      break;
    default:
      break;
    }
  }

  ourLoggingTime = logTime;
  ourAlsoPrint = alsoPrint;

  if (printThisCall)
  {
    printf("OvLog::init: ");
    switch (ourType)
    {
    case StdOut:
      printf(" StdOut\t");
      break;
    case StdErr:
      printf(" StdErr\t");
      break;
    case File:
      printf(" File(%s)\t", ourFileName);
      break;
    case Wendrel:
      printf(" Wendrel\t");
      break;
    case None:
      printf(" None\t");
      break;
    default:
      printf(" BadType\t");
      break;
    }
    switch (ourLevel)
    {
    case Terse:
      printf(" Terse\t");
      break;
    case Normal:
      printf(" Normal\t");
      break;
    case Verbose:
      printf(" Verbose\t");
      break;
    default:
      printf(" BadLevel\t");
      break;
    }
    printf(ourLoggingTime ? " Logging Time\t" : " Not logging time\t");
    printf(ourAlsoPrint ? " Also printing\n" : " Not also printing\n");
    fflush(stdout);
  }

  ourMutex.unlock();
  return true;
}

void OvLog::close()
{
  // Standard streams are left open, because the test lets only a File output through. No lock is
  // taken here; init calls this with the mutex held.
  if (ourFP != nullptr && ourType == File)
  {
    fclose(ourFP);
    ourFP = nullptr;
    ourFileName[0] = '\0';
  }
}

void OvLog::rotateLogFiles()
{
  logNoLock(Normal, "OvLog: Log filled, starting new file");
  if (ourFP != nullptr)
  {
    fclose(ourFP);
    ourFP = nullptr;
  }

  char from[NAME_BUFFER_SIZE + 16];
  char to[NAME_BUFFER_SIZE + 16];
  // Working downwards frees each target name before it is needed: log5 becomes log6, then log4
  // becomes log5. Upwards, log1 would be carried along through all the names.
  for (int i = 5; i >= 1; --i)
  {
    snprintf(from, sizeof(from), "%slog%d.txt", ourFennPrefix, i);
    snprintf(to, sizeof(to), "%slog%d.txt", ourFennPrefix, i + 1);
    // A missing file is normal while fewer than six exist.
    moveFile(from, to);
  }

  ourFP = openLogFile(ourFileName);
  if (ourFP == nullptr)
  {
    // With ourFP null and this type, writeLine falls back to printf, and log no longer tries to
    // rotate.
    ourType = StdOut;
    logNoLock(Normal, "OvLog: Couldn't reopen file '%s', failing back to stdout",
              ourFileName);
  }
  // Without this reset the next line written to the new file would trigger another rotation.
  ourCharsLogged = 0;
}
