/*
 * Builds a bar of tool buttons, tools and separators and keeps its separators in step with its
 * direction. Buttons made here, buttons made elsewhere and tools all end in appendEntry(), so the
 * calls that take an index treat them alike, while separators are plain children found by walking
 * children(). A turn of the bar reaches them through orientationChanged(). Showing or hiding an
 * entry does not regroup them here: updateSeparators() has to run afterwards.
 */
#include "OvQMiniToolBar.h"

#include "OvQAssert.h"
#include "OvQEnv.h"
#include "OvQSeparator.h"
#include "OvQTool.h"
#include "OvQToolButton.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QEvent>

OvQMiniToolBar::OvQMiniToolBar(const QString &settingsGroup, Qt::Orientation orientation,
                               QWidget *parent, const char *name)
  : OvQHBox(orientation != Qt::Vertical, parent, name, Qt::WindowFlags()),
    OvQHasToolButtons(this, settingsGroup),
    myOrientation(orientation)
{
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
  // The turned separators and updateGeometry() may have queued layout requests of their own.
  // Removing before posting leaves one request for the bar, queued after these changes.
  QCoreApplication::removePostedEvents(this, QEvent::LayoutRequest);
  QCoreApplication::postEvent(this, new QEvent(QEvent::LayoutRequest));
}

void OvQMiniToolBar::addSeparator()
{
  OvQSeparator *separator = new OvQSeparator(this, nullptr, Qt::WindowFlags(), 3);
  // The signal comes only with a change, so the separator gets the present orientation directly
  // and later ones through the connection.
  separator->setParentOrientation(myOrientation);
  connect(this, &OvQMiniToolBar::orientationChanged, separator,
          &OvQSeparator::setParentOrientation);
}

bool OvQMiniToolBar::isButtonVisible(int index)
{
  if (!isValidIndex(index) || entry(index) == nullptr)
    return false;
  // Asks whether the entry would show if the bar did, so the answer holds while the bar or its
  // window is hidden.
  return entry(index)->isVisibleTo(this);
}

QString OvQMiniToolBar::getButtonName(int index)
{
  if (!isValidIndex(index))
    return QString();
  QWidget *widget = entry(index);
  // A null entry fails both casts and gives the null string. This test comes first, so a tool that
  // is itself a QToolButton answers with its object name.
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
    // The member arrives as text, which needs the string form of connect(). A toggle hands it the
    // new state; a plain click hands it nothing, so that member must take no argument.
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
  // For the children S B S S B (S a separator, B a shown button) the first S is hidden, B clears
  // the flag, the second S is shown and sets it again, and the third S is hidden. With the first B
  // hidden, all three would be.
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

void OvQMiniToolBar::setButtonVisible(int index, bool isVisible)
{
  if (!isValidIndex(index) || entry(index) == nullptr)
    return;
  entry(index)->setVisible(isVisible);
}

