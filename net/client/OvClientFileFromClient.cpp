/*
 * Pushes a local file to the server as a sequence of packets and tracks the upload until the
 * server's last word. putFileToDirectory picks a request name, records the upload under
 * myDataMutex, then reads and sends the file on the caller's thread with the mutex free. Meanwhile
 * netPutFile handles replies: an acknowledgement sets myReadyForNext, which waitForAcknowledgement
 * consumes, and any other code ends the upload and runs the callbacks. Clearing myIsBusy is the
 * shared signal that an upload is over, whether by reply, cancel, failure or time-out.
 */
#include "OvClientFileFromClient.h"

#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <ctime>

#include "OvClientBase.h"
#include "OvClientFileToClient.h"
#include "OvLog.h"
#include "OvNetPacket.h"
#include "OvUtil.h"

namespace
{
const char *const PUT_FILE = "putFile";
const char *const PUT_FILE_INTERLEAVED = "putFileInterleaved";
const char *const PUT_FILE_WITH_TIMESTAMP = "putFileWithTimestamp";
const char *const PUT_FILE_WITH_TIMESTAMP_INTERLEAVED =
    "putFileWithTimestampInterleaved";
}

OvClientFileFromClient::OvClientFileFromClient(OvClientBase *client)
  : myUpdateCallbacks("OvClientFileFromClient::myCallbackMutex",
                      "OvClientFileFromClient::addUpdateCallback: Invalid position."),
    myClient(client),
    myIsBusy(false),
    myInterleaved(false),
    myUseTimestamp(false),
    myReadyForNext(false),
    myAckTimeoutSeconds(30),
    myUploadNumber(0),
    myAwaitingFinalReply(false),
    myReplyTimeoutSeconds(DEFAULT_REPLY_TIMEOUT),
    myPutFileCB(this, &OvClientFileFromClient::netPutFile)
{
  myDataMutex.setLogName("OvClientFileFromClient::myDataMutex");
  // One handler serves all four names; netPutFile tells the modes apart by myInterleaved, not by
  // the name the reply came under.
  myClient->addHandler(PUT_FILE, &myPutFileCB);
  myClient->addHandler(PUT_FILE_INTERLEAVED, &myPutFileCB);
  myClient->addHandler(PUT_FILE_WITH_TIMESTAMP, &myPutFileCB);
  myClient->addHandler(PUT_FILE_WITH_TIMESTAMP_INTERLEAVED, &myPutFileCB);
}

// The handler stays registered with the client (it may already be gone).
OvClientFileFromClient::~OvClientFileFromClient() {}

bool OvClientFileFromClient::isAvailable()
{
  return myClient->hasData(PUT_FILE) || myClient->hasData(PUT_FILE_INTERLEAVED) ||
         myClient->hasData(PUT_FILE_WITH_TIMESTAMP) ||
         myClient->hasData(PUT_FILE_WITH_TIMESTAMP_INTERLEAVED);
}

// Looks only at the form without timestamp; a server offering just the interleaved timestamp form
// gives false here though isAvailable gives true.
bool OvClientFileFromClient::isInterleavedSupported()
{
  return myClient->hasData(PUT_FILE_INTERLEAVED);
}

bool OvClientFileFromClient::isNonInterleavedSupported()
{
  return myClient->hasData(PUT_FILE);
}

