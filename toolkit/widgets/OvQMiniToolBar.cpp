#include "OvQMiniToolBar.h"

#include "OvQ.h"
#include "OvQAssert.h"
#include "OvQEnv.h"
#include "OvQSeparator.h"
#include "OvQTool.h"
#include "OvQToolBarUserPrefs.h"
#include "OvQToolButton.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QEvent>

OvQMiniToolBar::OvQMiniToolBar(const QString &settingsGroup, Qt::Orientation orientation,
                               QWidget *parent, const char *name)
  : OvQHBox(orientation != Qt::Vertical, parent, name, Qt::WindowFlags()),
    myOrientation(orientation),
    mySettingsGroup(settingsGroup),
    myUserPrefs(nullptr),
    myIsVisibleInPrefs(false)
{
  if (OVQ_ASSERT(!OvQ::isStringEmpty(mySettingsGroup)))
    myUserPrefs = new OvQToolBarUserPrefs(mySettingsGroup, this);
}

OvQMiniToolBar::~OvQMiniToolBar() = default;

Qt::Orientation OvQMiniToolBar::orientation() const
{
  return myOrientation;
}

void OvQMiniToolBar::setOrientation(Qt::Orientation orientation)
{
  if (orientation == myOrientation)
    return;
  myOrientation = orientation;
  QBoxLayout *boxLayout = qobject_cast<QBoxLayout *>(layout());
  if (!OVQ_ASSERT(boxLayout != NULL))
    return;
  boxLayout->setDirection(orientation == Qt::Vertical ? QBoxLayout::TopToBottom
                                                      : QBoxLayout::LeftToRight);
  QCoreApplication::removePostedEvents(this, QEvent::LayoutRequest);
  QCoreApplication::postEvent(this, new QEvent(QEvent::LayoutRequest));
  emit orientationChanged(orientation);
  updateGeometry();
  QCoreApplication::removePostedEvents(this, QEvent::LayoutRequest);
  QCoreApplication::postEvent(this, new QEvent(QEvent::LayoutRequest));
}

void OvQMiniToolBar::addSeparator()
{
  OvQSeparator *separator = new OvQSeparator(this, nullptr, Qt::WindowFlags(), 3);
  separator->setParentOrientation(myOrientation);
  connect(this, &OvQMiniToolBar::orientationChanged, separator,
          &OvQSeparator::setParentOrientation);
}

bool OvQMiniToolBar::isVisibleInPrefs() const
{
  return myIsVisibleInPrefs;
}

bool OvQMiniToolBar::isValidIndex(int index) const
{
  return OVQ_ASSERT((index >= 0) && (index < (int) myButtons.count()));
}

QWidget *OvQMiniToolBar::entry(int index) const
{
  return myButtons.at(index).data();
}

int OvQMiniToolBar::getButtonCount()
{
  return myButtons.count();
}

bool OvQMiniToolBar::isButtonVisible(int index)
{
  if (!isValidIndex(index) || entry(index) == nullptr)
    return false;
  return entry(index)->isVisibleTo(this);
}

bool OvQMiniToolBar::isButtonHiddenByUser(int index)
{
  if (!isValidIndex(index))
    return false;
  return myHiddenByUser.at(index);
}

bool OvQMiniToolBar::isButtonHiddenByApp(int index)
{
  if (!isValidIndex(index))
    return false;
  return myHiddenByApp.at(index);
}

bool OvQMiniToolBar::isButtonEnabled(int index)
{
  if (!isValidIndex(index) || entry(index) == nullptr)
    return false;
  return entry(index)->isEnabled();
}

bool OvQMiniToolBar::isButtonCustomizable(int index)
{
  if (!isValidIndex(index))
    return false;
  return myCustomizable.at(index);
}

void OvQMiniToolBar::setButtonCustomizable(int index, bool isCustomizable)
{
  if (!isValidIndex(index))
    return;
  myCustomizable[index] = isCustomizable;
}

int OvQMiniToolBar::getButtonIndex(QWidget *widget)
{
  if (widget == nullptr)
    return -1;
  for (int i = 0; i < myButtons.count(); ++i)
    if (myButtons.at(i).data() == widget)
      return i;
  return -1;
}

QPixmap OvQMiniToolBar::iconPixmap(QToolButton *button)
{
  const QIcon icon = button->icon();
  if (icon.isNull())
    return QPixmap();
  const QList<QSize> sizes = icon.availableSizes();
  return icon.pixmap(sizes.isEmpty() ? button->iconSize() : sizes.first());
}

QPixmap OvQMiniToolBar::getButtonPixmap(int index)
{
  if (!isValidIndex(index))
    return QPixmap();
  QWidget *widget = entry(index);
  if (QToolButton *button = qobject_cast<QToolButton *>(widget))
    return iconPixmap(button);
  if (OvQTool *tool = dynamic_cast<OvQTool *>(widget))
    return tool->getToolPixmap();
  return QPixmap();
}

QString OvQMiniToolBar::getButtonName(int index)
{
  if (!isValidIndex(index))
    return QString();
  QWidget *widget = entry(index);
  if (QToolButton *button = qobject_cast<QToolButton *>(widget))
    return button->objectName();
  if (OvQTool *tool = dynamic_cast<OvQTool *>(widget))
    return tool->getToolText();
  return QString();
}

