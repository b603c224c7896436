/*
 * Keeps a tool bar's visible flag and its hidden button names in the group given at construction.
 * The constructor neither reads nor connects a save on quit, so the bar counts as not visible
 * until readState() or a setter says otherwise. The names are stored as one text through
 * joinNames() and taken apart again by splitNames().
 */
#include "OvQToolBarUserPrefs.h"

#include <QSettings>

namespace {
const QString VISIBLE_KEY = QStringLiteral("/isVisible");
const QString HIDDEN_BUTTONS_KEY = QStringLiteral("/HiddenButtons");
} // namespace

OvQToolBarUserPrefs::OvQToolBarUserPrefs(const QString &group, QObject *parent, const char *name)
  : OvQUserPrefs(parent, name),
    myGroupName(group),
    myIsVisible(false)
{
}

OvQToolBarUserPrefs::~OvQToolBarUserPrefs() = default;

bool OvQToolBarUserPrefs::setPrefs(const OvQUserPrefs *other)
{
  const OvQToolBarUserPrefs *prefs = qobject_cast<const OvQToolBarUserPrefs *>(other);
  if (prefs == nullptr)
    return false;
  myIsVisible = prefs->myIsVisible;
  myHiddenButtons = prefs->myHiddenButtons;
  return true;
}

OvQUserPrefs *OvQToolBarUserPrefs::clone()
{
  // The copy keeps the group name, so saving the copy writes over the same entries as the
  // original.
  OvQToolBarUserPrefs *copy = new OvQToolBarUserPrefs(myGroupName);
  copy->setPrefs(this);
  return copy;
}

OvQUserPrefs *OvQToolBarUserPrefs::createDefault()
{
  return new OvQToolBarUserPrefs(myGroupName);
}

QString OvQToolBarUserPrefs::getGroupName() const
{
  return myGroupName;
}

void OvQToolBarUserPrefs::doSaveState(QSettings *settings)
{
  settings->setValue(VISIBLE_KEY, myIsVisible);
  settings->setValue(HIDDEN_BUTTONS_KEY, joinNames(myHiddenButtons));
}

void OvQToolBarUserPrefs::doReadState(QSettings *settings)
{
  myIsVisible = readBoolEntry(settings, VISIBLE_KEY, myIsVisible);
  // A missing key gives an empty text and thus an empty list, which replaces the one held; the
  // visible flag above keeps its value instead.
  myHiddenButtons = splitNames(readTextEntry(settings, HIDDEN_BUTTONS_KEY, QString()));
}

bool OvQToolBarUserPrefs::isVisible() const
{
  return myIsVisible;
}

QStringList OvQToolBarUserPrefs::getHiddenButtons() const
{
  return myHiddenButtons;
}

void OvQToolBarUserPrefs::setVisible(bool isVisible)
{
  myIsVisible = isVisible;
  emit prefsChanged();
}

void OvQToolBarUserPrefs::setHiddenButtons(const QStringList &buttons)
{
  myHiddenButtons = buttons;
  emit prefsChanged();
}
