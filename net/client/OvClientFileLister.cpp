/*
 * Asks a robot server for directory listings and keeps the latest accepted one: its path,
 * subdirectories and files. A list call stores the wanted path in myPendingDir and sends the
 * request; the reply handler takes a listing only when its path equals myPendingDir, then copies
 * the path to myCurrentDir and refills both lists. Relative requests build on myCurrentDir, so
 * they depend on the last accepted reply. myDataMutex guards this shared state, and the handlers
 * release it before they run the update callbacks.
 */
#include "OvClientFileLister.h"

#include <cstdint>
#include <cstring>
#include <ctime>

#include "OvClientBase.h"
#include "OvLog.h"
#include "OvNetPacket.h"

namespace
{
const char *const GET_DIR_LISTING = "getDirListing";
const char *const GET_DIR_LISTING_MULTIPLE = "getDirListingMultiplePackets";

// Entry kinds of a multi-packet listing.
const int KIND_DIRECTORY = 1;
const int KIND_FILE = 2;

bool isSeparator(char c) { return c == '/' || c == '\\'; }

// One entry's name and stamps as a listing reply carries them. Times and size
// travel unsigned but mean signed 32-bit values.
OvClientFileListerItem readItem(OvNetPacket *packet)
{
  char name[OvClientFileLister::MAX_PATH_LENGTH];
  packet->bufToStr(name, sizeof(name));
  // Each field is read in its own statement to keep the wire order; inside the constructor call's
  // argument list the reads could run in any order. A value of 4294967295 becomes -1 through the
  // cast.
  std::int32_t lastModified = static_cast<std::int32_t>(packet->bufToUByte4());
  std::int32_t lastAccessed = static_cast<std::int32_t>(packet->bufToUByte4());
  std::int32_t size = static_cast<std::int32_t>(packet->bufToUByte4());
  return OvClientFileListerItem(name, lastModified, lastAccessed, size);
}
}

OvClientFileLister::OvClientFileLister(OvClientBase *client)
  : myUpdateCallbacks("OvClientFileLister::myCallbackMutex",
                      "OvClientFileListt::addUpdateCallback: Invalid position."),
    myClient(client),
    myListingMatched(false),
    myNewListing(false),
    myGetDirListingCB(this, &OvClientFileLister::netGetDirListing),
    myGetDirListingMultiplePacketsCB(
        this, &OvClientFileLister::netGetDirListingMultiplePackets)
{
  myDataMutex.setLogName("OvClientFileLister::myDataMutex");
  myCurrentDir[0] = '\0';
  myPendingDir[0] = '\0';

  // requestDirListing repeats this test for each request. Only one handler is registered here, so
  // both tests must give the same answer for replies to find it.
  if (myClient->hasData(GET_DIR_LISTING_MULTIPLE))
  {
    OvLog::log(OvLog::Verbose,
               "OvClientFileLister: Using getDirListingMultiplePackets (new)");
    myClient->addHandler(GET_DIR_LISTING_MULTIPLE,
                         &myGetDirListingMultiplePacketsCB);
  }
  else
  {
    OvLog::log(OvLog::Verbose, "OvClientFileLister: Using getDirListing (old)");
    myClient->addHandler(GET_DIR_LISTING, &myGetDirListingCB);
  }
}

// The handler stays registered with the client: whoever destroys the lister
// also ends the connection it was made for.
OvClientFileLister::~OvClientFileLister() {}

bool OvClientFileLister::isAvailable()
{
  return myClient->hasData(GET_DIR_LISTING) ||
         myClient->hasData(GET_DIR_LISTING_MULTIPLE);
}

// A 3000-character path keeps its first 2047 characters, and the terminator lands on the buffer's
// last byte. A null source gives an empty string.
void OvClientFileLister::copyPath(char *dest, const char *src)
{
  if (src == nullptr)
    src = "";
  size_t len = strnlen(src, MAX_PATH_LENGTH - 1);
  memmove(dest, src, len);
  dest[len] = '\0';
}

// Both paths are cleared before the reply arrives, while the other list methods leave myCurrentDir
// alone. A listSubdirectory call made right after this one therefore already starts from the top.
void OvClientFileLister::listTopDirectory()
{
  myDataMutex.lock();
  myCurrentDir[0] = '\0';
  myPendingDir[0] = '\0';
  requestDirListing("");
  myDataMutex.unlock();
}

void OvClientFileLister::listSubdirectory(const char *name)
{
  myDataMutex.lock();
  std::string path = myCurrentDir;
  // A separator is added only where one is missing: "maps" and "maps/" both give "maps/old" for
  // the name "old", and an empty current directory gives just "old".
  if (!path.empty() && !isSeparator(path[path.size() - 1]))
    path += "/";
  if (name != nullptr)
    path += name;
  copyPath(myPendingDir, path.c_str());
  myLastRequested.setToNow();
  requestDirListing(myPendingDir);
  myDataMutex.unlock();
}

