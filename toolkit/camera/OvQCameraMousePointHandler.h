#ifndef OVQCAMERAMOUSEPOINTHANDLER_H
#define OVQCAMERAMOUSEPOINTHANDLER_H

#include "OvQCameraMouseHandler.h"

/// Click to point: a bound press arms the handler, and the release of the
/// bound button points the camera (SET_CAMERA_PERCENT) at the released spot,
/// in percent of the image from its centre (-100 to +100 on each axis). A
/// disabled handler ignores presses and releases; enabling or disabling it
/// disarms it, and so does a cut of the robot's input (OvQInputCut). GUI
/// thread only.
class OvQCameraMousePointHandler : public OvQCameraMouseHandler
{
  Q_OBJECT

public:
  OvQCameraMousePointHandler(QObject *videoWindow, int button, int state);
  ~OvQCameraMousePointHandler() override;

  virtual bool isEnabled();
  virtual void setEnabled(bool isEnabled);

public slots:
  void handleMousePressed(QPoint pos, int state, int button) override;
  void handleMouseReleased(QPoint pos, int state, int button) override;

protected:
  void endGesture() override;

  bool myIsEnabled = true;
  bool myIsArmed = false;
};

#endif // OVQCAMERAMOUSEPOINTHANDLER_H
