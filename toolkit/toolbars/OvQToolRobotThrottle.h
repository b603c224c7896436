#ifndef OVQTOOLROBOTTHROTTLE_H
#define OVQTOOLROBOTTHROTTLE_H

#include "OvQHasModifiableRobotId.h"
#include "OvQTool.h"

#include <QIcon>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QWidget>

class OvQLabel;
class OvQPixmapSlider;
class OvQRobotCommanderUserPrefs;

/// The throttle tool of a robot tool bar: a slider from 0 to 100 ("-" at the
/// left, "+" at the right) with an icon and a text label, that shows and
/// sets the key throttle ratio of the robot command preferences: the
/// throttle that ratio driving with the drive palette and the arrow keys
/// sends. The preferences are one object for all robots, so every throttle
/// tool shows the same value and follows every change of it.
///
///   OvQToolRobotThrottle *speed = new OvQToolRobotThrottle(
///       robotId, tr("Speed"), env->getIconSet("robot_speed.png", "robot/"),
///       mainWindow, toolBar, "speed", true);
///   toolBar->addTool(speed);
///
/// The slider is bound to the preferences by setRobotId() for a robot that
/// offers the ratio drive, and enabled exactly while bound; before its
/// first setRobotId() it shows 0 and is enabled. The text label shows while
/// the main window's tool buttons show text. GUI thread only.
class OvQToolRobotThrottle : public QWidget, public OvQTool, public OvQHasModifiableRobotId
{
  Q_OBJECT

public:
  /// The robot id is stored, but bound only by setRobotId(); with
  /// isFollowingCurrentRobot the tool follows the current robot from its
  /// next change on.
  OvQToolRobotThrottle(int robotId, const QString &text, const QIcon &iconSet,
                       QWidget *mainWindow, QWidget *parent = nullptr,
                       const char *name = nullptr, bool isFollowingCurrentRobot = false);
  ~OvQToolRobotThrottle() override;

  /// The text given at construction.
  QString getToolText() override;
  /// The normal pixmap of the icon set given at construction.
  QPixmap getToolPixmap() override;
  int robotId() const override;

public slots:
  /// Unbinds from the preferences, then binds to them again when the robot
  /// offers the ratio drive; robot 0 leaves the tool unbound.
  void setRobotId(int robotId) override;
  /// Stores a value the user chose as the key throttle ratio.
  virtual void handleSliderValueChanged(int value);
  /// Shows the preferences' key throttle ratio.
  virtual void handlePrefsChanged();
  /// Shows the text label under the slider, or takes it away.
  virtual void handleUsesTextLabelChanged(bool isUsingTextLabel);

protected:
  int myRobotId;
  /// Null while unbound, and by itself when the preferences go.
  QPointer<OvQRobotCommanderUserPrefs> myCmdPrefsPtr;
  QString myText;
  QIcon myIconSet;
  /// Set while the slider is being set from the preferences.
  bool myIsUpdatingSlider;
  OvQPixmapSlider *mySlider;
  OvQLabel *myLabel;
  /// The text label's height right after construction.
  int myLabelHeight;
};

#endif // OVQTOOLROBOTTHROTTLE_H
