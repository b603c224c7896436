/*
 * Downloads files from the server, one at a time, each as a run of packets. getFileFromDirectory
 * records the paths, sends the request and sets myIsBusy; both packet handlers then lead to
 * processFilePacket, which opens the local file on the first good packet, appends each block and
 * closes the file on a packet with a byte count of 0. Success, failure and time-out all pass
 * through finishDownload, which frees the service. myDataMutex guards the state and is released
 * before callbacks run.
 */
#include "OvClientFileToClient.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <unistd.h>

#include "OvClientBase.h"
#include "OvLog.h"
#include "OvNetPacket.h"
#include "OvUtil.h"

namespace
{
const char *const GET_FILE = "getFile";
const char *const GET_FILE_WITH_TIMESTAMP = "getFileWithTimestamp";
}

OvClientFileToClient::OvClientFileToClient(OvClientBase *client)
  : myUpdateCallbacks("OvClientFileToClient::myCallbackMutex",
                      "OvClientFileToClient::addUpdateCallback: Invalid position."),
    myClient(client),
    myIsBusy(false),
    myFile(nullptr),
    myReplyTimeoutSeconds(DEFAULT_REPLY_TIMEOUT),
    myGetFileCB(this, &OvClientFileToClient::netGetFile),
    myGetFileWithTimestampCB(this, &OvClientFileToClient::netGetFileWithTimestamp)
{
  myDataMutex.setLogName("OvClientFileToClient::myDataMutex");
  // Both handlers are registered whatever the server offers, because the request name is chosen
  // anew for each download.
  myClient->addHandler(GET_FILE, &myGetFileCB);
  myClient->addHandler(GET_FILE_WITH_TIMESTAMP, &myGetFileWithTimestampCB);
}

// The handlers stay registered with the client (it may already be gone).
// A download still under way only loses its open file.
OvClientFileToClient::~OvClientFileToClient()
{
  if (myFile != nullptr)
    fclose(myFile);
}

// The slash is appended before the slashes are converted, so "maps\old" and "a.map" end up as
// "maps/old/a.map", the form in which processFilePacket compares reply paths.
std::string OvClientFileToClient::buildServerPath(const char *directory,
                                                  const char *fileName)
{
  std::string path;
  if (directory != nullptr)
  {
    path = directory;
    OvUtil::appendSlash(path);
  }
  if (fileName != nullptr)
    path += fileName;
  OvUtil::fixSlashes(path);
  return path;
}

bool OvClientFileToClient::isAvailable()
{
  return myClient->hasData(GET_FILE) || myClient->hasData(GET_FILE_WITH_TIMESTAMP);
}

bool OvClientFileToClient::isTimestampSupported()
{
  return myClient->hasData(GET_FILE_WITH_TIMESTAMP);
}

// Holds myDataMutex from the checks to the end. A reply handled on another thread thus waits until
// myIsBusy is set; handled earlier, its first packet would be dropped as belonging to no download.
bool OvClientFileToClient::getFileFromDirectory(const char *directory,
                                                const char *fileName,
                                                const char *clientFileName,
                                                bool useTimestamp)
{
  myDataMutex.lock();
  if (fileName == nullptr || clientFileName == nullptr)
  {
    OvLog::log(OvLog::Terse,
               "OvClientFileToClient: NULL fileName ('%s') or clientFileName ('%s')",
               fileName != nullptr ? fileName : "NULL",
               clientFileName != nullptr ? clientFileName : "NULL");
    myDataMutex.unlock();
    return false;
  }
  if (!isAvailable())
  {
    OvLog::log(OvLog::Normal,
               "OvClientFileToClient::getFileFromDirectory: Tried to get file "
               "but the server doesn't support it.");
    myDataMutex.unlock();
    return false;
  }
  // Done before the busy test, so a download whose server went silent does not refuse this one.
  giveUpSilentDownload();
  if (myIsBusy)
  {
    OvLog::log(OvLog::Terse,
               "OvClientFileToClient: already busy downloading a file '%s' "
               "cannot download '%s'",
               myFileName.c_str(), fileName);
    myDataMutex.unlock();
    return false;
  }

  // Set before the send because the reply is matched against myServerPath. The values stay when
  // the send fails and after the download ends, so the getters then describe the latest attempt.
  myDirectory = (directory != nullptr) ? directory : "";
  myFileName = fileName;
  myClientFileName = clientFileName;
  myServerPath = buildServerPath(directory, fileName);

  OvNetPacket packet;
  packet.strToBuf(myServerPath.c_str());
  packet.uByte2ToBuf(0);
  // The replies come under the name of the request sent, so the handler of
  // that name reads them in the matching format.
  bool sent;
  if (useTimestamp && isTimestampSupported())
  {
    sent = myClient->requestOnce(GET_FILE_WITH_TIMESTAMP, &packet);
  }
  else
  {
    if (useTimestamp)
      OvLog::log(OvLog::Normal, "File timestamps are not available, using getFile");
    sent = myClient->requestOnce(GET_FILE, &packet);
  }
  // No reply can come to a request that never left (lost connection, packet
  // too long): the service stays free.
  if (!sent)
  {
    OvLog::log(OvLog::Normal,
               "OvClientFileToClient::getFileFromDirectory: Could not send the "
               "request for file %s",
               myServerPath.c_str());
    myDataMutex.unlock();
    return false;
  }
  myIsBusy = true;
  myLastRequested.setToNow();
  myLastHeard.setToNow();
  myDataMutex.unlock();
  return true;
}

