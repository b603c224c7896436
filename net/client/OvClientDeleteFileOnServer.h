#ifndef OVCLIENTDELETEFILEONSERVER_H
#define OVCLIENTDELETEFILEONSERVER_H

#include <list>
#include <string>

#include "OvClientReplyTimeout.h"
#include "OvClientUpdateCallbacks.h"
#include "OvFunctor.h"
#include "OvMutex.h"
#include "OvTime.h"

class OvClientBase;
class OvNetPacket;

/// Deletes one file at a time in the directory tree a robot server offers.
/// The server's return code (0 when the file was deleted) goes to the update
/// callbacks.
///
/// A delete whose request could not be sent is refused at once. One whose
/// reply does not come within the reply time-out (as when the connection is
/// lost) is given up the next time the service is asked about or for a
/// delete, with no callback.
class OvClientDeleteFileOnServer
{
public:
  /// Capacity of the buffer a reply's file name is read into.
  enum { MAX_PATH_LENGTH = 2048 };
  /// Seconds a delete may wait for its reply before it is given up.
  enum { DEFAULT_REPLY_TIMEOUT = OvClientReplyTimeout::DEFAULT_SECONDS };

  /// The client must not be null; its data list must have arrived.
  explicit OvClientDeleteFileOnServer(OvClientBase *client);
  virtual ~OvClientDeleteFileOnServer();

  /// Whether the server offers "deleteFile".
  bool isAvailable();
  /// Asks the server to delete directory/fileName (fileName alone when
  /// directory is null). False when the request is refused.
  bool deleteFileFromDirectory(const char *directory, const char *fileName);

  /// Whether a delete is under way; one whose reply is overdue is given up
  /// here.
  bool isBusy();
  /// Seconds to wait for a delete's reply before giving it up; 0 or less:
  /// never.
  void setReplyTimeout(int seconds);
  int getReplyTimeout();
  std::string getDirectory();
  std::string getFileName();
  OvTime getLastRequestedTime();

  /// Position 1 puts the callback first, 2 last; nothing else is taken.
  void addUpdateCallback(OvFunctor1<int> *functor, int position = 2);
  /// Removes every entry of this functor.
  void remUpdateCallback(OvFunctor1<int> *functor);

  /// Packet handler, run on the client's servicing thread.
  void netDeleteFile(OvNetPacket *packet);

protected:
  void callUpdateCallbacks(int code);
  // With the data mutex held: gives up a delete whose reply is overdue. True
  // when it did.
  bool giveUpSilentDelete();

  OvMutex myDataMutex;
  OvClientUpdateCallbacks myUpdateCallbacks;
  OvClientBase *myClient;
  bool myIsBusy;
  std::string myDirectory;
  std::string myFileName;
  std::string myServerPath;
  OvTime myLastRequested;
  int myReplyTimeoutSeconds;
  OvFunctor1C<OvClientDeleteFileOnServer, OvNetPacket *> myDeleteFileCB;
};

#endif // OVCLIENTDELETEFILEONSERVER_H
