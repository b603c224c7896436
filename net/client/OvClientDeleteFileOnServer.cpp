/*
 * Runs one remote delete at a time as a request and a later reply. deleteFileFromDirectory records
 * the file, marks the service busy and sends the server path; netDeleteFile, called when the reply
 * arrives, clears the mark and passes the return code to the update callbacks. The busy flag ties
 * the two together, and myDataMutex guards it along with the names and times. There is no timer:
 * an overdue delete is noticed only when isBusy or the next delete request looks.
 */
#include "OvClientDeleteFileOnServer.h"

#include "OvClientBase.h"
#include "OvClientFileToClient.h"
#include "OvLog.h"
#include "OvNetPacket.h"
#include "OvUtil.h"

namespace
{
const char *const DELETE_FILE = "deleteFile";
}

OvClientDeleteFileOnServer::OvClientDeleteFileOnServer(OvClientBase *client)
  : myUpdateCallbacks("OvClientDeleteFileOnServer::myCallbackMutex",
                      "OvClientDeleteFileOnServer::addUpdateCallback: Invalid position."),
    myClient(client),
    myIsBusy(false),
    myReplyTimeoutSeconds(DEFAULT_REPLY_TIMEOUT),
    myDeleteFileCB(this, &OvClientDeleteFileOnServer::netDeleteFile)
{
  myDataMutex.setLogName("OvClientDeleteFileOnServer::myDataMutex");
  // Registered once for the object's lifetime; netDeleteFile itself drops replies that arrive
  // while no delete is under way.
  myClient->addHandler(DELETE_FILE, &myDeleteFileCB);
}

// The handler stays registered with the client (it may already be gone).
OvClientDeleteFileOnServer::~OvClientDeleteFileOnServer() {}

bool OvClientDeleteFileOnServer::isAvailable()
{
  return myClient->hasData(DELETE_FILE);
}

// Checks run from cheapest to most specific: file name, server support, then busy state. A refusal
// at any of them leaves the recorded names and request time of the previous delete untouched.
bool OvClientDeleteFileOnServer::deleteFileFromDirectory(const char *directory,
                                                         const char *fileName)
{
  myDataMutex.lock();
  if (OvUtil::isStrEmpty(fileName))
  {
    OvLog::log(OvLog::Terse,
               "OvClientDeleteFileOnServer: NULL or empty fileName ('%s')",
               fileName != nullptr ? fileName : "NULL");
    myDataMutex.unlock();
    return false;
  }
  if (!isAvailable())
  {
    OvLog::log(OvLog::Normal,
               "OvClientDeleteFileOnServer::deleteFileFromDirectory: Tried to "
               "delete file but the server doesn't support it.");
    myDataMutex.unlock();
    return false;
  }
  // Must come before the busy test, or a delete whose reply never came would block every later
  // one.
  giveUpSilentDelete();
  if (myIsBusy)
  {
    OvLog::log(OvLog::Terse,
               "OvClientDeleteFileOnServer: already busy deleting a file '%s' "
               "cannot delete '%s'",
               myFileName.c_str(), fileName);
    myDataMutex.unlock();
    return false;
  }
  myDirectory = (directory != nullptr) ? directory : "";
  myFileName = fileName;
  myServerPath = OvClientFileToClient::buildServerPath(directory, fileName);
  // Busy is set before the request leaves, since the reply may be handled on the servicing thread
  // before the send call returns, and netDeleteFile ignores replies while idle.
  myIsBusy = true;
  myLastRequested.setToNow();
  // A local copy, because the member may change once the mutex is released for sending.
  std::string serverPath = myServerPath;
  myDataMutex.unlock();

  if (!myClient->requestOnceWithText(DELETE_FILE, serverPath.c_str()))
  {
    // No reply can come to a request that never left: the service is free
    // again at once.
    OvLog::log(OvLog::Normal,
               "OvClientDeleteFileOnServer::deleteFileFromDirectory: Could not "
               "send the request to delete %s",
               serverPath.c_str());
    myDataMutex.lock();
    myIsBusy = false;
    myDataMutex.unlock();
    return false;
  }
  OvLog::log(OvLog::Normal, "Requested delete of file %s", serverPath.c_str());
  return true;
}

bool OvClientDeleteFileOnServer::isBusy()
{
  myDataMutex.lock();
  giveUpSilentDelete();
  bool ret = myIsBusy;
  myDataMutex.unlock();
  return ret;
}

void OvClientDeleteFileOnServer::setReplyTimeout(int seconds)
{
  myDataMutex.lock();
  myReplyTimeoutSeconds = seconds;
  myDataMutex.unlock();
}

int OvClientDeleteFileOnServer::getReplyTimeout()
{
  myDataMutex.lock();
  int ret = myReplyTimeoutSeconds;
  myDataMutex.unlock();
  return ret;
}

// Relies on the caller's lock and takes none itself. The time runs from the moment the request was
// recorded; with a time-out of 0 or less the delete stays busy until a reply comes.
bool OvClientDeleteFileOnServer::giveUpSilentDelete()
{
  if (!myIsBusy || !OvClientReplyTimeout::isOverdue(myLastRequested, myReplyTimeoutSeconds))
    return false;
  OvLog::log(OvLog::Normal,
             "OvClientDeleteFileOnServer: No reply to the delete of %s within "
             "%d seconds, giving it up",
             myServerPath.c_str(), myReplyTimeoutSeconds);
  myIsBusy = false;
  return true;
}

// Returns a copy made under the mutex. The value outlives the delete, so a callback can still ask
// which directory and file the code refers to.
std::string OvClientDeleteFileOnServer::getDirectory()
{
  myDataMutex.lock();
  std::string ret = myDirectory;
  myDataMutex.unlock();
  return ret;
}

std::string OvClientDeleteFileOnServer::getFileName()
{
  myDataMutex.lock();
  std::string ret = myFileName;
  myDataMutex.unlock();
  return ret;
}

OvTime OvClientDeleteFileOnServer::getLastRequestedTime()
{
  myDataMutex.lock();
  OvTime ret = myLastRequested;
  myDataMutex.unlock();
  return ret;
}

void OvClientDeleteFileOnServer::addUpdateCallback(OvFunctor1<int> *functor,
                                                   int position)
{
  myUpdateCallbacks.add(functor, position);
}

void OvClientDeleteFileOnServer::remUpdateCallback(OvFunctor1<int> *functor)
{
  myUpdateCallbacks.remove(functor);
}

void OvClientDeleteFileOnServer::callUpdateCallbacks(int code)
{
  myUpdateCallbacks.invoke(code);
}

void OvClientDeleteFileOnServer::netDeleteFile(OvNetPacket *packet)
{
  myDataMutex.lock();
  // A reply that comes after the delete was given up ends here, so no callback runs for it.
  if (!myIsBusy)
  {
    myDataMutex.unlock();
    return;
  }
  // Fields are read in the order they lie in the packet: the two-byte return code, then the file
  // name.
  int ret = packet->bufToUByte2();
  char fileName[MAX_PATH_LENGTH];
  packet->bufToStr(fileName, sizeof(fileName));
  myIsBusy = false;
  myDataMutex.unlock();
  // Called with the data mutex released and the service already idle, so a callback can query this
  // object or start the next delete.
  callUpdateCallbacks(ret);
}
