/*
 * Shared plumbing for the fuzz programs: raw input is cut into fields and packet records, records
 * become finished packets or wire bytes, and a socket pair carries bytes between two ends driven
 * from one thread. Reading past the end of an input gives zeros or shorter strings rather than an
 * error, so arbitrary bytes still decode to something. The scratch directory is made on first use
 * and removed at normal exit.
 */
#include "FuzzSupport.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "OvLog.h"
#include "OvNetPacket.h"

namespace fuzz
{
namespace
{
std::string ourScratchDir;

void removeScratchDir()
{
  if (ourScratchDir.empty())
    return;
  std::error_code error;
  // The error_code overload keeps a failed removal from throwing inside an exit handler.
  std::filesystem::remove_all(ourScratchDir, error);
}
} // namespace

void quietStart()
{
  static bool started = false;
  if (started)
    return;
  started = true;
  // With the signal ignored, writing to a closed peer fails with an error instead of ending the
  // process.
  signal(SIGPIPE, SIG_IGN);
  const char *keep = getenv("FUZZ_LOG");
  if (keep == nullptr || keep[0] != '1')
    OvLog::init(OvLog::None, OvLog::Terse);
}

const std::string &scratchDir()
{
  if (ourScratchDir.empty())
  {
    const char *tmp = getenv("TMPDIR");
    std::string pattern = std::string((tmp != nullptr && tmp[0] != '\0') ? tmp : "/tmp") +
                          "/tolvane-fuzz-XXXXXX";
    // mkdtemp() replaces the X characters in place, so it needs a writable, zero-terminated copy.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (mkdtemp(buffer.data()) == nullptr)
    {
      perror("mkdtemp");
      abort();
    }
    ourScratchDir = buffer.data();
    // abort() skips exit handlers, so a run ended by fail() leaves its scratch files behind.
    atexit(removeScratchDir);
  }
  return ourScratchDir;
}

std::string scratchPath(const char *name)
{
  return scratchDir() + "/" + name;
}

bool writeFile(const std::string &path, const std::string &bytes)
{
  FILE *file = fopen(path.c_str(), "wb");
  if (file == nullptr)
    return false;
  bool ok = fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // fclose() is called first so that the file is closed even after a short write. It also flushes,
  // so its result counts as part of the write.
  return fclose(file) == 0 && ok;
}

std::string readFile(const std::string &path)
{
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in),
                     std::istreambuf_iterator<char>());
}

std::string hex(const std::string &bytes)
{
  static const char digits[] = "0123456789abcdef";
  std::string text;
  for (unsigned char c : bytes)
  {
    text += digits[c >> 4];
    text += digits[c & 15];
    text += ' ';
  }
  return text;
}

void fail(const char *target, const char *what, const std::string &expected,
          const std::string &actual)
{
  fprintf(stderr,
          "\n%s: %s\n--- expected (%zu bytes) ---\n%s\n--- actual (%zu bytes) "
          "---\n%s\n--- end ---\n",
          target, what, expected.size(), expected.c_str(), actual.size(),
          actual.c_str());
  fflush(stderr);
  abort();
}

std::uint8_t Input::u8()
{
  return empty() ? 0 : myData[myPos++];
}

std::uint16_t Input::u16()
{
  // Two statements fix the order of the reads, which a single expression would not. Bytes 34 12
  // give 0x1234; a lone last byte 34 gives 0x0034.
  std::uint16_t low = u8();
  std::uint16_t high = u8();
  return static_cast<std::uint16_t>(low | (high << 8));
}

std::string Input::bytes(size_t length)
{
  length = std::min(length, remaining());
  std::string text(reinterpret_cast<const char *>(myData + myPos), length);
  myPos += length;
  return text;
}

std::string Input::until(char separator)
{
  std::string text;
  while (!empty())
  {
    char c = static_cast<char>(myData[myPos++]);
    // The separator is consumed but not returned: "ab;cd" split at ';' gives "ab" and leaves "cd".
    if (c == separator)
      break;
    text += c;
  }
  return text;
}

std::string Input::rest()
{
  return bytes(remaining());
}

std::vector<PacketRecord> packetRecords(Input &input, size_t maxRecords)
{
  const size_t maxData = OvNetPacket::MAX_LENGTH - OvNetPacket::HEADER_LENGTH -
                         OvNetPacket::FOOTER_LENGTH;
  std::vector<PacketRecord> records;
  while (!input.empty() && records.size() < maxRecords)
  {
    PacketRecord record;
    record.command = input.u16();
    size_t length = input.u16();
    // Data beyond a packet's room is not skipped: the bytes left over are read as the next
    // record's command and length.
    record.data = input.bytes(std::min(length, maxData));
    records.push_back(record);
  }
  return records;
}

void fillPacket(const PacketRecord &record, OvNetPacket *packet)
{
  packet->empty();
  packet->setCommand(record.command);
  packet->dataToBuf(record.data.data(), static_cast<int>(record.data.size()));
  packet->finalizePacket();
  packet->resetRead();
}

std::string wireBytes(const PacketRecord &record)
{
  OvNetPacket packet;
  fillPacket(record, &packet);
  // The length is given explicitly because packets may hold zero bytes.
  return std::string(packet.getBuf(), packet.getLength());
}

SocketPair::SocketPair()
{
  int fds[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0)
    return;
  myNear = fds[0];
  myFar = fds[1];
  // Keeps far-end calls from waiting for a client that runs on the same thread.
  fcntl(myFar, F_SETFL, fcntl(myFar, F_GETFL) | O_NONBLOCK);
}

SocketPair::~SocketPair()
{
  if (myNear >= 0)
    close(myNear);
  if (myFar >= 0)
    close(myFar);
}

size_t SocketPair::writeSome(const std::string &bytes, size_t offset)
{
  while (offset < bytes.size())
  {
    ssize_t wrote = send(myFar, bytes.data() + offset, bytes.size() - offset,
                         MSG_NOSIGNAL | MSG_DONTWAIT);
    // A full buffer ends the loop just as an error does; the caller resumes from the returned
    // offset.
    if (wrote <= 0)
      break;
    offset += static_cast<size_t>(wrote);
  }
  return offset;
}

void SocketPair::drain()
{
  char buffer[65536];
  // Ends once nothing is waiting or the near end has closed.
  while (recv(myFar, buffer, sizeof(buffer), MSG_DONTWAIT) > 0)
  {
  }
}

void SocketPair::shutdownWrite()
{
  // Closes the writing half only: the near end sees end of file after the queued bytes, and
  // drain() can still receive.
  shutdown(myFar, SHUT_WR);
}
} // namespace fuzz
