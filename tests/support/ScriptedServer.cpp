/*
 * Runs a small protocol server inside a test process. One background thread accepts a TCP client,
 * cuts its byte stream into packets, answers the login and sends what the test has scripted; a UDP
 * socket is served alongside. Incoming packets go from readClient() or readUdp() through
 * handlePacket(), which records them and runs the callbacks without the lock. Outgoing TCP bytes
 * collect in myOut, and a byte in the wake pipe makes the thread poll for writing; UDP is sent
 * straight from the calling thread. Shared state is guarded by myMutex, which methods ending in
 * Locked expect to be held, and myCondition announces changes. Configure first, then call start();
 * stop() joins the thread.
 */
#include "ScriptedServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "md5.h"

// --- Codecs -------------------------------------------------------------------

WireWriter &WireWriter::u8(std::uint8_t value)
{
  myData.push_back(value);
  return *this;
}

// Low byte first, whatever the host's byte order: 0x0102 is written as 02 01.
WireWriter &WireWriter::u16(std::uint16_t value)
{
  myData.push_back(static_cast<unsigned char>(value & 0xff));
  myData.push_back(static_cast<unsigned char>((value >> 8) & 0xff));
  return *this;
}

WireWriter &WireWriter::u32(std::uint32_t value)
{
  for (int i = 0; i < 4; ++i)
    myData.push_back(static_cast<unsigned char>((value >> (8 * i)) & 0xff));
  return *this;
}

// The signed writers reuse the unsigned ones through a cast that keeps the bit pattern, so -1
// becomes ff here and ff ff in i16().
WireWriter &WireWriter::i8(std::int8_t value)
{
  return u8(static_cast<std::uint8_t>(value));
}

WireWriter &WireWriter::i16(std::int16_t value)
{
  return u16(static_cast<std::uint16_t>(value));
}

WireWriter &WireWriter::i32(std::int32_t value)
{
  return u32(static_cast<std::uint32_t>(value));
}

// The terminating zero is the only end mark and no length is written, so text that itself holds a
// zero byte reads back cut short at that byte.
WireWriter &WireWriter::str(const std::string &text)
{
  myData.insert(myData.end(), text.begin(), text.end());
  myData.push_back(0);
  return *this;
}

WireWriter &WireWriter::raw(const void *bytes, size_t length)
{
  const unsigned char *p = static_cast<const unsigned char *>(bytes);
  myData.insert(myData.end(), p, p + length);
  return *this;
}

WireWriter &WireWriter::raw(const std::vector<unsigned char> &bytes)
{
  myData.insert(myData.end(), bytes.begin(), bytes.end());
  return *this;
}

WireReader::WireReader(const std::vector<unsigned char> &data) : myData(data)
{
}

// Checks that length more bytes are there without consuming them. A failure sticks: once myOk is
// false, later reads return zero or empty, so a caller can read a whole layout and test ok() once
// at the end. The remaining size is compared, rather than myPos + length, because myPos never
// passes the end and the subtraction cannot wrap.
bool WireReader::take(size_t length)
{
  if (!myOk || myData.size() - myPos < length)
  {
    myOk = false;
    return false;
  }
  return true;
}

std::uint8_t WireReader::u8()
{
  if (!take(1))
    return 0;
  return myData[myPos++];
}

std::uint16_t WireReader::u16()
{
  if (!take(2))
    return 0;
  std::uint16_t v = static_cast<std::uint16_t>(myData[myPos] |
                                               (myData[myPos + 1] << 8));
  myPos += 2;
  return v;
}

// Builds the value from the low byte up, so 04 03 02 01 gives 0x01020304. With fewer than four
// bytes left it returns 0 and consumes nothing; only ok() tells that apart from a real zero.
std::uint32_t WireReader::u32()
{
  if (!take(4))
    return 0;
  std::uint32_t v = 0;
  for (int i = 0; i < 4; ++i)
    v |= static_cast<std::uint32_t>(myData[myPos + i]) << (8 * i);
  myPos += 4;
  return v;
}

std::int16_t WireReader::i16() { return static_cast<std::int16_t>(u16()); }

std::int32_t WireReader::i32() { return static_cast<std::int32_t>(u32()); }

// Reads up to the next zero byte and steps over it. Without a terminator the read fails as a whole
// instead of returning the rest of the data.
std::string WireReader::str()
{
  if (!myOk)
    return std::string();
  size_t end = myPos;
  while (end < myData.size() && myData[end] != 0)
    ++end;
  if (end == myData.size())
  {
    myOk = false;
    return std::string();
  }
  std::string s(myData.begin() + static_cast<long>(myPos),
                myData.begin() + static_cast<long>(end));
  myPos = end + 1;
  return s;
}

// All or nothing: if fewer than length bytes remain, the result is empty and the reader has
// failed.
std::vector<unsigned char> WireReader::raw(size_t length)
{
  if (!take(length))
    return std::vector<unsigned char>();
  std::vector<unsigned char> v(myData.begin() + static_cast<long>(myPos),
                               myData.begin() +
                                   static_cast<long>(myPos + length));
  myPos += length;
  return v;
}

// The length excludes the two checksum bytes, and both callers pass at least 6 bytes. For 0f 0c 08
// 00 02 01 the pair 00 02 gives 0x0002, left falls from 4 to 2, and XORing the last byte 01 gives
// 0x0003.
std::uint16_t wireChecksum(const unsigned char *bytes, size_t length)
{
  // Pairs from byte 3 on, big endian, summed; a last odd byte XORed in.
  std::uint16_t sum = 0;
  size_t i = 3;
  long left = static_cast<long>(length) - 2;
  while (left > 3)
  {
    sum = static_cast<std::uint16_t>(sum + ((bytes[i] << 8) | bytes[i + 1]));
    left -= 2;
    i += 2;
  }
  if (left > 0)
    sum = static_cast<std::uint16_t>(sum ^ bytes[i]);
  return sum;
}

