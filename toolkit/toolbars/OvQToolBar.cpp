#include "OvQToolBar.h"

#include "OvQ.h"
#include "OvQAssert.h"
#include "OvQEnv.h"
#include "OvQHeldButtonWatcher.h"
#include "OvQTool.h"
#include "OvQToolBarUserPrefs.h"
#include "OvQToolButton.h"

#include <QAction>
#include <QIcon>
#include <QMainWindow>
#include <QStringList>
#include <QToolButton>

OvQToolBar::OvQToolBar(const QString &settingsGroup, QMainWindow *mainWindow, const char *name)
  : QToolBar(mainWindow), OvQHasToolButtons(this, settingsGroup)
{
  // The main window keeps its dock layout by object name: without a name of
  // its own the bar is known by its settings group, which stays the same
  // from run to run.
  setObjectName(name != nullptr ? QString::fromLatin1(name) : settingsGroup);
  if (mainWindow != nullptr)
    mainWindow->addToolBar(this);
}

OvQToolBar::~OvQToolBar() = default;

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

bool OvQToolBar::isButtonVisible(int index)
{
  if (!isValidIndex(index) || entry(index) == nullptr)
    return false;
  return isShownInBar(entry(index));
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
  getHeldButtonWatcher()->watch(button);
  return button;
}

OvQHeldButtonWatcher *OvQToolBar::getHeldButtonWatcher()
{
  auto *watcher = findChild<OvQHeldButtonWatcher *>(QString(), Qt::FindDirectChildrenOnly);
  if (watcher == nullptr)
    watcher = new OvQHeldButtonWatcher(this);
  return watcher;
}

void OvQToolBar::addEntryWidget(QWidget *widget)
{
  // A widget in a tool bar keeps its own look; a tool button takes the
  // bar's style and icon size, which follow the main window's text-label
  // and large-icon choices.
  if (QToolButton *button = qobject_cast<QToolButton *>(widget))
  {
    button->setToolButtonStyle(toolButtonStyle());
    connect(this, &QToolBar::toolButtonStyleChanged, button, &QToolButton::setToolButtonStyle);
    button->setIconSize(iconSize());
    connect(this, &QToolBar::iconSizeChanged, button, &QToolButton::setIconSize);
  }
  // A child alone does not appear in a Qt 6 tool bar.
  if (actionOfWidget(widget) == nullptr)
    addWidget(widget);
}

void OvQToolBar::addToolButton(OvQToolButton *btn)
{
  if (!OVQ_ASSERT(btn != NULL))
    return;
  addEntryWidget(btn);
  appendEntry(btn);
}

void OvQToolBar::addTool(OvQTool *tool)
{
  QWidget *widget = dynamic_cast<QWidget *>(tool);
  if (!OVQ_ASSERT(widget != NULL))
    return;
  addEntryWidget(widget);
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

