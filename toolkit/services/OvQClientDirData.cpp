/*
 * Turns the listings of a remote directory lister into file entries for the GUI. Moves and
 * refreshes drop the cached entries and leave the lister to fetch a directory; its answer reaches
 * handleUpdated() on the loop thread, which posts an event, and customEvent() drops the cache
 * again before it emits the signal. Entries are built only when getFileList() is next called, from
 * the listing the lister then holds. Initialization waits for two parts that may finish in either
 * order. destroy() has to run before deletion, since it alone removes the packet handler.
 */
#include "OvQClientDirData.h"

#include "OvClientBase.h"
#include "OvClientFileLister.h"
#include "OvClientFileListerItem.h"
#include "OvNetPacket.h"
#include "OvQ.h"
#include "OvQAssert.h"
#include "OvQClientFileData.h"
#include "OvQEmitSignalEvent.h"
#include "OvQTextUtil.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QVariant>

namespace
{
const char *const DEFAULT_DIR_REQUEST = "getDefaultUploadDownloadDir";
/// The default directory's text is read into a buffer of this size.
const int DEFAULT_DIR_BUFFER_SIZE = 1024;

}

OvQClientDirData::OvQClientDirData(int robotId, OvClientBase *clientBase, QObject *parent,
                                   const char *name)
  : OvQDirData(parent, name),
    myRobotId(robotId),
    myClientBase(clientBase),
    myFileLister(nullptr),
    myUpdatedCB(nullptr),
    myDefaultDirCB(nullptr),
    myIsFileListCurrent(false),
    myDefaultDir("."),
    myIsRefreshPending(false),
    myInitParts{false, false}
{
  if (name == nullptr)
    setObjectName(QStringLiteral("Robot Directory Data"));
  // Without a client the lister stays null, which is why the other methods test it before use.
  if (!OVQ_ASSERT(myClientBase != NULL))
    return;

  OvQClientFileData *drive = new OvQClientFileData(myRobotId, this, nullptr);
  drive->setFile(QStringLiteral("/"));
  myDriveList.append(drive);

  myUpdatedCB = new OvFunctor1C<OvQClientDirData, int>(this, &OvQClientDirData::handleUpdated);
  myFileLister = new OvClientFileLister(myClientBase);
  myFileLister->addUpdateCallback(myUpdatedCB, 2);

  if (myClientBase->hasData(DEFAULT_DIR_REQUEST))
  {
    myDefaultDirCB = new OvFunctor1C<OvQClientDirData, OvNetPacket *>(
        this, &OvQClientDirData::handleDefaultDirPacket);
    // The handler is registered before the request goes out, so the answer cannot arrive with
    // nobody to take it.
    myClientBase->addHandler(DEFAULT_DIR_REQUEST, myDefaultDirCB);
    myClientBase->requestOnce(DEFAULT_DIR_REQUEST);
  }
  else
  {
    // No answer will come to complete this part, so it counts as done now and the first successful
    // listing alone finishes the initialization.
    setInitPartDone(1);
    myFileLister->listTopDirectory();
  }
}

OvQClientDirData::~OvQClientDirData()
{
  // Waits for an update under way on the loop thread; none comes after.
  if (myFileLister != nullptr && myUpdatedCB != nullptr)
    myFileLister->remUpdateCallback(myUpdatedCB);
  lock("OvQClientDirData::~OvQClientDirData()");
  qDeleteAll(myFileList);
  myFileList.clear();
  // The drive entry also has this object as its QObject parent; deleting it here detaches it, so
  // the base destructor does not delete it a second time.
  qDeleteAll(myDriveList);
  myDriveList.clear();
  unlock("OvQClientDirData::~OvQClientDirData()");
  delete myFileLister;
  myFileLister = nullptr;
  delete myUpdatedCB;
  myUpdatedCB = nullptr;
  delete myDefaultDirCB;
  myDefaultDirCB = nullptr;
}

int OvQClientDirData::robotId() const
{
  return myRobotId;
}

