#include "LogCapture.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace
{
// Guards ourCurrent and the lines of the capture it points to. The hook may
// run on any thread, also while the capture is being destroyed, so it looks
// the capture up under this lock instead of holding on to it.
std::mutex ourCaptureMutex;
LogCapture *ourCurrent = nullptr;

const char *const ENV_LEVEL = "OVLOG_LEVEL";

// Saves OVLOG_LEVEL and unsets it; gives it back on destruction.
class EnvLevelSaver
{
public:
  EnvLevelSaver()
  {
    const char *value = getenv(ENV_LEVEL);
    myHad = value != nullptr;
    if (myHad)
      myValue = value;
    unsetenv(ENV_LEVEL);
  }
  ~EnvLevelSaver()
  {
    if (myHad)
      setenv(ENV_LEVEL, myValue.c_str(), 1);
  }

private:
  bool myHad = false;
  std::string myValue;
};
} // namespace

LogCapture::LogCapture(int level)
{
  {
    std::lock_guard<std::mutex> guard(ourCaptureMutex);
    if (ourCurrent != nullptr)
    {
      fprintf(stderr, "LogCapture: a second capture was made while one is "
                      "alive; the two would share the one log hook.\n");
      abort();
    }
    ourCurrent = this;
  }

  const char *value = getenv(ENV_LEVEL);
  myHadEnvLevel = value != nullptr;
  if (myHadEnvLevel)
    myEnvLevel = value;
  unsetenv(ENV_LEVEL);

  captureAt(level);
}

LogCapture::~LogCapture()
{
  restoreDefaultLog();
  if (myHadEnvLevel)
    setenv(ENV_LEVEL, myEnvLevel.c_str(), 1);
  else
    unsetenv(ENV_LEVEL);

  std::lock_guard<std::mutex> guard(ourCaptureMutex);
  ourCurrent = nullptr;
}

void LogCapture::restoreDefaultLog()
{
  EnvLevelSaver saver;
  OvLog::ourMutex.lock();
  OvLog::init(OvLog::StdOut, OvLog::Normal, "", false, false, false);
  OvLog::wendrelPrint = nullptr;
  OvLog::ourWendrelStream = -1;
  OvLog::ourUseFennBehavior = false;
  OvLog::ourFennLogSize = 0;
  OvLog::ourFennPrefix[0] = '\0';
  OvLog::ourMutex.unlock();
}

void LogCapture::captureAt(int level)
{
  // init clears the hook; setting both under the log's own lock keeps log
  // calls on other threads from slipping in between and being dropped.
  OvLog::ourMutex.lock();
  OvLog::ourUseFennBehavior = false;
  OvLog::ourFennLogSize = 0;
  OvLog::ourFennPrefix[0] = '\0';
  OvLog::init(OvLog::Wendrel, level, "", false, false, false);
  OvLog::ourWendrelStream = -1;
  OvLog::wendrelPrint = &LogCapture::hook;
  OvLog::ourMutex.unlock();
}

void LogCapture::setLevel(int level)
{
  EnvLevelSaver saver;
  captureAt(level);
}

void LogCapture::hook(int, const char *line)
{
  std::lock_guard<std::mutex> guard(ourCaptureMutex);
  if (ourCurrent != nullptr)
    ourCurrent->myLines.emplace_back(line != nullptr ? line : "");
}

std::vector<std::string> LogCapture::lines() const
{
  std::lock_guard<std::mutex> guard(ourCaptureMutex);
  return myLines;
}

std::string LogCapture::text() const
{
  std::lock_guard<std::mutex> guard(ourCaptureMutex);
  std::string joined;
  for (size_t i = 0; i < myLines.size(); ++i)
  {
    if (i > 0)
      joined += '\n';
    joined += myLines[i];
  }
  return joined;
}

bool LogCapture::contains(const std::string &substring) const
{
  return count(substring) > 0;
}

size_t LogCapture::count(const std::string &substring) const
{
  std::lock_guard<std::mutex> guard(ourCaptureMutex);
  size_t found = 0;
  for (const std::string &line : myLines)
    if (line.find(substring) != std::string::npos)
      ++found;
  return found;
}

void LogCapture::clear()
{
  std::lock_guard<std::mutex> guard(ourCaptureMutex);
  myLines.clear();
}
