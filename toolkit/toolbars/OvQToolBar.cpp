#include "OvQToolBar.h"

#include "OvQ.h"
#include "OvQAssert.h"
#include "OvQEnv.h"
#include "OvQTool.h"
#include "OvQToolBarUserPrefs.h"
#include "OvQToolButton.h"

#include <QAction>
#include <QIcon>
#include <QMainWindow>
#include <QStringList>

OvQToolBar::OvQToolBar(const QString &settingsGroup, QMainWindow *mainWindow, const char *name)
  : QToolBar(mainWindow),
    mySettingsGroup(settingsGroup),
    myUserPrefs(nullptr),
    myIsVisibleInPrefs(false)
{
  setObjectName(QString::fromLatin1(name));
  if (mainWindow != nullptr)
    mainWindow->addToolBar(this);
  if (OVQ_ASSERT(!OvQ::isStringEmpty(mySettingsGroup)))
    myUserPrefs = new OvQToolBarUserPrefs(mySettingsGroup, this, nullptr);
}

OvQToolBar::~OvQToolBar() = default;

bool OvQToolBar::isValidIndex(int index) const
{
  return OVQ_ASSERT((index >= 0) && (index < (int) myButtons.count()));
}

QWidget *OvQToolBar::entry(int index) const
{
  return myButtons.at(index).data();
}

void OvQToolBar::appendEntry(QWidget *widget)
{
  myButtons.append(QPointer<QWidget>(widget));
  myHiddenByUser.append(false);
  myHiddenByApp.append(false);
  myCustomizable.append(true);
}

QAction *OvQToolBar::actionOfWidget(const QWidget *widget) const
{
  if (widget == nullptr)
    return nullptr;
  for (QAction *action : actions())
    if (widgetForAction(action) == widget)
      return action;
  return nullptr;
}

bool OvQToolBar::isShownInBar(const QWidget *widget) const
{
  // The bar's layout shows a widget exactly while its action is visible
  // (it may not have laid it out yet); a widget without an action shows
  // by itself.
  if (QAction *action = actionOfWidget(widget))
    return action->isVisible();
  return widget->isVisibleTo(this);
}

bool OvQToolBar::isVisibleInPrefs()
{
  return myIsVisibleInPrefs;
}

int OvQToolBar::getButtonCount()
{
  return myButtons.count();
}

bool OvQToolBar::isButtonVisible(int index)
{
  if (!isValidIndex(index) || entry(index) == nullptr)
    return false;
  return isShownInBar(entry(index));
}

bool OvQToolBar::isButtonHiddenByUser(int index)
{
  if (!isValidIndex(index))
    return false;
  return myHiddenByUser.at(index);
}

bool OvQToolBar::isButtonHiddenByApp(int index)
{
  if (!isValidIndex(index))
    return false;
  return myHiddenByApp.at(index);
}

bool OvQToolBar::isButtonEnabled(int index)
{
  if (!isValidIndex(index) || entry(index) == nullptr)
    return false;
  return entry(index)->isEnabled();
}

bool OvQToolBar::isButtonCustomizable(int index)
{
  if (!isValidIndex(index))
    return false;
  return myCustomizable.at(index);
}

void OvQToolBar::setButtonCustomizable(int index, bool isCustomizable)
{
  if (!isValidIndex(index))
    return;
  myCustomizable[index] = isCustomizable;
}

int OvQToolBar::getButtonIndex(const QWidget *widget)
{
  if (widget == nullptr)
    return -1;
  for (int i = 0; i < myButtons.count(); ++i)
    if (myButtons.at(i).data() == widget)
      return i;
  return -1;
}

QPixmap OvQToolBar::getButtonPixmap(int index)
{
  if (!isValidIndex(index))
    return QPixmap();
  QWidget *widget = entry(index);
  if (QToolButton *button = qobject_cast<QToolButton *>(widget))
  {
    const QIcon icon = button->icon();
    if (icon.isNull())
      return QPixmap();
    const QList<QSize> sizes = icon.availableSizes(QIcon::Normal, QIcon::Off);
    return icon.pixmap(sizes.isEmpty() ? button->iconSize() : sizes.first(), QIcon::Normal,
                       QIcon::Off);
  }
  if (OvQTool *tool = dynamic_cast<OvQTool *>(widget))
    return tool->getToolPixmap();
  return QPixmap();
}

QString OvQToolBar::getButtonText(int index)
{
  if (!isValidIndex(index))
    return QString();
  QWidget *widget = entry(index);
  if (QToolButton *button = qobject_cast<QToolButton *>(widget))
    return button->text();
  if (OvQTool *tool = dynamic_cast<OvQTool *>(widget))
    return tool->getToolText();
  return QString();
}

QString OvQToolBar::getButtonName(int index)
{
  return getButtonText(index);
}

