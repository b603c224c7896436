#include "OvLogFileConnection.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "OvLog.h"
#include "OvUtil.h"

namespace
{

const char *const LOG_HEADER = "// Quendor log file";
const char *const POSE_HEADER = "// Robot position";
const char *const NAME_HEADER = "// Robot name";

// Header lines are looked at up to this many characters.
constexpr size_t HEADER_LINE_LENGTH = 99;
// Packet lines are kept up to this many characters: enough for the longest
// packet (258 numbers of up to three digits with separators). The rest of a
// longer line is read and dropped, never taken as a line of its own.
constexpr size_t PACKET_LINE_LENGTH = 4095;

// Reads one line (without its end) and keeps its first keep characters;
// false at the end of the file with nothing read.
bool readLine(FILE *file, std::string &line, size_t keep)
{
  line.clear();
  int c = 0;
  bool readAny = false;
  while ((c = std::fgetc(file)) != EOF)
  {
    readAny = true;
    if (c == '\n')
      break;
    if (line.size() < keep)
      line += static_cast<char>(c);
  }
  return readAny;
}

bool beginsWith(const std::string &line, const char *prefix)
{
  return line.compare(0, std::strlen(prefix), prefix) == 0;
}

} // namespace

OvLogFileConnection::OvLogFileConnection()
{
  myStrMap[OPEN_FILE_NOT_FOUND] = "File not found.";
  myStrMap[OPEN_NOT_A_LOG_FILE] = "File is not a log file.";
}

OvLogFileConnection::~OvLogFileConnection() { closeFile(); }

void OvLogFileConnection::setLogFile(const char *fileName)
{
  myLogFile = (fileName != nullptr) ? fileName : "robot.log";
}

int OvLogFileConnection::open(const char *fileName)
{
  setLogFile(fileName);
  myHavePose = false;
  // Opening again starts the file afresh.
  closeFile();
  myFile = OvUtil::fopen(myLogFile.c_str(), "r", true);
  if (myFile == nullptr)
  {
    myStatus = OPEN_FAILED;
    return OPEN_FILE_NOT_FOUND;
  }

  std::string line;
  if (!readLine(myFile, line, HEADER_LINE_LENGTH) || !beginsWith(line, LOG_HEADER))
  {
    myStatus = OPEN_FAILED;
    closeFile();
    return OPEN_NOT_A_LOG_FILE;
  }

  if (readLine(myFile, line, HEADER_LINE_LENGTH))
  {
    if (beginsWith(line, POSE_HEADER))
    {
      int x = 0;
      int y = 0;
      int th = 0;
      // A pose line that does not hold three numbers gives no pose.
      if (readLine(myFile, line, HEADER_LINE_LENGTH) && std::sscanf(line.c_str(), "%d %d %d", &x, &y, &th) == 3)
      {
        myPose.setPose(x, y, th);
        myHavePose = true;
      }
    }
    else if (beginsWith(line, NAME_HEADER))
    {
      // Each word is cut to its own length; a long one never runs on into
      // the next field.
      if (readLine(myFile, line, HEADER_LINE_LENGTH))
      {
        std::string *fields[] = {&myName, &myType, &mySubType};
        const size_t lengths[] = {99, 19, 19};
        size_t at = 0;
        for (int field = 0; field < 3; field++)
        {
          at = line.find_first_not_of(" \t\r", at);
          if (at == std::string::npos)
            break;
          const size_t end = std::min(line.find_first_of(" \t\r", at), line.size());
          *fields[field] = line.substr(at, std::min(end - at, lengths[field]));
          at = end;
        }
      }
    }
  }

  myStatus = OPEN;
  return 0;
}

bool OvLogFileConnection::openSimple()
{
  const std::string fileName = myLogFile;
  return open(fileName.c_str()) == 0;
}

int OvLogFileConnection::read(char *data, unsigned int size, unsigned int /*msWait*/)
{
  if (myStatus != OPEN)
  {
    OvLog::log(OvLog::Terse, "OvLogFileConnection::read: Attempt to use port that is not open.");
    return -1;
  }
  if (myReadToggle > 0)
  {
    myReadToggle--;
  }
  else
  {
    myReadToggle = 1;
    return 0;
  }
  if (myFile == nullptr)
    return 0;

  std::string line;
  if (!readLine(myFile, line, PACKET_LINE_LENGTH))
  {
    close();
    return -1;
  }

  // Digit runs give a byte for every three digits (a shorter last group its
  // own value); everything else separates them.
  unsigned int count = 0;
  size_t i = 0;
  while (i < line.size() && count < size)
  {
    if (!std::isdigit(static_cast<unsigned char>(line[i])))
    {
      i++;
      continue;
    }
    int value = 0;
    int digits = 0;
    while (i < line.size() && digits < 3 && std::isdigit(static_cast<unsigned char>(line[i])))
    {
      value = value * 10 + (line[i] - '0');
      digits++;
      i++;
    }
    data[count++] = static_cast<char>(value % 256);
  }
  return static_cast<int>(count);
}

int OvLogFileConnection::write(const char * /*data*/, unsigned int size) { return static_cast<int>(size); }

bool OvLogFileConnection::close()
{
  myStatus = CLOSED;
  closeFile();
  return true;
}

void OvLogFileConnection::closeFile()
{
  if (myFile != nullptr)
    std::fclose(myFile);
  myFile = nullptr;
}

const char *OvLogFileConnection::getOpenMessage(int messageNumber)
{
  const auto found = myStrMap.find(messageNumber);
  return found != myStrMap.end() ? found->second.c_str() : "";
}

OvTime OvLogFileConnection::getTimeRead(int /*index*/) { return OvTime(); }
