#ifndef OVQTOOLBARROBOTCOMMAND_H
#define OVQTOOLBARROBOTCOMMAND_H

#include "OvQHasModifiableRobotId.h"
#include "OvQToolBar.h"

#include <QIcon>
#include <QPixmap>
#include <QPointer>
#include <QString>

class OvQRobotCommandControls;
class QMainWindow;
class QShortcut;
class QToolButton;

/// The "Custom Commands" tool bar: a Send button, the box of the custom
/// command names the robot server announces and the box of the command's
/// parameter (the robot command controls). Send, or Ctrl+S while the focus
/// is within the bar, sends the chosen command, once for each press of the
/// key however long it is held; the button is enabled only while the
/// controls allow a send. Ctrl+S elsewhere in the window is the map's
/// pick-robot mode, which the operator holds while picking a robot.
///
/// The Send button is a plain tool button, not one of the bar's entries, so
/// that the user can never hide it. The bar starts without a robot: it
/// lists a robot's commands from setRobotId() on, which follows the current
/// robot when the bar was made to. GUI thread only.
class OvQToolBarRobotCommand : public OvQToolBar, public OvQHasModifiableRobotId
{
  Q_OBJECT

public:
  /// The robot id is not used (see the class comment). commandPixmaps,
  /// when not null, points to two pixmaps: the one shown before a command
  /// without a parameter and the one before a command with one.
  OvQToolBarRobotCommand(int robotId, const QIcon &sendIconSet, const QPixmap *commandPixmaps,
                         const QString &settingsGroup, QMainWindow *mainWindow, const char *name = nullptr,
                         bool isFollowingCurrentRobot = false);
  ~OvQToolBarRobotCommand() override;

  /// The robot whose commands are listed; 0 before the first setRobotId().
  int robotId() const override;
  /// The Send button (a child of the bar).
  QToolButton *getSendButton() const;
  /// Ctrl+S within the bar (a child of the bar).
  QShortcut *getSendShortcut() const;
  /// The controls (a child of the bar).
  OvQRobotCommandControls *getControls() const;

public slots:
  /// Lists the robot's custom commands.
  void setRobotId(int robotId) override;

protected:
  QPointer<OvQRobotCommandControls> myControls;
  QPointer<QToolButton> mySendButton;
  QPointer<QShortcut> mySendShortcut;

private:
  /// Ctrl+S within the bar: clicks Send, but not for a held key's repeat.
  void handleSendShortcut();
};

#endif // OVQTOOLBARROBOTCOMMAND_H
