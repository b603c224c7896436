#ifndef OVQCAMERAKEYPANTILTHANDLER_H
#define OVQCAMERAKEYPANTILTHANDLER_H

#include <QObject>
#include <QString>

/// Pans and tilts a camera one step per key press: up tilts +1, down -1,
/// left pans -1, right +1, each sent as a relative move (DRIVE_CAMERA).
///
///   OvQCameraKeyPanTiltHandler *handler = new OvQCameraKeyPanTiltHandler(
///     OvQInputCodes::KEY_UP, 0, OvQInputCodes::KEY_DOWN, 0,
///     OvQInputCodes::KEY_RIGHT, 0, OvQInputCodes::KEY_LEFT, 0, OvQInputCodes::KEY_BUTTON_MASK);
///   connect(videoWindow, SIGNAL(keyPressed(const QString&,int,int)),
///           handler, SLOT(handleKeyPressed(const QString&,int,int)));
///
/// Keys come as (text, state, key) with the stored key codes and state bits
/// of OvQInputCodes; a press matches a binding when its key code equals the
/// bound key and its state masked with the modifier mask equals the bound
/// state, so extra mouse buttons held do not matter and extra modifiers do.
/// The handler keeps no widget: the signal's sender names the robot
/// (OvQHasRobotId) and the camera (OvQHasCameraName). Not owned by the
/// widget; the creator deletes it. GUI thread only.
class OvQCameraKeyPanTiltHandler : public QObject
{
  Q_OBJECT

public:
  OvQCameraKeyPanTiltHandler(int upKey, int upState, int downKey, int downState, int rightKey,
                             int rightState, int leftKey, int leftState, int modifierMask);
  ~OvQCameraKeyPanTiltHandler() override;

public slots:
  virtual void handleKeyPressed(const QString &text, int state, int key);

protected:
  int myModifierMask;
  int myUpKey;
  int myUpState;
  int myDownKey;
  int myDownState;
  int myRightKey;
  int myRightState;
  int myLeftKey;
  int myLeftState;
};

#endif // OVQCAMERAKEYPANTILTHANDLER_H
