#include "OvKTRK_1_2.h"

#include <cstring>

#include "OvLog.h"
#include "OvRobot.h"

namespace
{
// Each byte carries 6 bits as value + 1, taken as a signed character.
int sixBits(const char *bytes, int count)
{
  int value = 0;
  for (int i = 0; i < count; ++i)
    value = value * 64 + (static_cast<signed char>(bytes[i]) - 1);
  return value;
}
} // namespace

OvKTRK_1_2::OvKTRK_1_2()
  : myHandlerCB(this, &OvKTRK_1_2::ktrkHandler), myRobot(nullptr), myDataBytes(0),
    myBlobsBad(true), myRequested(false), myInverted(false), myHeight(0), myWidth(0)
{
  std::memset(myData, 0, sizeof(myData));
  forgetCounts();
}

OvKTRK_1_2::~OvKTRK_1_2()
{
  // The robot's cycle must never run the handler of a destroyed client.
  detachFrom(myRobot);
}

void OvKTRK_1_2::detachFrom(OvRobot *robot)
{
  if (robot == nullptr)
    return;
  robot->lock();
  robot->remSensorInterpTask(&myHandlerCB);
  robot->unlock();
}

void OvKTRK_1_2::forgetCounts()
{
  for (int i = 0; i < NUM_CHANNELS; ++i)
  {
    myNumBlobs[i] = 0;
    myBlobIndex[i] = 0;
  }
  myDataBytes = 0;
}

bool OvKTRK_1_2::openPort(OvRobot *robot, const char *host, int port)
{
  const int result = myConnection.open(host, port);
  if (result != 0)
  {
    OvLog::log(OvLog::Terse, "OvKTRK_1_2::openPort:  Open failed: %s",
               myConnection.getOpenMessage(result));
    return false;
  }
  myRequested = false;
  setRobot(robot);
  return true;
}

bool OvKTRK_1_2::closePort() { return myConnection.close(); }

bool OvKTRK_1_2::isConnected() { return myConnection.getStatus() == OvDeviceConnection::OPEN; }

void OvKTRK_1_2::setRobot(OvRobot *robot)
{
  // A robot left behind keeps no task of this client.
  if (robot != myRobot)
    detachFrom(myRobot);
  myRobot = robot;
  if (myRobot == nullptr)
    return;
  myRobot->remSensorInterpTask(&myHandlerCB);
  myRobot->addSensorInterpTask("ktrk Handler", 50, &myHandlerCB);
}

bool OvKTRK_1_2::sendRequest(char request, const char *operation)
{
  if (!isConnected())
  {
    OvLog::log(OvLog::Verbose, "OvKTRK_1_2::%s: No connection to KTRK.\n", operation);
    return false;
  }
  // A write that fails (-1) is a failure, not a sent request.
  return myConnection.write(&request, 1) > 0;
}

bool OvKTRK_1_2::requestPacket() { return sendRequest('0', "requestPacket"); }

bool OvKTRK_1_2::requestQuit() { return sendRequest('1', "requestQuit"); }

void OvKTRK_1_2::discardWaiting()
{
  if (!isConnected())
    return;
  // Into a buffer of its own, so that the data of the last answer stays. A
  // server that keeps sending cannot hold the cycle: a bounded number of
  // buffers at most.
  char scratch[DATA_SIZE];
  for (int reads = 0; reads < 64; ++reads)
  {
    if (myConnection.read(scratch, sizeof(scratch), 0) < static_cast<int>(sizeof(scratch)))
      break;
  }
}

void OvKTRK_1_2::giveUpAnswer()
{
  // The rest of the answer may still come: the next cycle takes it off before
  // asking afresh, and until a whole answer is read no blob is offered.
  discardWaiting();
  forgetCounts();
  myRequested = false;
}