// Frames data as 0f 0c, total length, command, data, checksum. The length counts the whole packet
// including the 8 bytes of framing, so two data bytes give 0a 00. It is a 16-bit field, which
// limits data to 65527 bytes; takePacket() accepts at most 32000 for the whole packet.
std::vector<unsigned char> encodePacket(std::uint16_t command,
                                        const std::vector<unsigned char> &data)
{
  size_t length = data.size() + 8;
  std::vector<unsigned char> p;
  p.reserve(length);
  p.push_back(0x0f);
  p.push_back(0x0c);
  p.push_back(static_cast<unsigned char>(length & 0xff));
  p.push_back(static_cast<unsigned char>((length >> 8) & 0xff));
  p.push_back(static_cast<unsigned char>(command & 0xff));
  p.push_back(static_cast<unsigned char>((command >> 8) & 0xff));
  p.insert(p.end(), data.begin(), data.end());
  // The sum is taken before its own two bytes are appended. It goes out high byte first, unlike
  // the length and the command.
  std::uint16_t sum = wireChecksum(p.data(), p.size());
  p.push_back(static_cast<unsigned char>(sum >> 8));
  p.push_back(static_cast<unsigned char>(sum & 0xff));
  return p;
}

// The expected answer is the 16-byte MD5 digest of key, seed and password joined in this order
// without separators. handleLogin() compares it with the 16 bytes the client sent.
std::vector<unsigned char> loginAnswer(const std::string &serverKey,
                                       const std::string &seed,
                                       const std::string &password)
{
  md5_state_t state;
  md5_init(&state);
  std::string all = serverKey + seed + password;
  md5_append(&state, reinterpret_cast<const md5_byte_t *>(all.data()),
             static_cast<int>(all.size()));
  md5_byte_t digest[16];
  md5_finish(&state, digest);
  return std::vector<unsigned char>(digest, digest + 16);
}

// --- Server -------------------------------------------------------------------

