#ifndef OVCLIENTFILELISTER_H
#define OVCLIENTFILELISTER_H

#include <list>
#include <string>

#include "OvClientFileListerItem.h"
#include "OvClientUpdateCallbacks.h"
#include "OvFunctor.h"
#include "OvMutex.h"
#include "OvTime.h"

class OvClientBase;
class OvNetPacket;

/// Browses the directory tree a robot server offers for file transfer.
///
/// The lister keeps a current directory with its subdirectories and files, and
/// asks the server for other directories. Replies arrive on the client's
/// servicing thread; each outcome goes to the update callbacks as a code:
/// 0 the current directory and both lists describe the directory asked for
/// last, -1 a listing of some other (older) directory arrived and was ignored,
/// anything else is the server's non-zero return code.
///
/// The server's data list must have arrived before the lister is made: the
/// constructor picks the multi-packet request when the server offers it.
class OvClientFileLister
{
public:
  /// Capacity of the directory and name buffers, terminator included.
  enum { MAX_PATH_LENGTH = 2048 };

  explicit OvClientFileLister(OvClientBase *client);
  virtual ~OvClientFileLister();

  /// Whether the server offers either listing request.
  bool isAvailable();

  void listTopDirectory();
  /// Lists name below the current directory.
  void listSubdirectory(const char *name);
  /// Lists a path given from the top directory.
  void listAbsoluteDirectory(const char *path);
  /// Lists the directory above the current one (the top one from a
  /// directory right below it).
  void listParentDirectory();

  std::string getCurrentDirectory();
  std::string getPendingDirectory();
  std::list<OvClientFileListerItem> getDirectories();
  std::list<OvClientFileListerItem> getFiles();
  OvTime getLastRequested();

  /// Position 1 puts the callback first, 2 last; nothing else is taken.
  void addUpdateCallback(OvFunctor1<int> *functor, int position = 2);
  /// Removes every entry of this functor.
  void remUpdateCallback(OvFunctor1<int> *functor);

  /// Writes the current listing to the log, with times and sizes when asked.
  void log(bool withDetails);

  // Packet handlers, run on the client's servicing thread.
  void netGetDirListing(OvNetPacket *packet);
  void netGetDirListingMultiplePackets(OvNetPacket *packet);

protected:
  void requestDirListing(const char *directory);
  void callUpdateCallbacks(int code);
  void logList(const std::list<OvClientFileListerItem> &items,
               bool withDetails);
  // Copies text into a directory buffer, cut to fit.
  static void copyPath(char *dest, const char *src);

  OvMutex myDataMutex;
  OvClientUpdateCallbacks myUpdateCallbacks;
  OvClientBase *myClient;
  char myCurrentDir[MAX_PATH_LENGTH];
  char myPendingDir[MAX_PATH_LENGTH];
  bool myListingMatched;
  bool myNewListing;
  OvTime myLastRequested;
  std::list<OvClientFileListerItem> myDirectories;
  std::list<OvClientFileListerItem> myFiles;
  OvFunctor1C<OvClientFileLister, OvNetPacket *> myGetDirListingCB;
  OvFunctor1C<OvClientFileLister, OvNetPacket *> myGetDirListingMultiplePacketsCB;
};

#endif // OVCLIENTFILELISTER_H