// Both callbacks are cut off before the base class starts its own teardown. The functors and the
// lister stay allocated until the destructor frees them.
void OvQClientDirData::destroy()
{
  if (myFileLister != nullptr && myUpdatedCB != nullptr)
    myFileLister->remUpdateCallback(myUpdatedCB);
  if (myClientBase != nullptr && myDefaultDirCB != nullptr)
    myClientBase->remHandler(DEFAULT_DIR_REQUEST, myDefaultDirCB);
  OvQDirData::destroy();
}

bool OvQClientDirData::isPlainName(const std::string &name)
{
  if (name.empty() || name == "." || name == "..")
    return false;
  if (name.size() > static_cast<size_t>(MAX_NAME_LENGTH))
    return false;
  // Only the exact names "." and ".." are refused above, so "..a" passes while "a/b" and "..\a"
  // fail here. A name of 255 bytes is accepted, one of 256 is not.
  return name.find_first_of("/\\") == std::string::npos;
}

// --- Moving ---

void OvQClientDirData::setPath(const QString &path)
{
  lock("OvQClientDirData::setPath()");
  clearFileList();
  // The lock is released before the lister is called, because the lister takes locks of its own.
  unlock("OvQClientDirData::setPath()");
  if (myFileLister == nullptr)
    return;
  if (path.isEmpty() || path == QLatin1String("/"))
  {
    myFileLister->listTopDirectory();
    return;
  }
  std::string dir;
  OvQ::toText(&dir, path);
  myFileLister->listAbsoluteDirectory(dir.c_str());
}

void OvQClientDirData::cd(const QString &name)
{
  lock("OvQClientDirData::cd()");
  clearFileList();
  unlock("OvQClientDirData::cd()");
  if (myFileLister == nullptr)
    return;
  std::string subdir;
  OvQ::toText(&subdir, name);
  myFileLister->listSubdirectory(subdir.c_str());
}

void OvQClientDirData::cdUp()
{
  lock("OvQClientDirData::cdUp()");
  clearFileList();
  unlock("OvQClientDirData::cdUp()");
  if (myFileLister != nullptr)
    myFileLister->listParentDirectory();
}

void OvQClientDirData::refresh()
{
  lock("OvQClientDirData::refresh()");
  clearFileList();
  // Set before any request is made, so that the next answer finds the flag and is reported as a
  // refresh.
  myIsRefreshPending = true;
  unlock("OvQClientDirData::refresh()");
  if (myFileLister == nullptr)
    return;
  // A listing under way answers the refresh as well.
  const std::string pending = myFileLister->getPendingDirectory();
  const std::string current = myFileLister->getCurrentDirectory();
  // With current "a" and pending "a/b" nothing is sent, and the listing of "a/b" ends the refresh.
  // With nothing pending, or "a" pending again, "a" is requested anew.
  if (pending.empty() || pending == current)
    myFileLister->listAbsoluteDirectory(current.c_str());
}

// --- Answers from the loop thread ---

void OvQClientDirData::handleUpdated(int result)
{
  qDebug("%sOvQClientDirData::handleUpdated(%i)", OvQ::getRobotLogPrefix(myRobotId), result);
  if (result == 0)
    setInitPartDone(0);

  lock("OvQClientDirData::handleUpdated()");
  // Reading and clearing the flag under one lock lets a single answer use it up; the answer after
  // that is reported as a directory change again. A refresh is reported as complete whatever the
  // result was, while a directory change carries it: 0 becomes the parameter 1 (success), and 5
  // becomes 0 with the raw 5 as second parameter.
  const bool isRefresh = myIsRefreshPending;
  myIsRefreshPending = false;
  unlock("OvQClientDirData::handleUpdated()");

  // Posted directly rather than through postEmitSignalEvent(): the stale
  // entry list must be dropped even while the signals are blocked.
  if (isRefresh)
    QCoreApplication::postEvent(this, new OvQEmitSignalEvent(EMIT_REFRESH_COMPLETE));
  else
    QCoreApplication::postEvent(this, new OvQEmitSignalEvent(EMIT_CD_COMPLETE,
                                                             new QVariant(result == 0 ? 1 : 0),
                                                             new QVariant(result)));
}