bool OvClientFileFromClient::putFileToDirectory(const char *directory,
                                                const char *fileName,
                                                const char *clientFileName,
                                                int speed, bool useTimestamp)
{
  myDataMutex.lock();
  if (OvUtil::isStrEmpty(fileName) || OvUtil::isStrEmpty(clientFileName))
  {
    OvLog::log(OvLog::Terse,
               "OvClientFileFromClient: NULL or empty fileName ('%s') or "
               "clientFileName ('%s')",
               fileName != nullptr ? fileName : "NULL",
               clientFileName != nullptr ? clientFileName : "NULL");
    myDataMutex.unlock();
    return false;
  }
  // Frees the service from an upload whose final reply is overdue, so that the busy test below
  // does not refuse this one.
  giveUpSilentUpload();
  if (myIsBusy)
  {
    OvLog::log(OvLog::Terse,
               "OvClientFileFromClient: already busy uploading a file '%s' "
               "cannot upload '%s'",
               myFileName.c_str(), fileName);
    myDataMutex.unlock();
    return false;
  }

  // SPEED_ANY sets both flags, and the whole-file form is tried first. If the server offers only
  // "putFileInterleaved", SPEED_ANY without timestamp fails the first test, takes the second and
  // sends interleaved, while SPEED_WHOLE_FILE is refused. With useTimestamp only the two timestamp
  // names are considered; there is no fallback to the plain ones.
  bool wholeFileSpeed = (speed == SPEED_ANY || speed == SPEED_WHOLE_FILE);
  bool interleavedSpeed = (speed == SPEED_ANY || speed == SPEED_INTERLEAVED);
  const char *plainName = useTimestamp ? PUT_FILE_WITH_TIMESTAMP : PUT_FILE;
  const char *interleavedName =
      useTimestamp ? PUT_FILE_WITH_TIMESTAMP_INTERLEAVED : PUT_FILE_INTERLEAVED;
  const char *requestName = nullptr;
  bool interleaved = false;
  if (wholeFileSpeed && myClient->hasData(plainName))
  {
    requestName = plainName;
  }
  else if (interleavedSpeed && myClient->hasData(interleavedName))
  {
    requestName = interleavedName;
    interleaved = true;
  }
  if (requestName == nullptr)
  {
    OvLog::log(OvLog::Normal,
               "OvClientFileFromClient::putFileToDirectory: Tried to put file "
               "but the server doesn't support it (or doesn't support it at "
               "the speed requested).");
    myDataMutex.unlock();
    return false;
  }

  // Every packet of the upload names the path, so a full data packet only
  // fits the largest packet sent while the path stays this short.
  std::string serverPath =
      OvClientFileToClient::buildServerPath(directory, fileName);
  // A path of 1985 characters gives 30015 + 1985 = 32000 bytes and just fits; one of 1986 is
  // refused before any state changes.
  if (serverPath.size() > MAX_SERVER_PATH_LENGTH)
  {
    OvLog::log(OvLog::Normal,
               "OvClientFileFromClient::putFileToDirectory: Server path for "
               "file '%s' is %d characters long, at most %d fit in a packet; "
               "not uploading it.",
               fileName, static_cast<int>(serverPath.size()),
               static_cast<int>(MAX_SERVER_PATH_LENGTH));
    myDataMutex.unlock();
    return false;
  }

  myRequestName = requestName;
  myInterleaved = interleaved;
  myUseTimestamp = useTimestamp;
  // The acknowledgement of an earlier upload's last packets is never waited for and may have left
  // this true, which would let the first wait pass before the server answered. Whole-file uploads
  // never read the flag.
  if (interleaved)
    myReadyForNext = false;
  myDirectory = (directory != nullptr) ? directory : "";
  myFileName = fileName;
  myClientFileName = clientFileName;
  myServerPath = serverPath;
  myIsBusy = true;
  myLastRequested.setToNow();
  // cancelPut leaves this flag as it was. Left true, it would let the new upload be judged overdue
  // by the old myLastHeard while it is still being sent.
  myAwaitingFinalReply = false;
  // The number is kept locally to recognise, after the mutex has been released, whether the
  // current upload is still this one.
  const unsigned int upload = ++myUploadNumber;

  // Opened with the mutex still held, so on failure the busy mark is withdrawn before another
  // thread can see it.
  FILE *file = OvUtil::fopen(clientFileName, "rb", true);
  if (file == nullptr)
  {
    OvLog::log(OvLog::Normal, "OvClientFileFromClient::putFile: can't open file '%s'",
               clientFileName);
    myIsBusy = false;
    myDataMutex.unlock();
    return false;
  }
  // The sender works on its own copies: the data mutex is free while the
  // file is read and queued.
  std::string name = myRequestName;
  std::string localName = myFileName;
  myDataMutex.unlock();

  time_t timestamp = 0;
  if (useTimestamp)
  {
    struct stat st;
    // If the file's own time cannot be read, the current time is sent instead; the upload goes on.
    if (stat(clientFileName, &st) == 0)
      timestamp = st.st_mtime;
    else
      timestamp = time(nullptr);
  }

  // Every way out from here closes the file; a failure also ends the upload.
  auto fail = [&]() {
    fclose(file);
    myDataMutex.lock();
    myIsBusy = false;
    myDataMutex.unlock();
    return false;
  };

  if (!sendPacket(name, PACKET_START, serverPath, nullptr, 0, useTimestamp,
                  timestamp))
    return fail();
  OvLog::log(OvLog::Normal, "Starting send of file %s", serverPath.c_str());
  OvTime waitClock;

  char buf[DATA_CHUNK];
  size_t numRead;
  // Only full chunks are sent in the loop; a short read ends it and leaves the rest in buf. A file
  // of 70000 bytes gives two chunks of 30000 here and a tail of 10000 below. One of 60000 gives
  // two chunks and then a read of 0.
  while ((numRead = fread(buf, 1, DATA_CHUNK, file)) == DATA_CHUNK)
  {
    // The first pass waits for the answer to the start packet, later passes for the answer to the
    // previous chunk.
    if (interleaved && !waitForAcknowledgement(waitClock))
    {
      // Only the file is closed here: the wait has already found or made the upload ended, and
      // clearing the busy mark again could hit an upload started since.
      fclose(file);
      return false;
    }
    // Restarted per chunk, so the acknowledgement time-out limits the wait for each chunk and not
    // the whole transfer.
    waitClock.setToNow();
    if (!sendPacket(name, PACKET_DATA, serverPath, buf, DATA_CHUNK, false, 0))
      return fail();
  }

  // A short read can mean an error as well as the end of the file. The server is told to cancel,
  // so that it does not take the part sent so far for the whole file.
  if (ferror(file))
  {
    OvLog::log(OvLog::Normal, "OvServerFileFromClient: Error sending file %s",
               localName.c_str());
    sendPacket(name, PACKET_CANCEL, serverPath, nullptr, 0, false, 0);
    return fail();
  }
  // The tail goes out without waiting for an acknowledgement, even in interleaved mode, and is
  // sent with a count of 0 when the file is empty or an exact multiple of the chunk size.
  if (!sendPacket(name, PACKET_DATA, serverPath, buf,
                  static_cast<int>(numRead), false, 0) ||
      !sendPacket(name, PACKET_END, serverPath, nullptr, 0, false, 0))
    return fail();
  if (feof(file))
    OvLog::log(OvLog::Normal, "OvServerFileToClient: Sent file %s",
               localName.c_str());
  fclose(file);
  // From here only the final reply is missing; the reply time-out runs.
  // The reply may already have come, and another upload may have started.
  myDataMutex.lock();
  // Both tests are needed. If the reply already came, the service is idle; if another upload has
  // started since, setting the flag would put that one under the reply time-out while its file is
  // still being sent.
  if (myIsBusy && myUploadNumber == upload)
  {
    myAwaitingFinalReply = true;
    myLastHeard.setToNow();
  }
  myDataMutex.unlock();
  return true;
}