OvQToolButton *OvQToolBar::makeButton(const QString &iconFile, const QString &iconFolder,
                                      const QString &textLabel, const QString &toolTip,
                                      bool isToggle, QObject *receiver, const char *slot)
{
  const QIcon iconSet = OvQEnv::getIt()->getIconSet(iconFile, iconFolder, isToggle);
  // A toggle button calls its slot on toggled(bool), not on a click.
  const bool isClickConnected = !isToggle && slot != nullptr;
  OvQToolButton *button =
      new OvQToolButton(iconSet, textLabel, QString(), isClickConnected ? receiver : nullptr,
                        isClickConnected ? slot : nullptr, this);
  if (isToggle)
  {
    button->setCheckable(true);
    if (receiver != nullptr && slot != nullptr)
      connect(button, SIGNAL(toggled(bool)), receiver, slot);
  }
  if (!toolTip.isNull())
    button->setToolTip(toolTip);
  addToolButton(button);
  return button;
}

OvQToolButton *OvQToolBar::addButton(const QString &iconFile, const QString &iconFolder,
                                     const QString &textLabel, const QString &toolTip,
                                     QObject *receiver, const char *slot)
{
  return makeButton(iconFile, iconFolder, textLabel, toolTip, false, receiver, slot);
}

OvQToolButton *OvQToolBar::addToggleButton(const QString &iconFile, const QString &iconFolder,
                                           const QString &textLabel, const QString &toolTip,
                                           QObject *receiver, const char *slot)
{
  return makeButton(iconFile, iconFolder, textLabel, toolTip, true, receiver, slot);
}

OvQToolButton *OvQToolBar::addAutoRepeatButton(const QString &iconFile, const QString &iconFolder,
                                               const QString &textLabel, const QString &toolTip,
                                               QObject *receiver, const char *slot)
{
  OvQToolButton *button = addButton(iconFile, iconFolder, textLabel, toolTip, receiver, slot);
  button->setAutoRepeat(true);
  return button;
}

void OvQToolBar::addToolButton(OvQToolButton *btn)
{
  if (!OVQ_ASSERT(btn != NULL))
    return;
  // A child alone does not appear in a Qt 6 tool bar.
  if (actionOfWidget(btn) == nullptr)
    addWidget(btn);
  appendEntry(btn);
}

void OvQToolBar::addTool(OvQTool *tool)
{
  QWidget *widget = dynamic_cast<QWidget *>(tool);
  if (!OVQ_ASSERT(widget != NULL))
    return;
  if (actionOfWidget(widget) == nullptr)
    addWidget(widget);
  appendEntry(widget);
}

void OvQToolBar::updateSeparators()
{
  // True while no visible widget has come since the start or since the
  // last separator shown.
  bool isOnlySeparators = true;
  for (QAction *action : actions())
  {
    if (action->isSeparator())
    {
      const bool isShown = !isOnlySeparators;
      action->setVisible(isShown);
      if (isShown)
        isOnlySeparators = true;
    }
    else if (action->isVisible())
    {
      isOnlySeparators = false;
    }
  }
}

QString OvQToolBar::getSettingsGroup()
{
  return mySettingsGroup;
}

void OvQToolBar::setButtonVisible(int index, bool isVisible)
{
  if (!isValidIndex(index) || entry(index) == nullptr)
    return;
  QWidget *widget = entry(index);
  // The bar's layout shows or hides the widget of an action; hiding the
  // widget itself would not last.
  if (QAction *action = actionOfWidget(widget))
    action->setVisible(isVisible);
  else
    widget->setVisible(isVisible);
}

void OvQToolBar::setButtonHiddenByUser(int index, bool isHidden)
{
  if (!isValidIndex(index))
    return;
  myHiddenByUser[index] = isHidden;
  setButtonVisible(index, !myHiddenByUser.at(index) && !myHiddenByApp.at(index));
}

void OvQToolBar::setButtonHiddenByApp(int index, bool isHidden)
{
  if (!isValidIndex(index))
    return;
  myHiddenByApp[index] = isHidden;
  setButtonVisible(index, !myHiddenByUser.at(index) && !myHiddenByApp.at(index));
}

void OvQToolBar::setButtonEnabled(int index, bool isEnabled)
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

void OvQToolBar::saveState()
{
  if (!OVQ_ASSERT(myUserPrefs != NULL))
    return;
  QStringList hiddenButtons;
  for (int i = 0; i < myButtons.count(); ++i)
  {
    if (!myHiddenByUser.at(i))
      continue;
    const QString text = getButtonText(i);
    if (!text.isEmpty())
      hiddenButtons.append(text);
  }
  QWidget *parent = parentWidget();
  myUserPrefs->setVisible(parent != nullptr ? isVisibleTo(parent) : isVisible());
  myUserPrefs->setHiddenButtons(hiddenButtons);
  myUserPrefs->saveState();
}

void OvQToolBar::readState()
{
  if (!OVQ_ASSERT(myUserPrefs != NULL))
    return;
  myUserPrefs->readState();
  myIsVisibleInPrefs = myUserPrefs->isVisible();
  const QStringList hiddenButtons = myUserPrefs->getHiddenButtons();
  // A bar may count more buttons than it has entries (a palette's own
  // buttons); only the entries are restored.
  const int count = getButtonCount();
  for (int i = 0; i < count && i < myButtons.count(); ++i)
  {
    if (entry(i) == nullptr)
      continue;
    const QString text = getButtonText(i);
    if (!text.isEmpty())
      setButtonHiddenByUser(i, hiddenButtons.contains(text));
  }
  updateSeparators();
}
