#ifndef OVQTOOLROBOTSAY_H
#define OVQTOOLROBOTSAY_H

#include "OvQHasModifiableRobotId.h"
#include "OvQTool.h"

#include <QPixmap>
#include <QString>
#include <QWidget>

class OvQComboBox;
class OvQToolButton;
class QEvent;
class QObject;

/// The say tool of a robot tool bar: a "Say" button and an editable text box
/// with a history. The button, or Return or Enter in the box, sends the robot
/// command AUDIO_SAY with the text exactly as typed, so that the robot speaks
/// it; the text then moves to the top of the history (at most 20 texts, most
/// recent first, kept only while the tool lives) and the edit field is
/// cleared. Saying the selected entry's text again moves it to the top
/// instead of doubling it.
///
///   OvQToolRobotSay *say = new OvQToolRobotSay(robotId, mainWindow, toolBar, "say", true);
///   toolBar->addTool(say);
///
/// The tool starts unbound (robot 0, nothing to say to) whatever robot id it
/// is given, and binds at its first setRobotId(); the box and the button are
/// enabled only while the robot offers the command, the button only while
/// there is text. It shows the button's text label while the main window's
/// tool buttons show text. GUI thread only.
class OvQToolRobotSay : public QWidget, public OvQTool, public OvQHasModifiableRobotId
{
  Q_OBJECT

public:
  /// The robot id is not applied (see above); with isFollowingCurrentRobot
  /// the tool follows the current robot from its next change on.
  OvQToolRobotSay(int robotId, QWidget *mainWindow, QWidget *parent = nullptr,
                  const char *name = nullptr, bool isFollowingCurrentRobot = false);
  ~OvQToolRobotSay() override;

  /// The Say button's text label.
  QString getToolText() override;
  /// The normal pixmap of the Say button's icon.
  QPixmap getToolPixmap() override;
  int robotId() const override;

  /// Return or Enter in the text box clicks the Say button (with its
  /// animation; nothing while it is disabled) and goes no further. Esc
  /// clears the text being typed and goes no further; in an empty box it
  /// passes on (to the window, which stops the robot).
  bool eventFilter(QObject *watched, QEvent *event) override;

public slots:
  void setRobotId(int robotId) override;
  /// The button is enabled exactly while the robot offers the command and
  /// the text is not empty.
  virtual void handleSayTextChanged(const QString &text);
  /// Sends the text and moves it to the top of the history.
  virtual void handleSayButtonClicked();
  /// Shows the button's text label under its icon, or not.
  void handleUsesTextLabelChanged(bool isUsingTextLabel);

protected:
  int myRobotId;
  OvQComboBox *myComboBox;
  OvQToolButton *myToolButton;
  bool myIsSayAvailable;
};

#endif // OVQTOOLROBOTSAY_H
