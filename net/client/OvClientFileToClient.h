#ifndef OVCLIENTFILETOCLIENT_H
#define OVCLIENTFILETOCLIENT_H

#include <cstdio>
#include <list>
#include <string>

#include "OvClientReplyTimeout.h"
#include "OvClientUpdateCallbacks.h"
#include "OvFunctor.h"
#include "OvMutex.h"
#include "OvTime.h"

class OvClientBase;
class OvNetPacket;

/// Downloads one file at a time from the directory tree a robot server offers.
///
/// A download is a run of packets for one server path, each carrying the next
/// bytes of the file, ended by a packet with no bytes. The result goes to the
/// update callbacks: 0 when the file arrived whole and was closed, a negative
/// RESULT_ code for a local failure (the partial local file is removed), or
/// the server's non-zero return code (the partial local file is removed).
///
/// A download whose request could not be sent is refused at once. One whose
/// server falls silent (no reply packet for the reply time-out, as happens
/// when the connection is lost) is given up the next time the service is
/// asked about or for a download, with no callback, so that one lost reply
/// never refuses every later transfer.
class OvClientFileToClient
{
public:
  /// Local results passed to the update callbacks.
  enum
  {
    /// The local file cannot be opened for writing.
    RESULT_CANT_OPEN = -2,
    /// Writing or closing the local file failed; the partial file is removed.
    RESULT_WRITE_FAILED = -3,
    /// A data packet claimed more bytes than it carried; the partial file is
    /// removed.
    RESULT_BAD_PACKET = -4
  };
  /// Capacity of the path buffer a reply's path is read into.
  enum { MAX_PATH_LENGTH = 2048 };
  /// Seconds a download may go without a reply packet before it is given up.
  enum { DEFAULT_REPLY_TIMEOUT = OvClientReplyTimeout::DEFAULT_SECONDS };

  /// The client must not be null; its data list must have arrived.
  explicit OvClientFileToClient(OvClientBase *client);
  virtual ~OvClientFileToClient();

  /// Whether the server offers "getFile" or "getFileWithTimestamp".
  bool isAvailable();
  /// Whether the server offers "getFileWithTimestamp".
  bool isTimestampSupported();

  /// Asks for directory/fileName (fileName alone when directory is null) and
  /// writes it to clientFileName, the full local path. With useTimestamp the
  /// local file gets the server's modification time when the server can send
  /// it. False when the request is refused; the outcome of an accepted one
  /// comes through the update callbacks.
  bool getFileFromDirectory(const char *directory, const char *fileName,
                            const char *clientFileName,
                            bool useTimestamp = false);
  /// No effect: a running download goes on until its last packet or an error.
  void cancelGet();

  /// Whether a download is under way; one silent for longer than the reply
  /// time-out is given up here (its partial local file removed).
  bool isBusy();
  /// Seconds without a reply packet after which a download is given up;
  /// 0 or less: never.
  void setReplyTimeout(int seconds);
  int getReplyTimeout();
  std::string getDirectory();
  std::string getFileName();
  std::string getClientFileName();
  OvTime getLastRequestedTime();
  OvTime getLastCompletedTime();

  /// Position 1 puts the callback first, 2 last; nothing else is taken.
  void addUpdateCallback(OvFunctor1<int> *functor, int position = 2);
  /// Removes every entry of this functor.
  void remUpdateCallback(OvFunctor1<int> *functor);

  /// The path a request names on the server: directory, a "/" unless the
  /// directory already ends in a separator (so an empty one gives "/"), then
  /// the file name; just the file name when directory is null. Backslashes
  /// become "/". Shared by the file services.
  static std::string buildServerPath(const char *directory,
                                     const char *fileName);

  // Packet handlers, run on the client's servicing thread.
  void netGetFile(OvNetPacket *packet);
  void netGetFileWithTimestamp(OvNetPacket *packet);

protected:
  void processFilePacket(OvNetPacket *packet, bool withTimestamp);
  // Closes and removes the partial local file, ends the download; the caller
  // runs the callbacks with the result once the data mutex is released.
  void abortDownload();
  void finishDownload();
  // With the data mutex held: gives up a download that has had no reply
  // packet for the reply time-out. True when it did.
  bool giveUpSilentDownload();
  void callUpdateCallbacks(int code);

  OvMutex myDataMutex;
  OvClientUpdateCallbacks myUpdateCallbacks;
  OvClientBase *myClient;
  bool myIsBusy;
  std::string myDirectory;
  std::string myFileName;
  std::string myServerPath;
  std::string myClientFileName;
  FILE *myFile;
  OvTime myLastRequested;
  OvTime myLastCompleted;
  // The request, then every reply packet of the download under way.
  OvTime myLastHeard;
  int myReplyTimeoutSeconds;
  OvFunctor1C<OvClientFileToClient, OvNetPacket *> myGetFileCB;
  OvFunctor1C<OvClientFileToClient, OvNetPacket *> myGetFileWithTimestampCB;
};

#endif // OVCLIENTFILETOCLIENT_H
