#ifndef OVQJOYSTICK_H
#define OVQJOYSTICK_H

#include "OvQHasModifiableRobotId.h"

#include <QList>
#include <QObject>
#include <QPointer>

class OvJoyHandler;
class OvQJoystickUserPrefs;
class OvQModalJoystick;
class OvQRobotCommander;
class OvQRobotToolkit;
class QTimer;

/// The program's hardware joystick: polls the joystick reader every 100 ms
/// from a timer ("JoystickTimer") on the GUI thread, keeps the joystick
/// modes (OvQModalJoystick), lets buttons 5 (next) and 6 (previous) step
/// through them and hands the input to the current mode, with the commander
/// of the current robot. Polling begins once the application has a main
/// widget.
///
///   OvQJoystick *joystick = OvQJoystick::getIt();
///   joystick->addMode(new OvQRobotRatioJoystick);        // owned by the list
///   joystick->addMode(new OvQRobotLateralRatioJoystick);
///   joystick->setFirstServingMode({5, 4, 1});
///   connect(joystick, SIGNAL(modeChanged(int)), indicator, SLOT(setMode(int)));
///
/// Without a joystick the poller tries to open one every 2000 ms and
/// announces each change with connectionChanged(bool). The current mode
/// hears of every stop of its input once (release()): when its buttons are
/// let go, when the joystick is lost, when it is removed or the modes are
/// cleared, and, on the robot driven until then, when the current robot
/// changes or its toolkit announces its shutdown (the program quits, the
/// main window closes): the robot gets its stop before its connection
/// closes, and the joystick sends it nothing more.
///
/// A held trigger belongs to the robot it was pressed for. When the input is
/// cut (OvQInputCut: that robot is lost, the program makes another robot
/// current, a modal box shows), the drive ends (a robot still there gets its
/// stop) and the input still held drives nothing until every input button
/// has been let go: the next drive needs a new press. After the operator's
/// own choice of another robot the held stick carries over to it.
///
/// One poller for the program, made on first use, following the current
/// robot, and deleted at the end of the application. GUI thread only.
class OvQJoystick : public QObject, public OvQHasModifiableRobotId
{
  Q_OBJECT

public:
  /// Milliseconds between polls while a joystick is open, and between tries
  /// to open one while none is.
  static constexpr int OPEN_POLL_INTERVAL_MS = 100;
  static constexpr int CLOSED_POLL_INTERVAL_MS = 2000;

  /// The poller, made on first use.
  static OvQJoystick *getIt();

  /// The joystick's preferences, made on the first call (reading their
  /// saved state then when readNow is set; later flags are ignored) and
  /// owned by the joystick.
  virtual OvQJoystickUserPrefs *getPrefs(bool readNow);
  /// The same, under its former name.
  OvQJoystickUserPrefs *getUserPrefs(bool readNow) { return getPrefs(readNow); }
  /// Whether a joystick is open.
  virtual bool isConnected();
  /// The current mode's id; 0 when there is none.
  virtual int getCurrentMode();
  /// The ids of the modes in list order.
  virtual QList<int> getModeIds();
  /// The first mode with the id; null for 0 or an unknown id.
  virtual OvQModalJoystick *getModalJoystick(int modeId);
  /// Appends a mode (owned while the list owns its modes). A null mode or one
  /// whose id is 0 is refused with an assertion warning.
  virtual void addMode(OvQModalJoystick *joystick);
  /// Takes the first mode with the id out of the list, deleting it when
  /// isDelete is set and the list owns its modes; false for an unknown id.
  /// The current mode removed is released (when it had input that was not
  /// released yet) and leaves no mode current, without modeChanged().
  virtual bool removeMode(int modeId, bool isDelete);
  /// Removes every mode; from now on the list owns its modes when isDelete
  /// is set, and deletes them. The current mode is released as by
  /// removeMode(); modeChanged(0) follows.
  virtual void clearModes(bool isDelete);
  /// Makes current the first of the ids (in the order given) whose mode is
  /// in the list and can serve the robot now; the current mode stays when
  /// none can. The id made current, or 0.
  virtual int setFirstServingMode(const QList<int> &modeIds);
  int robotId() const override;
  /// The reader polled (owned by the joystick).
  OvJoyHandler *getJoyHandler();

public slots:
  /// One poll: opens the joystick when none is, steps through the modes
  /// while a mode button is held, and hands the input to the current mode.
  virtual void handleJoystick();
  /// Deactivates the mode current until now, activates the mode of the id
  /// (when one was current) and makes it current, none for 0 or an unknown
  /// id; modeChanged() follows with the id now current. The current mode
  /// again does nothing.
  virtual void setCurrentMode(int modeId);
  /// Takes the robot's commander (null without a toolkit). A mode that was
  /// driving another robot is released on that robot's commander first.
  void setRobotId(int robotId) override;

protected slots:
  /// The robot's toolkit is shutting down: the current mode is released on
  /// its commander now, and the commander is let go, so that input still
  /// held drives nothing.
  void handleRobotAboutToShutdown();
  /// OvQInputCut's inputCut(int,int): a cut of the current robot's input
  /// ends the drive, and the input held waits to be let go.
  void handleInputCut(int cause, int robotId);

signals:
  void connectionChanged(bool isConnected);
  void modeChanged(int modeId);

protected:
  /// Opens the reader (owned) at once and starts polling; follows the
  /// current robot when isFollowingCurrentRobot is set.
  OvQJoystick(OvJoyHandler *reader, bool isFollowingCurrentRobot);
  ~OvQJoystick() override;

  int indexOfMode(int modeId) const;
  /// Releases the current mode when it had input since its last release.
  void releaseCurrentMode(OvQRobotCommander *commander);
  void setPollInterval(int msec);

  OvJoyHandler *myReader;
  bool myIsOpen;
  QTimer *myTimer;
  int myRobotId;
  QPointer<OvQRobotCommander> myCommander;
  /// The robot's toolkit, whose shutdown announcement reaches the joystick.
  QPointer<OvQRobotToolkit> myToolkit;
  QList<OvQModalJoystick *> myModes;
  bool myIsOwningModes;
  OvQModalJoystick *myCurrentMode;
  /// Input was handed to the current mode since it became current.
  bool myWasActive;
  /// The current mode was released and has had no input since.
  bool myIsReleaseSent;
  /// The input was cut while it may have been held: nothing is handed to a
  /// mode until every input button is up.
  bool myIsWaitingForLetGo = false;
  /// An input button was held at the last poll that reached the modes.
  bool myIsInputHeld = false;
  OvQJoystickUserPrefs *myPrefs;

private:
  static void deleteIt();
};

#endif // OVQJOYSTICK_H
