// The log's settings from a configuration, and the application-manager mode.
#include "OvLog.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "Orvo.h"
#include "OvConfig.h"
#include "OvConfigArg.h"
#include "OvPriority.h"
#include "OvUtil.h"

// These Config fields only hold what the configuration fills in. The running log uses ourType,
// ourLevel and the other plain fields, so a new value takes effect once processFile has passed it
// to init.
int OvLog::ourConfigLogType = OvLog::StdOut;
int OvLog::ourConfigLogLevel = OvLog::Normal;
char OvLog::ourConfigFileName[OvLog::NAME_BUFFER_SIZE] = "log.txt";
bool OvLog::ourConfigLogTime = false;
bool OvLog::ourConfigAlsoPrint = false;
OvGlobalRetFunctor<bool> OvLog::ourConfigProcessFileCB(&OvLog::processFile);

char OvLog::ourFennConfigLogLevel[OvLog::NAME_BUFFER_SIZE] = "Normal";
// Megabytes, not characters. The 10 stands only until fennInit replaces it with its own argument.
double OvLog::ourFennConfigLogSize = 10;
OvGlobalRetFunctor<bool> OvLog::ourFennConfigProcessFileCB(&OvLog::fennProcessFile);

namespace
{
// Characters of a limit given in megabytes.
size_t megabytesToChars(double megabytes)
{
  // A megabyte counts as 1000000 characters: 1.5 gives 1500000. Zero, a negative value or a
  // fraction below one character gives 0, which means no limit.
  double chars = floor(megabytes * 1000000);
  return chars > 0 ? static_cast<size_t>(chars) : 0;
}
} // namespace

void OvLog::addToConfig(OvConfig *config)
{
  const char *section = "LogConfig";
  config->addParam(
      OvConfigArg("LogType", &ourConfigLogType,
                  "The type of log we'll be using, 0 for StdOut, 1 for StdErr, 2 for "
                  "File (and give it a file name), 3 for wendrel (don't use that), "
                  "and 4 for None",
                  StdOut, None),
      section, OvPriority::LEVEL_ADVANCED);
  config->addParam(
      OvConfigArg("LogLevel", &ourConfigLogLevel,
                  "The level of logging to do, 0 for Terse, 1 for Normal, and 2 for "
                  "Verbose",
                  Terse, Verbose),
      section, OvPriority::LEVEL_ADVANCED);
  config->addParam(OvConfigArg("LogFileName", ourConfigFileName, "File to log to",
                               sizeof(ourConfigFileName)),
                   section, OvPriority::LEVEL_ADVANCED);
  config->addParam(
      OvConfigArg("LogTime", &ourConfigLogTime,
                  "True to prefix log messages with time and date, false not to"),
      section, OvPriority::LEVEL_ADVANCED);
  config->addParam(OvConfigArg("LogAlsoPrint", &ourConfigAlsoPrint,
                               "True to also printf the message, false not to"),
                   section, OvPriority::LEVEL_ADVANCED);
  ourConfigProcessFileCB.setName("OvLog");
  config->addProcessFileCB(&ourConfigProcessFileCB, 200);
}

bool OvLog::processFile()
{
  // All five settings are compared, so a single difference, such as level 2 against a current 1,
  // leads to a full init with the whole set.
  if (ourConfigLogType == ourType && ourConfigLogLevel == ourLevel &&
      strcmp(ourConfigFileName, ourFileName) == 0 &&
      ourConfigLogTime == ourLoggingTime && ourConfigAlsoPrint == ourAlsoPrint)
    return true;

  // Written before init, so the line still goes to the previous output and is judged by the
  // previous level.
  logNoLock(Normal, "Initializing log from config");
  return init(ourConfigLogType, ourConfigLogLevel, ourConfigFileName,
              ourConfigLogTime, ourConfigAlsoPrint, true);
}

void OvLog::fennInit(const char *prefix, int level, double logSizeMegabytes)
{
  // A null prefix counts as empty. "logs" becomes "logs/", giving "logs/log1.txt", while an empty
  // prefix gets no slash, as "/log1.txt" would lie in the root directory.
  std::string dir = (prefix != nullptr) ? prefix : "";
  if (!dir.empty() && dir.back() != '/')
    dir += "/";
  snprintf(ourFennPrefix, sizeof(ourFennPrefix), "%s", dir.c_str());

  OvConfig *config = Orvo::getConfig();
  const char *section = "Log Config";
  config->addParam(OvConfigArg("Level", ourFennConfigLogLevel,
                               "The level of logging type of log we'll be using",
                               sizeof(ourFennConfigLogLevel)),
                   section, OvPriority::LEVEL_ADVANCED,
                   "Choices:Terse;;Normal;;Verbose");
  config->addParam(
      OvConfigArg("LogFileSize", &ourFennConfigLogSize,
                  "The maximum size of the log files (6 files are rotated through), 0 "
                  "means no maximum",
                  0, 20000),
      section, OvPriority::LEVEL_ADVANCED);

  ourUseFennBehavior = true;
  ourFennConfigProcessFileCB.setName("OvLogFenn");
  config->addProcessFileCB(&ourFennConfigProcessFileCB, 210);

  // The level is mirrored as text because fennProcessFile works from the text: without this,
  // processing a file that sets no level would undo the caller's choice. A level outside the three
  // leaves the text as it was.
  if (level == Terse)
    snprintf(ourFennConfigLogLevel, sizeof(ourFennConfigLogLevel), "Terse");
  else if (level == Normal)
    snprintf(ourFennConfigLogLevel, sizeof(ourFennConfigLogLevel), "Normal");
  else if (level == Verbose)
    snprintf(ourFennConfigLogLevel, sizeof(ourFennConfigLogLevel), "Verbose");

  std::string fileName = std::string(ourFennPrefix) + "log1.txt";
  init(File, level, fileName.c_str(), true, true, true);

  // The configured value and the limit in characters are set together, so both replace the default
  // of 10; with the default argument both become 0 and the log grows without limit.
  ourFennConfigLogSize = logSizeMegabytes;
  ourFennLogSize = megabytesToChars(logSizeMegabytes);
}

// Changes only the level and the size limit and never calls init, so the output stays as it is. A
// bad level name still returns true.
bool OvLog::fennProcessFile()
{
  // log takes the same mutex, so no line written through it falls between the new limit and the
  // new level.
  ourMutex.lock();
  ourFennLogSize = megabytesToChars(ourFennConfigLogSize);
  if (OvUtil::strcasecmp(ourFennConfigLogLevel, "Terse") == 0)
    ourLevel = Terse;
  else if (OvUtil::strcasecmp(ourFennConfigLogLevel, "Verbose") == 0)
    ourLevel = Verbose;
  else if (OvUtil::strcasecmp(ourFennConfigLogLevel, "Normal") == 0)
    ourLevel = Normal;
  else
  {
    logNoLock(Normal, "OvLog: Bad log level '%s' defaulting to Normal",
              ourFennConfigLogLevel);
    ourLevel = Normal;
  }
  ourMutex.unlock();
  return true;
}
