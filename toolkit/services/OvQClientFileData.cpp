/*
 * Holds a snapshot of one entry in a robot's file system; nothing here contacts the robot.
 * setFileInfo() fills in all the values and calls setFile() for the path, while the getters return
 * copies taken under the lock, with the stored texts converted back from Latin-1.
 */
#include "OvQClientFileData.h"

#include "OvQ.h"
#include "OvQTextUtil.h"

namespace
{
}

OvQClientFileData::OvQClientFileData(int robotId, QObject *parent, const char *name)
  : OvQFileData(parent, name),
    myRobotId(robotId),
    myIsDir(false),
    mySize(0)
{
}

OvQClientFileData::~OvQClientFileData() = default;

int OvQClientFileData::robotId() const
{
  return myRobotId;
}

QString OvQClientFileData::getFilePath()
{
  return OvQTextUtil::fromLatin1(lockedCopy(myPath, "OvQClientFileData::getFilePath()"));
}

QString OvQClientFileData::getDirPath()
{
  return OvQTextUtil::fromLatin1(lockedCopy(myDirName, "OvQClientFileData::getDirPath()"));
}

QString OvQClientFileData::getName()
{
  return OvQTextUtil::fromLatin1(lockedCopy(myFileName, "OvQClientFileData::getName()"));
}

bool OvQClientFileData::isFile()
{
  return !isDir();
}

bool OvQClientFileData::isDir()
{
  return lockedCopy(myIsDir, "OvQClientFileData::isDir()");
}

QDateTime OvQClientFileData::lastModified()
{
  return lockedCopy(myLastModified, "OvQClientFileData::lastModified()");
}

QDateTime OvQClientFileData::lastRead()
{
  return lockedCopy(myLastRead, "OvQClientFileData::lastRead()");
}

unsigned int OvQClientFileData::size()
{
  return static_cast<unsigned int>(lockedCopy(mySize, "OvQClientFileData::size()"));
}

// Returns a parentless copy that the caller has to delete. Signals are blocked while it is filled,
// since setFileInfo() marks it initialized and notifies twice, once through setFile().
OvQFileData *OvQClientFileData::clone()
{
  OvQClientFileData *copy = new OvQClientFileData(myRobotId, nullptr, nullptr);
  lock("OvQClientFileData::clone()");
  copy->recursiveBlockSignals(true);
  copy->setFileInfo(OvQTextUtil::fromLatin1(myPath), myIsDir, myLastModified, myLastRead, mySize);
  copy->recursiveBlockSignals(false);
  unlock("OvQClientFileData::clone()");
  return copy;
}

void OvQClientFileData::setFileInfo(const QString &path, bool isDir, const QDateTime &lastModified,
                                    const QDateTime &lastRead, int size)
{
  lock("OvQClientFileData::setFileInfo()");
  myIsDir = isDir;
  myLastModified = lastModified;
  myLastRead = lastRead;
  mySize = size;
  // Comes after the other fields because setFile() sends a notification, and it relies on the lock
  // being recursive.
  setFile(path);
  unlock("OvQClientFileData::setFileInfo()");
  setInitialized(true);
  notifyDataChanged();
}

void OvQClientFileData::destroy()
{
  OvQFileData::destroy();
}

void OvQClientFileData::setFile(const QString &path)
{
  lock("OvQClientFileData::setFile()");
  const QString fileName = OvQFileData::getFileName(path);
  const QString dirName = OvQFileData::getDirName(path);
  OvQ::toText(&myFileName, fileName);
  OvQ::toText(&myDirName, dirName);
  // The path is rebuilt from its two parts, so the three stored texts agree with each other. Type,
  // size and times stay as they were.
  OvQ::toText(&myPath, OvQFileData::joinPath(dirName, fileName));
  unlock("OvQClientFileData::setFile()");
  notifyDataChanged();
}

// Does nothing: the values change only through setFileInfo() and setFile().
void OvQClientFileData::refresh()
{
}