void OvClientFileToClient::cancelGet() {}

bool OvClientFileToClient::isBusy()
{
  myDataMutex.lock();
  giveUpSilentDownload();
  bool ret = myIsBusy;
  myDataMutex.unlock();
  return ret;
}

void OvClientFileToClient::setReplyTimeout(int seconds)
{
  myDataMutex.lock();
  myReplyTimeoutSeconds = seconds;
  myDataMutex.unlock();
}

int OvClientFileToClient::getReplyTimeout()
{
  myDataMutex.lock();
  int ret = myReplyTimeoutSeconds;
  myDataMutex.unlock();
  return ret;
}

// The silence is measured from myLastHeard, not from the request: with a limit of 30 seconds and
// packets 5 and 20 seconds after the request, the download becomes overdue about 50 seconds after
// it. No timer runs; the test happens when isBusy or getFileFromDirectory is called.
bool OvClientFileToClient::giveUpSilentDownload()
{
  if (!myIsBusy || !OvClientReplyTimeout::isOverdue(myLastHeard, myReplyTimeoutSeconds))
    return false;
  OvLog::log(OvLog::Normal,
             "OvClientFileToClient: No reply for file %s within %d seconds, "
             "giving up the download",
             myFileName.c_str(), myReplyTimeoutSeconds);
  abortDownload();
  return true;
}

std::string OvClientFileToClient::getDirectory()
{
  myDataMutex.lock();
  std::string ret = myDirectory;
  myDataMutex.unlock();
  return ret;
}

std::string OvClientFileToClient::getFileName()
{
  myDataMutex.lock();
  std::string ret = myFileName;
  myDataMutex.unlock();
  return ret;
}

std::string OvClientFileToClient::getClientFileName()
{
  myDataMutex.lock();
  std::string ret = myClientFileName;
  myDataMutex.unlock();
  return ret;
}

OvTime OvClientFileToClient::getLastRequestedTime()
{
  myDataMutex.lock();
  OvTime ret = myLastRequested;
  myDataMutex.unlock();
  return ret;
}

OvTime OvClientFileToClient::getLastCompletedTime()
{
  myDataMutex.lock();
  OvTime ret = myLastCompleted;
  myDataMutex.unlock();
  return ret;
}

void OvClientFileToClient::addUpdateCallback(OvFunctor1<int> *functor,
                                             int position)
{
  myUpdateCallbacks.add(functor, position);
}

void OvClientFileToClient::remUpdateCallback(OvFunctor1<int> *functor)
{
  myUpdateCallbacks.remove(functor);
}

void OvClientFileToClient::callUpdateCallbacks(int code)
{
  myUpdateCallbacks.invoke(code);
}

void OvClientFileToClient::netGetFile(OvNetPacket *packet)
{
  processFilePacket(packet, false);
}

void OvClientFileToClient::netGetFileWithTimestamp(OvNetPacket *packet)
{
  processFilePacket(packet, true);
}

// Stamps failed downloads too, so getLastCompletedTime gives the end of the last download whatever
// its result. myFile must already be null here, as the next download opens its file only when it
// is.
void OvClientFileToClient::finishDownload()
{
  myIsBusy = false;
  myLastCompleted.setToNow();
}

// The file is removed only if this download opened it. When the server refuses before sending
// data, an older local file of that name is left as it was.
void OvClientFileToClient::abortDownload()
{
  if (myFile != nullptr)
  {
    fclose(myFile);
    myFile = nullptr;
    unlink(myClientFileName.c_str());
  }
  finishDownload();
}

