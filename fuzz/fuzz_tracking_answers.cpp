// The colour-blob tracking server's answers: the client's connection is one
// end of a socket pair, the target plays the server at the other. The input
// is a run of steps, each a control byte, a length (two bytes, low first,
// modulo 8192) and that many bytes, which the server sends before the step's
// robot cycle runs the client's handler. Control bit 0x80 inverts the
// coordinates from then on; bit 0x40 has the client ask the server to quit
// before the cycle.
//
// Every byte of a step is there before its cycle starts, so what the client
// reads follows from the bytes alone: a read takes what it wants when that
// much is there, and otherwise all there is, after its wait. A model kept
// here from the wire format says what each cycle must leave: the requests the
// server receives ('0' after every cycle that read a whole answer or had
// nothing outstanding, none after a failed one), the counts of the last whole
// answer (all 0 after an answer that came short or was refused, which also
// drops whatever else waited), whether blob data is offered, and every blob
// record, which must be the bytes the model holds for it.
//
// A read that comes short waits out the client's real 20 or 10 ms, so a run
// stops before its fourth such cycle.

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "OvKTRKBlob.h"
#include "OvKTRK_1_2.h"
#include "OvSocket.h"

namespace
{
const char *const TARGET = "fuzz_tracking_answers";

constexpr int CHANNELS = OvKTRK_1_2::NUM_CHANNELS;
constexpr size_t STATS = OvKTRK_1_2::STATS_SIZE;
constexpr size_t RECORD = OvKTRK_1_2::RECORD_SIZE;
constexpr long long DATA = OvKTRK_1_2::DATA_SIZE;
constexpr size_t MAX_STEPS = 32;
constexpr int MAX_SHORT_READS = 3;
constexpr std::uint8_t INVERT = 0x80;
constexpr std::uint8_t QUIT = 0x40;

/// Bytes of 6 bits stored as value + 1, taken as signed characters.
int sixBits(const std::string &bytes, size_t at, int count)
{
  int value = 0;
  for (int i = 0; i < count; ++i)
    value = value * 64 + (static_cast<signed char>(bytes[at + static_cast<size_t>(i)]) - 1);
  return value;
}

/// The client on the near end of a socket pair, as if its port had opened.
class PairedTracker : public OvKTRK_1_2
{
public:
  bool attach(OvSocket *socket)
  {
    myConnection.setSocket(socket);
    myConnection.setStatus(OvDeviceConnection::OPEN);
    return isConnected();
  }
};

/// What the client must hold after each cycle.
struct Model
{
  bool requested = false;
  bool valid = false;
  bool inverted = false;
  int counts[CHANNELS] = {};
  int indexes[CHANNELS] = {};
  /// The records of the last whole answer.
  std::string records;
  /// Sent by the server and not yet read by the client.
  std::string pending;

  void forget()
  {
    for (int c = 0; c < CHANNELS; ++c)
      counts[c] = 0;
    records.clear();
    valid = false;
  }

  /// Whether the next cycle's reads find less than they want.
  bool cycleWaits() const
  {
    if (!requested)
      return false;
    if (pending.size() < STATS)
      return true;
    long long sum = 0;
    for (int c = 0; c < CHANNELS; ++c)
    {
      const int count = sixBits(pending, 4 * static_cast<size_t>(c) + 2, 2);
      if (count < 0)
        return false;
      sum += count;
    }
    return sum * static_cast<long long>(RECORD) > static_cast<long long>(pending.size() - STATS);
  }

  /// One cycle of the handler; true when it asks for the next answer.
  bool cycle()
  {
    if (!requested)
    {
      pending.clear();
      requested = true;
      return true;
    }
    valid = false;
    if (pending.size() < STATS)
      return giveUp();
    const std::string stats = pending.substr(0, STATS);
    pending.erase(0, STATS);
    long long sum = 0;
    bool good = true;
    for (int c = 0; c < CHANNELS; ++c)
    {
      indexes[c] = sixBits(stats, 4 * static_cast<size_t>(c), 2);
      counts[c] = sixBits(stats, 4 * static_cast<size_t>(c) + 2, 2);
      good = good && counts[c] >= 0;
      sum += counts[c];
    }
    if (!good || sum * static_cast<long long>(RECORD) > DATA)
      return giveUp();
    records.clear();
    if (sum == 0)
      return true;
    const size_t wanted = static_cast<size_t>(sum) * RECORD;
    if (pending.size() < wanted)
      return giveUp();
    records = pending.substr(0, wanted);
    pending.erase(0, wanted);
    valid = true;
    return true;
  }

  bool giveUp()
  {
    pending.clear();
    forget();
    requested = false;
    return false;
  }
};

/// The far end's non-blocking writes; the bytes that went.
std::string sendAll(int fd, const std::string &bytes)
{
  size_t sent = 0;
  while (sent < bytes.size())
  {
    const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_DONTWAIT | MSG_NOSIGNAL);
    if (n <= 0)
      break;
    sent += static_cast<size_t>(n);
  }
  return bytes.substr(0, sent);
}

