// A replayed robot log: the input, written as a file in the scratch folder,
// is opened with OvLogFileConnection and read through a packet receiver to
// its end, each packet going on to a robot's packet handlers as a replay's
// would; then the file is opened again and replayed once more.
//
// What a read gives is known from the text: the first line must begin with
// the log's header, the second is a header line (a pose or name header takes
// the third line with it), and every further line is one packet, its bytes
// one for every run of up to three digits (the value modulo 256), at most
// the receiver's 255, from the line's first 4095 characters. Reads take a
// line and pause in turn, starting with a line; the end of the file closes
// the connection. Every packet handed over must be its line's bytes, and no
// longer than the receiver's buffer; the second replay must hand over the
// same packets.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "OvLogFileConnection.h"
#include "OvRobot.h"
#include "OvRobotPacket.h"
#include "OvRobotPacketReceiver.h"

namespace
{
const char *const TARGET = "fuzz_robot_log";

// The receiver's buffer for a line's bytes.
constexpr size_t READ_BUFFER = 255;
// A packet line is read this far.
constexpr size_t LINE_KEPT = 4095;

bool beginsWith(const std::string &line, const char *prefix)
{
  return line.compare(0, std::strlen(prefix), prefix) == 0;
}

/// The file's lines: each ends at a line break or at the end of the file.
std::vector<std::string> lines(const std::string &text)
{
  std::vector<std::string> result;
  size_t start = 0;
  while (start < text.size())
  {
    size_t end = text.find('\n', start);
    if (end == std::string::npos)
      end = text.size();
    result.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return result;
}

/// The bytes a packet line gives.
std::string lineBytes(const std::string &whole)
{
  const std::string line = whole.substr(0, LINE_KEPT);
  std::string bytes;
  size_t i = 0;
  while (i < line.size() && bytes.size() < READ_BUFFER)
  {
    if (line[i] < '0' || line[i] > '9')
    {
      ++i;
      continue;
    }
    int value = 0;
    for (int digits = 0; digits < 3 && i < line.size() && line[i] >= '0' && line[i] <= '9';
         ++digits, ++i)
      value = value * 10 + (line[i] - '0');
    bytes += static_cast<char>(value % 256);
  }
  return bytes;
}

void checkPacket(OvRobotPacket *packet, const std::string &expected, size_t line)
{
  const std::string bytes(packet->getBuf(), packet->getLength());
  if (packet->getLength() > READ_BUFFER || packet->getLength() > packet->getMaxLength())
    fuzz::fail(TARGET, "a packet longer than its buffer", "<= 255",
               std::to_string(packet->getLength()));
  if (bytes != expected)
    fuzz::fail(TARGET, ("the packet of line " + std::to_string(line) + " differs").c_str(),
               fuzz::hex(expected), fuzz::hex(bytes));
  if (packet->getReadLength() != packet->getHeaderLength())
    fuzz::fail(TARGET, "a packet was handed over with its read position moved",
               std::to_string(packet->getHeaderLength()),
               std::to_string(packet->getReadLength()));
}

/// The header's identity words: each cut to its field's length, no blanks
/// (a word may end early at a zero byte of the file).
void checkIdentity(const OvLogFileConnection &log)
{
  const struct
  {
    const char *text;
    size_t length;
  } fields[] = {{log.getRobotName(), 99}, {log.getRobotType(), 19}, {log.getRobotSubType(), 19}};
  for (const auto &field : fields)
  {
    const size_t length = std::strlen(field.text);
    if (length > field.length || std::strpbrk(field.text, " \t\r") != nullptr)
      fuzz::fail(TARGET, "a header word is too long or holds a blank",
                 "at most " + std::to_string(field.length) + " characters", field.text);
  }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
  fuzz::quietStart();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, size_t size)
{
  const std::string text(reinterpret_cast<const char *>(data), size);
  const std::string path = fuzz::scratchPath("robot.log");
  if (!fuzz::writeFile(path, text))
    return 0;

  const std::vector<std::string> all = lines(text);
  const bool isLog = !all.empty() && beginsWith(all[0], "// Quendor log file");
  // The first line, the header line and a pose or name header's line.
  size_t first = 2;
  if (all.size() > 1 &&
      (beginsWith(all[1], "// Robot position") || beginsWith(all[1], "// Robot name")))
    first = 3;
  std::vector<std::string> packets;
  for (size_t i = first; i < all.size(); ++i)
    packets.push_back(lineBytes(all[i]));

  OvLogFileConnection log;
  const int opened = log.open(path.c_str());
  if (opened != (isLog ? 0 : OvLogFileConnection::OPEN_NOT_A_LOG_FILE))
    fuzz::fail(TARGET, "open", isLog ? "0" : "not a log file", std::to_string(opened));
  OvRobotPacketReceiver receiver(&log);
  if (!isLog)
  {
    if (log.getStatus() == OvDeviceConnection::OPEN || receiver.receivePacket(0) != nullptr)
      fuzz::fail(TARGET, "a file that is no log reads", "closed", "open");
    return 0;
  }
  checkIdentity(log);
  if (log.havePose() && (all.size() < 3 || !beginsWith(all[1], "// Robot position")))
    fuzz::fail(TARGET, "a pose without a pose header", "none", "a pose");
  const bool hadPose = log.havePose();
  const OvPose pose = log.getLogPose();
  const std::string identity =
      std::string(log.getRobotName()) + " " + log.getRobotType() + " " + log.getRobotSubType();

  OvRobot robot("fuzz", true, false);
  // Line reads and pauses in turn, then the read that finds the end.
  size_t line = 0;
  for (size_t call = 0;; ++call)
  {
    const bool takesLine = call % 2 == 0;
    OvRobotPacket *packet = receiver.receivePacket(0);
    if (!takesLine || line >= packets.size() || packets[line].empty())
    {
      if (packet != nullptr)
        fuzz::fail(TARGET,
                   ("read " + std::to_string(call) + " should have given no packet").c_str(),
                   "none", fuzz::hex(std::string(packet->getBuf(), packet->getLength())));
    }
    else
    {
      if (packet == nullptr)
        fuzz::fail(TARGET, ("read " + std::to_string(call) + " gave no packet").c_str(),
                   fuzz::hex(packets[line]), "none");
      checkPacket(packet, packets[line], first + line);
      robot.handlePacket(packet);
    }
    if (takesLine && line++ >= packets.size())
      break;
    if (log.getStatus() != OvDeviceConnection::OPEN)
      fuzz::fail(TARGET, ("closed before the end, at read " + std::to_string(call)).c_str(),
                 "open", "closed");
  }
  if (log.getStatus() != OvDeviceConnection::CLOSED)
    fuzz::fail(TARGET, "the end of the file left the log open", "closed",
               std::to_string(log.getStatus()));
  char buffer[8];
  if (receiver.receivePacket(0) != nullptr || log.read(buffer, sizeof(buffer)) != -1)
    fuzz::fail(TARGET, "a closed log still reads", "-1", "data");

  // Again from the start: the same header and the same packets, whatever
  // turn the reads are at.
  if (log.open(path.c_str()) != 0)
    fuzz::fail(TARGET, "the log does not open again", "0", "not");
  const std::string again =
      std::string(log.getRobotName()) + " " + log.getRobotType() + " " + log.getRobotSubType();
  if (again != identity || log.havePose() != hadPose ||
      (hadPose && !(log.getLogPose() == pose)))
    fuzz::fail(TARGET, "the header reads differently the second time", identity, again);
  receiver.setDeviceConnection(&log);
  size_t next = 0;
  for (size_t call = 0; call < 2 * packets.size() + 4 && log.getStatus() == OvDeviceConnection::OPEN;
       ++call)
  {
    OvRobotPacket *packet = receiver.receivePacket(0);
    while (next < packets.size() && packets[next].empty())
      ++next;
    if (packet == nullptr)
      continue;
    if (next >= packets.size())
      fuzz::fail(TARGET, "the second replay gave a packet too many", "none",
                 fuzz::hex(std::string(packet->getBuf(), packet->getLength())));
    checkPacket(packet, packets[next], first + next);
    ++next;
  }
  while (next < packets.size() && packets[next].empty())
    ++next;
  if (log.getStatus() != OvDeviceConnection::CLOSED || next != packets.size())
    fuzz::fail(TARGET, "the second replay ended early", std::to_string(packets.size()),
               std::to_string(next));
  return 0;
}
