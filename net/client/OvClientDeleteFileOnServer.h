#ifndef OVCLIENTDELETEFILEONSERVER_H
#define OVCLIENTDELETEFILEONSERVER_H

#include <list>
#include <string>

#include "OvClientUpdateCallbacks.h"
#include "OvFunctor.h"
#include "OvMutex.h"
#include "OvTime.h"

class OvClientBase;
class OvNetPacket;

/// Deletes one file at a time in the directory tree a robot server offers.
/// The server's return code (0 when the file was deleted) goes to the update
/// callbacks.
class OvClientDeleteFileOnServer
{
public:
  /// Capacity of the buffer a reply's file name is read into.
  enum { MAX_PATH_LENGTH = 2048 };

  /// The client must not be null; its data list must have arrived.
  explicit OvClientDeleteFileOnServer(OvClientBase *client);
  virtual ~OvClientDeleteFileOnServer();

  /// Whether the server offers "deleteFile".
  bool isAvailable();
  /// Asks the server to delete directory/fileName (fileName alone when
  /// directory is null). False when the request is refused.
  bool deleteFileFromDirectory(const char *directory, const char *fileName);

  bool isBusy();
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

  OvMutex myDataMutex;
  OvClientUpdateCallbacks myUpdateCallbacks;
  OvClientBase *myClient;
  bool myIsBusy;
  std::string myDirectory;
  std::string myFileName;
  std::string myServerPath;
  OvTime myLastRequested;
  OvFunctor1C<OvClientDeleteFileOnServer, OvNetPacket *> myDeleteFileCB;
};

#endif // OVCLIENTDELETEFILEONSERVER_H
