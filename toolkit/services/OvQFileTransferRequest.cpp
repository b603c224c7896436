/*
 * Records one transfer: what to move, how far it has come and how it ended. The manager creates a
 * request with an id from the shared counter, then moves it on with setState() while holding its
 * own lock, since the request has none.
 */
#include "OvQFileTransferRequest.h"

#include "OvQ.h"

#include <QDir>

#include <mutex>

namespace
{
std::mutex ourIdMutex;
// The id the next request takes; shared by every manager.
int ourNextId = 1;

std::string toStoredPath(const QString &path)
{
  // Separators are stored in native form, so the getter may return another spelling than the
  // caller gave: on Windows "a/b" comes back as "a\b".
  std::string text;
  OvQ::toText(&text, path.isNull() ? path : QDir::toNativeSeparators(path));
  return text;
}

// A local path keeps the file system's encoding: it is opened as it is.
std::string toStoredLocalPath(const QString &path)
{
  return OvQ::toLocalPath(path.isNull() ? path : QDir::toNativeSeparators(path));
}
} // namespace

OvQFileTransferRequest::OvQFileTransferRequest(int id, int type, const QString &robotPath,
                                               const QString &localPath)
  : myId(id),
    myType(type),
    myState(STATE_PENDING),
    myRobotPath(toStoredPath(robotPath)),
    myLocalPath(toStoredLocalPath(localPath)),
    myResult(0),
    myStateTime(QDateTime::currentDateTime())
{
}

int OvQFileTransferRequest::getId() const
{
  return myId;
}

int OvQFileTransferRequest::getType() const
{
  return myType;
}

int OvQFileTransferRequest::getState() const
{
  return myState;
}

QString OvQFileTransferRequest::getRobotPath() const
{
  return QString::fromLatin1(myRobotPath.c_str());
}

QString OvQFileTransferRequest::getLocalPath() const
{
  return OvQ::fromLocalPath(myLocalPath);
}

int OvQFileTransferRequest::getResult() const
{
  return myResult;
}

QDateTime OvQFileTransferRequest::getStateTime() const
{
  return myStateTime;
}

void OvQFileTransferRequest::setState(int state, int result)
{
  myState = state;
  // Only an end stores a result; starting leaves the initial 0.
  if (state > STATE_STARTED)
    myResult = result;
  myStateTime = QDateTime::currentDateTime();
}

bool OvQFileTransferRequest::isFinished() const
{
  // Relies on the order of the state values: each final state must be greater than STATE_STARTED.
  return myState > STATE_STARTED;
}

int OvQFileTransferRequest::takeNextId()
{
  std::lock_guard<std::mutex> lock(ourIdMutex);
  const int id = ourNextId;
  // Wraps from MAX_ID to 1, so ids are never 0 or negative and -1 can mean no request.
  ourNextId = (id >= MAX_ID) ? 1 : id + 1;
  return id;
}

void OvQFileTransferRequest::setNextId(int id)
{
  std::lock_guard<std::mutex> lock(ourIdMutex);
  ourNextId = (id < 1 || id > MAX_ID) ? 1 : id;
}
