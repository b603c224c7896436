#ifndef OVQVIDEOKEYTOGGLEAXISHANDLER_H
#define OVQVIDEOKEYTOGGLEAXISHANDLER_H

#include <QObject>
#include <QPointer>
#include <QString>

class OvQVideoWindow;

/// Shows or hides a video window's centre axes on its key; sends nothing.
/// Keys match as for OvQCameraKeyPanTiltHandler. A child of the video
/// window, which it holds in a guarded pointer. GUI thread only.
class OvQVideoKeyToggleAxisHandler : public QObject
{
  Q_OBJECT

public:
  /// The video window is also the parent; an object that is not a video
  /// window leaves the handler without one (it then does nothing).
  OvQVideoKeyToggleAxisHandler(QObject *videoWindow, int key, int state, int modifierMask);
  ~OvQVideoKeyToggleAxisHandler() override;

public slots:
  virtual void handleKeyPressed(const QString &text, int state, int key);

protected:
  QPointer<OvQVideoWindow> myVideoWindowPtr;
  int myModifierMask;
  int myKey;
  int myState;
};

#endif // OVQVIDEOKEYTOGGLEAXISHANDLER_H