void OvClientFileLister::listAbsoluteDirectory(const char *path)
{
  myDataMutex.lock();
  copyPath(myPendingDir, path);
  myLastRequested.setToNow();
  requestDirListing(myPendingDir);
  myDataMutex.unlock();
}

void OvClientFileLister::listParentDirectory()
{
  myDataMutex.lock();
  // Without a separator the current directory is the top or lies right below it, so the top is
  // listed. listTopDirectory locks myDataMutex again on this thread, which relies on OvMutex
  // letting its owner do so.
  if (strchr(myCurrentDir, '/') == nullptr &&
      strchr(myCurrentDir, '\\') == nullptr)
  {
    listTopDirectory();
    myDataMutex.unlock();
    return;
  }

  std::string parent = myCurrentDir;
  if (!parent.empty())
  {
    // Make "a/b" and "a/b/" alike, then drop the separator that ends it and
    // the last component before it.
    if (!isSeparator(parent[parent.size() - 1]))
      parent += "/";
    std::string::size_type cut = parent.rfind('/');
    if (cut == std::string::npos)
      cut = parent.rfind('\\');
    // Two erasures follow. For "a/b/c" the added separator gives "a/b/c/", this one leaves "a/b/c"
    // and the one below leaves "a/b". For "a/" this one leaves "a", no separator remains and the
    // top is listed.
    parent.erase(cut);
    cut = parent.find_last_of("/\\");
    if (cut == std::string::npos)
    {
      listTopDirectory();
      myDataMutex.unlock();
      return;
    }
    parent.erase(cut);
  }
  copyPath(myPendingDir, parent.c_str());
  myLastRequested.setToNow();
  requestDirListing(myPendingDir);
  myDataMutex.unlock();
}

// The list methods call this with myDataMutex held. The two flags are set after the send, yet a
// reply handled on another thread waits for that mutex and so sees them in place.
void OvClientFileLister::requestDirListing(const char *directory)
{
  if (myClient->hasData(GET_DIR_LISTING_MULTIPLE))
  {
    myClient->requestOnceWithText(GET_DIR_LISTING_MULTIPLE, directory);
    // Until a packet of the new listing matches, an end packet left over from an earlier listing
    // is dropped without a callback.
    myListingMatched = false;
    myNewListing = true;
  }
  else
  {
    myClient->requestOnceWithText(GET_DIR_LISTING, directory);
  }
}

std::string OvClientFileLister::getCurrentDirectory()
{
  myDataMutex.lock();
  std::string ret = myCurrentDir;
  myDataMutex.unlock();
  return ret;
}

std::string OvClientFileLister::getPendingDirectory()
{
  myDataMutex.lock();
  std::string ret = myPendingDir;
  myDataMutex.unlock();
  return ret;
}

// The whole list is copied under the lock, so the caller can walk it while a handler refills the
// original.
std::list<OvClientFileListerItem> OvClientFileLister::getDirectories()
{
  myDataMutex.lock();
  std::list<OvClientFileListerItem> ret = myDirectories;
  myDataMutex.unlock();
  return ret;
}

std::list<OvClientFileListerItem> OvClientFileLister::getFiles()
{
  myDataMutex.lock();
  std::list<OvClientFileListerItem> ret = myFiles;
  myDataMutex.unlock();
  return ret;
}

OvTime OvClientFileLister::getLastRequested()
{
  myDataMutex.lock();
  OvTime ret = myLastRequested;
  myDataMutex.unlock();
  return ret;
}

void OvClientFileLister::addUpdateCallback(OvFunctor1<int> *functor,
                                           int position)
{
  myUpdateCallbacks.add(functor, position);
}

void OvClientFileLister::remUpdateCallback(OvFunctor1<int> *functor)
{
  myUpdateCallbacks.remove(functor);
}

void OvClientFileLister::callUpdateCallbacks(int code)
{
  myUpdateCallbacks.invoke(code);
}

namespace
{
// ctime-style local time without its line end.
std::string timeText(time_t stamp)
{
  char buf[64];
  if (ctime_r(&stamp, buf) == nullptr)
    return "";
  std::string ret = buf;
  while (!ret.empty() && (ret.back() == '\n' || ret.back() == '\r'))
    ret.pop_back();
  return ret;
}
}

void OvClientFileLister::logList(const std::list<OvClientFileListerItem> &items,
                                 bool withDetails)
{
  for (const OvClientFileListerItem &item : items)
  {
    OvLog::log(OvLog::Normal, "\t%s", item.getName());
    if (withDetails)
    {
      OvLog::log(OvLog::Normal, "\t\tlastModified:%s",
                 timeText(item.getLastModifiedTime()).c_str());
      OvLog::log(OvLog::Normal, "\t\tlastAccess: %s",
                 timeText(item.getLastAccessedTime()).c_str());
      OvLog::log(OvLog::Normal, "\t\tbytes: %d", item.getSize());
    }
  }
}