namespace
{
// Adds the flag to those already set instead of replacing them.
bool setNonBlocking(int fd)
{
  int flags = fcntl(fd, F_GETFL, 0);
  return flags >= 0 && fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

// Tells which port the kernel picked after a bind to port 0, in host byte order; 0 means the
// lookup failed.
int boundPort(int fd)
{
  struct sockaddr_in sin;
  socklen_t len = sizeof(sin);
  if (getsockname(fd, reinterpret_cast<struct sockaddr *>(&sin), &len) != 0)
    return 0;
  return ntohs(sin.sin_port);
}

// Takes the next complete packet of a TCP byte stream from pos on, skipping
// bytes that cannot start one, and moves pos past what it used. The caller
// drops the bytes before pos once, so that a long stream is split in one pass
// rather than by moving its rest after every packet.
bool takePacket(const std::vector<unsigned char> &in, size_t &pos, ScriptedPacket &out)
{
  for (;;)
  {
    while (pos + 1 < in.size() && !(in[pos] == 0x0f && in[pos + 1] == 0x0c))
      ++pos;
    // Too short to hold the length field. The last byte is kept even when it stands alone, as it
    // may be the first half of a marker split across two reads.
    if (in.size() - pos < 4)
      return false;
    // The length comes from the stream, so it is checked before use. A value that cannot be right
    // means the marker was found by chance inside other bytes: the search goes on one byte later
    // rather than skipping a bogus length.
    size_t length = in[pos + 2] | (in[pos + 3] << 8);
    if (length < 8 || length > 32000)
    {
      ++pos;
      continue;
    }
    // The packet has begun but is not complete; pos stays at its marker so that the next read can
    // finish it.
    if (in.size() - pos < length)
      return false;
    // Clears what an earlier packet left behind, since readClient() passes the same object for
    // each one.
    out = ScriptedPacket();
    out.wire.assign(in.begin() + static_cast<long>(pos),
                    in.begin() + static_cast<long>(pos + length));
    pos += length;
    out.command = static_cast<std::uint16_t>(out.wire[4] | (out.wire[5] << 8));
    out.data.assign(out.wire.begin() + 6, out.wire.end() - 2);
    std::uint16_t sum = static_cast<std::uint16_t>(
        (out.wire[length - 2] << 8) | out.wire[length - 1]);
    // A packet with a wrong checksum is still delivered, only marked, so that a test can see what
    // the client really sent.
    out.checksumOk = (sum == wireChecksum(out.wire.data(), length - 2));
    return true;
  }
}
} // namespace

ScriptedServer::ScriptedServer()
{
  std::memset(&myClientUdpAddr, 0, sizeof(myClientUdpAddr));
}

ScriptedServer::~ScriptedServer()
{
  stop();
}

void ScriptedServer::setServerKey(const std::string &key)
{
  std::lock_guard<std::mutex> lock(myMutex);
  myServerKey = key;
}

// From this call on a login must match both the name and the digest; before it, handleLogin() does
// not check them.
void ScriptedServer::setCredentials(const std::string &user,
                                    const std::string &password)
{
  std::lock_guard<std::mutex> lock(myMutex);
  myCheckCredentials = true;
  myUser = user;
  myPassword = password;
}

// A nonzero reason rejects a login before its credentials are looked at; 0 turns this off again.
void ScriptedServer::setReject(int reason, const std::string &text)
{
  std::lock_guard<std::mutex> lock(myMutex);
  myRejectReason = reason;
  myRejectText = text;
}

// Without announce the introduction names UDP port 0, and sendIntro has no effect either. The
// confirm flag answers a client's UDP introduction over TCP.
void ScriptedServer::setUdp(bool announce, bool sendIntro, bool confirm)
{
  std::lock_guard<std::mutex> lock(myMutex);
  myAnnounceUdp = announce;
  mySendUdpIntro = sendIntro;
  myConfirmUdp = confirm;
}

// Read once, in start(), so it must be set before that. It has to be a numeric IPv4 address,
// because inet_pton() resolves no host names.
void ScriptedServer::setUdpAddress(const std::string &address)
{
  std::lock_guard<std::mutex> lock(myMutex);
  myUdpAddress = address;
}

// Both keys go into the TCP introduction. The first is what the client's UDP introduction must
// carry, the second is what this server's own UDP introduction carries, so changing them after a
// client has connected makes the two sides disagree.
void ScriptedServer::setIntroKeys(std::uint32_t clientUdpKey,
                                  std::uint32_t introKey)
{
  std::lock_guard<std::mutex> lock(myMutex);
  myClientUdpKey = clientUdpKey;
  myIntroKey = introKey;
}

// Used for the introduction and again when the login is checked. Set it before the client
// connects, or a digest made from the old seed will not match.
void ScriptedServer::setSeed(const std::string &seed)
{
  std::lock_guard<std::mutex> lock(myMutex);
  mySeed = seed;
}

void ScriptedServer::setVersion(const std::string &version)
{
  std::lock_guard<std::mutex> lock(myMutex);
  myVersion = version;
}

void ScriptedServer::setSendIntroduction(bool send)
{
  std::lock_guard<std::mutex> lock(myMutex);
  mySendIntroduction = send;
}

void ScriptedServer::setAutoSendDataList(bool autoSend)
{
  std::lock_guard<std::mutex> lock(myMutex);
  myAutoSendDataList = autoSend;
}

// Applies to logins that arrive later; one already held keeps its due time. Negative values count
// as 0, which answers at once.
void ScriptedServer::setLoginDelay(int msecs)
{
  std::lock_guard<std::mutex> lock(myMutex);
  myLoginDelayMs = msecs > 0 ? msecs : 0;
}

bool ScriptedServer::isLoginHeld() const
{
  std::lock_guard<std::mutex> lock(myMutex);
  return myIsLoginHeld;
}

// Turning this off stops packets from being stored but not from being counted, so countCommand()
// and waitForCommand() still work while packets() and unnamedRequestCount() see nothing new.
void ScriptedServer::setRecording(bool record)
{
  std::lock_guard<std::mutex> lock(myMutex);
  myRecording = record;
}

void ScriptedServer::addData(std::uint16_t command, const std::string &name,
                             const std::string &description,
                             const std::string &argumentDescription,
                             const std::string &returnDescription,
                             const std::string &commandGroup,
                             const std::string &dataFlags)
{
  DataItem item;
  item.command = command;
  item.name = name;
  item.description = description;
  item.argumentDescription = argumentDescription;
  item.returnDescription = returnDescription;
  item.commandGroup = commandGroup;
  item.dataFlags = dataFlags;
  std::lock_guard<std::mutex> lock(myMutex);
  myItems.push_back(item);
}

std::uint32_t ScriptedServer::clientUdpKey() const
{
  std::lock_guard<std::mutex> lock(myMutex);
  return myClientUdpKey;
}

std::uint32_t ScriptedServer::introKey() const
{
  std::lock_guard<std::mutex> lock(myMutex);
  return myIntroKey;
}

const std::string ScriptedServer::seed() const
{
  std::lock_guard<std::mutex> lock(myMutex);
  return mySeed;
}

// Opens the wake pipe and both sockets, then starts the thread. A failed step returns false and
// leaves what was opened for stop() to close. It does not clear myStop, so an object serves for
// one start and stop.
bool ScriptedServer::start()
{
  if (pipe(myWakeFds) != 0)
  {
    perror("ScriptedServer pipe");
    return false;
  }
  // Both ends must not block: the thread drains the read end until it is empty, and wake() may
  // write while holding myMutex, which the thread needs before it can drain anything.
  setNonBlocking(myWakeFds[0]);
  setNonBlocking(myWakeFds[1]);

  myListenFd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  struct sockaddr_in sin;
  std::memset(&sin, 0, sizeof(sin));
  sin.sin_family = AF_INET;
  sin.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the kernel choose a free port, so many servers can run side by side; boundPort()
  // then finds out which one it was.
  sin.sin_port = 0;
  if (myListenFd < 0 ||
      bind(myListenFd, reinterpret_cast<struct sockaddr *>(&sin),
           sizeof(sin)) != 0 ||
      listen(myListenFd, 5) != 0 || !setNonBlocking(myListenFd))
  {
    perror("ScriptedServer tcp");
    return false;
  }
  myPort = boundPort(myListenFd);

  std::string udpAddress;
  {
    std::lock_guard<std::mutex> lock(myMutex);
    udpAddress = myUdpAddress;
  }
  myUdpFd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  std::memset(&sin, 0, sizeof(sin));
  sin.sin_family = AF_INET;
  sin.sin_port = 0;
  if (myUdpFd < 0 || inet_pton(AF_INET, udpAddress.c_str(), &sin.sin_addr) != 1 ||
      bind(myUdpFd, reinterpret_cast<struct sockaddr *>(&sin), sizeof(sin)) !=
          0 ||
      !setNonBlocking(myUdpFd))
  {
    perror("ScriptedServer udp");
    return false;
  }
  myUdpPort = boundPort(myUdpFd);

  myThread = std::thread(&ScriptedServer::threadMain, this);
  // Running before start() returns: a test may take every descriptor the
  // process has left right after, and a thread that starts then cannot
  // even be checked by the sanitizers.
  std::unique_lock<std::mutex> lock(myMutex);
  // The predicate covers a thread that set myIsRunning and notified before this wait began.
  myCondition.wait(lock, [this] { return myIsRunning; });
  return true;
}

// May be called more than once, and the destructor calls it too: a joined thread and closed
// descriptors are skipped. It must not be called from a callback, as those run on the very thread
// it joins.
void ScriptedServer::stop()
{
  {
    std::lock_guard<std::mutex> lock(myMutex);
    myStop = true;
  }
  wake();
  // Joined without holding myMutex, which the thread needs to notice myStop. The descriptors are
  // closed only afterwards, so the thread never polls a number that has been closed or reused.
  if (myThread.joinable())
    myThread.join();
  std::lock_guard<std::mutex> lock(myMutex);
  closeClientLocked();
  for (int *fd : {&myListenFd, &myUdpFd, &myWakeFds[0], &myWakeFds[1]})
  {
    if (*fd >= 0)
      ::close(*fd);
    *fd = -1;
  }
}

// Takes no lock, so it can be called with myMutex held. The result of the write does not matter:
// if the pipe is full, the thread already has a wake-up waiting.
void ScriptedServer::wake()
{
  if (myWakeFds[1] >= 0)
  {
    char c = 1;
    ssize_t ignored = ::write(myWakeFds[1], &c, 1);
    (void)ignored;
  }
}

// Each round answers a login that has come due, carries out a stop or a finished close, builds the
// poll set from the current state and serves what is ready. The set is rebuilt each time because
// the client and its pending output come and go.
void ScriptedServer::threadMain()
{
  {
    std::lock_guard<std::mutex> lock(myMutex);
    myIsRunning = true;
  }
  myCondition.notify_all();
  for (;;)
  {
    struct pollfd fds[4];
    int n = 0;
    int clientIndex = -1;
    // Called before the lock is taken, because it locks myMutex itself. The result is the time
    // left until a held login is due, or -1 to sleep without limit.
    const int timeoutMs = answerHeldLogin();
    {
      std::unique_lock<std::mutex> lock(myMutex);
      if (myStop)
        return;
      // A close asked for after sending waits until the bytes are out.
      if (myCloseRequested && myOutPos >= myOut.size())
      {
        closeClientLocked();
        myCondition.notify_all();
      }
      fds[n].fd = myWakeFds[0];
      fds[n++].events = POLLIN;
      fds[n].fd = myListenFd;
      fds[n++].events = POLLIN;
      fds[n].fd = myUdpFd;
      fds[n++].events = POLLIN;
      if (myClientFd >= 0)
      {
        clientIndex = n;
        fds[n].fd = myClientFd;
        fds[n].events = POLLIN;
        // Asked for only while output is pending; a socket with room is nearly always writable and
        // would otherwise keep the thread spinning.
        if (myOutPos < myOut.size())
          fds[n].events |= POLLOUT;
        ++n;
      }
    }
    // Everything that changes what is polled for (a send, a close, a stop)
    // wakes the thread through the pipe: it sleeps until then, so that a
    // thousand idle servers in one process cost no processor time.
    int ready = poll(fds, static_cast<nfds_t>(n), timeoutMs);
    if (ready < 0 && errno != EINTR)
      return;
    // After a timeout a held login may be due, and an interrupted poll has nothing to report; both
    // start the next round.
    if (ready <= 0)
      continue;
    if (fds[0].revents & POLLIN)
    {
      char buf[64];
      // Empties the pipe, so that any number of wake-ups costs one round. The non-blocking read
      // ends the loop.
      while (::read(myWakeFds[0], buf, sizeof(buf)) > 0)
      {
      }
    }
    if (fds[1].revents & POLLIN)
      acceptClient();
    if (fds[2].revents & POLLIN)
      readUdp();
    // The accept above may have replaced the client these events belong to. Both calls then work
    // on the new descriptor, where a read without data simply ends.
    if (clientIndex >= 0)
    {
      if (fds[clientIndex].revents & POLLOUT)
        writeClient();
      if (fds[clientIndex].revents & (POLLIN | POLLHUP | POLLERR))
        readClient();
    }
  }
}

// Serves one client at a time: a newer connection closes the older one. Everything about a single
// connection is reset here, while recorded packets, counters, settings and callbacks carry over.
void ScriptedServer::acceptClient()
{
  // Taken before the accept, so that hasConnectionArrived() finds the
  // connection either in the queue or counted.
  std::lock_guard<std::mutex> lock(myMutex);
  int fd = accept4(myListenFd, nullptr, nullptr, SOCK_CLOEXEC);
  if (fd < 0)
    return;
  // readClient() reads until nothing is left, so a blocking descriptor would stall the whole
  // server there.
  setNonBlocking(fd);
  // Must come before the resets, since closing an older client sets myClientClosed, which has to
  // be false for the new one.
  closeClientLocked();
  myClientFd = fd;
  ++myConnections;
  myOut.clear();
  myOutPos = 0;
  myIn.clear();
  myCloseRequested = false;
  myClientClosed = false;
  myClientReset = false;
  myLoginReceived = false;
  myLoginAccepted = false;
  myLoginUser.clear();
  myLoginAnswer.clear();
  myListSent = false;
  myConfirmPending = false;
  myHaveClientUdpAddr = false;
  myClientUdpPort = 0;
  myClientUdpIntroduced = false;
  if (mySendIntroduction)
    sendIntroductionLocked();
  myCondition.notify_all();
}

// Queues version, UDP port, both keys and seed as they are set at this moment; later changes do
// not reach a client that has already been introduced.
void ScriptedServer::sendIntroductionLocked()
{
  WireWriter intro;
  intro.str(myVersion)
      .u16(static_cast<std::uint16_t>(myAnnounceUdp ? myUdpPort : 0))
      .u32(myClientUdpKey)
      .u32(myIntroKey)
      .str(mySeed);
  queueLocked(encodePacket(INTRODUCTION, intro.data()));
}

void ScriptedServer::sendIntroduction()
{
  std::lock_guard<std::mutex> lock(myMutex);
  sendIntroductionLocked();
}

// Reads all that is available, splits it under the lock and handles the packets after releasing
// it, because handlePacket() and the callbacks take the lock themselves.
void ScriptedServer::readClient()
{
  // Only this thread changes the client descriptor, so it reads without the
  // lock; the test thread may be polling the counters meanwhile.
  int fd;
  {
    std::lock_guard<std::mutex> lock(myMutex);
    fd = myClientFd;
  }
  if (fd < 0)
    return;
  std::vector<unsigned char> got;
  bool closed = false;
  bool reset = false;
  unsigned char buf[65536];
  for (;;)
  {
    ssize_t n = ::read(fd, buf, sizeof(buf));
    if (n > 0)
    {
      got.insert(got.end(), buf, buf + n);
      continue;
    }
    // Zero bytes means an orderly close by the client. An empty or interrupted read ends the loop
    // but leaves the link open, and poll reports it again when there is more.
    if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR))
      closed = true;
    reset = n < 0 && errno == ECONNRESET;
    break;
  }

  std::vector<ScriptedPacket> arrived;
  {
    std::lock_guard<std::mutex> lock(myMutex);
    myIn.insert(myIn.end(), got.begin(), got.end());
    ScriptedPacket packet;
    size_t pos = 0;
    while (takePacket(myIn, pos, packet))
      arrived.push_back(packet);
    // Keeps an incomplete tail for the next read. If 20 bytes hold a packet of 8 and the first 12
    // bytes of a longer one, pos ends at 8 and those 12 stay.
    myIn.erase(myIn.begin(), myIn.begin() + static_cast<long>(pos));
  }
  // Everything the client sent before closing is recorded before the close
  // shows.
  for (const ScriptedPacket &packet : arrived)
    handlePacket(packet);
  if (closed)
  {
    std::lock_guard<std::mutex> lock(myMutex);
    if (myClientFd == fd)
    {
      closeClientLocked();
      myClientReset = reset;
    }
    myCondition.notify_all();
  }
}