bool OvKTRK_1_2::receiveBlobInfo()
{
  myBlobsBad = true;
  if (!isConnected())
  {
    OvLog::log(OvLog::Verbose, "OvKTRK_1_2::receiveBlobInfo: No connection to KTRK.\n");
    forgetCounts();
    return false;
  }

  // Only whole statistics are decoded: nothing, a part, or an error is a
  // failed receive.
  int got = myConnection.read(myData, STATS_SIZE, 20);
  if (got != STATS_SIZE)
  {
    OvLog::log(OvLog::Verbose, "OvKTRK_1_2::receiveBlobInfo: Couldn't get the blob stats.\n");
    giveUpAnswer();
    return false;
  }

  long long sum = 0;
  bool countsGood = true;
  for (int channel = 0; channel < NUM_CHANNELS; ++channel)
  {
    const char *record = myData + channel * 4;
    myBlobIndex[channel] = sixBits(record, 2);
    myNumBlobs[channel] = sixBits(record + 2, 2);
    if (myNumBlobs[channel] < 0)
      countsGood = false;
    sum += myNumBlobs[channel];
  }
  myDataBytes = 0;

  if (!countsGood || sum * RECORD_SIZE > DATA_SIZE)
  {
    OvLog::log(OvLog::Normal,
               "OvKTRK_1_2::receiveBlobInfo: Refused an answer of %lld blobs, more than the %d "
               "bytes of blob data can hold.\n",
               sum, static_cast<int>(DATA_SIZE));
    // Take the records announced off the connection, so that the next answer
    // starts where it should, and ask afresh on the next cycle.
    if (countsGood)
    {
      long long left = sum * RECORD_SIZE;
      while (left > 0)
      {
        const unsigned int chunk =
            static_cast<unsigned int>(left < DATA_SIZE ? left : static_cast<long long>(DATA_SIZE));
        got = myConnection.read(myData, chunk, 10);
        if (got <= 0)
          break;
        left -= got;
      }
    }
    giveUpAnswer();
    return false;
  }

  if (sum == 0)
    return true;

  const int wanted = static_cast<int>(sum) * RECORD_SIZE;
  got = myConnection.read(myData, static_cast<unsigned int>(wanted), 10);
  if (got != wanted)
  {
    OvLog::log(OvLog::Normal, "OvKTRK_1_2::receiveBlobInfo: Couldn't read blob data.\n");
    giveUpAnswer();
    return false;
  }
  myDataBytes = wanted;
  myBlobsBad = false;
  return true;
}

int OvKTRK_1_2::getNumBlobs(int channel) const
{
  if (channel < 1 || channel > NUM_CHANNELS)
    return -1;
  return myNumBlobs[channel - 1];
}

bool OvKTRK_1_2::getBlob(int channel, int number, OvKTRKBlob *blob)
{
  if (myBlobsBad)
  {
    OvLog::log(OvLog::Verbose, "OvKTRK_1_2::getBlob: There is no valid blob data.\n");
    return false;
  }
  if (channel < 1 || channel > NUM_CHANNELS)
  {
    OvLog::log(OvLog::Normal, "OvKTRK_1_2::getBlob: Channel %d out of range 1 to %d\n", channel,
               static_cast<int>(NUM_CHANNELS));
    return false;
  }
  if (number <= 0 || myNumBlobs[channel - 1] < number)
  {
    OvLog::log(OvLog::Normal, "OvKTRK_1_2::getBlob: Blob number %d out of range 1 to %d", number,
               myNumBlobs[channel - 1]);
    return false;
  }
  // The server's index may point anywhere: only records inside the data that
  // came are read.
  const long long record = static_cast<long long>(myBlobIndex[channel - 1]) + number - 1;
  if (record < 0 || (record + 1) * RECORD_SIZE > myDataBytes)
  {
    OvLog::log(OvLog::Normal,
               "OvKTRK_1_2::getBlob: Blob number %d of channel %d lies outside the %d bytes of "
               "blob data received",
               number, channel, myDataBytes);
    return false;
  }
  const char *bytes = myData + record * RECORD_SIZE;
  int values[7];
  values[0] = sixBits(bytes, 4);
  for (int i = 1; i < 7; ++i)
    values[i] = sixBits(bytes + 2 + 2 * i, 2);
  if (myInverted)
  {
    values[1] = myWidth - values[1];
    values[2] = myHeight - values[2];
    values[3] = myWidth - values[3];
    values[4] = myWidth - values[4];
    values[5] = myHeight - values[5];
    values[6] = myHeight - values[6];
  }
  blob->setArea(values[0]);
  blob->setXCG(values[1]);
  blob->setYCG(values[2]);
  blob->setLeft(values[3]);
  blob->setRight(values[4]);
  blob->setTop(values[5]);
  blob->setBottom(values[6]);
  return true;
}

void OvKTRK_1_2::invert()
{
  myInverted = true;
  myWidth = 1;
  myHeight = 1;
}

void OvKTRK_1_2::ktrkHandler()
{
  if (myRequested)
  {
    // Nothing is asked after a failed receive; one that gave a short or
    // refused answer up lets the next cycle ask afresh.
    if (!receiveBlobInfo())
      return;
  }
  else
  {
    // Nothing was asked: what waits is the late rest of an answer given up
    // on, and would be read as the start of the next one.
    discardWaiting();
  }
  myRequested = true;
  requestPacket();
}
