/*
 * Holds the entries of a tool bar with their flags and carries the user's hidden entries to and
 * from the stored preferences. The concrete bar appends the entries and supplies their names,
 * their showing and the separators through the pure virtual methods. Both hide setters store their
 * own flag and then derive visibility from the two flags together. Nothing here removes an entry,
 * so indexes stay stable, but an entry's widget pointer turns null once the widget is deleted.
 */
#include "OvQHasToolButtons.h"

#include "OvQ.h"
#include "OvQAssert.h"
#include "OvQTool.h"
#include "OvQToolBarUserPrefs.h"
#include "OvQToolButton.h"

#include <QIcon>
#include <QStringList>
#include <QToolButton>
#include <QWidget>

OvQHasToolButtons::OvQHasToolButtons(QWidget *bar, const QString &settingsGroup)
  : myBar(bar), mySettingsGroup(settingsGroup), myUserPrefs(nullptr)
{
  if (OVQ_ASSERT(!OvQ::isStringEmpty(mySettingsGroup)))
    myUserPrefs = new OvQToolBarUserPrefs(mySettingsGroup, myBar);
}

OvQHasToolButtons::~OvQHasToolButtons() = default;

bool OvQHasToolButtons::isValidIndex(int index) const
{
  return OVQ_ASSERT((index >= 0) && (index < (int) myButtons.count()));
}

QWidget *OvQHasToolButtons::entry(int index) const
{
  // Does no range check that warns, so callers test isValidIndex() or bound their loop first.
  return myButtons.at(index).widget.data();
}

void OvQHasToolButtons::appendEntry(QWidget *widget)
{
  Entry newEntry;
  newEntry.widget = widget;
  myButtons.append(newEntry);
}

int OvQHasToolButtons::entryCount() const
{
  return myButtons.count();
}

int OvQHasToolButtons::getButtonCount()
{
  return myButtons.count();
}

QPixmap OvQHasToolButtons::getButtonPixmap(int index)
{
  if (!isValidIndex(index))
    return QPixmap();
  QWidget *widget = entry(index);
  // Both casts give null for a widget that is gone, which ends in the null pixmap below.
  if (QToolButton *button = qobject_cast<QToolButton *>(widget))
  {
    const QIcon icon = button->icon();
    if (icon.isNull())
      return QPixmap();
    // Uses the first size the icon itself offers; an icon that lists no sizes is rendered at the
    // button's icon size.
    const QList<QSize> sizes = icon.availableSizes(QIcon::Normal, QIcon::Off);
    return icon.pixmap(sizes.isEmpty() ? button->iconSize() : sizes.first(), QIcon::Normal,
                       QIcon::Off);
  }
  if (OvQTool *tool = dynamic_cast<OvQTool *>(widget))
    return tool->getToolPixmap();
  return QPixmap();
}

bool OvQHasToolButtons::isButtonCustomizable(int index)
{
  return isValidIndex(index) && myButtons.at(index).isCustomizable;
}

void OvQHasToolButtons::setButtonCustomizable(int index, bool isCustomizable)
{
  if (isValidIndex(index))
    myButtons[index].isCustomizable = isCustomizable;
}

bool OvQHasToolButtons::isButtonHiddenByUser(int index)
{
  return isValidIndex(index) && myButtons.at(index).isHiddenByUser;
}

bool OvQHasToolButtons::isButtonHiddenByApp(int index)
{
  return isValidIndex(index) && myButtons.at(index).isHiddenByApp;
}

void OvQHasToolButtons::setButtonHiddenByUser(int index, bool isHidden)
{
  if (!isValidIndex(index))
    return;
  myButtons[index].isHiddenByUser = isHidden;
  // If the program hides the entry, clearing the user's flag leaves it hidden: !false && !true is
  // false. It shows only once setButtonHiddenByApp() clears the other flag too.
  setButtonVisible(index, !isHidden && !myButtons.at(index).isHiddenByApp);
}

void OvQHasToolButtons::setButtonHiddenByApp(int index, bool isHidden)
{
  if (!isValidIndex(index))
    return;
  myButtons[index].isHiddenByApp = isHidden;
  setButtonVisible(index, !isHidden && !myButtons.at(index).isHiddenByUser);
}

bool OvQHasToolButtons::isButtonEnabled(int index)
{
  if (!isValidIndex(index) || entry(index) == nullptr)
    return false;
  return entry(index)->isEnabled();
}

void OvQHasToolButtons::setButtonEnabled(int index, bool isEnabled)
{
  if (!isValidIndex(index) || entry(index) == nullptr)
    return;
  QWidget *widget = entry(index);
  // A command-bound button combines this with its command's state.
  if (OvQToolButton *button = qobject_cast<OvQToolButton *>(widget))
    button->setEnabled(isEnabled);
  else
    widget->setEnabled(isEnabled);
}

int OvQHasToolButtons::getButtonIndex(const QWidget *widget)
{
  // Needed because entries whose widget was deleted also hold null, and a null argument would
  // match the first of them.
  if (widget == nullptr)
    return -1;
  for (int i = 0; i < myButtons.count(); ++i)
    if (myButtons.at(i).widget.data() == widget)
      return i;
  return -1;
}

bool OvQHasToolButtons::isVisibleInPrefs() const
{
  return myIsVisibleInPrefs;
}

QString OvQHasToolButtons::getSettingsGroup() const
{
  return mySettingsGroup;
}

void OvQHasToolButtons::saveState()
{
  if (!OVQ_ASSERT(myUserPrefs != NULL))
    return;
  QStringList hiddenButtons;
  for (int i = 0; i < myButtons.count(); ++i)
  {
    // An entry hidden only by the program is not stored, so that state does not come back as the
    // user's choice.
    if (!myButtons.at(i).isHiddenByUser)
      continue;
    const QString name = getButtonName(i);
    if (!name.isEmpty())
      hiddenButtons.append(name);
  }
  QWidget *parent = myBar->parentWidget();
  // isVisibleTo() ignores whether the parent itself is shown, so saving while the main window is
  // hidden does not record the bar as hidden.
  myUserPrefs->setVisible(parent != nullptr ? myBar->isVisibleTo(parent) : myBar->isVisible());
  myUserPrefs->setHiddenButtons(hiddenButtons);
  myUserPrefs->saveState();
}

void OvQHasToolButtons::readState()
{
  if (!OVQ_ASSERT(myUserPrefs != NULL))
    return;
  myUserPrefs->readState();
  // Only remembered for isVisibleInPrefs(); showing or hiding the bar is left to the caller.
  myIsVisibleInPrefs = myUserPrefs->isVisible();
  const QStringList hiddenButtons = myUserPrefs->getHiddenButtons();
  // A bar may count more buttons than it has entries (a palette's own
  // buttons); only the entries are restored.
  const int count = getButtonCount();
  // With a button count of 5 and 3 entries the loop stops after 3. Entries appended later keep
  // their default flags until the next call.
  for (int i = 0; i < count && i < myButtons.count(); ++i)
  {
    if (entry(i) == nullptr)
      continue;
    const QString name = getButtonName(i);
    // Works in both directions: a name absent from the list clears the user's flag, and the entry
    // shows again unless the program hides it.
    if (!name.isEmpty())
      setButtonHiddenByUser(i, hiddenButtons.contains(name));
  }
  // Run once after the loop, when the visibility of the entries is settled.
  updateSeparators();
}
