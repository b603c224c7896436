/*
 * Hands single video frames from a writing thread to a reading one through one fixed buffer. A
 * writer calls beginWrite(), sets format, size and length, copies the bytes and calls endWrite();
 * a reader brackets its getters with beginRead() and endRead(). The mutex stays locked between the
 * two calls of a pair, so both must come from the same thread, and the setters and getters in
 * between take no lock themselves.
 */
#include "OvQVideoData.h"

#include "OvQAssert.h"
#include "OvQVideoProducer.h"

#include <QMutexLocker>

#include <climits>

OvQVideoData::VideoBuffer::VideoBuffer() : data(new char[BUFFER_SIZE])
{
}

OvQVideoData::VideoBuffer::~VideoBuffer()
{
  delete[] data;
}

// The write and read pointers name the same buffer, so only the mutex keeps reader and writer
// apart.
OvQVideoData::OvQVideoData(int robotId, const QString &cameraName, OvQVideoProducer *producer)
  : OvQDataSubject(nullptr, nullptr, nullptr, false),
    myRobotId(robotId),
    myCameraName(cameraName.isNull() ? std::string() : cameraName.toLatin1().toStdString()),
    myProducer(producer),
    myWriteBuffer(&myBuffer),
    myReadBuffer(&myBuffer),
    myHasFrame(false),
    myIsNewFrame(false)
{
  OVQ_ASSERT(myProducer != NULL);
}

OvQVideoData::~OvQVideoData() = default;

int OvQVideoData::robotId() const
{
  return myRobotId;
}

void OvQVideoData::clearProducer()
{
  OvQDataSubject::clearProducer();
  myProducer = nullptr;
}

void OvQVideoData::beginWrite()
{
  myMutex.lock();
  myIsFrameDropped = false;
}

void OvQVideoData::endWrite(int length)
{
  // The length passed in is only checked, not stored; readers see the one from setBufferLength().
  // A length of 0 marks the frame new but does not count for hasFrame(), and a dropped frame still
  // updates the arrival time.
  if (myIsFrameDropped || length < 0 || length > BUFFER_SIZE)
  {
    // Whatever the buffer holds is not this frame.
    myWriteBuffer->length = 0;
    myIsNewFrame = false;
  }
  else
  {
    myIsNewFrame = true;
    if (length != 0)
      myHasFrame = true;
  }
  myLastFrameTime = clockMSecs();
  myHasLastFrameTime = true;
  myIsFrameDropped = false;
  myMutex.unlock();
}

void OvQVideoData::setFormat(const char *format)
{
  myWriteBuffer->format = format;
}

void OvQVideoData::setSize(int width, int height)
{
  myWriteBuffer->width = width;
  myWriteBuffer->height = height;
}

bool OvQVideoData::setBufferLength(int length)
{
  // The cast makes a negative length huge, so one comparison covers both ends: -1 becomes
  // 4294967295 and is refused.
  if (static_cast<unsigned int>(length) <= static_cast<unsigned int>(BUFFER_SIZE))
  {
    myWriteBuffer->length = length;
    return true;
  }
  qDebug("OvQVideoData::setBufferLength invalid length %i", length);
  myWriteBuffer->length = 0;
  myIsFrameDropped = true;
  return false;
}

char *OvQVideoData::getWriteBuffer()
{
  return myWriteBuffer->data;
}

void OvQVideoData::beginRead()
{
  myMutex.lock();
}

void OvQVideoData::endRead()
{
  myIsNewFrame = false;
  myMutex.unlock();
}

const char *OvQVideoData::getFormat()
{
  return myReadBuffer->format != nullptr ? myReadBuffer->format : "JPEG";
}

int OvQVideoData::getWidth()
{
  return myReadBuffer->width;
}

int OvQVideoData::getHeight()
{
  return myReadBuffer->height;
}

void OvQVideoData::getSize(int *width, int *height)
{
  *width = myReadBuffer->width;
  *height = myReadBuffer->height;
}

int OvQVideoData::getBufferLength()
{
  return myReadBuffer->length;
}

const char *OvQVideoData::getBuffer()
{
  return myReadBuffer->data;
}

QSize OvQVideoData::frameSize()
{
  QMutexLocker<QRecursiveMutex> locker(&myMutex);
  return QSize(myReadBuffer->width, myReadBuffer->height);
}

QString OvQVideoData::cameraName()
{
  return QString::fromLatin1(myCameraName.c_str());
}

int OvQVideoData::getMSecsSinceLastFrame()
{
  QMutexLocker<QRecursiveMutex> locker(&myMutex);
  // The clock starts near 0, so a time of 0 can be real and a separate flag has to say whether
  // there was one.
  if (!myHasLastFrameTime)
    return INT_MAX;
  qint64 elapsed = clockMSecs() - myLastFrameTime;
  if (elapsed < 0)
    return 0;
  return elapsed > INT_MAX ? INT_MAX : static_cast<int>(elapsed);
}

bool OvQVideoData::isPaused()
{
  OvQVideoProducer *producer = getSource();
  return producer != nullptr && producer->isPaused();
}

void OvQVideoData::pauseVideo()
{
  OvQVideoProducer *producer = getSource();
  if (producer == nullptr)
  {
    ovqAssertFailed("getSource() != NULL", __FILE__, __LINE__);
    return;
  }
  producer->pauseProduction();
}

void OvQVideoData::resumeVideo()
{
  OvQVideoProducer *producer = getSource();
  if (producer == nullptr)
  {
    ovqAssertFailed("getSource() != NULL", __FILE__, __LINE__);
    return;
  }
  producer->resumeProduction();
  QMutexLocker<QRecursiveMutex> locker(&myMutex);
  myHasFrame = false;
  // Restarts the count, so that a pause of 10 seconds is not reported as 10000 ms without a frame.
  myLastFrameTime = clockMSecs();
  myHasLastFrameTime = true;
}

qint64 OvQVideoData::clockMSecs() const
{
  // Started by the first call and shared by all instances, so their times are comparable.
  static const QElapsedTimer clock = [] {
    QElapsedTimer started;
    started.start();
    return started;
  }();
  return clock.elapsed();
}
