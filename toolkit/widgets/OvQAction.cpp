/*
 * Extends QAction to containers that Qt does not serve: tool bars and menus present the action
 * themselves, while for a horizontal box addTo() makes an OvQToolButton and links it by hand.
 * updateToolButtons() pushes the enabled and checked state to those buttons, and their clicks and
 * toggles come back as the action's own. The caller's setEnabled() and the state of a bound robot
 * command meet in showBindingEnabled(), which applies the result. Each widget made is recorded
 * with its container, and removeFrom() drops these records again.
 */
#include "OvQAction.h"

#include "OvQButtonRepeatFilter.h"
#include "OvQHBox.h"
#include "OvQRobotCommander.h"
#include "OvQToolButton.h"
#include "OvQToolButtonRegistrar.h"

#include <QAbstractButton>
#include <QLayout>
#include <QMenu>
#include <QToolBar>

#include <algorithm>

OvQAction::OvQAction(QObject *parent, const char *name)
  : QAction(parent),
    myLastWidgetPair(nullptr)
{
  setObjectName(QString::fromLatin1(name));
}

OvQAction::OvQAction(const QString &menuText, const QKeySequence &accel, QObject *parent,
                     const char *name)
  : OvQAction(parent, name)
{
  setText(menuText);
  setShortcut(accel);
}

OvQAction::OvQAction(const QIcon &iconSet, const QString &menuText, const QKeySequence &accel,
                     QObject *parent, const char *name)
  : OvQAction(menuText, accel, parent, name)
{
  setIcon(iconSet);
}

OvQAction::~OvQAction() = default;

void OvQAction::setToggleAction(bool isToggleAction)
{
  // Leaving early when nothing changes keeps the tool tip connection in step with the checkable
  // state.
  if (isToggleAction == isCheckable())
    return;
  setCheckable(isToggleAction);
  if (isToggleAction)
    connect(this, &QAction::toggled, this, &OvQAction::handleToggleToolTips,
            Qt::UniqueConnection);
  else
    disconnect(this, &QAction::toggled, this, &OvQAction::handleToggleToolTips);
}

// The buttons are updated even if the action's state stays the same, which brings a button that
// differs back in line.
void OvQAction::setOn(bool isOn)
{
  setChecked(isOn);
  updateToolButtons();
}

void OvQAction::setEnabled(bool isEnabled)
{
  setUserEnabled(isEnabled);
  showBindingEnabled();
}

// Passes the notice to the binding first; the shown state is refreshed only when
// takeCommandEnabled() returns true.
void OvQAction::handleCommandEnabledChanged(int robotId, int commandId, bool isEnabled)
{
  if (takeCommandEnabled(robotId, commandId, isEnabled))
    showBindingEnabled();
}

// Compares QAction's state before and after, so enabledChanged goes out for a real change alone,
// and after the buttons already show it.
void OvQAction::showBindingEnabled()
{
  const bool wasEnabled = QAction::isEnabled();
  QAction::setEnabled(isBindingEnabled());
  updateToolButtons();
  if (QAction::isEnabled() != wasEnabled)
    emit enabledChanged(QAction::isEnabled());
}

void OvQAction::bindRobotCommand(int robotId, int commandId)
{
  // Without a commander the binding is disabled.
  OvQRobotCommander *commander = followCommander(this, robotId, commandId);
  // The command's current state is fed through the same handler that takes its later changes.
  handleCommandEnabledChanged(robotId, commandId,
                              commander != nullptr && commander->isCommandEnabled(commandId));
}

void OvQAction::setTextLabel(const QString &text) { setIconText(text); }

void OvQAction::setMenuTextLabel(const QString &text) { setText(text); }

void OvQAction::setToolTipLabel(const QString &text) { setToolTip(text); }

void OvQAction::setKey(const QString &key) { myKey = key; }

QString OvQAction::getKey() const { return myKey; }

void OvQAction::setToggleToolTips(const QString &onToolTip, const QString &offToolTip)
{
  myOnToolTip = onToolTip;
  myOffToolTip = offToolTip;
  // Applies the tip for the current state at once instead of waiting for the next toggle.
  handleToggleToolTips(isChecked());
}

void OvQAction::handleToggleToolTips(bool isOn)
{
  const QString &tip = isOn ? myOnToolTip : myOffToolTip;
  // An empty text leaves the present tool tip in place.
  if (tip.isEmpty())
    return;
  setToolTip(tip);
}

void OvQAction::updateToolButtons()
{
  // Buttons deleted with their box leave null pointers behind, which are dropped here.
  myToolButtons.removeAll(QPointer<OvQToolButton>());
  // A copy: a button's slots may change the list.
  const QList<QPointer<OvQToolButton>> buttons = myToolButtons;
  for (const QPointer<OvQToolButton> &button : buttons)
  {
    if (button == nullptr)
      continue;
    button->setEnabled(QAction::isEnabled());
    button->setChecked(isChecked());
  }
}

