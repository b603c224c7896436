#ifndef OVQCAMERAWHEELZOOMHANDLER_H
#define OVQCAMERAWHEELZOOMHANDLER_H

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>

class OvQVideoWindow;
class QTimer;

/// Zooms a camera with the mouse wheel over its video window.
///
///   OvQCameraWheelZoomHandler *wheel = new OvQCameraWheelZoomHandler(videoWindow, 0);
///   connect(videoWindow, SIGNAL(wheeled(QPoint,int,int)),
///           wheel, SLOT(handleWheeled(QPoint,int,int)));
///
/// Only wheel events whose state equals the required state exactly count.
/// Notches add up: an event of n whole notches (120 each) adds n·n·120 in
/// its direction, so a fast spin zooms more than the same notches one by
/// one. The total goes out as one relative zoom (DRIVE_CAMERA, zoom total ×
/// 0.01) 30 ms after the last event, or at once when it passes 400 in size.
///
/// A notch belongs to the robot and camera whose video it was turned over,
/// at that moment. A notch turned while the window does not have the
/// keyboard focus, or while the window shows no camera that takes a relative
/// zoom, is dropped: nothing is kept for later or for another robot. The
/// total is kept with the robot and camera of its notches; a notch for
/// another robot or camera first sends the total to its own. A child of the
/// video window, which it holds in a guarded pointer. GUI thread only.
class OvQCameraWheelZoomHandler : public QObject
{
  Q_OBJECT

public:
  /// The video window is also the parent.
  OvQCameraWheelZoomHandler(QObject *videoWindow, int state);
  ~OvQCameraWheelZoomHandler() override;

public slots:
  virtual void handleWheeled(QPoint pos, int state, int delta);
  /// Sends the total to the robot and camera of its notches.
  virtual void handleTimeout();

protected:
  QPointer<OvQVideoWindow> myVideoWindowPtr;
  int myState;
  /// A child.
  QTimer *myTimer;
  int myTotalDelta = 0;
  /// The robot and camera of the notches in the total; 0 and empty while
  /// there are none.
  int myTotalRobotId = 0;
  QString myTotalCameraName;

private:
  /// Sends the total to its robot and camera, when that robot still takes
  /// the zoom, and empties it.
  void sendTotal();
};

#endif // OVQCAMERAWHEELZOOMHANDLER_H
