#ifndef OVQCAMERAKEYZOOMHANDLER_H
#define OVQCAMERAKEYZOOMHANDLER_H

#include <QObject>
#include <QString>

/// Zooms a camera two steps per key press, in or out, as a relative move
/// (DRIVE_CAMERA). Keys match as for OvQCameraKeyPanTiltHandler: the key
/// code, and the state masked with the modifier mask; the zoom-in binding is
/// tested first. The signal's sender names the robot and the camera. Not
/// owned by the widget; the creator deletes it. GUI thread only.
class OvQCameraKeyZoomHandler : public QObject
{
  Q_OBJECT

public:
  OvQCameraKeyZoomHandler(int zoomInKey, int zoomInState, int zoomOutKey, int zoomOutState,
                          int modifierMask);
  ~OvQCameraKeyZoomHandler() override;

public slots:
  virtual void handleKeyPressed(const QString &text, int state, int key);

protected:
  int myModifierMask;
  int myZoomInKey;
  int myZoomInState;
  int myZoomOutKey;
  int myZoomOutState;
};

#endif // OVQCAMERAKEYZOOMHANDLER_H
