/*
 * Combines the program's wish with the bound command's state and shows the result as the button's
 * enabled state. setEnabled() records the wish, handleCommandEnabledChanged() the command's state,
 * and both then go through showBindingEnabled(). Pixmaps and icon sets, given directly or by file
 * name, all end in QPushButton::setIcon(), so the latest one set is shown.
 */
#include "OvQPushButton.h"

#include "OvQButtonRepeatFilter.h"
#include "OvQRefreshableIconInfo.h"
#include "OvQRobotCommander.h"

OvQPushButton::OvQPushButton(QWidget *parent, const char *name)
  : QPushButton(parent)
{
  setObjectName(QString::fromLatin1(name));
  // A held key clicks it once, however it repeats.
  OvQButtonRepeatFilter::watch(this);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

OvQPushButton::OvQPushButton(const QString &text, QWidget *parent, const char *name)
  : OvQPushButton(parent, name)
{
  setText(text);
}

OvQPushButton::OvQPushButton(const QIcon &iconSet, const QString &text, QWidget *parent,
                             const char *name)
  : OvQPushButton(parent, name)
{
  setText(text);
  QPushButton::setIcon(iconSet);
}

OvQPushButton::~OvQPushButton() = default;

void OvQPushButton::setEnabled(bool isEnabled)
{
  setUserEnabled(isEnabled);
  showBindingEnabled();
}

void OvQPushButton::handleCommandEnabledChanged(int robotId, int commandId, bool isEnabled)
{
  if (takeCommandEnabled(robotId, commandId, isEnabled))
    showBindingEnabled();
}

void OvQPushButton::showBindingEnabled()
{
  const bool wasEnabled = QPushButton::isEnabled();
  QPushButton::setEnabled(isBindingEnabled());
  // Compares what Qt reports, not what was asked for: under a disabled parent the button stays
  // disabled before and after, and no signal is sent.
  if (QPushButton::isEnabled() != wasEnabled)
    emit enabledChanged(QPushButton::isEnabled());
}

void OvQPushButton::bindRobotCommand(int robotId, int commandId)
{
  // Without a commander a push button keeps its state.
  if (OvQRobotCommander *commander = followCommander(this, robotId, commandId))
    handleCommandEnabledChanged(robotId, commandId, commander->isCommandEnabled(commandId));
}

void OvQPushButton::setPixmap(const QPixmap &pixmap)
{
  QPushButton::setIcon(QIcon(pixmap));
  // Without this a pixmap larger than the icon size would be drawn scaled down. A null pixmap
  // leaves the size as it was.
  if (!pixmap.isNull())
    setIconSize(pixmap.size());
}

void OvQPushButton::setPixmap(const QString &fileName, const QString &relPathName)
{
  setPixmap(OvQRefreshableIconInfo::rememberPixmap(myPixmapInfo, this, fileName, relPathName));
}

void OvQPushButton::setIconSet(const QIcon &iconSet)
{
  QPushButton::setIcon(iconSet);
}

void OvQPushButton::setIconSet(const QString &fileName, const QString &relPathName,
                               bool hasOnState)
{
  setIconSet(OvQRefreshableIconInfo::rememberIconSet(myPixmapInfo, this, fileName, relPathName,
                                                      hasOnState));
}

void OvQPushButton::refreshPixmaps()
{
  OvQRefreshableIconInfo::refresh(this, myPixmapInfo);
}
