#ifndef OVCAMERACONTROL_H
#define OVCAMERACONTROL_H

/// What the colour follower needs of a camera mount: it centres the pan
/// while searching for a blob and nudges the tilt towards the blob while
/// following it. The caller supplies the mount; how it moves is its own.
class OvCameraControl
{
public:
  virtual ~OvCameraControl() = default;
  /// Points the camera at pan angle degrees (0 is straight ahead).
  virtual void panTo(double degrees) = 0;
  /// Tilts the camera by degrees from where it points now (positive is up).
  virtual void tiltBy(double degrees) = 0;
};

#endif // OVCAMERACONTROL_H