// Sends as much as the socket takes. What is left stays in myOut, and the next round polls for
// POLLOUT again.
void ScriptedServer::writeClient()
{
  std::lock_guard<std::mutex> lock(myMutex);
  while (myClientFd >= 0 && myOutPos < myOut.size())
  {
    // MSG_NOSIGNAL turns writing to a closed connection into an error result; otherwise SIGPIPE
    // would end the test process.
    ssize_t put = ::send(myClientFd, myOut.data() + myOutPos,
                         myOut.size() - myOutPos, MSG_NOSIGNAL);
    if (put <= 0)
      break;
    myOutPos += static_cast<size_t>(put);
  }
  if (myOutPos >= myOut.size())
  {
    myOut.clear();
    myOutPos = 0;
  }
  else if (myOutPos > (1u << 20))
  {
    // Sent bytes are normally just skipped by myOutPos, as moving the rest after each partial send
    // would be slow. Once more than 1 MiB has been sent they are dropped to limit memory.
    myOut.erase(myOut.begin(), myOut.begin() + static_cast<long>(myOutPos));
    myOutPos = 0;
  }
  myCondition.notify_all();
}

// Treats each datagram on its own: its first complete packet is taken, and a datagram without one
// is dropped, since nothing is carried over to the next.
void ScriptedServer::readUdp()
{
  std::vector<ScriptedPacket> arrived;
  {
    std::lock_guard<std::mutex> lock(myMutex);
    unsigned char buf[65536];
    for (;;)
    {
      struct sockaddr_in from;
      socklen_t len = sizeof(from);
      ssize_t got = recvfrom(myUdpFd, buf, sizeof(buf), 0,
                             reinterpret_cast<struct sockaddr *>(&from), &len);
      if (got <= 0)
        break;
      std::vector<unsigned char> bytes(buf, buf + got);
      ScriptedPacket packet;
      size_t pos = 0;
      if (!takePacket(bytes, pos, packet))
        continue;
      packet.udp = true;
      if (packet.command == CLIENT_UDP_INTRODUCTION)
      {
        WireReader reader(packet.data);
        // A payload that is too short reads as 0, which could equal the key, so ok() is needed as
        // well. It is evaluated after the read.
        if (reader.u32() == myClientUdpKey && reader.ok())
        {
          myClientUdpIntroduced = true;
          // From here on UDP goes to the address the datagram really came from, replacing the one
          // handleLogin() assumed.
          myClientUdpAddr = from;
          myHaveClientUdpAddr = true;
          // The confirmation goes over TCP. If the list has not been sent yet,
          // sendDataListLocked() sends the confirmation right after it.
          if (myConfirmUdp)
          {
            // The client takes the confirmation only once it holds the
            // data list.
            if (myListSent)
              queueLocked(encodePacket(UDP_CONFIRMED, {}));
            else
              myConfirmPending = true;
          }
        }
      }
      arrived.push_back(packet);
    }
  }
  for (const ScriptedPacket &packet : arrived)
    handlePacket(packet);
}

