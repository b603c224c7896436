#include "OvQPushButton.h"

#include "OvQEnv.h"
#include "OvQRefreshableIconInfo.h"
#include "OvQRobotCommander.h"

OvQPushButton::OvQPushButton(QWidget *parent, const char *name)
  : QPushButton(parent)
{
  setObjectName(QString::fromLatin1(name));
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
  if (!pixmap.isNull())
    setIconSize(pixmap.size());
}

void OvQPushButton::setPixmap(const QString &fileName, const QString &relPathName)
{
  QObject *receiver = nullptr;
  QString slot;
  if (myPixmapInfo == nullptr)
  {
    myPixmapInfo = std::make_unique<OvQRefreshableIconInfo>();
    receiver = this;
    slot = QString::fromLatin1(SLOT(refreshPixmaps()));
  }
  myPixmapInfo->setPixmap(fileName, relPathName);
  setPixmap(OvQEnv::getIt()->getPixmap(fileName, relPathName, receiver, slot));
}

void OvQPushButton::setIconSet(const QIcon &iconSet)
{
  QPushButton::setIcon(iconSet);
}

void OvQPushButton::setIconSet(const QString &fileName, const QString &relPathName,
                               bool hasOnState)
{
  QObject *receiver = nullptr;
  QString slot;
  if (myPixmapInfo == nullptr)
  {
    myPixmapInfo = std::make_unique<OvQRefreshableIconInfo>();
    receiver = this;
    slot = QString::fromLatin1(SLOT(refreshPixmaps()));
  }
  myPixmapInfo->setIconSet(fileName, relPathName, hasOnState);
  setIconSet(OvQEnv::getIt()->getIconSet(fileName, relPathName, hasOnState, receiver, slot));
}

void OvQPushButton::refreshPixmaps()
{
  if (myPixmapInfo == nullptr)
    return;
  // A copy: the calls below store into the info.
  const OvQRefreshableIconInfo info = *myPixmapInfo;
  if (info.hasIconSet())
    setIconSet(info.getIconFileName(), info.getIconRelPathName(), info.getIconHasOnState());
  if (info.hasPixmap())
    setPixmap(info.getFileName(), info.getRelPathName());
}
