/*
 * Turns a date into a read-only cell with two forms: a text for display and a fixed-width digit
 * key, built once in the constructor, which operator< compares.
 */
#include "OvQTableDateTimeItem.h"

#include <QCoreApplication>

OvQTableDateTimeItem::OvQTableDateTimeItem(const QDateTime &dateTime)
  : QTableWidgetItem(QTableWidgetItem::UserType + RTTI), myDateTime(dateTime)
{
  setFlags(flags() & ~Qt::ItemIsEditable);
  setText(dateTime.toString(QCoreApplication::translate("OvQTableDateTimeItem", "M/d/yyyy h:mm AP")));
  // Times before 1970, and a missing time, sort as 1970.
  const qint64 seconds = dateTime.isValid() ? dateTime.toSecsSinceEpoch() : 0;
  // Zero padding makes text order equal number order: 999 ends in "0999" and so sorts before 1000.
  myKey = QString::asprintf("%030u", static_cast<unsigned int>(seconds < 0 ? 0 : seconds));
}

OvQTableDateTimeItem::~OvQTableDateTimeItem() = default;

QString OvQTableDateTimeItem::key() const
{
  return myKey;
}

bool OvQTableDateTimeItem::operator<(const QTableWidgetItem &other) const
{
  const OvQTableDateTimeItem *otherItem = dynamic_cast<const OvQTableDateTimeItem *>(&other);
  if (otherItem == nullptr)
    return QTableWidgetItem::operator<(other);
  return key().localeAwareCompare(otherItem->key()) < 0;
}
