#include "OvQToolButton.h"

#include "OvQEnv.h"
#include "OvQRefreshableIconInfo.h"
#include "OvQRobotCommander.h"

#include <QToolBar>

OvQToolButton::OvQToolButton(QWidget *parent, const char *name)
  : QToolButton(parent),
    myRobotId(0),
    myCommandId(-1),
    myUserEnabled(true),
    myCommandEnabled(true)
{
  setObjectName(QString::fromLatin1(name));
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
  const bool wasEnabled = QToolButton::isEnabled();
  myUserEnabled = isEnabled;
  QToolButton::setEnabled(myUserEnabled && myCommandEnabled);
  if (QToolButton::isEnabled() != wasEnabled)
    emit enabledChanged(QToolButton::isEnabled());
}

void OvQToolButton::handleCommandEnabledChanged(int robotId, int commandId, bool isEnabled)
{
  if (robotId != myRobotId || commandId != myCommandId)
    return;
  const bool wasEnabled = QToolButton::isEnabled();
  myCommandEnabled = isEnabled;
  QToolButton::setEnabled(myUserEnabled && myCommandEnabled);
  if (QToolButton::isEnabled() != wasEnabled)
    emit enabledChanged(QToolButton::isEnabled());
}

void OvQToolButton::bindRobotCommand(int robotId, int commandId)
{
  if (myRobotId != 0)
  {
    if (OvQRobotCommander *old = OvQRobotCommander::getIt(myRobotId))
      disconnect(old, &OvQRobotCommander::commandEnabledChanged, this,
                 &OvQToolButton::handleCommandEnabledChanged);
  }
  myRobotId = robotId;
  myCommandId = commandId;
  bool isCommandEnabled = false;
  OvQRobotCommander *commander = robotId != 0 ? OvQRobotCommander::getIt(robotId) : nullptr;
  if (commander != nullptr)
  {
    connect(commander, &OvQRobotCommander::commandEnabledChanged, this,
            &OvQToolButton::handleCommandEnabledChanged);
    isCommandEnabled = commander->isCommandEnabled(commandId);
  }
  handleCommandEnabledChanged(robotId, commandId, isCommandEnabled);
}

void OvQToolButton::setPixmap(const QPixmap &pixmap)
{
  QToolButton::setIcon(QIcon(pixmap));
  if (!pixmap.isNull())
    setIconSize(pixmap.size());
}

void OvQToolButton::setIconSet(const QIcon &iconSet)
{
  QToolButton::setIcon(iconSet);
}

void OvQToolButton::setPixmap(const QString &fileName, const QString &relPathName)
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

void OvQToolButton::setIconSet(const QString &fileName, const QString &relPathName,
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

void OvQToolButton::refreshPixmaps()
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