void OvQClientDirData::handleDefaultDirPacket(OvNetPacket *packet)
{
  if (!OVQ_ASSERT(packet != NULL))
    return;
  char defaultDir[DEFAULT_DIR_BUFFER_SIZE];
  lock("OvQClientDirData::handleDefaultDirPacket()");
  packet->bufToStr(defaultDir, sizeof(defaultDir));
  myDefaultDir = defaultDir;
  // A local copy, so that the logging and the call into the lister can happen after the lock is
  // released.
  const std::string listed = myDefaultDir;
  unlock("OvQClientDirData::handleDefaultDirPacket()");
  qDebug("OvQClientDirData::handleDefaultDirPacket() default dir = %s", listed.c_str());

  // The lister is still at the top directory: this lists the default one.
  if (myFileLister != nullptr)
    myFileLister->listSubdirectory(listed.c_str());
  setInitPartDone(1);
}

// Each part takes effect once. If part 1 finishes first, isDone is still false; part 0 then makes
// it true, and later successful listings return early, so setInitialized() is called from here a
// single time. It is called after the lock is released.
void OvQClientDirData::setInitPartDone(int part)
{
  if (part < 0 || part > 1)
    return;
  lock("OvQClientDirData::setInitPartDone()");
  if (myInitParts[part])
  {
    unlock("OvQClientDirData::setInitPartDone()");
    return;
  }
  myInitParts[part] = true;
  const bool isDone = myInitParts[0] && myInitParts[1];
  unlock("OvQClientDirData::setInitPartDone()");
  if (isDone)
    setInitialized(true);
}

void OvQClientDirData::customEvent(QEvent *event)
{
  if (!OVQ_ASSERT(event != NULL))
    return;
  if (event->type() != OvQEmitSignalEvent::eventType())
  {
    OvQDirData::customEvent(event);
    return;
  }
  OvQEmitSignalEvent *sigEvt = dynamic_cast<OvQEmitSignalEvent *>(event);
  if (!OVQ_ASSERT(sigEvt != NULL))
    return;

  switch (sigEvt->getSignalId())
  {
  case EMIT_CD_COMPLETE:
  {
    // An event without a parameter counts as a failed change.
    const bool ok = sigEvt->getSignalParam() != nullptr && sigEvt->getSignalParam()->toInt() != 0;
    lock("OvQClientDirData::customEvent()");
    // A getFileList() call made while the request was under way may have cached the old listing
    // again. Dropping it before the signal lets a connected slot read the new one, but entry
    // pointers fetched earlier are invalid from here on.
    clearFileList();
    unlock("OvQClientDirData::customEvent()");
    emit cdComplete(ok);
    break;
  }
  case EMIT_REFRESH_COMPLETE:
    lock("OvQClientDirData::customEvent()");
    clearFileList();
    unlock("OvQClientDirData::customEvent()");
    emit refreshComplete();
    break;
  default:
    OvQDirData::customEvent(event);
    break;
  }
}

// --- Entries ---

QList<OvQFileData *> OvQClientDirData::getFileList()
{
  // Builds the entries on the first call after a clear and reuses them until the next one.
  // addFileList() takes the same lock again, which works because it is recursive. The returned
  // list is a copy, but its pointers still refer to the entries owned here.
  lock("OvQClientDirData::getFileList()");
  if (!myIsFileListCurrent && myFileLister != nullptr)
  {
    qDeleteAll(myFileList);
    myFileList.clear();
    addFileList(myFileLister->getDirectories(), true);
    addFileList(myFileLister->getFiles(), false);
    myIsFileListCurrent = true;
  }
  QList<OvQFileData *> copy = myFileList;
  unlock("OvQClientDirData::getFileList()");
  return copy;
}