// Counts first, stores only while recording, then wakes those in waitForCommand(). Counts run on
// across connections.
void ScriptedServer::record(const ScriptedPacket &packet)
{
  std::lock_guard<std::mutex> lock(myMutex);
  ++myPacketCount;
  ++myCommandCounts[packet.command];
  if (myRecording)
    myPackets.push_back(packet);
  myCondition.notify_all();
}

// Order matters: a login is answered first, then the packet is recorded, then the observer and the
// reply for its command run. A test that waits for the login command therefore finds
// loginReceived() already true, unless the login is being held.
void ScriptedServer::handlePacket(const ScriptedPacket &packet)
{
  if (!packet.udp && packet.command == CLIENT_LOGIN)
  {
    bool isAnsweredNow = false;
    {
      std::lock_guard<std::mutex> lock(myMutex);
      // Only the first login of a connection is answered. A repeated one is still recorded and
      // passed to the callbacks.
      if (!myLoginReceived && !myIsLoginHeld)
      {
        // A late one is answered by the server's loop once due, unless the
        // link goes first.
        isAnsweredNow = myLoginDelayMs == 0;
        if (!isAnsweredNow)
        {
          myIsLoginHeld = true;
          myHeldLogin = packet;
          myHeldLoginDue = std::chrono::steady_clock::now() + std::chrono::milliseconds(myLoginDelayMs);
        }
      }
    }
    if (isAnsweredNow)
      handleLogin(packet);
  }
  record(packet);
  Reply observer;
  Reply reply;
  {
    std::lock_guard<std::mutex> lock(myMutex);
    // Copied so that they can run without the lock: callbacks call methods such as sendPacket(),
    // which lock myMutex, and a std::mutex cannot be locked twice by one thread.
    observer = myPacketObserver;
    std::map<std::uint16_t, Reply>::iterator it = myReplies.find(packet.command);
    if (it != myReplies.end())
      reply = it->second;
  }
  if (observer)
    observer(*this, packet);
  if (reply)
    reply(*this, packet);
}

