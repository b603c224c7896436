#ifndef OVQMINITOOLBARVIDEO_H
#define OVQMINITOOLBARVIDEO_H

#include "OvQMiniToolBar.h"

#include <QPointer>
#include <QString>

class QToolButton;

/// The camera's own small tool bar above (or beside) its video: a toggle
/// that shows the camera's controls and, for a camera that can be pointed at
/// a spot of its image, the point-mode toggle. The user's choice of hidden
/// buttons is kept under "ToolBar/Camera".
///
///   OvQMiniToolBarVideo *bar = new OvQMiniToolBarVideo(robotId, camera, box);
///   connect(bar, SIGNAL(pointToggled(bool)), controls, SLOT(handlePointToggled(bool)));
///   bar->readState();
///
/// GUI thread only.
class OvQActionsJoystick;

class OvQMiniToolBarVideo : public OvQMiniToolBar
{
  Q_OBJECT

public:
  /// Names of the buttons (their object names, under which a hidden button
  /// is stored).
  static constexpr const char *SHOW_CONTROLS_BUTTON = "ShowCameraControls";
  static constexpr const char *POINT_BUTTON = "PointCamera";

  /// The point button is made only when the robot's commander offers
  /// pointing the camera.
  OvQMiniToolBarVideo(int robotId, const QString &cameraName, QWidget *parent = nullptr,
                      const char *name = nullptr);
  ~OvQMiniToolBarVideo() override;

  virtual int robotId() const;
  virtual QString cameraName() const;
  virtual void setRobotId(int robotId);

  /// Null when the bar has no such button.
  QToolButton *showControlsButton() const;
  QToolButton *pointButton() const;

  virtual bool isShowControlsOn() const;

  /// The camera's action set and the joystick's, whose camera actions the
  /// bar offers; not owned, null once gone.
  virtual void setActions(QObject *cameraActions, OvQActionsJoystick *joystickActions);
  QObject *cameraActions() const;
  OvQActionsJoystick *joystickActions() const;

public slots:
  /// Puts the show-controls button into the state; showControlsToggled()
  /// follows when that changes it.
  virtual void setShowControlsOn(bool on);

signals:
  void showControlsToggled(bool on);
  void pointToggled(bool on);

private:
  int myRobotId;
  QString myCameraName;
  QPointer<QToolButton> myShowControlsButton;
  QPointer<QToolButton> myPointButton;
  QPointer<QObject> myCameraActions;
  QPointer<OvQActionsJoystick> myJoystickActions;
};

#endif // OVQMINITOOLBARVIDEO_H
