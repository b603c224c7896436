#ifndef OVQVIDEOCONTROLS_H
#define OVQVIDEOCONTROLS_H

#include "OvQHasCameraName.h"
#include "OvQHasModifiableRobotId.h"

#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>

#include <memory>

class OvQCameraBox;
class OvQCameraKeyPanTiltHandler;
class OvQCameraKeyResetHandler;
class OvQCameraKeyZoomHandler;
class OvQCameraMousePanTiltHandler;
class OvQCameraMousePointHandler;
class OvQCameraSliderBox;
class OvQCameraWheelZoomHandler;
class OvQCenterWidget;
class OvQContextMenuEventFilter;
class OvQCustomizeToolBarDialog;
class OvQMainWindowUserPrefs;
class OvQMiniToolBarVideo;
class OvQPopupMenu;
class OvQScrollView;
class OvQHBox;
class OvQVBox;
class OvQVideoKeyToggleAxisHandler;
class OvQVideoStatusLabel;
class OvQVideoWindow;
class OvQVideoWindowModeFilter;
class QAction;
class QGridLayout;
class QLabel;
class QWidget;

/// Everything the operator sees and uses for one camera of one robot: a
/// video area (the camera's title, its video status label, its tool bar and
/// its video window) and, apart, a controls area (the camera's read-out
/// box, or its slider box once the camera reported its ranges). The
/// audio/video pane makes one per camera and places both areas:
///
///   OvQVideoControls *controls = new OvQVideoControls(robotId, camera, prefs, pane);
///   splitter->addWidget(controls->getVideoWidget());
///   splitter->addWidget(controls->getControlsContainer());
///
/// Every part is made in the constructor, and only when the robot offers
/// what it needs: no video data, no video area; no camera data, no
/// controls area; the key and wheel handlers only for a camera that can be
/// driven, the click and drag handlers and the pointing cursor only for one
/// that can be pointed. setRobotId() moves
/// the parts to the same camera position of another robot without making
/// missing ones.
///
/// The video area's right-click menu chooses where the camera buttons lie
/// (the main-window preference "/isHorizCameraButtons"): on top (layout
/// mode 0) or on the side (mode 1, title hidden).
///
/// The widgets are children of the parent widget; the key and mouse
/// handlers and the mode filter belong to the controls, the wheel and axis
/// handlers to the video window. GUI thread only.
class OvQActionsCamera;
class OvQActionsJoystick;

class OvQVideoControls : public QObject, public OvQHasModifiableRobotId, public OvQHasCameraName
{
  Q_OBJECT

public:
  /// First id of the buttons menu: "On Top"/"Show" 100, "On Side"/"Hide" 101.
  static constexpr int POPUP_ID = 100;
  static constexpr int POPUP_ON_TOP = 100;
  static constexpr int POPUP_ON_SIDE = 101;
  /// The buttons menu's own item in the video menu.
  static constexpr int POPUP_BUTTONS_MENU = 200;
  static constexpr int POPUP_CUSTOMIZE = 300;
  /// The arrow-key router's mode of a camera.
  static constexpr int ARROW_KEY_CAMERA_MODE = 2;
  /// Used when there are no main-window preferences.
  static constexpr int DEFAULT_VIDEO_WARNING_MSECS = 10000;
  static constexpr int DEFAULT_VIDEO_WIDTH = 100;

  /// mainWindowPrefs may be null and is not owned.
  OvQVideoControls(int robotId, const QString &cameraName, OvQMainWindowUserPrefs *mainWindowPrefs,
                   QWidget *parent, const char *name = "VideoControls", int initialVideoWidth = 0);
  ~OvQVideoControls() override;

  /// Hands the camera's action set and the joystick's to the tool bar.
  virtual void setActions(OvQActionsCamera *cameraActions, OvQActionsJoystick *joystickActions);
  int robotId() const override;
  QString cameraName() override;
  /// Null when the robot had no video data for the camera.
  virtual QWidget *getVideoWidget();
  /// Null when the robot had no camera data for the camera.
  virtual OvQScrollView *getControlsContainer();
  virtual OvQVideoWindow *getVideoWindow();
  virtual OvQMiniToolBarVideo *getToolBar();
  /// The video window's height for the width; 0 without a window.
  virtual int getVideoHeightForWidth(int width);
  virtual QSize getControlsSizeHint();
  /// Whether the controls area exists and is visible within its parent.
  virtual bool isControlsVisible();

