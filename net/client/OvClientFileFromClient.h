#ifndef OVCLIENTFILEFROMCLIENT_H
#define OVCLIENTFILEFROMCLIENT_H

#include <list>
#include <string>

#include "OvClientReplyTimeout.h"
#include "OvClientUpdateCallbacks.h"
#include "OvFunctor.h"
#include "OvMutex.h"
#include "OvTime.h"

class OvClientBase;
class OvNetPacket;

/// Uploads one local file at a time into the directory tree a robot server
/// offers.
///
/// The file goes out as a start packet, data packets of DATA_CHUNK bytes and
/// an end packet, all under one request name. In the interleaved forms the
/// sender waits for the server's acknowledgement before each full data
/// packet, so at most one unacknowledged chunk is in flight; otherwise the
/// whole file is queued at once. putFileToDirectory blocks its caller until
/// the file is queued; the server's final answer reaches the update callbacks
/// (0 when it stored the file). An upload whose final answer does not come
/// within the reply time-out (as when the connection is lost) is given up the
/// next time the service is asked about or for an upload, with no callback.
class OvClientFileFromClient
{
public:
  /// Packet codes, the first field of every packet of an upload.
  enum
  {
    PACKET_START = 0,
    PACKET_DATA = 1,
    PACKET_END = 2,
    PACKET_CANCEL = 3
  };
  /// Bytes of file data in a full data packet.
  enum { DATA_CHUNK = 30000 };
  /// Longest server path for which a full data packet stays within the
  /// largest packet sent (32000 bytes: 30015 plus the path's length).
  enum { MAX_SERVER_PATH_LENGTH = 1985 };
  /// The server's reply code that acknowledges a packet in interleaved mode.
  enum { RETURN_READY_FOR_NEXT = 10 };
  /// Seconds a queued upload may wait for the server's final reply before it
  /// is given up.
  enum { DEFAULT_REPLY_TIMEOUT = OvClientReplyTimeout::DEFAULT_SECONDS };
  /// Speeds of putFileToDirectory.
  enum
  {
    SPEED_ANY = 0,
    SPEED_WHOLE_FILE = 1,
    SPEED_INTERLEAVED = 2
  };

  /// The client must not be null; its data list must have arrived.
  explicit OvClientFileFromClient(OvClientBase *client);
  virtual ~OvClientFileFromClient();

  /// Whether the server offers any of the four upload requests.
  bool isAvailable();
  /// Whether it offers "putFileInterleaved".
  bool isInterleavedSupported();
  /// Whether it offers "putFile".
  bool isNonInterleavedSupported();

  /// Sends clientFileName (a local path) to directory/fileName on the server
  /// (fileName alone when directory is null). speed: SPEED_ANY takes
  /// whichever form the server offers (the whole-file form first),
  /// SPEED_WHOLE_FILE and SPEED_INTERLEAVED only that form. With useTimestamp
  /// the start packet carries the local file's modification time. True once
  /// the whole file is queued; every refusal or local failure gives false and
  /// leaves the service idle.
  bool putFileToDirectory(const char *directory, const char *fileName,
                          const char *clientFileName, int speed,
                          bool useTimestamp);
  /// Stops the upload under way: the server is told to drop it, and a sender
  /// waiting for an acknowledgement gives up. No callback runs.
  void cancelPut();

  /// Whether an upload is under way; one whose final reply is overdue is
  /// given up here.
  bool isBusy();
  std::string getDirectory();
  std::string getFileName();
  std::string getClientFileName();
  OvTime getLastRequestedTime();

  /// Position 1 puts the callback first, 2 last; nothing else is taken.
  void addUpdateCallback(OvFunctor1<int> *functor, int position = 2);
  /// Removes every entry of this functor.
  void remUpdateCallback(OvFunctor1<int> *functor);

  /// Seconds an interleaved upload waits for an acknowledgement before it
  /// fails (30 unless changed).
  void setAcknowledgementTimeout(int seconds);
  int getAcknowledgementTimeout();
  /// Seconds a queued upload waits for the server's final reply before it is
  /// given up; 0 or less: never.
  void setReplyTimeout(int seconds);
  int getReplyTimeout();

  /// Reply handler for all four request names, run on the client's
  /// servicing thread.
  void netPutFile(OvNetPacket *packet);

protected:
  // Waits, in interleaved mode, until the server acknowledged the last
  // packet. False when the upload was cancelled, failed on the server, or
  // the acknowledgement did not come in time; the service is idle then.
  bool waitForAcknowledgement(OvTime &waitClock);
  // Sends one packet of the upload; requestName and serverPath are the
  // sender's own copies, taken while the data mutex was held.
  bool sendPacket(const std::string &requestName, int code,
                  const std::string &serverPath, const char *data, int count,
                  bool withTimestamp, time_t timestamp);
  void callUpdateCallbacks(int code);
  // With the data mutex held: gives up a queued upload whose final reply is
  // overdue. True when it did.
  bool giveUpSilentUpload();

  OvMutex myDataMutex;
  OvClientUpdateCallbacks myUpdateCallbacks;
  OvClientBase *myClient;
  bool myIsBusy;
  std::string myDirectory;
  std::string myFileName;
  std::string myServerPath;
  OvTime myLastRequested;
  bool myInterleaved;
  bool myUseTimestamp;
  std::string myRequestName;
  std::string myClientFileName;
  bool myReadyForNext;
  int myAckTimeoutSeconds;
  // Counts the uploads started, so a sender only marks its own upload.
  unsigned int myUploadNumber;
  // The whole file is queued; only the server's final reply is missing.
  bool myAwaitingFinalReply;
  // When the file was queued, then the last reply while awaiting the final one.
  OvTime myLastHeard;
  int myReplyTimeoutSeconds;
  OvFunctor1C<OvClientFileFromClient, OvNetPacket *> myPutFileCB;
};

#endif // OVCLIENTFILEFROMCLIENT_H