void OvQAction::addedTo(QWidget *actionWidget, QWidget *container)
{
  auto pair = std::make_unique<OvQActionWidgetPair>();
  pair->myActionWidget = actionWidget;
  pair->myContainer = container;
  // A plain pointer into the list's own pair: the pair lives on the heap, so it stays valid when
  // the list grows, and removeFrom() clears it before erasing that pair.
  myLastWidgetPair = pair.get();
  myWidgetPairs.push_back(std::move(pair));

  auto *toolButton = qobject_cast<QToolButton *>(actionWidget);
  if (toolButton == nullptr || container == nullptr)
    return;
  if (auto *registrar = dynamic_cast<OvQToolButtonRegistrar *>(container))
    registrar->registerToolButton(toolButton);
}

QWidget *OvQAction::getLastActionWidget()
{
  return myLastWidgetPair != nullptr ? myLastWidgetPair->myActionWidget.data() : nullptr;
}

bool OvQAction::isHorizontalBox(QWidget *container)
{
  return qobject_cast<OvQHBox *>(container) != nullptr;
}

// Returns true for a tool bar or a menu, false for any other container, which addTo() then tries
// as a box. A menu makes no widget for the action, so no pair is recorded for it.
bool OvQAction::addToBar(QWidget *container)
{
  if (auto *toolBar = qobject_cast<QToolBar *>(container))
  {
    toolBar->addAction(this);
    if (QWidget *widget = toolBar->widgetForAction(this))
    {
      // The bar's own tool button: a held key triggers the action once.
      if (auto *button = qobject_cast<QAbstractButton *>(widget))
        OvQButtonRepeatFilter::watch(button);
      addedTo(widget, toolBar);
    }
    return true;
  }
  if (auto *menu = qobject_cast<QMenu *>(container))
  {
    menu->addAction(this);
    return true;
  }
  return false;
}

bool OvQAction::addTo(QWidget *container)
{
  // Widgets of this action that are hidden now are hidden again after the bar or menu has taken
  // the action, so a new placement does not bring them back.
  QList<QPointer<QWidget>> hiddenWidgets;
  for (const auto &pair : myWidgetPairs)
    if (pair->myActionWidget != nullptr && pair->myActionWidget->isHidden())
      hiddenWidgets.append(pair->myActionWidget);

  if (addToBar(container))
  {
    for (const QPointer<QWidget> &widget : hiddenWidgets)
      if (widget != nullptr)
        widget->hide();
    return true;
  }
  if (!isHorizontalBox(container))
    return false;
  if (isSeparator() || objectName() == QLatin1String("qt_separator_action"))
    return false;

  auto *button = new OvQToolButton(container);
  // Adds the button only if creating it as a child has not already put it into the layout; it must
  // not be added twice.
  if (container->layout()->indexOf(button) < 0)
    container->layout()->addWidget(button);
  addedTo(button, container);
  // State is copied before the signals are connected, so setChecked() does not call back into
  // setOn().
  button->setCheckable(isCheckable());
  if (isCheckable())
    button->setChecked(isChecked());
  button->setEnabled(QAction::isEnabled());
  myToolButtons.append(button);
  if (!icon().isNull())
    button->setIconSet(icon());
  // Forwards the signal instead of calling trigger(), which would flip a checkable action a second
  // time. A button emits toggled before clicked, so setOn() has already run when triggered goes
  // out.
  connect(button, &QToolButton::clicked, this, &QAction::triggered);
  // With buttons A and B, a click on A calls setOn(true), which checks B; B's toggled calls
  // setOn(true) again, but nothing changes any more and the chain ends.
  connect(button, &QToolButton::toggled, this, [this](bool isOn) {
    if (isCheckable())
      setOn(isOn);
  });
  if (!toolTip().isEmpty())
    button->setToolTip(toolTip());
  return true;
}

bool OvQAction::removeFrom(QWidget *container)
{
  for (auto iter = myWidgetPairs.begin(); iter != myWidgetPairs.end();)
  {
    if ((*iter)->myContainer == container)
    {
      // Cleared before the erase destroys the pair, after which getLastActionWidget() returns
      // null.
      if (iter->get() == myLastWidgetPair)
        myLastWidgetPair = nullptr;
      iter = myWidgetPairs.erase(iter);
    }
    else
      ++iter;
  }

  if (auto *toolBar = qobject_cast<QToolBar *>(container))
  {
    toolBar->removeAction(this);
    return true;
  }
  if (auto *menu = qobject_cast<QMenu *>(container))
  {
    menu->removeAction(this);
    return true;
  }
  if (!isHorizontalBox(container))
    return false;

  for (auto iter = myToolButtons.begin(); iter != myToolButtons.end();)
  {
    OvQToolButton *button = *iter;
    if (button == nullptr || button->parentWidget() != container)
    {
      ++iter;
      continue;
    }
    // Taken off the list before it is deleted; the iterator moves on to the next entry. Deleting
    // the button also ends its connections and removes it from the layout.
    iter = myToolButtons.erase(iter);
    if (!toolTip().isEmpty())
      button->setToolTip(QString());
    delete button;
  }
  // True for every horizontal box, even if it held no button of this action.
  return true;
}