// Answers a held login that has come due, and otherwise returns how many milliseconds poll may
// sleep, or -1 if there is nothing to wait for.
int ScriptedServer::answerHeldLogin()
{
  ScriptedPacket login;
  {
    std::lock_guard<std::mutex> lock(myMutex);
    // A link that is breaking answers nothing more.
    if (!myIsLoginHeld || myCloseRequested)
      return -1;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        myHeldLoginDue - std::chrono::steady_clock::now());
    // The cast cuts off fractions: with 250.7 ms left the result is 250, and with the last 0.7 ms
    // left it is 0, so the login is answered now rather than after a string of polls with timeout
    // 0.
    if (left.count() > 0)
      return static_cast<int>(left.count());
    myIsLoginHeld = false;
    login = myHeldLogin;
  }
  handleLogin(login);
  return -1;
}

// Reads UDP port, user name and 16 digest bytes, stores them whatever the verdict, then rejects or
// accepts. A malformed login fails only if credentials are checked; otherwise the unreadable
// fields are just zero or empty.
void ScriptedServer::handleLogin(const ScriptedPacket &packet)
{
  WireReader reader(packet.data);
  int udpPort = reader.u16();
  std::string user = reader.str();
  std::vector<unsigned char> answer = reader.raw(16);

  std::lock_guard<std::mutex> lock(myMutex);
  myLoginReceived = true;
  myLoginUser = user;
  myLoginAnswer = answer;
  myClientUdpPort = udpPort;
  if (myRejectReason != 0)
  {
    queueLocked(encodePacket(
        LOGIN_REJECTED,
        WireWriter().i16(static_cast<std::int16_t>(myRejectReason))
            .str(myRejectText)
            .data()));
    myCondition.notify_all();
    return;
  }
  if (myCheckCredentials &&
      (!reader.ok() || user != myUser ||
       answer != loginAnswer(myServerKey, mySeed, myPassword)))
  {
    queueLocked(encodePacket(LOGIN_REJECTED, WireWriter().i16(1).str("").data()));
    myCondition.notify_all();
    return;
  }
  myLoginAccepted = true;
  // Queued before the data list so that the client learns of its acceptance first.
  queueLocked(encodePacket(LOGIN_ACCEPTED, {}));
  if (myAutoSendDataList)
    sendDataListLocked();

  // Until the client's own UDP introduction arrives, its UDP endpoint is
  // taken to be the port it named on its TCP connection's host.
  struct sockaddr_in peer;
  socklen_t len = sizeof(peer);
  if (myClientFd >= 0 &&
      getpeername(myClientFd, reinterpret_cast<struct sockaddr *>(&peer),
                  &len) == 0)
  {
    myClientUdpAddr = peer;
    myClientUdpAddr.sin_port = htons(static_cast<std::uint16_t>(udpPort));
    // Port 0 in the login means there is no UDP endpoint to send to.
    myHaveClientUdpAddr = (udpPort != 0);
  }
  if (myAnnounceUdp && mySendUdpIntro && myHaveClientUdpAddr)
    sendUdpLocked(encodePacket(
        UDP_INTRODUCTION,
        WireWriter().i32(static_cast<std::int32_t>(myIntroKey)).data()));
  myCondition.notify_all();
}

