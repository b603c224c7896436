#ifndef OVKTRK_1_2_H
#define OVKTRK_1_2_H

#include "OvFunctor.h"
#include "OvKTRKBlob.h"
#include "OvTcpConnection.h"

class OvRobot;

/// Client of the colour-blob tracking server, a program of its own that
/// finds blobs of up to 32 trained colours (channels) in camera images and
/// serves their statistics over TCP.
///
///   OvKTRK_1_2 tracker;
///   tracker.openPort(&robot, "localhost", port);   // robot locked
///   ... every cycle: tracker.getNumBlobs(1), tracker.getBlob(1, 1, &blob)
///
/// openPort registers ktrkHandler as the robot's sensor task "ktrk Handler":
/// every cycle it reads the answer to the previous request and sends the next
/// one, so the blobs offered are those of the last complete answer. The data
/// is marked bad from the start of each receive until it completes. An answer
/// that comes short (in pieces across the read's wait, say) or is refused is
/// given up: what waits is discarded, every count reads 0 and the next cycle
/// discards what came late and asks afresh, so that no blob is offered until
/// a whole answer is read.
///
/// No lock of its own: the handler runs on the robot's cycle thread with the
/// robot locked, and the colour follower reads the data later in the same
/// cycle. Destroying the client (or giving it another robot) takes its handler
/// off the robot, with the robot locked; the robot must outlive the client.
///
/// Wire format: a request is the byte '0' (quit: '1'); the answer is 128
/// bytes of statistics (per channel 1 to 32: index and count, each two bytes
/// of 6 bits stored as value + 1), then 16 bytes per blob: area in four such
/// bytes, xCG, yCG, left, right, top, bottom in two each.
class OvKTRK_1_2
{
public:
  enum
  {
    NUM_CHANNELS = 32,
    STATS_SIZE = 128,
    RECORD_SIZE = 16,
    DATA_SIZE = 5300
  };

  OvKTRK_1_2();
  virtual ~OvKTRK_1_2();

  OvKTRK_1_2(const OvKTRK_1_2 &) = delete;
  OvKTRK_1_2 &operator=(const OvKTRK_1_2 &) = delete;

  /// Connects to the server at host and port and registers the handler with
  /// robot; false (logged, nothing registered) when the connection fails.
  bool openPort(OvRobot *robot, const char *host, int port);
  bool closePort();
  bool isConnected();
  /// Stores robot and (re)registers the handler with it, taking it off the
  /// robot before; null only takes it off.
  void setRobot(OvRobot *robot);
  OvRobot *getRobot() const { return myRobot; }

  /// Ask for the next answer, or ask the server to quit: true when the byte
  /// went out.
  bool requestPacket();
  bool requestQuit();
  /// Reads one whole answer; false when none came, it came short, or it was
  /// refused (counts that are negative or would overrun the data buffer).
  /// Such an answer is given up: what waits is discarded, the counts read 0
  /// and no request is outstanding any more.
  bool receiveBlobInfo();

  /// The blob count of channel 1 to 32 in the last answer, -1 for another
  /// channel.
  int getNumBlobs(int channel) const;
  /// Fills blob with blob number (1-based) of channel; false (logged) when the
  /// data is bad, the channel or number is out of range, or the record lies
  /// outside the data received.
  bool getBlob(int channel, int number, OvKTRKBlob *blob);
  /// From now on coordinates read as 1 - value (width and height are 1).
  void invert();

  /// The per-cycle handler: collects the outstanding answer, then requests.
  void ktrkHandler();

  /// The data of the last answer is usable.
  bool isBlobDataValid() const { return !myBlobsBad; }

protected:
  bool sendRequest(char request, const char *operation);
  void forgetCounts();
  /// Reads and drops whatever has arrived, without waiting.
  void discardWaiting();
  /// After a failed receive: discards what waits, forgets the counts, and
  /// leaves no request outstanding.
  void giveUpAnswer();
  /// Takes the handler off robot (locked); null does nothing.
  void detachFrom(OvRobot *robot);

  OvFunctorC<OvKTRK_1_2> myHandlerCB;
  OvRobot *myRobot;
  OvTcpConnection myConnection;
  int myNumBlobs[NUM_CHANNELS];
  int myBlobIndex[NUM_CHANNELS];
  char myData[DATA_SIZE];
  /// Bytes of blob data that the last complete answer brought.
  int myDataBytes;
  bool myBlobsBad;
  bool myRequested;
  bool myInverted;
  int myHeight;
  int myWidth;
};

#endif // OVKTRK_1_2_H
