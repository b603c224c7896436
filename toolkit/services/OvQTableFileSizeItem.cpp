/*
 * Builds a read-only size cell, copying the byte count and keeping no pointer to the entry. An
 * entry that is neither directory nor file, like a null one, leaves text and key empty.
 */
#include "OvQTableFileSizeItem.h"

#include "OvQFileData.h"

#include <QCoreApplication>

OvQTableFileSizeItem::OvQTableFileSizeItem(OvQFileData *fileData)
  : QTableWidgetItem(QTableWidgetItem::UserType + RTTI), mySize(0)
{
  setFlags(flags() & ~Qt::ItemIsEditable);
  if (fileData == nullptr)
    return;
  if (fileData->isDir())
  {
    myKey = QString(" ");
    setText(myKey);
  }
  else if (fileData->isFile())
  {
    mySize = fileData->size();
    myKey = QString::asprintf("%020u", mySize);
    setText(sizeText(mySize));
  }
}

OvQTableFileSizeItem::~OvQTableFileSizeItem() = default;

QString OvQTableFileSizeItem::sizeText(unsigned int size)
{
  // 1 and 1023 bytes both give 1 KB, and 1024 gives 2. Dividing before adding keeps the largest
  // size from overflowing.
  const unsigned int kiloBytes = size == 0 ? 0 : size / 1024 + 1;
  return QCoreApplication::translate("OvQTableFileSizeItem", "%1 KB").arg(kiloBytes);
}

QString OvQTableFileSizeItem::key() const
{
  return myKey;
}

bool OvQTableFileSizeItem::operator<(const QTableWidgetItem &other) const
{
  const OvQTableFileSizeItem *otherItem = dynamic_cast<const OvQTableFileSizeItem *>(&other);
  if (otherItem == nullptr)
    return QTableWidgetItem::operator<(other);
  return key().localeAwareCompare(otherItem->key()) < 0;
}
