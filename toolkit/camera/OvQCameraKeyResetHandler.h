#ifndef OVQCAMERAKEYRESETHANDLER_H
#define OVQCAMERAKEYRESETHANDLER_H

#include <QObject>
#include <QString>

/// Sends a camera back to its home position (RESET_CAMERA) on its key. Keys
/// match as for OvQCameraKeyPanTiltHandler; the signal's sender names the
/// robot and the camera. Not owned by the widget; the creator deletes it.
/// GUI thread only.
class OvQCameraKeyResetHandler : public QObject
{
  Q_OBJECT

public:
  OvQCameraKeyResetHandler(int key, int state, int modifierMask);
  ~OvQCameraKeyResetHandler() override;

public slots:
  virtual void handleKeyPressed(const QString &text, int state, int key);

protected:
  int myModifierMask;
  int myKey;
  int myState;
};

#endif // OVQCAMERAKEYRESETHANDLER_H