// Takes no lock itself. An upload still being sent is never given up here, however long it takes,
// because the flag is set only once the file is queued. Each reply moves myLastHeard, so with a
// time-out of 60 seconds and an acknowledgement 20 seconds after queuing, the 60 count from that
// acknowledgement.
bool OvClientFileFromClient::giveUpSilentUpload()
{
  if (!myIsBusy || !myAwaitingFinalReply ||
      !OvClientReplyTimeout::isOverdue(myLastHeard, myReplyTimeoutSeconds))
    return false;
  OvLog::log(OvLog::Normal,
             "OvClientFileFromClient: No final reply for file %s within %d "
             "seconds, giving up the upload",
             myServerPath.c_str(), myReplyTimeoutSeconds);
  myIsBusy = false;
  myAwaitingFinalReply = false;
  return true;
}

// Polls the two flags that netPutFile and cancelPut change, releasing the mutex between rounds so
// that they can get in.
bool OvClientFileFromClient::waitForAcknowledgement(OvTime &waitClock)
{
  while (true)
  {
    myDataMutex.lock();
    if (myReadyForNext)
    {
      // Consumes the acknowledgement, so that each one releases a single chunk.
      myReadyForNext = false;
      myDataMutex.unlock();
      return true;
    }
    if (!myIsBusy)
    {
      myDataMutex.unlock();
      OvLog::log(OvLog::Normal,
                 "OvFileFromClient::putFileToDirectory: Put was cancelled or "
                 "failed.");
      return false;
    }
    // Read again in each round, so a changed time-out also applies to a wait already in progress.
    int timeout = myAckTimeoutSeconds;
    myDataMutex.unlock();

    OvUtil::sleep(1);
    if (waitClock.elapsedSec() > timeout)
    {
      myDataMutex.lock();
      myIsBusy = false;
      myDataMutex.unlock();
      OvLog::log(OvLog::Normal,
                 "OvFileFromClient::putFileToDirectory: No return from client "
                 "within %d seconds, failing put.",
                 timeout);
      return false;
    }
  }
}

