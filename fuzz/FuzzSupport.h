#ifndef TOLVANE_FUZZ_FUZZSUPPORT_H
#define TOLVANE_FUZZ_FUZZSUPPORT_H

// What the fuzz targets share: a quiet log, a private scratch folder, a
// reader that takes typed fields off the input, the input cut into packets,
// a connected socket pair, and the failure of an invariant.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class OvNetPacket;

namespace fuzz
{
/// Silences the library log (FUZZ_LOG=1 keeps it, for a reproduction) and
/// ignores SIGPIPE. Call once, from LLVMFuzzerInitialize or the first input.
void quietStart();

/// A folder of this process under TMPDIR, made on first use and removed by
/// exit handlers (which libFuzzer may skip: scripts/fuzz.sh removes its
/// TMPDIR).
const std::string &scratchDir();
/// scratchDir() + "/" + name.
std::string scratchPath(const char *name);
bool writeFile(const std::string &path, const std::string &bytes);
/// The bytes of a file; empty when it cannot be read.
std::string readFile(const std::string &path);

/// The bytes as two lowercase hex digits each, every byte followed by a
/// space, for the messages of fail.
std::string hex(const std::string &bytes);

/// Prints what differed and aborts, so the fuzzer keeps the input.
[[noreturn]] void fail(const char *target, const char *what,
                       const std::string &expected, const std::string &actual);

/// Takes fields off the front of the input; past the end every field is 0
/// or empty.
class Input
{
public:
  Input(const std::uint8_t *data, size_t size) : myData(data), mySize(size) {}

  bool empty() const { return myPos >= mySize; }
  size_t remaining() const { return mySize - myPos; }
  std::uint8_t u8();
  /// Low byte first.
  std::uint16_t u16();
  /// At most length bytes.
  std::string bytes(size_t length);
  /// Bytes up to the next separator (which is consumed) or the end.
  std::string until(char separator);
  std::string rest();

private:
  const std::uint8_t *myData;
  size_t mySize;
  size_t myPos = 0;
};

/// One packet of the input: command and data bytes.
struct PacketRecord
{
  std::uint16_t command = 0;
  std::string data;
};

/// Cuts the input into packet records: command (2 bytes, low first), data
/// length (2 bytes, low first) and that many data bytes (fewer at the end).
/// Data longer than a packet holds is cut. At most maxRecords records.
std::vector<PacketRecord> packetRecords(Input &input, size_t maxRecords = 4096);

/// A finished network packet of the record, checksum included.
void fillPacket(const PacketRecord &record, OvNetPacket *packet);
/// The wire bytes of a finished packet of the record.
std::string wireBytes(const PacketRecord &record);

/// A connected pair of stream sockets of this process. The far end stands
/// for the peer: the target writes the peer's bytes into it and drains what
/// the code under test answers.
class SocketPair
{
public:
  SocketPair();
  ~SocketPair();
  SocketPair(const SocketPair &) = delete;
  SocketPair &operator=(const SocketPair &) = delete;

  bool ok() const { return myNear >= 0 && myFar >= 0; }
  /// The end the code under test takes over; -1 once released.
  int nearEnd() const { return myNear; }
  /// The code under test now owns (and closes) the near end.
  void releaseNear() { myNear = -1; }

  /// Writes what fits of bytes from offset on without waiting; the new
  /// offset.
  size_t writeSome(const std::string &bytes, size_t offset);
  /// Reads and drops whatever the near end sent.
  void drain();
  /// The peer sends nothing more.
  void shutdownWrite();

private:
  int myNear = -1;
  int myFar = -1;
};
} // namespace fuzz

#endif // TOLVANE_FUZZ_FUZZSUPPORT_H