void OvQClientDirData::addFileList(const std::list<OvClientFileListerItem> &items, bool isDir)
{
  if (myFileLister == nullptr)
    return;
  const std::string directory = myFileLister->getCurrentDirectory();
  const QString directoryText = OvQTextUtil::fromLatin1(directory);
  lock("OvQClientDirData::addFileList()");
  for (const OvClientFileListerItem &item : items)
  {
    const std::string name = item.getName();
    // The path must also fit the lister's directory text, or a cd into the
    // entry would list a shorter path than the one shown.
    const QString path = OvQFileData::joinPath(directoryText, OvQTextUtil::fromLatin1(name));
    // A path exactly as long as MAX_PATH_LENGTH is refused too. Only the offending entry is
    // skipped; the rest of the listing is still added.
    if (!isPlainName(name) || path.size() >= OvClientFileLister::MAX_PATH_LENGTH)
    {
      qWarning("%sOvQClientDirData::addFileList() skipping the entry '%s' (%i bytes) of "
               "directory '%s': not a name within the directory",
               OvQ::getRobotLogPrefix(myRobotId), name.c_str(), static_cast<int>(name.size()),
               directory.c_str());
      continue;
    }
    // Created without a parent, so myFileList is the sole owner and qDeleteAll() on it is what
    // frees the entry.
    OvQClientFileData *entry = new OvQClientFileData(myRobotId, nullptr, nullptr);
    entry->setFileInfo(path, isDir, QDateTime::fromSecsSinceEpoch(item.getLastModifiedTime()),
                       QDateTime::fromSecsSinceEpoch(item.getLastAccessedTime()), item.getSize());
    myFileList.append(entry);
  }
  unlock("OvQClientDirData::addFileList()");
}

void OvQClientDirData::clearFileList()
{
  lock("OvQClientDirData::clearFileList()");
  // Makes the next getFileList() rebuild the entries instead of returning an empty list.
  myIsFileListCurrent = false;
  qDeleteAll(myFileList);
  myFileList.clear();
  unlock("OvQClientDirData::clearFileList()");
}

bool OvQClientDirData::containsFile(const QString &name, bool caseSensitive)
{
  const Qt::CaseSensitivity caseRule = caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
  bool found = false;
  // Held across the whole search, because clearing the list from elsewhere would delete the
  // entries being compared.
  lock("OvQClientDirData::containsFile()");
  const QList<OvQFileData *> entries = getFileList();
  for (OvQFileData *entry : entries)
  {
    const QString entryName = entry->getName();
    // Equal length plus a matching start amounts to equality under the chosen case rule: without
    // case, "map" matches "Map" but not "Maps".
    if (entryName.length() == name.length() && entryName.startsWith(name, caseRule))
    {
      found = true;
      break;
    }
  }
  unlock("OvQClientDirData::containsFile()");
  return found;
}

QString OvQClientDirData::getPath()
{
  if (myFileLister == nullptr)
    return QString("");
  return OvQTextUtil::fromLatin1(myFileLister->getCurrentDirectory());
}

// Tells whether the chosen directory is the empty path. A null dir means the current directory,
// and a dir equal to the current or pending one stands for itself. Other texts fall back to the
// pending directory if it differs from the current one: with current "maps", pending "logs" and
// dir "x", "logs" is chosen and the result is false. Without a lister the answer is true.
bool OvQClientDirData::isRootDir(const char *dir)
{
  if (myFileLister == nullptr)
    return true;
  const std::string current = myFileLister->getCurrentDirectory();
  const std::string pending = myFileLister->getPendingDirectory();
  std::string chosen;
  if (dir == nullptr)
    chosen = current;
  else if (current == dir || pending == dir)
    chosen = dir;
  else if (pending != current)
    chosen = pending;
  else
    chosen = current;
  return chosen.empty();
}

QList<OvQFileData *> OvQClientDirData::getDriveList()
{
  return lockedCopy(myDriveList, "OvQClientDirData::getDriveList()");
}
