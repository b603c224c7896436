/*
 * Answers for one path from a QFileInfo, which setFile() replaces and refresh() empties of what it
 * has read. Paths are handed out with native separators, while getName() works on the stored form
 * with "/".
 */
#include "OvQLocalFileData.h"

#include <QDir>

OvQLocalFileData::OvQLocalFileData(QObject *parent, const char *name)
  : OvQFileData(parent, name)
{
}

OvQLocalFileData::~OvQLocalFileData() = default;

QString OvQLocalFileData::getFilePath()
{
  return QDir::toNativeSeparators(myFileInfo.filePath());
}

QString OvQLocalFileData::getDirPath()
{
  return OvQFileData::getDirName(getFilePath());
}

QString OvQLocalFileData::getName()
{
  const QString path = myFileInfo.filePath();
  // Without a "/" the index is -1 and the whole path is the name; "a/b" gives "b", and a path
  // ending in "/" gives "".
  return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

bool OvQLocalFileData::isFile()
{
  return myFileInfo.isFile();
}

bool OvQLocalFileData::isDir()
{
  return myFileInfo.isDir();
}

QDateTime OvQLocalFileData::lastModified()
{
  return myFileInfo.lastModified();
}

QDateTime OvQLocalFileData::lastRead()
{
  const QDateTime accessed = myFileInfo.lastRead();
  if (!accessed.isValid() || accessed.toSecsSinceEpoch() == 0)
    return myFileInfo.lastModified();
  return accessed;
}

unsigned int OvQLocalFileData::size()
{
  return static_cast<unsigned int>(myFileInfo.size());
}

OvQFileData *OvQLocalFileData::clone()
{
  OvQLocalFileData *copy = new OvQLocalFileData(nullptr, nullptr);
  copy->recursiveBlockSignals(true);
  // Only the path is copied: the clone reads kind, times and size from the disk itself.
  copy->setFile(myFileInfo.filePath());
  copy->recursiveBlockSignals(false);
  return copy;
}

void OvQLocalFileData::setFile(const QString &path)
{
  myFileInfo.setFile(path);
  setInitialized(true);
  notifyDataChanged();
}

void OvQLocalFileData::refresh()
{
  myFileInfo.refresh();
}
