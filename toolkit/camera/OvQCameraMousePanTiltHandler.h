#ifndef OVQCAMERAMOUSEPANTILTHANDLER_H
#define OVQCAMERAMOUSEPANTILTHANDLER_H

#include "OvQCameraMouseHandler.h"

/// Drag to pan and tilt: while its button is held, every movement of more
/// than the move threshold (5 pixels) on an axis points the camera
/// (SET_CAMERA_PERCENT) at the spot that lies the drag distance away from the
/// image's centre, against the drag, so that the image follows the mouse:
/// dragging to the right turns the camera to the left. The release of any
/// button ends the drag and sends what movement remains; a cut of the
/// robot's input (OvQInputCut) ends it with nothing sent. GUI thread only.
class OvQCameraMousePanTiltHandler : public OvQCameraMouseHandler
{
  Q_OBJECT

public:
  OvQCameraMousePanTiltHandler(QObject *videoWindow, int button, int state);
  ~OvQCameraMousePanTiltHandler() override;

public slots:
  void handleMousePressed(QPoint pos, int state, int button) override;
  void handleMouseReleased(QPoint pos, int state, int button) override;
  void handleMouseMoved(QPoint pos, int state, int button) override;

protected:
  void endGesture() override;

  bool myIsDragging = false;
  int myLastX = 0;
  int myLastY = 0;
  /// Pixels an axis must move before a command is sent.
  int myMoveThreshold = 5;
};

#endif // OVQCAMERAMOUSEPANTILTHANDLER_H
