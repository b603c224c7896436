#ifndef TOLVANE_TESTS_SCRIPTEDTRACKINGSERVER_H
#define TOLVANE_TESTS_SCRIPTEDTRACKINGSERVER_H

#include <atomic>
#include <mutex>
#include <deque>
#include <string>
#include <thread>
#include <utility>
#include <vector>

/// A colour-blob tracking server on a loopback port, played from a script:
/// it takes one client at a time, records every byte the client sends, and
/// answers each data request ('0') with the next queued answer (nothing when
/// none is queued). Answers are plain bytes, so a test can send whole,
/// short, or malformed ones, or one in two pieces with a wait of the test's
/// choosing between; answer() builds well-formed ones in the wire format
/// independently of the client.
///
///   ScriptedTrackingServer server;
///   server.queueAnswer(ScriptedTrackingServer::answer({{{400, 20, 60, 0, 0, 0, 0}}}));
///   tracker.openPort(&robot, "localhost", server.port());
class ScriptedTrackingServer
{
public:
  struct Blob
  {
    int area = 0;
    int xCG = 0;
    int yCG = 0;
    int left = 0;
    int right = 0;
    int top = 0;
    int bottom = 0;
  };

  ScriptedTrackingServer();
  /// Stops the thread and closes every socket.
  ~ScriptedTrackingServer();

  ScriptedTrackingServer(const ScriptedTrackingServer &) = delete;
  ScriptedTrackingServer &operator=(const ScriptedTrackingServer &) = delete;

  int port() const { return myPort; }

  /// Sent, all at once, in answer to a later data request.
  void queueAnswer(const std::vector<unsigned char> &bytes);
  /// Answers a later data request with the first firstPiece bytes only (it
  /// then counts as sent); the rest waits for sendRest.
  void queueSplitAnswer(const std::vector<unsigned char> &bytes, size_t firstPiece);
  /// Sends the rest of a split answer, once its first piece is out.
  void sendRest() { myRestRequested = true; }
  /// How many rests of split answers have gone out.
  int restsSent() const { return myRestsSent.load(); }
  /// Closes the connection of the present client.
  void dropClient();

  /// Every byte the clients sent, in order.
  std::string received() const;
  /// How many answers have gone out.
  int answersSent() const { return myAnswersSent.load(); }
  bool hasClient() const { return myHasClient.load(); }

  /// Appends value in count bytes of 6 bits, most significant first, each
  /// stored as its bits + 1.
  static void putSixBits(std::vector<unsigned char> &out, int value, int count);
  /// A well-formed answer: blobs[c] are the blobs of channel c + 1 (up to
  /// 32 channels), their records laid out channel after channel.
  static std::vector<unsigned char> answer(const std::vector<std::vector<Blob>> &blobs);
  /// Statistics only, with the (index, count) of each of the 32 channels.
  static std::vector<unsigned char> statistics(const std::vector<std::pair<int, int>> &channels);
  /// One 16-byte blob record.
  static std::vector<unsigned char> record(const Blob &blob);

private:
  void run();
  void closeClient();
  void sendAll(const std::vector<unsigned char> &bytes);

  int myListenFd = -1;
  int myClientFd = -1;
  int myPort = 0;
  std::atomic<bool> myStop{false};
  std::atomic<bool> myDropRequested{false};
  std::atomic<bool> myHasClient{false};
  std::atomic<int> myAnswersSent{0};
  std::atomic<bool> myRestRequested{false};
  std::atomic<int> myRestsSent{0};
  mutable std::mutex myMutex;
  /// Each answer with the bytes of its first piece (its size when whole).
  std::deque<std::pair<std::vector<unsigned char>, size_t>> myAnswers;
  /// The rest of a split answer whose first piece went out (server thread).
  std::vector<unsigned char> myRest;
  bool myHasRest = false;
  std::string myReceived;
  std::thread myThread;
};

#endif // TOLVANE_TESTS_SCRIPTEDTRACKINGSERVER_H