// Reads the fields in wire order: return code, path, byte count, the timestamp in one of the two
// formats, then the file's bytes. Where an exit runs callbacks it unlocks first, with the download
// already ended, so a callback can start the next one.
void OvClientFileToClient::processFilePacket(OvNetPacket *packet,
                                             bool withTimestamp)
{
  // An entirely empty packet is ignored; the end of a file is a packet that has a path and a byte
  // count of 0.
  if (packet->getDataLength() == 0)
    return;

  myDataMutex.lock();
  int ret = packet->bufToUByte2();
  char path[MAX_PATH_LENGTH];
  packet->bufToStr(path, sizeof(path));
  // myServerPath holds forward slashes, so the reply's path is brought to that form before the
  // comparison, which ignores case.
  OvUtil::toForwardSlashes(path, sizeof(path));
  if (OvUtil::strcasecmp(path, myServerPath) != 0)
  {
    OvLog::log(OvLog::Normal,
               "Got data for a file ('%s') we don't want (we want '%s') (ret %d)",
               path, myServerPath.c_str(), ret);
    myDataMutex.unlock();
    return;
  }
  // Once a download has ended (its last packet, a server error or a local
  // failure) further packets for the same path must not recreate the file.
  if (!myIsBusy)
  {
    myDataMutex.unlock();
    return;
  }
  // Placed after the path and busy tests so that stray packets do not prolong a silent download.
  myLastHeard.setToNow();

  if (ret != 0)
  {
    abortDownload();
    OvLog::log(OvLog::Normal, "OvClientFileToClient: Bad return %d on file %s",
               ret, myFileName.c_str());
    myDataMutex.unlock();
    callUpdateCallbacks(ret);
    return;
  }

  if (myFile == nullptr)
  {
    OvLog::log(OvLog::Verbose, "Getting file %s", myFileName.c_str());
    // Opening waits for the first packet without an error, because "wb" empties an existing file.
    // A zero-length file also comes through here: its single packet opens the file and the block
    // below closes it.
    myFile = OvUtil::fopen(myClientFileName.c_str(), "wb", true);
    if (myFile == nullptr)
    {
      OvLog::log(OvLog::Normal, "Can't open '%s' to put file into",
                 myClientFileName.c_str());
      finishDownload();
      myDataMutex.unlock();
      callUpdateCallbacks(RESULT_CANT_OPEN);
      return;
    }
  }

  std::uint32_t numBytes = packet->bufToUByte4();
  std::int32_t timestamp = 0;
  // The timestamp precedes the bytes in each packet of this format, so it is read each time
  // although only the last one is used.
  if (withTimestamp)
    timestamp = packet->bufToByte4();

  if (numBytes == 0)
  {
    // Data still buffered is written by fclose: its failure loses the file
    // as surely as a failed fwrite does.
    bool writeError = ferror(myFile) != 0;
    int closeErrno = 0;
    if (fclose(myFile) != 0)
    {
      writeError = true;
      closeErrno = errno;
    }
    // fclose ends the stream even when it fails; a pointer left here would be closed again by the
    // destructor.
    myFile = nullptr;
    if (writeError)
    {
      OvLog::log(OvLog::Normal,
                 "OvClientFileToClient: Error closing '%s' (%s), removing it",
                 myClientFileName.c_str(),
                 closeErrno != 0 ? strerror(closeErrno) : "write error");
      unlink(myClientFileName.c_str());
      finishDownload();
      myDataMutex.unlock();
      callUpdateCallbacks(RESULT_WRITE_FAILED);
      return;
    }
    // Done after fclose, since the buffered data it writes would set the modification time anew.
    if (withTimestamp)
      OvUtil::changeFileTimestamp(myClientFileName.c_str(), timestamp);
    OvLog::log(OvLog::Normal, "Received file %s", myFileName.c_str());
    finishDownload();
    myDataMutex.unlock();
    callUpdateCallbacks(0);
    return;
  }

  int available = packet->getDataLength() - packet->getDataReadLength();
  if (numBytes > static_cast<std::uint32_t>(available))
  {
    // Writing what is there would leave a hole in the file that nobody
    // notices; the download is lost.
    OvLog::log(OvLog::Normal,
               "OvClientFileToClient: Packet for file %s claims %u bytes but "
               "holds %d, removing '%s'",
               myFileName.c_str(), numBytes, available,
               myClientFileName.c_str());
    abortDownload();
    myDataMutex.unlock();
    callUpdateCallbacks(RESULT_BAD_PACKET);
    return;
  }

  OvLog::log(OvLog::Verbose, "Got %d bytes of file '%s'",
             static_cast<int>(numBytes), myFileName.c_str());
  const char *data = packet->getBuf() + packet->getReadLength();
  if (fwrite(data, 1, numBytes, myFile) != numBytes)
  {
    // Saved at once, because the calls that follow can change errno.
    int writeErrno = errno;
    OvLog::log(OvLog::Normal,
               "OvClientFileToClient: Error writing '%s' (%s), removing it",
               myClientFileName.c_str(), strerror(writeErrno));
    abortDownload();
    myDataMutex.unlock();
    callUpdateCallbacks(RESULT_WRITE_FAILED);
    return;
  }
  packet->setReadLength(packet->getReadLength() + numBytes);
  myDataMutex.unlock();
}
