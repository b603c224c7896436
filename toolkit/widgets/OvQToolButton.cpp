#include "OvQToolButton.h"

#include "OvQEnv.h"
#include "OvQRefreshableIconInfo.h"
#include "OvQRobotCommander.h"

#include <QToolBar>

OvQToolButton::OvQToolButton(QWidget *parent, const char *name)
  : QToolButton(parent)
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
  const bool wasEnabled = QToolButton::isEnabled();
  QToolButton::setEnabled(isBindingEnabled());
  if (QToolButton::isEnabled() != wasEnabled)
    emit enabledChanged(QToolButton::isEnabled());
}

void OvQToolButton::bindRobotCommand(int robotId, int commandId)
{
  // Without a commander the binding is disabled.
  OvQRobotCommander *commander = followCommander(this, robotId, commandId);
  handleCommandEnabledChanged(robotId, commandId,
                              commander != nullptr && commander->isCommandEnabled(commandId));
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