// Builds the packet as code, path, then the fields of that code: a start packet may add the
// four-byte timestamp, a data packet adds the byte count and the bytes, and end and cancel add
// nothing. Touches no guarded member, so it can be called with the data mutex held or free.
bool OvClientFileFromClient::sendPacket(const std::string &requestName, int code,
                                        const std::string &serverPath,
                                        const char *data, int count,
                                        bool withTimestamp, time_t timestamp)
{
  OvNetPacket packet;
  packet.uByte2ToBuf(static_cast<std::uint16_t>(code));
  packet.strToBuf(serverPath.c_str());
  if (code == PACKET_START && withTimestamp)
    packet.byte4ToBuf(static_cast<std::int32_t>(timestamp));
  if (code == PACKET_DATA)
  {
    packet.uByte4ToBuf(static_cast<std::uint32_t>(count));
    if (count > 0)
      packet.dataToBuf(data, count);
  }
  // A packet that is not valid is not handed to the client and counts as a failed send.
  bool sent = packet.isValid() &&
              myClient->requestOnce(requestName.c_str(), &packet,
                                    code == PACKET_DATA);
  if (!sent)
    OvLog::log(OvLog::Normal,
               "OvClientFileFromClient::putFileToDirectory: Could not send "
               "packet %d of file %s, failing put.",
               code, serverPath.c_str());
  return sent;
}

void OvClientFileFromClient::cancelPut()
{
  myDataMutex.lock();
  if (myIsBusy)
  {
    myIsBusy = false;
    // Sent while the mutex is held, so a new upload cannot start and send its own packets before
    // the cancel of the old one has been passed on.
    sendPacket(myRequestName, PACKET_CANCEL, myServerPath, nullptr, 0, false, 0);
  }
  myDataMutex.unlock();
}

// Replies that arrive while idle, such as those after a cancel or a time-out, are dropped without
// a callback.
void OvClientFileFromClient::netPutFile(OvNetPacket *packet)
{
  myDataMutex.lock();
  if (!myIsBusy)
  {
    myDataMutex.unlock();
    return;
  }
  int ret = packet->bufToUByte2();
  char fileName[OvClientFileToClient::MAX_PATH_LENGTH];
  packet->bufToStr(fileName, sizeof(fileName));
  myLastHeard.setToNow();
  // Code 10 is an acknowledgement only in interleaved mode; in a whole-file upload it ends the
  // upload like any other code.
  if (myInterleaved && ret == RETURN_READY_FOR_NEXT)
  {
    myReadyForNext = true;
    myDataMutex.unlock();
    return;
  }
  myIsBusy = false;
  myAwaitingFinalReply = false;
  myDataMutex.unlock();
  // Runs with the mutex released and the service idle, so a callback may start the next upload
  // from here.
  callUpdateCallbacks(ret);
}

bool OvClientFileFromClient::isBusy()
{
  myDataMutex.lock();
  giveUpSilentUpload();
  bool ret = myIsBusy;
  myDataMutex.unlock();
  return ret;
}

// The names are copied under the mutex and stay readable after the upload ends, until the next one
// is recorded.
std::string OvClientFileFromClient::getDirectory()
{
  myDataMutex.lock();
  std::string ret = myDirectory;
  myDataMutex.unlock();
  return ret;
}

std::string OvClientFileFromClient::getFileName()
{
  myDataMutex.lock();
  std::string ret = myFileName;
  myDataMutex.unlock();
  return ret;
}

std::string OvClientFileFromClient::getClientFileName()
{
  myDataMutex.lock();
  std::string ret = myClientFileName;
  myDataMutex.unlock();
  return ret;
}

OvTime OvClientFileFromClient::getLastRequestedTime()
{
  myDataMutex.lock();
  OvTime ret = myLastRequested;
  myDataMutex.unlock();
  return ret;
}

void OvClientFileFromClient::setAcknowledgementTimeout(int seconds)
{
  myDataMutex.lock();
  myAckTimeoutSeconds = seconds;
  myDataMutex.unlock();
}

int OvClientFileFromClient::getAcknowledgementTimeout()
{
  myDataMutex.lock();
  int ret = myAckTimeoutSeconds;
  myDataMutex.unlock();
  return ret;
}

// Takes effect at the next check, including for an upload already waiting for its final reply.
void OvClientFileFromClient::setReplyTimeout(int seconds)
{
  myDataMutex.lock();
  myReplyTimeoutSeconds = seconds;
  myDataMutex.unlock();
}

int OvClientFileFromClient::getReplyTimeout()
{
  myDataMutex.lock();
  int ret = myReplyTimeoutSeconds;
  myDataMutex.unlock();
  return ret;
}

void OvClientFileFromClient::addUpdateCallback(OvFunctor1<int> *functor,
                                               int position)
{
  myUpdateCallbacks.add(functor, position);
}

void OvClientFileFromClient::remUpdateCallback(OvFunctor1<int> *functor)
{
  myUpdateCallbacks.remove(functor);
}

void OvClientFileFromClient::callUpdateCallbacks(int code)
{
  myUpdateCallbacks.invoke(code);
}
