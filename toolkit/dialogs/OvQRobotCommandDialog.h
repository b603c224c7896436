#ifndef OVQROBOTCOMMANDDIALOG_H
#define OVQROBOTCOMMANDDIALOG_H

#include "OvQHasModifiableRobotId.h"

#include <QDialog>
#include <QIcon>
#include <QPixmap>
#include <QString>

class OvQLabel;
class OvQPushButton;
class OvQRobotCommandControls;

/// The small window in which the operator sends one of the robot server's
/// custom commands, with its text parameter where the command takes one.
///
/// The command controls do the choosing, the parameter entry and the
/// sending; the dialog lays out their two combo boxes, shows the chosen
/// command's description (as plain text: it comes from the server), offers
/// "&Send" (also on Ctrl+S) and "&Close", and names the robot in its caption
/// ("<application> - <robot>"). Made with isFollowingCurrentRobot it follows
/// the environment's current robot. GUI thread only.
class OvQRobotCommandDialog : public QDialog, public OvQHasModifiableRobotId
{
  Q_OBJECT

public:
  /// The caption is replaced by the robot's caption at once. The pixmaps
  /// are shown before commands without and with a parameter.
  OvQRobotCommandDialog(int robotId, const QIcon &sendIconSet, const QPixmap &commandPixmap,
                        const QPixmap &paramCommandPixmap, const QString &caption,
                        QWidget *parent = nullptr, const char *name = nullptr,
                        bool isModal = false, Qt::WindowFlags flags = Qt::WindowFlags(),
                        bool isFollowingCurrentRobot = false);
  ~OvQRobotCommandDialog() override;

  int robotId() const override;

  OvQRobotCommandControls *controls() const { return myControls; }
  OvQLabel *descriptionLabel() const { return myDescriptionLabel; }
  OvQPushButton *sendButton() const { return mySendButton; }

public slots:
  /// Names the robot in the caption and refills the command list from its
  /// commander.
  void setRobotId(int robotId) override;
  /// Shows the description; the dialog grows to fit it, and its minimum
  /// size grows with it (it never shrinks).
  virtual void setDescription(const QString &description);

private:
  int myRobotId;
  OvQRobotCommandControls *myControls;
  OvQLabel *myDescriptionLabel;
  OvQPushButton *mySendButton;
};

#endif // OVQROBOTCOMMANDDIALOG_H
