/*
 * Walks the local disk with one QDir and keeps the last listing as entry objects. Changing or
 * refreshing the directory only marks that listing stale; the next getFileList() builds the new
 * entries and deletes the old ones. The slots work on the QDir between lock() and unlock() and
 * emit their signal after the unlock.
 */
#include "OvQLocalDirData.h"

#include "OvQLocalFileData.h"

#include <QFileInfo>

OvQLocalDirData::OvQLocalDirData(QObject *parent, const char *name)
  : OvQDirData(parent, name),
    myDir(),
    myIsFileListCurrent(false)
{
  // Hidden entries (and with them the names beginning with ".") and special
  // files stay out of the listing.
  myDir.setFilter(QDir::Dirs | QDir::Files | QDir::Drives);
  myDir.setSorting(QDir::Name | QDir::IgnoreCase);
  myDir.setNameFilters(QStringList(QStringLiteral("*")));
  // During construction the virtual call runs this class's version, even when a subclass overrides
  // it.
  fillDriveList();
  myDir.setPath(QDir::homePath());
  setInitialized(true);
}

OvQLocalDirData::~OvQLocalDirData()
{
  qDeleteAll(myDriveList);
  myDriveList.clear();
}

int OvQLocalDirData::robotId() const
{
  return 0;
}

void OvQLocalDirData::fillDriveList()
{
  // Pointers handed out by getDriveList() end here, so a refresh() ends them at once, while file
  // entries last until the next listing.
  qDeleteAll(myDriveList);
  myDriveList.clear();
  const QFileInfoList drives = QDir::drives();
  for (const QFileInfo &drive : drives)
  {
    OvQLocalFileData *entry = new OvQLocalFileData(this, nullptr);
    const QString fileName = drive.fileName();
    // A root such as "/" has an empty file name, so its path is used alone.
    entry->setFile(fileName.isEmpty() ? drive.path() : OvQFileData::joinPath(drive.path(), fileName));
    myDriveList.append(entry);
  }
}

void OvQLocalDirData::invalidateFileList()
{
  myIsFileListCurrent = false;
}

QList<OvQFileData *> OvQLocalDirData::getFileList()
{
  lock("OvQLocalDirData::getFileList()");
  if (!myIsFileListCurrent)
  {
    // The entries of the last listing go once the new ones exist, so that
    // no new entry takes the place of an old one.
    const QList<OvQFileData *> lastList = myFileList;
    myFileList.clear();
    const QFileInfoList entries = myDir.entryInfoList();
    for (const QFileInfo &info : entries)
    {
      const QString entryName = info.fileName();
      if (entryName == QLatin1String(".") || entryName == QLatin1String(".."))
        continue;
      OvQLocalFileData *entry = new OvQLocalFileData(this, nullptr);
      entry->setFile(info.filePath());
      myFileList.append(entry);
    }
    qDeleteAll(lastList);
    myIsFileListCurrent = true;
  }
  // The list is copied under the lock, but its pointers still lead to the shared entries.
  QList<OvQFileData *> copy = myFileList;
  unlock("OvQLocalDirData::getFileList()");
  return copy;
}

bool OvQLocalDirData::containsFile(const QString &name, bool caseSensitive)
{
  const Qt::CaseSensitivity caseRule = caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
  bool found = false;
  lock("OvQLocalDirData::containsFile()");
  // Asks the QDir and not the entry objects, so a look-up deletes no entries that callers still
  // hold.
  const QStringList names = myDir.entryList();
  for (const QString &entryName : names)
  {
    // Equal length plus a common start is a comparison of whole names: "Log" finds "log" only
    // without regard to case, and "logs" is not found for "log".
    if (entryName.length() == name.length() && entryName.startsWith(name, caseRule))
    {
      found = true;
      break;
    }
  }
  unlock("OvQLocalDirData::containsFile()");
  return found;
}

QString OvQLocalDirData::getPath()
{
  lock("OvQLocalDirData::getPath()");
  const QString path = QDir::toNativeSeparators(myDir.absolutePath());
  unlock("OvQLocalDirData::getPath()");
  return path;
}

bool OvQLocalDirData::isRootDir(const char *)
{
  lock("OvQLocalDirData::isRootDir()");
  const bool isRoot = myDir.isRoot();
  unlock("OvQLocalDirData::isRootDir()");
  return isRoot;
}

QList<OvQFileData *> OvQLocalDirData::getDriveList()
{
  return lockedCopy(myDriveList, "OvQLocalDirData::getDriveList()");
}

void OvQLocalDirData::setPath(const QString &path)
{
  bool ok = false;
  lock("OvQLocalDirData::setPath()");
  // QDir::setPath() accepts a path that does not exist, so the check has to come first.
  if (!path.isEmpty() && myDir.exists(path))
  {
    // Taken from the current directory, as the look-up was: a relative path
    // must not be read from the program's working directory.
    myDir.setPath(myDir.absoluteFilePath(path));
    invalidateFileList();
    ok = true;
  }
  unlock("OvQLocalDirData::setPath()");
  emit cdComplete(ok);
}

void OvQLocalDirData::cd(const QString &name)
{
  lock("OvQLocalDirData::cd()");
  // A failed cd() leaves the QDir where it was but still marks the listing stale.
  const bool ok = myDir.cd(name);
  invalidateFileList();
  unlock("OvQLocalDirData::cd()");
  emit cdComplete(ok);
}

void OvQLocalDirData::cdUp()
{
  lock("OvQLocalDirData::cdUp()");
  const bool ok = myDir.cdUp();
  invalidateFileList();
  unlock("OvQLocalDirData::cdUp()");
  emit cdComplete(ok);
}

void OvQLocalDirData::refresh()
{
  lock("OvQLocalDirData::refresh()");
  // QDir keeps a listing of its own; without this the next getFileList() could be built from the
  // old names.
  myDir.refresh();
  fillDriveList();
  invalidateFileList();
  unlock("OvQLocalDirData::refresh()");
  emit refreshComplete();
}
