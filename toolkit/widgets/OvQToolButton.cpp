/*
 * Joins the program's wish and the state of a bound robot command into one enabled state.
 * setEnabled() and handleCommandEnabledChanged() each record their part, then showBindingEnabled()
 * applies the result. Pictures given by file name are remembered in myPixmapInfo, from which
 * refreshPixmaps() works.
 */
#include "OvQToolButton.h"

#include "OvQButtonRepeatFilter.h"
#include "OvQRefreshableIconInfo.h"
#include "OvQRobotCommander.h"

#include <QToolBar>

OvQToolButton::OvQToolButton(QWidget *parent, const char *name)
  : QToolButton(parent)
{
  setObjectName(QString::fromLatin1(name));
  // A held key clicks it once, however it repeats.
  OvQButtonRepeatFilter::watch(this);
}

OvQToolButton::OvQToolButton(const QIcon &iconSet, const QString &textLabel,
                             const QString &groupText, QObject *receiver, const char *slot,
                             QWidget *toolBar, const char *name)
  : OvQToolButton(toolBar, name)
{
  Q_UNUSED(groupText);
  QToolButton::setIcon(iconSet);
  setText(textLabel);
  setToolTip(textLabel);
  if (receiver != nullptr && slot != nullptr)
    connect(this, SIGNAL(clicked()), receiver, slot);
  // A child alone does not appear in a tool bar.
  if (auto *bar = qobject_cast<QToolBar *>(toolBar))
    bar->addWidget(this);
}

OvQToolButton::OvQToolButton(Qt::ArrowType arrowType, QWidget *parent, const char *name)
  : OvQToolButton(parent, name)
{
  setArrowType(arrowType);
}

OvQToolButton::~OvQToolButton() = default;

void OvQToolButton::setEnabled(bool isEnabled)
{
  setUserEnabled(isEnabled);
  showBindingEnabled();
}

void OvQToolButton::handleCommandEnabledChanged(int robotId, int commandId, bool isEnabled)
{
  if (takeCommandEnabled(robotId, commandId, isEnabled))
    showBindingEnabled();
}

void OvQToolButton::showBindingEnabled()
{
  // The state is compared before and after, not taken from the request: under a disabled parent,
  // enabling the button leaves isEnabled() false and nothing is emitted.
  const bool wasEnabled = QToolButton::isEnabled();
  QToolButton::setEnabled(isBindingEnabled());
  if (QToolButton::isEnabled() != wasEnabled)
    emit enabledChanged(QToolButton::isEnabled());
}

void OvQToolButton::bindRobotCommand(int robotId, int commandId)
{
  // Without a commander the binding is disabled.
  OvQRobotCommander *commander = followCommander(this, robotId, commandId);
  // The command's present state is fetched here and sent through the same handler as later
  // changes, so the button is right from the moment it is bound.
  handleCommandEnabledChanged(robotId, commandId,
                              commander != nullptr && commander->isCommandEnabled(commandId));
}

void OvQToolButton::setPixmap(const QPixmap &pixmap)
{
  QToolButton::setIcon(QIcon(pixmap));
  // The icon size follows the pixmap, so a 48 by 48 picture is not scaled down to the style's
  // default. A null pixmap clears the icon and keeps the size.
  if (!pixmap.isNull())
    setIconSize(pixmap.size());
}

void OvQToolButton::setIconSet(const QIcon &iconSet)
{
  QToolButton::setIcon(iconSet);
}

void OvQToolButton::setPixmap(const QString &fileName, const QString &relPathName)
{
  setPixmap(OvQRefreshableIconInfo::rememberPixmap(myPixmapInfo, this, fileName, relPathName));
}

void OvQToolButton::setIconSet(const QString &fileName, const QString &relPathName,
                               bool hasOnState)
{
  // Goes through the virtual overload, so a subclass's override, such as the one in
  // OvQTriangleButton, also receives icons loaded by name.
  setIconSet(OvQRefreshableIconInfo::rememberIconSet(myPixmapInfo, this, fileName, relPathName,
                                                      hasOnState));
}

void OvQToolButton::refreshPixmaps()
{
  OvQRefreshableIconInfo::refresh(this, myPixmapInfo);
}
