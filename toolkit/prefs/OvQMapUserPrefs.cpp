/*
 * Holds a background and a grid colour in memory and plugs them into the base class's copy, save
 * and read interface. Each setter stores and signals only when the colour differs, so a slot that
 * writes the same colour back ends the exchange. clone() builds an object without reading and then
 * fills it through setPrefs(), while createDefault() stops after construction and so keeps the
 * constructor's colours.
 */
#include "OvQMapUserPrefs.h"

OvQMapUserPrefs::OvQMapUserPrefs(const QString &group, bool readNow, QObject *parent,
                                 const char *name)
  : OvQUserPrefs(parent, name),
    myGroupName(group.isEmpty() ? QStringLiteral("/MapPrefs") : group),
    myBackgroundColor(255, 255, 255),
    myGridColor(160, 160, 164)
{
  if (readNow)
  {
    readState();
    connectSaveOnQuit();
  }
}

OvQMapUserPrefs::~OvQMapUserPrefs() = default;

bool OvQMapUserPrefs::setPrefs(const OvQUserPrefs *other)
{
  const OvQMapUserPrefs *prefs = qobject_cast<const OvQMapUserPrefs *>(other);
  // The cast gives null for a null pointer as well as for another type of preferences, and nothing
  // has been altered by then.
  if (prefs == nullptr)
    return false;
  myGroupName = prefs->myGroupName;
  myBackgroundColor = prefs->myBackgroundColor;
  myGridColor = prefs->myGridColor;
  return true;
}

OvQUserPrefs *OvQMapUserPrefs::clone()
{
  // The copy has no parent, so the caller must take care of deleting it.
  OvQMapUserPrefs *copy = new OvQMapUserPrefs(myGroupName, false);
  copy->setPrefs(this);
  return copy;
}

OvQUserPrefs *OvQMapUserPrefs::createDefault()
{
  return new OvQMapUserPrefs(myGroupName, false);
}

QString OvQMapUserPrefs::getGroupName() const
{
  return myGroupName;
}

void OvQMapUserPrefs::doSaveState(QSettings *)
{
}

void OvQMapUserPrefs::doReadState(QSettings *)
{
}

const QColor &OvQMapUserPrefs::getBackgroundColor() const
{
  return myBackgroundColor;
}

const QColor &OvQMapUserPrefs::getGridColor() const
{
  return myGridColor;
}

void OvQMapUserPrefs::setBackgroundColor(const QColor &color)
{
  if (color == myBackgroundColor)
    return;
  myBackgroundColor = color;
  emit backgroundColorChanged(color);
}

void OvQMapUserPrefs::setGridColor(const QColor &color)
{
  if (color == myGridColor)
    return;
  myGridColor = color;
  emit gridColorChanged(color);
}