void OvClientFileLister::log(bool withDetails)
{
  myDataMutex.lock();
  OvLog::log(OvLog::Normal, "In Directory '%s'", myCurrentDir);
  OvLog::log(OvLog::Normal, "%d directories:",
             static_cast<int>(myDirectories.size()));
  logList(myDirectories, withDetails);
  OvLog::log(OvLog::Normal, "%d Files:", static_cast<int>(myFiles.size()));
  logList(myFiles, withDetails);
  myDataMutex.unlock();
}

// Reads a whole listing from one packet. The result is held in outcome so that the callbacks run
// once, after the unlock.
void OvClientFileLister::netGetDirListing(OvNetPacket *packet)
{
  myDataMutex.lock();
  int outcome;
  int ret = packet->bufToUByte2();
  if (ret != 0)
  {
    OvLog::log(OvLog::Normal,
               "OvClientFileLister: Bad return for getDirListing of %d", ret);
    outcome = ret;
  }
  else
  {
    char directory[MAX_PATH_LENGTH];
    packet->bufToStr(directory, sizeof(directory));
    OvLog::log(OvLog::Verbose, "OvClientFileLister: Got dir listing for %s",
               directory);
    // If "a" and then "b" were requested, the reply for "a" no longer equals myPendingDir; taking
    // it would show a directory the caller has moved on from.
    if (strcmp(directory, myPendingDir) != 0)
    {
      OvLog::log(OvLog::Normal,
                 "OvClientFileLister: Got directory '%s' instead of %s "
                 "(probably fine)",
                 directory, myPendingDir);
      outcome = -1;
    }
    else
    {
      copyPath(myCurrentDir, directory);
      myDirectories.clear();
      myFiles.clear();
      int numDirs = packet->bufToUByte2();
      // A count beyond the entries the packet holds must not add blank ones.
      for (int i = 0; i < numDirs && packet->isValid(); i++)
      {
        OvClientFileListerItem item = readItem(packet);
        // Tested again after the read, because it is the read running past the end that makes the
        // packet invalid, and its item must not be kept.
        if (packet->isValid())
          myDirectories.push_back(item);
      }
      int numFiles = packet->bufToUByte2();
      for (int i = 0; i < numFiles && packet->isValid(); i++)
      {
        OvClientFileListerItem item = readItem(packet);
        if (packet->isValid())
          myFiles.push_back(item);
      }
      outcome = 0;
    }
  }
  myDataMutex.unlock();
  callUpdateCallbacks(outcome);
}

// Handles one packet of a listing spread over several; a packet without data ends it. The getters
// can see a partly filled list in between, so it is the callback with 0 that says the lists are
// complete.
void OvClientFileLister::netGetDirListingMultiplePackets(OvNetPacket *packet)
{
  myDataMutex.lock();
  if (packet->getDataLength() == 0)
  {
    // The end of a listing: announce it only when it was the one asked for.
    if (!myListingMatched)
    {
      myDataMutex.unlock();
      return;
    }
    // Makes the next matching packet start from empty lists, even without a new request in
    // between, so entries are not added twice.
    myNewListing = true;
    myDataMutex.unlock();
    callUpdateCallbacks(0);
    return;
  }

  int ret = packet->bufToUByte2();
  if (ret != 0)
  {
    OvLog::log(OvLog::Normal,
               "OvClientFileLister: Bad return for getDirListing of %d", ret);
    myListingMatched = false;
    myDataMutex.unlock();
    callUpdateCallbacks(ret);
    return;
  }

  char directory[MAX_PATH_LENGTH];
  packet->bufToStr(directory, sizeof(directory));
  if (strcmp(directory, myPendingDir) != 0)
  {
    OvLog::log(OvLog::Normal,
               "OvClientFileLister: Got directory '%s' instead of %s "
               "(probably fine)",
               directory, myPendingDir);
    myListingMatched = false;
    myDataMutex.unlock();
    callUpdateCallbacks(-1);
    return;
  }

  myListingMatched = true;
  if (myNewListing)
  {
    copyPath(myCurrentDir, directory);
    myDirectories.clear();
    myFiles.clear();
    myNewListing = false;
  }
  int num = packet->bufToUByte2();
  OvLog::log(OvLog::Verbose,
             "OvClientFileLister: Got dir listing (multiple packets) for %s "
             "(num = %i)",
             directory, num);
  // Subdirectories and files share one count here. With a count of 5 and 3 complete entries, the
  // fourth read makes the packet invalid and the loop ends with 3 added.
  for (int i = 0; i < num; i++)
  {
    int kind = packet->bufToByte();
    OvClientFileListerItem item = readItem(packet);
    if (!packet->isValid())
      break;
    // The entry has been read in full before its kind is looked at, so skipping an unknown kind
    // leaves the next entry aligned.
    if (kind == KIND_DIRECTORY)
      myDirectories.push_back(item);
    else if (kind == KIND_FILE)
      myFiles.push_back(item);
    else
      OvLog::log(OvLog::Normal,
                 "OvClientFileLister: Got unknown file type (%d) for file %s "
                 "(ignoring it)",
                 kind, item.getName());
  }
  myDataMutex.unlock();
}