QToolButton *OvQMiniToolBar::makeButton(const QString &fileName, const QString &relPathName,
                                        bool isToggle, const QString &name,
                                        const QString &toolTip, QObject *receiver,
                                        const char *member)
{
  const QIcon iconSet = OvQEnv::getIt()->getIconSet(fileName, relPathName, isToggle);
  OvQToolButton *button = new OvQToolButton(this);
  button->setObjectName(name);
  button->setIconSet(iconSet);
  button->setAutoRaise(true);
  if (isToggle)
    button->setCheckable(true);
  if (receiver != nullptr && member != nullptr)
  {
    if (isToggle)
      connect(button, SIGNAL(toggled(bool)), receiver, member);
    else
      connect(button, SIGNAL(clicked()), receiver, member);
  }
  if (!toolTip.isEmpty())
    button->setToolTip(toolTip);
  registerToolButton(button);
  return button;
}

QToolButton *OvQMiniToolBar::addButton(const QString &fileName, const QString &relPathName,
                                       const QString &name, const QString &toolTip,
                                       QObject *receiver, const char *member)
{
  return makeButton(fileName, relPathName, false, name, toolTip, receiver, member);
}

QToolButton *OvQMiniToolBar::addToggleButton(const QString &fileName, const QString &relPathName,
                                             const QString &name, const QString &toolTip,
                                             QObject *receiver, const char *member)
{
  return makeButton(fileName, relPathName, true, name, toolTip, receiver, member);
}

void OvQMiniToolBar::appendEntry(QWidget *widget)
{
  myButtons.append(QPointer<QWidget>(widget));
  myHiddenByUser.append(false);
  myHiddenByApp.append(false);
  myCustomizable.append(true);
}

void OvQMiniToolBar::registerToolButton(QToolButton *btn)
{
  if (!OVQ_ASSERT(btn != NULL))
    return;
  appendEntry(btn);
}

void OvQMiniToolBar::addTool(OvQTool *tool)
{
  QWidget *widget = dynamic_cast<QWidget *>(tool);
  if (!OVQ_ASSERT(widget != NULL))
    return;
  appendEntry(widget);
}

void OvQMiniToolBar::updateSeparators()
{
  // True while no shown entry has come since the start or the last shown
  // separator.
  bool isOnlySeparators = true;
  for (QObject *child : children())
  {
    if (!child->isWidgetType())
      continue;
    QWidget *widget = static_cast<QWidget *>(child);
    if (OvQSeparator *separator = qobject_cast<OvQSeparator *>(widget))
    {
      if (isOnlySeparators)
      {
        separator->hide();
      }
      else
      {
        separator->show();
        isOnlySeparators = true;
      }
    }
    else if (widget->isVisibleTo(this))
    {
      isOnlySeparators = false;
    }
  }
  emit layoutChanged();
}

QString OvQMiniToolBar::getSettingsGroup() const
{
  return mySettingsGroup;
}

void OvQMiniToolBar::setButtonVisible(int index, bool isVisible)
{
  if (!isValidIndex(index) || entry(index) == nullptr)
    return;
  entry(index)->setVisible(isVisible);
}

void OvQMiniToolBar::setButtonHiddenByUser(int index, bool isHidden)
{
  if (!isValidIndex(index))
    return;
  myHiddenByUser[index] = isHidden;
  setButtonVisible(index, !myHiddenByUser.at(index) && !myHiddenByApp.at(index));
}

void OvQMiniToolBar::setButtonHiddenByApp(int index, bool isHidden)
{
  if (!isValidIndex(index))
    return;
  myHiddenByApp[index] = isHidden;
  setButtonVisible(index, !myHiddenByUser.at(index) && !myHiddenByApp.at(index));
}

void OvQMiniToolBar::setButtonEnabled(int index, bool isEnabled)
{
  if (!isValidIndex(index) || entry(index) == nullptr)
    return;
  QWidget *widget = entry(index);
  // The command-bound buttons keep their own enabled rule.
  if (OvQToolButton *button = qobject_cast<OvQToolButton *>(widget))
    button->setEnabled(isEnabled);
  else
    widget->setEnabled(isEnabled);
}

void OvQMiniToolBar::saveState()
{
  if (!OVQ_ASSERT(myUserPrefs != NULL))
    return;
  QStringList hidden;
  for (int i = 0; i < myButtons.count(); ++i)
  {
    if (!myHiddenByUser.at(i))
      continue;
    const QString name = getButtonName(i);
    if (!name.isEmpty())
      hidden.append(name);
  }
  QWidget *parent = parentWidget();
  myUserPrefs->setVisible(parent != nullptr ? isVisibleTo(parent) : isVisible());
  myUserPrefs->setHiddenButtons(hidden);
  myUserPrefs->saveState();
}

void OvQMiniToolBar::readState()
{
  if (!OVQ_ASSERT(myUserPrefs != NULL))
    return;
  myUserPrefs->readState();
  myIsVisibleInPrefs = myUserPrefs->isVisible();
  const QStringList hidden = myUserPrefs->getHiddenButtons();
  for (int i = 0; i < myButtons.count(); ++i)
  {
    if (!OVQ_ASSERT(myButtons.at(i) != NULL))
      continue;
    const QString name = getButtonName(i);
    if (!name.isEmpty())
      setButtonHiddenByUser(i, hidden.contains(name));
  }
  updateSeparators();
}
