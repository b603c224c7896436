#ifndef OVQMINITOOLBARVIDEO_H
#define OVQMINITOOLBARVIDEO_H

#include "OvQHasModifiableRobotId.h"
#include "OvQMiniToolBar.h"

#include <QPointer>
#include <QString>

class OvQActionsCamera;
class OvQActionsJoystick;
class OvQCameraCollectionData;
class OvQCameraData;
class OvQCameraParamDialog;
class QToolButton;

/// The camera's own small tool bar above (or beside) its video. Its buttons,
/// each made only when the robot offers what it needs:
///   - look at goal (the camera follows the robot's destination goal; only
///     for a camera with the mode "LookAtGoal"), then a separator;
///   - point (point the camera by clicking the video), joystick (drive the
///     camera with the joystick), reset;
///   - a separator, show controls (on at first) and settings (the camera's
///     parameter dialog).
///
///   OvQMiniToolBarVideo *bar = new OvQMiniToolBarVideo(robotId, camera, 0, box, nullptr, false);
///   connect(bar, SIGNAL(pointToggled(bool)), controls, SLOT(handlePointToggled(bool)));
///   bar->readState();
///   bar->setActions(cameraActions, joystickActions);
///
/// The bar mirrors the camera's mode: when the camera (or another client)
/// changes the mode, the mode buttons move without sending anything, and
/// pointToggled() still tells the video view to leave point mode. The
/// joystick button and the joystick's drive-camera action mirror each other.
///
/// Point mode is armed for the robot shown: a cut of that robot's input
/// (OvQInputCut: the robot lost, another made current by the program, a
/// modal box) turns the point button off, sending nothing, so that the next
/// click on the video, whichever robot it shows, points no camera. The
/// operator's own choice of another robot keeps it on.
///
/// Buttons are made once; a robot change moves the bar to the camera at the
/// same position of the new robot's camera list and enables exactly the
/// buttons that camera supports. The user's hidden buttons are kept under
/// "ToolBar/Camera" followed by the camera name (escaped when it holds
/// "/", "|", "\\" or "%"). GUI thread only.
class OvQMiniToolBarVideo : public OvQMiniToolBar, public OvQHasModifiableRobotId
{
  Q_OBJECT

public:
  /// The buttons' indexes for isButtonAvailable().
  enum Button
  {
    LOOK_AT_GOAL_BUTTON = 0,
    POINT_BUTTON,
    JOYSTICK_BUTTON,
    RESET_BUTTON,
    SHOW_CONTROLS_BUTTON,
    SETTINGS_BUTTON,
    BUTTON_COUNT
  };

  /// The orientation is 0 for a horizontal bar, anything else for a
  /// vertical one. With isFollowingCurrentRobot the bar moves to every new
  /// current robot from the next change on. Without the robot's toolkit,
  /// commander or camera collection the bar stays empty.
  OvQMiniToolBarVideo(int robotId, const QString &cameraName, int orientation = 0,
                      QWidget *parent = nullptr, const char *name = nullptr,
                      bool isFollowingCurrentRobot = false);
  ~OvQMiniToolBarVideo() override;

  /// The camera's action set and the joystick's (not owned; null once
  /// gone). The camera set is only kept; the joystick button follows the
  /// camera's drive-camera action of the joystick set, and is hidden when
  /// there is none.
  virtual void setActions(OvQActionsCamera *cameraActions, OvQActionsJoystick *joystickActions);
  /// Puts the show-controls button into the state; showControlsToggled()
  /// follows when that changes it.
  virtual void setShowControlsOn(bool isOn);
  int robotId() const override;
  /// The show-controls button exists and is on.
  virtual bool isShowControlsOn();

  QString cameraName() const;
  /// The camera's position in the robot's camera list at construction; -1
  /// when it was not listed.
  int cameraIndex() const;
  OvQActionsCamera *cameraActions() const;
  OvQActionsJoystick *joystickActions() const;
  /// Null when the bar has no such button.
  QToolButton *lookAtGoalButton() const;
  QToolButton *pointButton() const;
  QToolButton *joystickButton() const;
  QToolButton *resetButton() const;
  QToolButton *showControlsButton() const;
  QToolButton *settingsButton() const;
  /// Null until the settings button was first clicked.
  OvQCameraParamDialog *paramDialog() const;

public slots:
  /// Leaves the old camera's data and drive-camera action, takes the camera
  /// at the same position of the new robot, enables the buttons it supports
  /// and keeps the joystick on it when it drove the old one.
  void setRobotId(int robotId) override;
  virtual void handleResetButtonClicked();
  virtual void handleParamButtonClicked();
  virtual void handleShowControlsButtonToggled(bool isOn);
  virtual void handleLookAtGoalButtonToggled(bool isOn);
  virtual void handlePointButtonToggled(bool isOn);
  virtual void handleJoystickButtonToggled(bool isOn);
  virtual void handleJoystickActionToggled(bool isOn);
  virtual void handleJoystickActionEnabledChanged(bool isEnabled);
  virtual void handleCameraDataInitialized();
  virtual void handleCameraDataChanged();
  /// OvQInputCut's inputCut(int,int): point mode armed for the robot cut
  /// goes off.
  void handleInputCut(int cause, int robotId);
  /// When enabling, the joystick button follows its drive-camera action's
  /// enabled state.
  void setEnabled(bool isEnabled);

signals:
  void showControlsToggled(bool isOn);
  void pointToggled(bool isOn);

protected:
  /// Whether the robot supports the button (by index) for the current
  /// camera now: the condition under which it is made.
  bool isButtonAvailable(int button);
  /// The button of the index; null when not made.
  QToolButton *button(int button) const;
  /// Has handleCameraDataInitialized() called once the camera data is
  /// initialized, at once when it already is.
  void connectCameraData();
  /// Switches a button to the state when it differs.
  static void switchButton(QToolButton *button, bool isOn);

  int myRobotId;
  int myCameraIndex;
  QString myCameraName;
  QPointer<OvQActionsCamera> myCameraActions;
  QPointer<OvQActionsJoystick> myJoystickActions;
  QPointer<QToolButton> myLookAtGoalButton;
  QPointer<QToolButton> myPointButton;
  QPointer<QToolButton> myJoystickButton;
  QPointer<QToolButton> myResetButton;
  QPointer<QToolButton> myShowControlsButton;
  QPointer<QToolButton> mySettingsButton;
  QPointer<OvQCameraCollectionData> myCameraCollectionPtr;
  QPointer<OvQCameraData> myCameraDataPtr;
  QString myCameraMode;
  QPointer<OvQCameraParamDialog> myParamDialog;
  bool myIsUpdatingFromData;
};

#endif // OVQMINITOOLBARVIDEO_H