/// What the client sent since the last call.
std::string takeRequests(int fd)
{
  std::string requests;
  char buffer[256];
  for (;;)
  {
    const ssize_t n = ::recv(fd, buffer, sizeof(buffer), MSG_DONTWAIT);
    if (n <= 0)
      break;
    requests.append(buffer, static_cast<size_t>(n));
  }
  return requests;
}

void checkBlob(PairedTracker &tracker, const Model &model, int channel, int number, size_t step)
{
  const std::string where = "step " + std::to_string(step) + ", channel " + std::to_string(channel) +
                            ", blob " + std::to_string(number);
  OvKTRKBlob blob;
  const bool got = tracker.getBlob(channel, number, &blob);
  const int count = model.counts[channel - 1];
  const long long record = static_cast<long long>(model.indexes[channel - 1]) + number - 1;
  const bool expected = model.valid && number >= 1 && number <= count && record >= 0 &&
                        (record + 1) * static_cast<long long>(RECORD) <=
                            static_cast<long long>(model.records.size());
  if (got != expected)
    fuzz::fail(TARGET, (where + ": getBlob").c_str(), expected ? "true" : "false", got ? "true" : "false");
  if (!got)
    return;
  const size_t at = static_cast<size_t>(record) * RECORD;
  int values[7];
  values[0] = sixBits(model.records, at, 4);
  for (int i = 1; i < 7; ++i)
    values[i] = sixBits(model.records, at + 2 + 2 * static_cast<size_t>(i), 2);
  if (model.inverted)
    for (int i = 1; i < 7; ++i)
      values[i] = 1 - values[i];
  const int read[7] = {blob.getArea(), blob.getXCG(), blob.getYCG(), blob.getLeft(),
                       blob.getRight(), blob.getTop(), blob.getBottom()};
  for (int i = 0; i < 7; ++i)
    if (read[i] != values[i])
      fuzz::fail(TARGET, (where + ": value " + std::to_string(i)).c_str(), std::to_string(values[i]),
                 std::to_string(read[i]));
}

void check(PairedTracker &tracker, const Model &model, size_t step)
{
  const std::string where = "step " + std::to_string(step);
  if (tracker.isBlobDataValid() != model.valid)
    fuzz::fail(TARGET, (where + ": blob data offered").c_str(), model.valid ? "yes" : "no",
               model.valid ? "no" : "yes");
  if (tracker.getNumBlobs(0) != -1 || tracker.getNumBlobs(CHANNELS + 1) != -1)
    fuzz::fail(TARGET, (where + ": count of a channel out of range").c_str(), "-1", "another");
  for (int channel = 1; channel <= CHANNELS; ++channel)
  {
    const int count = tracker.getNumBlobs(channel);
    if (count != model.counts[channel - 1])
      fuzz::fail(TARGET, (where + ": count of channel " + std::to_string(channel)).c_str(),
                 std::to_string(model.counts[channel - 1]), std::to_string(count));
    // A count is only offered with the whole answer it belongs to.
    if (count != 0 && !model.valid)
      fuzz::fail(TARGET, (where + ": a count without its records").c_str(), "0", std::to_string(count));
    for (int number = 0; number <= count + 1; ++number)
      checkBlob(tracker, model, channel, number, step);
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
  int fds[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0)
    return 0;
  const int server = fds[1];
  // Declared before the client, which reads through it to the end.
  OvSocket socket;
  if (!socket.adoptDescriptor(fds[0], true) || !socket.setNonBlock())
  {
    ::close(fds[0]);
    ::close(server);
    return 0;
  }
  {
    PairedTracker tracker;
    if (!tracker.attach(&socket))
      fuzz::fail(TARGET, "the paired connection", "open", "not open");
    Model model;
    fuzz::Input input(data, size);
    int shortReads = 0;
    for (size_t step = 0; step < MAX_STEPS && !input.empty(); ++step)
    {
      const std::uint8_t control = input.u8();
      const std::string bytes = input.bytes(input.u16() % 8192);
      model.pending += sendAll(server, bytes);
      if (model.cycleWaits() && ++shortReads > MAX_SHORT_READS)
        break;
      if ((control & INVERT) != 0 && !model.inverted)
      {
        tracker.invert();
        model.inverted = true;
      }
      std::string expected;
      if ((control & QUIT) != 0)
      {
        if (!tracker.requestQuit())
          fuzz::fail(TARGET, "the quit request", "sent", "not sent");
        expected += '1';
      }
      tracker.ktrkHandler();
      if (model.cycle())
        expected += '0';
      const std::string requests = takeRequests(server);
      if (requests != expected)
        fuzz::fail(TARGET, ("step " + std::to_string(step) + ": the requests").c_str(), expected, requests);
      check(tracker, model, step);
    }
  }
  ::close(server);
  return 0;
}
