#include "OvQFileData.h"

#include "OvQ.h"

#include <QDir>

OvQFileData::OvQFileData(QObject *parent, const char *name)
  : OvQDataSubject(parent, name, nullptr, false)
{
}

OvQFileData::~OvQFileData() = default;

QString OvQFileData::getFileName(const QString &path)
{
  const QChar separator = QDir::separator();
  if (path.endsWith(separator))
    return QString("");
  int last = path.lastIndexOf(separator);
  return last < 0 ? path : path.mid(last + 1);
}

QString OvQFileData::getDirName(const QString &path)
{
  const QChar separator = QDir::separator();
  int last = path.lastIndexOf(separator);
  if (last < 0)
    return QString("");
  return path.left(last + 1);
}

QString OvQFileData::joinPath(const QString &dirName, const QString &fileName)
{
  if (OvQ::isStringEmpty(fileName))
    return dirName;
  const QChar separator = QDir::separator();
  if (!dirName.isEmpty() && !dirName.endsWith(separator))
    return dirName + separator + fileName;
  return dirName + fileName;
}

QString OvQFileData::removeTrailingSeparator(const QString &path)
{
  if (path.endsWith(QDir::separator()))
    return path.left(path.length() - 1);
  return path;
}