// Only appends and wakes the thread, which does the actual sending, so packets leave in the order
// they were queued. Without a client the bytes are dropped, not kept for the next one.
void ScriptedServer::queueLocked(const std::vector<unsigned char> &bytes)
{
  if (myClientFd < 0)
    return;
  myOut.insert(myOut.end(), bytes.begin(), bytes.end());
  wake();
}

// Sends the item list, then up to two further lists, which are left out when no item has anything
// for them. If a single item has, say, a command group, that list covers all items, with empty
// strings for the others.
void ScriptedServer::sendDataListLocked()
{
  WireWriter list;
  list.u16(static_cast<std::uint16_t>(myItems.size()));
  bool argRet = false;
  bool groups = false;
  for (const DataItem &item : myItems)
  {
    list.u16(item.command).str(item.name).str(item.description);
    argRet = argRet || !item.argumentDescription.empty() ||
             !item.returnDescription.empty();
    groups = groups || !item.commandGroup.empty() || !item.dataFlags.empty();
  }
  queueLocked(encodePacket(DATA_LIST, list.data()));
  if (argRet)
  {
    WireWriter w;
    w.u16(static_cast<std::uint16_t>(myItems.size()));
    for (const DataItem &item : myItems)
      w.u16(item.command).str(item.argumentDescription).str(item.returnDescription);
    queueLocked(encodePacket(ARGRET_LIST, w.data()));
  }
  if (groups)
  {
    WireWriter w;
    w.u16(static_cast<std::uint16_t>(myItems.size()));
    for (const DataItem &item : myItems)
      w.u16(item.command).str(item.commandGroup).str(item.dataFlags);
    queueLocked(encodePacket(GROUP_AND_FLAGS_LIST, w.data()));
  }
  myListSent = true;
  if (myConfirmPending)
  {
    myConfirmPending = false;
    queueLocked(encodePacket(UDP_CONFIRMED, {}));
  }
}

void ScriptedServer::setPacketObserver(Reply observer)
{
  std::lock_guard<std::mutex> lock(myMutex);
  myPacketObserver = observer;
}

// A later call for the same command replaces the earlier reply. Replies run on the server thread,
// so one that blocks holds up all traffic.
void ScriptedServer::onCommand(std::uint16_t command, Reply reply)
{
  std::lock_guard<std::mutex> lock(myMutex);
  myReplies[command] = reply;
}

void ScriptedServer::replyTo(std::uint16_t command, std::uint16_t replyCommand,
                             const WireWriter &data)
{
  // The payload is copied here and captured by value, so the caller's writer may change or go away
  // before the command arrives.
  std::vector<unsigned char> bytes = data.data();
  onCommand(command, [replyCommand, bytes](ScriptedServer &server,
                                           const ScriptedPacket &) {
    server.sendPacket(replyCommand, bytes);
  });
}

void ScriptedServer::sendPacket(std::uint16_t command, const WireWriter &data)
{
  sendPacket(command, data.data());
}

void ScriptedServer::sendPacket(std::uint16_t command,
                                const std::vector<unsigned char> &data)
{
  std::lock_guard<std::mutex> lock(myMutex);
  queueLocked(encodePacket(command, data));
}

// Adds no framing and makes no checks, which lets a test send a packet in pieces, several at once
// or a broken one.
void ScriptedServer::sendRaw(const std::vector<unsigned char> &bytes)
{
  std::lock_guard<std::mutex> lock(myMutex);
  queueLocked(bytes);
}

void ScriptedServer::sendDataList()
{
  std::lock_guard<std::mutex> lock(myMutex);
  sendDataListLocked();
}

// Sends at once from the calling thread, so a datagram can overtake TCP packets that were queued
// earlier. Returns false if no client address is known or the datagram was not sent whole.
bool ScriptedServer::sendUdpLocked(const std::vector<unsigned char> &bytes)
{
  if (!myHaveClientUdpAddr || myUdpFd < 0)
    return false;
  ssize_t put = sendto(myUdpFd, bytes.data(), bytes.size(), 0,
                       reinterpret_cast<struct sockaddr *>(&myClientUdpAddr),
                       sizeof(myClientUdpAddr));
  return put == static_cast<ssize_t>(bytes.size());
}

bool ScriptedServer::sendUdpPacket(std::uint16_t command, const WireWriter &data)
{
  return sendUdpRaw(encodePacket(command, data.data()));
}

bool ScriptedServer::sendUdpRaw(const std::vector<unsigned char> &bytes)
{
  std::lock_guard<std::mutex> lock(myMutex);
  return sendUdpLocked(bytes);
}

// Only asks for the close. The thread carries it out once myOut is empty, so a client that stops
// reading can delay it; isCloseRequested() stays true until then.
void ScriptedServer::closeClient()
{
  std::lock_guard<std::mutex> lock(myMutex);
  myCloseRequested = true;
  wake();
}

bool ScriptedServer::isCloseRequested() const
{
  std::lock_guard<std::mutex> lock(myMutex);
  return myCloseRequested;
}

// Drops unsent output and a held login, so that neither reaches the next connection. What is known
// about the login stays readable until acceptClient() resets it.
void ScriptedServer::closeClientLocked()
{
  if (myClientFd >= 0)
  {
    ::close(myClientFd);
    myClientFd = -1;
    myClientClosed = true;
  }
  myCloseRequested = false;
  myIsLoginHeld = false;
  myOut.clear();
  myOutPos = 0;
}

