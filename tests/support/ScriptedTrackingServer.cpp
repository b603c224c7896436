/*
 * Plays the server end of a blob-tracking connection on a thread that lives as long as the object.
 * Tests queue answers and read the received bytes under a mutex, and ask for a drop or a rest
 * through atomic flags. The loop in run() picks these up between polls, so only that thread
 * touches the client socket until the destructor has joined it. The static builders at the end
 * turn blobs into answer bytes and use no server state.
 */
#include "ScriptedTrackingServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

ScriptedTrackingServer::ScriptedTrackingServer()
{
  myListenFd = ::socket(AF_INET, SOCK_STREAM, 0);
  int yes = 1;
  ::setsockopt(myListenFd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the system choose a free port. getsockname() reads it back before the thread
  // starts, so port() is valid once the constructor returns.
  address.sin_port = 0;
  ::bind(myListenFd, reinterpret_cast<sockaddr *>(&address), sizeof(address));
  ::listen(myListenFd, 4);
  socklen_t length = sizeof(address);
  ::getsockname(myListenFd, reinterpret_cast<sockaddr *>(&address), &length);
  myPort = ntohs(address.sin_port);
  myThread = std::thread([this] { run(); });
}

ScriptedTrackingServer::~ScriptedTrackingServer()
{
  myStop = true;
  // Joined before any descriptor is closed, as the loop still polls and reads them until it sees
  // myStop.
  myThread.join();
  closeClient();
  ::close(myListenFd);
}

void ScriptedTrackingServer::queueAnswer(const std::vector<unsigned char> &bytes)
{
  std::lock_guard<std::mutex> guard(myMutex);
  myAnswers.emplace_back(bytes, bytes.size());
}

void ScriptedTrackingServer::queueSplitAnswer(const std::vector<unsigned char> &bytes, size_t firstPiece)
{
  std::lock_guard<std::mutex> guard(myMutex);
  // A first piece as long as the answer or longer means no split: for 10 bytes, 12 is stored as 10
  // and no rest is kept.
  myAnswers.emplace_back(bytes, firstPiece < bytes.size() ? firstPiece : bytes.size());
}

void ScriptedTrackingServer::dropClient() { myDropRequested = true; }

std::string ScriptedTrackingServer::received() const
{
  std::lock_guard<std::mutex> guard(myMutex);
  return myReceived;
}

void ScriptedTrackingServer::closeClient()
{
  if (myClientFd >= 0)
    ::close(myClientFd);
  myClientFd = -1;
  myHasClient = false;
}

void ScriptedTrackingServer::sendAll(const std::vector<unsigned char> &bytes)
{
  size_t sent = 0;
  while (sent < bytes.size() && myClientFd >= 0)
  {
    // send() may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a closed peer
    // into an error instead of a SIGPIPE that would end the test process.
    const ssize_t n = ::send(myClientFd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0)
      break;
    sent += static_cast<size_t>(n);
  }
}

void ScriptedTrackingServer::run()
{
  while (!myStop)
  {
    if (myDropRequested.exchange(false))
      closeClient();
    // myHasRest is tested first, so a sendRest() that comes before the first piece is out stays
    // pending instead of being used up.
    if (myHasRest && myRestRequested.exchange(false))
    {
      sendAll(myRest);
      myHasRest = false;
      ++myRestsSent;
    }
    pollfd fds[2] = {{myListenFd, POLLIN, 0}, {myClientFd, POLLIN, 0}};
    const int count = myClientFd >= 0 ? 2 : 1;
    // The 10 ms timeout bounds how long an idle loop takes to notice a stop, drop or rest request.
    if (::poll(fds, count, 10) <= 0)
      continue;
    if (fds[0].revents & POLLIN)
    {
      const int fd = ::accept(myListenFd, nullptr, nullptr);
      if (fd >= 0)
      {
        // Each piece goes out when sent, not held back for the peer's
        // acknowledgement of the last one.
        int noDelay = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof(noDelay));
        closeClient();
        myClientFd = fd;
        myHasClient = true;
      }
      continue;
    }
    // Hang-ups and errors also pass on to read(), whose result then closes the client.
    if (count < 2 || fds[1].revents == 0)
      continue;
    char bytes[256];
    const ssize_t got = ::read(myClientFd, bytes, sizeof(bytes));
    if (got <= 0)
    {
      closeClient();
      continue;
    }
    // Requests are taken byte by byte, so two '0' bytes in one read use up two queued answers.
    for (ssize_t i = 0; i < got; ++i)
    {
      std::pair<std::vector<unsigned char>, size_t> toSend;
      bool haveAnswer = false;
      {
        // The lock ends before sendAll(), so a slow send doesn't block the test's calls. The
        // request is recorded before its answer leaves.
        std::lock_guard<std::mutex> guard(myMutex);
        myReceived.push_back(bytes[i]);
        if (bytes[i] == '0' && !myAnswers.empty())
        {
          toSend = myAnswers.front();
          myAnswers.pop_front();
          haveAnswer = true;
        }
      }
      if (!haveAnswer)
        continue;
      std::vector<unsigned char> &answer = toSend.first;
      if (toSend.second < answer.size())
      {
        myRest.assign(answer.begin() + static_cast<std::ptrdiff_t>(toSend.second), answer.end());
        myHasRest = true;
        answer.resize(toSend.second);
      }
      sendAll(answer);
      ++myAnswersSent;
    }
  }
}

void ScriptedTrackingServer::putSixBits(std::vector<unsigned char> &out, int value, int count)
{
  // With count 2, 400 is 6 * 64 + 16 and becomes the bytes 7 and 17. Bits above 6 * count are
  // dropped.
  for (int i = count - 1; i >= 0; --i)
    out.push_back(static_cast<unsigned char>(((value >> (6 * i)) & 0x3F) + 1));
}

std::vector<unsigned char> ScriptedTrackingServer::statistics(
    const std::vector<std::pair<int, int>> &channels)
{
  std::vector<unsigned char> out;
  // Always 32 * 4 = 128 bytes; channels not given count as (0, 0).
  for (size_t channel = 0; channel < 32; ++channel)
  {
    const std::pair<int, int> stats = channel < channels.size() ? channels[channel]
                                                                : std::pair<int, int>(0, 0);
    putSixBits(out, stats.first, 2);
    putSixBits(out, stats.second, 2);
  }
  return out;
}

std::vector<unsigned char> ScriptedTrackingServer::record(const Blob &blob)
{
  std::vector<unsigned char> out;
  putSixBits(out, blob.area, 4);
  for (int value : {blob.xCG, blob.yCG, blob.left, blob.right, blob.top, blob.bottom})
    putSixBits(out, value, 2);
  return out;
}

std::vector<unsigned char> ScriptedTrackingServer::answer(const std::vector<std::vector<Blob>> &blobs)
{
  std::vector<std::pair<int, int>> channels;
  std::vector<unsigned char> records;
  int index = 0;
  for (const std::vector<Blob> &channel : blobs)
  {
    // The index is the number of blobs in earlier channels: sizes 2, 0, 3 give (0, 2), (2, 0), (2,
    // 3).
    channels.emplace_back(index, static_cast<int>(channel.size()));
    for (const Blob &blob : channel)
    {
      const std::vector<unsigned char> one = record(blob);
      records.insert(records.end(), one.begin(), one.end());
    }
    index += static_cast<int>(channel.size());
  }
  std::vector<unsigned char> out = statistics(channels);
  out.insert(out.end(), records.begin(), records.end());
  return out;
}
