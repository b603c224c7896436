#ifndef OVQHASCAMERANAME_H
#define OVQHASCAMERANAME_H

#include <QString>

/// An object bound to one camera of a robot: the camera's pose data, video
/// data, video window and controls.
class OvQHasCameraName
{
public:
  virtual ~OvQHasCameraName() = default;
  virtual QString cameraName() = 0;
};

#endif // OVQHASCAMERANAME_H