  /// 0 buttons on top, 1 buttons on the side.
  int layoutMode() const { return myLayoutMode; }
  int cameraIndex() const { return myCameraIndex; }
  QLabel *titleLabel() const;
  OvQVideoStatusLabel *statusLabel() const;
  OvQCameraBox *cameraBox() const;
  OvQCameraSliderBox *sliderBox() const;
  OvQPopupMenu *videoPopup() const;
  OvQPopupMenu *buttonsPopup() const;
  OvQVideoWindowModeFilter *modeFilter() const { return myModeFilter.get(); }
  /// Null until "Customize..." was first chosen.
  OvQCustomizeToolBarDialog *customizeDialog() const;
  OvQCameraKeyPanTiltHandler *keyPanTiltHandler() const { return myKeyPanTiltHandler.get(); }
  OvQCameraKeyZoomHandler *keyZoomHandler() const { return myKeyZoomHandler.get(); }
  OvQCameraKeyResetHandler *keyResetHandler() const { return myKeyResetHandler.get(); }
  OvQCameraWheelZoomHandler *wheelZoomHandler() const;
  /// Left button with Ctrl.
  OvQCameraMousePointHandler *ctrlPointHandler() const { return myCtrlPointHandler.get(); }
  /// Left button alone, enabled while the tool bar's point mode is on.
  OvQCameraMousePointHandler *mousePointHandler() const { return myMousePointHandler.get(); }
  OvQCameraMousePanTiltHandler *mousePanTiltHandler() const { return myMousePanTiltHandler.get(); }
  OvQVideoKeyToggleAxisHandler *axisHandler() const;
  /// The action of a menu id in the video or buttons menu; null when absent.
  QAction *popupAction(int id) const;

public slots:
  void setRobotId(int robotId) override;
  virtual void setEnabled(bool isEnabled);
  virtual void setDetailsVisible(bool isVisible);
  virtual void setControlsVisible(bool isVisible);
  virtual void handleControlsCollapsed();
  virtual void handleVideoPopupAboutToShow();
  virtual void handleVideoPopupActivated(int id);
  virtual void handleButtonsPopupActivated(int id);
  virtual void handleMainWindowPrefsChanged();
  virtual void handleToolBarLayoutChanged();
  virtual void handleShowControlsToggled(bool isShown);
  virtual void handlePointToggled(bool isOn);

signals:
  /// For the pane: the controls area of the camera was shown or hidden.
  void controlsVisibleChanged(const QString &cameraName, bool isVisible);

protected:
  void createVideoArea(int initialVideoWidth);
  void createControlsArea();
  void createHandlers();
  /// Places the title, status label, tool bar and video box for the mode.
  void arrangeVideoArea(int layoutMode, bool isForced);
  void postLayoutHint();
  void createWhatsThis();
  /// The camera's caption from the robot's camera collection, as given.
  QString cameraCaption(int robotId, const QString &cameraName) const;
  /// An action of a menu that answers the id when chosen.
  QAction *addPopupItem(OvQPopupMenu *menu, const QString &text, int id);

  int myRobotId;
  int myCameraIndex;
  QString myCameraName;
  QPointer<OvQMainWindowUserPrefs> myMainWindowPrefs;
  QPointer<QWidget> myParentWidget;
  QPointer<QWidget> myVideoWidget;
  int myLayoutMode;
  QPointer<QGridLayout> myVideoGridLayout;
  QPointer<QLabel> myTitleLabel;
  QPointer<OvQMiniToolBarVideo> myToolBar;
  QPointer<OvQVideoStatusLabel> myStatusLabel;
  QPointer<OvQHBox> myVideoBox;
  QPointer<OvQCenterWidget> myCenterWidget;
  QPointer<OvQPopupMenu> myVideoPopup;
  QPointer<OvQPopupMenu> myButtonsPopup;
  QPointer<QAction> myButtonsMenuAction;
  QMap<QAction *, int> myPopupIds;
  QPointer<OvQVideoWindow> myVideoWindow;
  int myInitialVideoWidth;
  std::unique_ptr<OvQCameraKeyZoomHandler> myKeyZoomHandler;
  std::unique_ptr<OvQCameraKeyPanTiltHandler> myKeyPanTiltHandler;
  std::unique_ptr<OvQCameraKeyResetHandler> myKeyResetHandler;
  QPointer<OvQCameraWheelZoomHandler> myWheelZoomHandler;
  std::unique_ptr<OvQCameraMousePointHandler> myCtrlPointHandler;
  std::unique_ptr<OvQCameraMousePointHandler> myMousePointHandler;
  std::unique_ptr<OvQCameraMousePanTiltHandler> myMousePanTiltHandler;
  QPointer<OvQVideoKeyToggleAxisHandler> myAxisHandler;
  QPointer<OvQScrollView> myControlsContainer;
  QPointer<OvQVBox> myControlsBox;
  QPointer<OvQCameraSliderBox> mySliderBox;
  QPointer<OvQCameraBox> myCameraBox;
  std::unique_ptr<OvQVideoWindowModeFilter> myModeFilter;
  QPointer<OvQCustomizeToolBarDialog> myCustomizeDialog;
  bool myCanDrive;
  bool myCanPoint;
};

#endif // OVQVIDEOCONTROLS_H
