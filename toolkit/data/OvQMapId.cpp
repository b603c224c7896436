#include "OvQMapId.h"

OvQMapId::OvQMapId() : myText(), myIsNull(true)
{
}

OvQMapId::OvQMapId(const QString &text)
    : myText(text.isNull() ? std::string() : text.toLatin1().toStdString()), myIsNull(text.isNull())
{
}

OvQMapId::OvQMapId(const OvQMapId &other) = default;

OvQMapId &OvQMapId::operator=(const OvQMapId &other) = default;

OvQMapId::~OvQMapId() = default;

bool OvQMapId::isNull() const
{
  return myIsNull;
}

QString OvQMapId::toString() const
{
  // QString::fromLatin1 of an empty string is empty, never null, which is
  // what keeps a text taken from the null id from turning back into it.
  return QString::fromLatin1(myText.c_str(), static_cast<int>(myText.size()));
}

QString OvQMapId::text() const
{
  return toString();
}

QString OvQMapId::idText() const
{
  return myIsNull ? QString() : toString();
}

OvQMapId OvQMapId::fromString(const QString &text)
{
  return OvQMapId(text);
}

const OvQMapId &OvQMapId::nullId()
{
  static const OvQMapId theNullId;
  return theNullId;
}

bool OvQMapId::operator==(const OvQMapId &other) const
{
  return myIsNull == other.myIsNull && myText == other.myText;
}

bool OvQMapId::operator!=(const OvQMapId &other) const
{
  return !(*this == other);
}

bool OvQMapId::operator<(const OvQMapId &other) const
{
  if (myIsNull || other.myIsNull)
    return myIsNull && !other.myIsNull;
  return toString() < other.toString();
}