size_t ScriptedServer::pendingBytes() const
{
  std::lock_guard<std::mutex> lock(myMutex);
  return myOut.size() - myOutPos;
}

std::vector<ScriptedPacket> ScriptedServer::packets() const
{
  std::lock_guard<std::mutex> lock(myMutex);
  return myPackets;
}

std::vector<ScriptedPacket>
ScriptedServer::packetsWithCommand(std::uint16_t command) const
{
  std::lock_guard<std::mutex> lock(myMutex);
  std::vector<ScriptedPacket> ret;
  for (const ScriptedPacket &packet : myPackets)
    if (packet.command == command)
      ret.push_back(packet);
  return ret;
}

size_t ScriptedServer::countCommand(std::uint16_t command) const
{
  std::lock_guard<std::mutex> lock(myMutex);
  std::map<std::uint16_t, size_t>::const_iterator it =
      myCommandCounts.find(command);
  return it == myCommandCounts.end() ? 0 : it->second;
}

// Looks at recorded TCP packets only. A request counts if its first two data bytes are zero: 00 00
// 05 counts, 05 00 does not, and data shorter than two bytes is ignored.
size_t ScriptedServer::unnamedRequestCount() const
{
  std::lock_guard<std::mutex> lock(myMutex);
  size_t count = 0;
  for (const ScriptedPacket &packet : myPackets)
  {
    if (packet.udp)
      continue;
    if (packet.command == 0)
      ++count;
    if ((packet.command == CLIENT_REQUEST ||
         packet.command == CLIENT_REQUEST_STOP) &&
        packet.data.size() >= 2 && packet.data[0] == 0 && packet.data[1] == 0)
      ++count;
  }
  return count;
}

size_t ScriptedServer::packetCount() const
{
  std::lock_guard<std::mutex> lock(myMutex);
  return myPacketCount;
}

// Restarts what countCommand() and waitForCommand() see, while packetCount() keeps its running
// total.
void ScriptedServer::clearPackets()
{
  std::lock_guard<std::mutex> lock(myMutex);
  myPackets.clear();
  myCommandCounts.clear();
}

// Waits for a total since the last clearPackets(), not for new packets, so it returns at once if
// enough have already come. The entry must exist, so even a count of 0 needs one packet. In a
// callback it would block the thread that does the counting.
bool ScriptedServer::waitForCommand(std::uint16_t command, size_t count,
                                    int timeoutMs)
{
  std::unique_lock<std::mutex> lock(myMutex);
  return myCondition.wait_for(
      lock, std::chrono::milliseconds(timeoutMs), [this, command, count] {
        std::map<std::uint16_t, size_t>::const_iterator it =
            myCommandCounts.find(command);
        return it != myCommandCounts.end() && it->second >= count;
      });
}

// Runs pred without the lock, so it may call this class's locking accessors. It is tried at least
// once, even with a timeout of 0, and once more after the deadline has passed.
bool ScriptedServer::waitUntil(const std::function<bool()> &pred,
                               int timeoutMs)
{
  std::chrono::steady_clock::time_point deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;)
  {
    if (pred())
      return true;
    if (std::chrono::steady_clock::now() >= deadline)
      return false;
    std::unique_lock<std::mutex> lock(myMutex);
    // A change can slip in between pred() and this wait, and pred may depend on things that never
    // notify; the 5 ms limit makes sure it is tried again soon.
    myCondition.wait_for(lock, std::chrono::milliseconds(5));
  }
}

int ScriptedServer::connections() const
{
  std::lock_guard<std::mutex> lock(myMutex);
  return myConnections;
}

// Also true for a connection the thread has not accepted yet, found by polling the listening
// socket without waiting. Once a connection has been counted it stays true, even after that client
// has gone.
bool ScriptedServer::hasConnectionArrived() const
{
  std::lock_guard<std::mutex> lock(myMutex);
  if (myConnections > 0)
    return true;
  if (myListenFd < 0)
    return false;
  pollfd queued{myListenFd, POLLIN, 0};
  return poll(&queued, 1, 0) > 0 && (queued.revents & POLLIN) != 0;
}

bool ScriptedServer::clientConnected() const
{
  std::lock_guard<std::mutex> lock(myMutex);
  return myClientFd >= 0;
}

bool ScriptedServer::clientClosed() const
{
  std::lock_guard<std::mutex> lock(myMutex);
  return myClientClosed;
}

// True only if reading failed with ECONNRESET; an orderly close sets just clientClosed().
bool ScriptedServer::clientReset() const
{
  std::lock_guard<std::mutex> lock(myMutex);
  return myClientReset;
}

bool ScriptedServer::loginReceived() const
{
  std::lock_guard<std::mutex> lock(myMutex);
  return myLoginReceived;
}

bool ScriptedServer::loginAccepted() const
{
  std::lock_guard<std::mutex> lock(myMutex);
  return myLoginAccepted;
}

std::string ScriptedServer::loginUser() const
{
  std::lock_guard<std::mutex> lock(myMutex);
  return myLoginUser;
}

// Empty if the login held fewer than 16 bytes after the user name.
std::vector<unsigned char> ScriptedServer::loginAnswerBytes() const
{
  std::lock_guard<std::mutex> lock(myMutex);
  return myLoginAnswer;
}

// The port named in the login, which may differ from the one the client's datagrams really come
// from.
int ScriptedServer::clientUdpPort() const
{
  std::lock_guard<std::mutex> lock(myMutex);
  return myClientUdpPort;
}

bool ScriptedServer::clientUdpIntroduced() const
{
  std::lock_guard<std::mutex> lock(myMutex);
  return myClientUdpIntroduced;
}
