/*
 * Builds a read-only name cell from a directory entry. The name and the directory flag are copied,
 * so the cell keeps its text after the entry is gone, while the sort key is rebuilt from them on
 * each comparison.
 */
#include "OvQTableFileItem.h"

#include "OvQEnv.h"
#include "OvQFileData.h"

#include <QIcon>

OvQTableFileItem::OvQTableFileItem(OvQFileData *fileData)
  : QTableWidgetItem(QTableWidgetItem::UserType + RTTI), myFileData(fileData), myIsDir(false)
{
  setFlags(flags() & ~Qt::ItemIsEditable);
  if (fileData == nullptr)
    return;
  myIsDir = fileData->isDir();
  setText(fileData->getName());
  if (myIsDir)
    setIcon(QIcon(OvQEnv::getIt()->getPixmap(QString("folder.png"), QString("file/"))));
}

OvQTableFileItem::~OvQTableFileItem() = default;

OvQFileData *OvQTableFileItem::fileData() const
{
  return myFileData.data();
}

QString OvQTableFileItem::key() const
{
  if (myFileData.isNull())
    return QString("");
  // A directory "zoo" gives "0zoo" and a file "abc" gives "1abc", so the directory comes first.
  return (myIsDir ? QString("0") : QString("1")) + text();
}

bool OvQTableFileItem::operator<(const QTableWidgetItem &other) const
{
  const OvQTableFileItem *otherItem = dynamic_cast<const OvQTableFileItem *>(&other);
  if (otherItem == nullptr)
    return QTableWidgetItem::operator<(other);
  return key().localeAwareCompare(otherItem->key()) < 0;
}
