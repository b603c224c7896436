/*
 * Builds a tool bar with a Send button beside two combo boxes and leaves the rest to one controls
 * object, which supplies the boxes, holds the robot id and does the sending. A click and Ctrl+S
 * take the same path: the shortcut animates a click on the button, and the button's clicked()
 * calls handleSend(). The button's enabled state mirrors the controls, so it blocks both ways at
 * once.
 */
#include "OvQToolBarRobotCommand.h"

#include "OvQAssert.h"
#include "OvQButtonRepeatFilter.h"
#include "OvQComboBox.h"
#include "OvQEnv.h"
#include "OvQKeyRepeats.h"
#include "OvQRobotCommandControls.h"

#include <QKeySequence>
#include <QShortcut>
#include <QToolButton>

OvQToolBarRobotCommand::OvQToolBarRobotCommand(int, const QIcon &sendIconSet, const QPixmap *commandPixmaps,
                                               const QString &settingsGroup, QMainWindow *mainWindow,
                                               const char *name, bool isFollowingCurrentRobot)
  : OvQToolBar(settingsGroup, mainWindow, name)
{
  setWindowTitle(tr("Custom Commands"));

  // First, so that it stands first in the bar.
  mySendButton = new QToolButton(this);
  mySendButton->setObjectName(QStringLiteral("sendButton"));
  mySendButton->setText(tr("Send"));
  mySendButton->setIcon(sendIconSet);
  // A tool button takes the focus by Tab alone unless told otherwise. Strong focus lets a click
  // bring it into the bar too, where Ctrl+S works.
  mySendButton->setFocusPolicy(Qt::StrongFocus);
  addWidget(mySendButton);

  const QPixmap plainPixmap = commandPixmaps != nullptr ? commandPixmaps[0] : QPixmap();
  const QPixmap paramPixmap = commandPixmaps != nullptr ? commandPixmaps[1] : QPixmap();
  myControls = new OvQRobotCommandControls(this, plainPixmap, paramPixmap, true, "commandControls");
  addWidget(myControls->getCommandCombo());
  addWidget(myControls->getParamCombo());

  // The signal connected next reports changes, so the state at the start has to be copied by hand.
  mySendButton->setEnabled(myControls->isSendEnabled());
  connect(myControls.data(), &OvQRobotCommandControls::isSendEnabledChanged, mySendButton.data(),
          &QToolButton::setEnabled);
  connect(mySendButton.data(), &QToolButton::clicked, myControls.data(), &OvQRobotCommandControls::handleSend);

  // A held key sends once.
  OvQButtonRepeatFilter::watch(mySendButton);

  // Control+S is also the map's pick-robot mode, which the operator holds
  // anywhere in the window: Send takes it only from within the bar.
  const QKeySequence sendKey(QStringLiteral("Ctrl+S"));
  mySendShortcut = new QShortcut(sendKey, this);
  mySendShortcut->setObjectName(QStringLiteral("sendShortcut"));
  mySendShortcut->setContext(Qt::WidgetWithChildrenShortcut);
  mySendShortcut->setAutoRepeat(false);
  connect(mySendShortcut.data(), &QShortcut::activated, this, [this] { handleSendShortcut(); });
  mySendButton->setToolTip(tr("Send command to robot (%1)").arg(sendKey.toString(QKeySequence::PortableText)));

  // Registered last, because setRobotId() needs myControls to exist.
  if (isFollowingCurrentRobot)
    OvQEnv::getIt()->addRobotIdListener(this);
}

OvQToolBarRobotCommand::~OvQToolBarRobotCommand() = default;

QToolButton *OvQToolBarRobotCommand::getSendButton() const
{
  return mySendButton;
}

QShortcut *OvQToolBarRobotCommand::getSendShortcut() const
{
  return mySendShortcut;
}

void OvQToolBarRobotCommand::handleSendShortcut()
{
  // Qt lets a held key's unmarked repeats set the shortcut off.
  if (OvQKeyRepeats::isShortcutRepeat() || mySendButton.isNull() || !mySendButton->isEnabled())
    return;
  // Going through the button shows the press and reaches handleSend() by way of clicked(), just as
  // the mouse does.
  mySendButton->animateClick();
}

OvQRobotCommandControls *OvQToolBarRobotCommand::getControls() const
{
  return myControls;
}

int OvQToolBarRobotCommand::robotId() const
{
  // The bar keeps no copy of the id; once the controls are gone it reports 0, the value for no
  // robot.
  if (myControls.isNull())
  {
    ovqAssertFailed("myControls != NULL", __FILE__, __LINE__);
    return 0;
  }
  return myControls->robotId();
}

void OvQToolBarRobotCommand::setRobotId(int robotId)
{
  if (myControls.isNull())
  {
    ovqAssertFailed("myControls != NULL", __FILE__, __LINE__);
    return;
  }
  myControls->setRobotId(robotId);
}
