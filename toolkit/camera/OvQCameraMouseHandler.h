#ifndef OVQCAMERAMOUSEHANDLER_H
#define OVQCAMERAMOUSEHANDLER_H

#include <QObject>
#include <QPoint>
#include <QPointer>

class OvQRobotCommander;
class OvQVideoWindow;

/// The base of the handlers that steer a camera with one mouse button (and
/// an exact modifier state) on its video window. connectToVideo() ties the
/// window's mousePressed and mouseReleased signals (and mouseMoved, for a
/// handler that handles moves) to the handler's slots; each carries the
/// position in widget coordinates, the state before the event and the
/// button that caused it, as OvQInputCodes stores them.
///
///   OvQCameraMousePointHandler *point =
///     new OvQCameraMousePointHandler(videoWindow, OvQInputCodes::LEFT_BUTTON,
///                                    OvQInputCodes::CONTROL_BUTTON);
///   point->connectToVideo();
///
/// The robot, camera, size and video data are the video window's, held in a
/// guarded pointer: once the window is gone every use is dropped.
///
/// A gesture begun by a bound press (a drag, an armed click) belongs to the
/// robot whose video it was pressed on. Its release may never come: a modal
/// box takes the mouse, a lost robot's pane is disabled. So a cut of that
/// robot's input (OvQInputCut) ends it through endGesture(), sending
/// nothing; the next gesture needs a new press. Not owned
/// by the window; the creator deletes the handler. GUI thread only.
class OvQCameraMouseHandler : public QObject
{
  Q_OBJECT

public:
  /// An object that is not a video window leaves the handler without one.
  OvQCameraMouseHandler(QObject *videoWindow, int button, int state, bool isHandlingMove);
  ~OvQCameraMouseHandler() override;

  /// Pass an event on to the handler's slot, for callers that bind the
  /// window's events by other means than signals.
  virtual void mousePressed(QPoint pos, int state, int button);
  virtual void mouseReleased(QPoint pos, int state, int button);
  virtual void mouseMoved(QPoint pos, int state, int button);

public slots:
  virtual void handleMousePressed(QPoint pos, int state, int button) = 0;
  virtual void handleMouseReleased(QPoint pos, int state, int button) = 0;
  /// Nothing in the base.
  virtual void handleMouseMoved(QPoint pos, int state, int button);
  /// OvQInputCut's inputCut(int,int): ends a gesture of the robot cut.
  virtual void handleInputCut(int cause, int robotId);

public:
  /// Without the video window: an assertion warning and nothing done.
  virtual void connectToVideo();
  virtual void disconnectFromVideo();

protected:
  /// Whether a press is the bound one: the button, and the state's modifier
  /// bits.
  bool isBoundPress(int state, int button) const;
  /// The commander of the window's robot; null without window or commander.
  OvQRobotCommander *commander() const;
  /// Notes that a gesture began for the robot the window shows now.
  void beginGesture();
  /// Ends the gesture under way, sending nothing; nothing in the base.
  virtual void endGesture();

  QPointer<OvQVideoWindow> myVideoWindowPtr;
  int myButton;
  int myState;
  bool myIsHandlingMove;
  /// The robot whose video the gesture under way was begun on.
  int myGestureRobotId = 0;
};

#endif // OVQCAMERAMOUSEHANDLER_H
