#ifndef OVQMODALJOYSTICK_H
#define OVQMODALJOYSTICK_H

#include <QPointer>

class OvJoyHandler;
class OvQRobotCommander;

/// One way of using the joystick: driving the robot (plain, ratio, ratio
/// with sideways motion) or pointing one of its cameras. The poller
/// (OvQJoystick) keeps the modes in a list, lets buttons 5 and 6 step through
/// them and hands the input of every poll to the current one:
///
///   activate()                 the mode became current
///   handleInput() ...          every 100 ms while any of buttons 1 to 6 is held
///   release()                  once, when they are all let go
///   clearReleased(), handleInput() ...   when input resumes
///   deactivate()               another mode (or none) became current
///
/// A mode answers for itself whether it can serve a robot now and whether a
/// mode button may leave it. Buttons and axes count from 1, as the reader's
/// getters do. The reader or the commander may be null; a mode then sends
/// nothing. GUI thread only.
class OvQModalJoystick
{
public:
  /// No mode.
  static constexpr int NULL_MODE_ID = 0;
  static constexpr int DRIVE_MODE_ID = 1;
  static constexpr int RATIO_DRIVE_MODE_ID = 4;
  static constexpr int LATERAL_RATIO_DRIVE_MODE_ID = 5;
  /// The camera modes take 20, 21, ... in the order they are made.
  static constexpr int FIRST_CAMERA_MODE_ID = 20;

  OvQModalJoystick();
  virtual ~OvQModalJoystick();

  OvQModalJoystick(const OvQModalJoystick &) = delete;
  OvQModalJoystick &operator=(const OvQModalJoystick &) = delete;

  /// Whether a mode button may leave this mode: towards the previous mode
  /// (button 6) when isToPrevious is set, else towards the next (button 5).
  virtual bool isModeSwitchAllowed(bool isToPrevious) = 0;
  /// Whether the mode can serve the robot now.
  virtual bool canActivate(int robotId) = 0;
  virtual int modeId() = 0;
  /// Turns the buttons and axes held now into commands.
  virtual void handleInput(OvJoyHandler *reader, OvQRobotCommander *commander) = 0;
  /// The mode became current. Nothing here.
  virtual void activate(OvJoyHandler *reader, OvQRobotCommander *commander);
  /// The mode stopped being current. Nothing here.
  virtual void deactivate(OvJoyHandler *reader, OvQRobotCommander *commander);
  /// The input stopped: sets the released flag.
  virtual void release(OvJoyHandler *reader, OvQRobotCommander *commander);
  /// The input resumes: clears the released flag.
  virtual void clearReleased(OvJoyHandler *reader, OvQRobotCommander *commander);
  virtual bool isReleased();

protected:
  /// Sends RESET_CAMERA to every camera of the commander's robot that takes
  /// it; nothing without a commander or a camera collection.
  static void resetCameras(OvQRobotCommander *commander);
  /// Whether the robot's commander offers RATIO_DRIVE and the robot's data
  /// reports sideways motion (isLateral) or reports none (!isLateral).
  static bool canRatioDrive(int robotId, bool isLateral);

  /// The last RATIO_DRIVE a ratio mode sent, so that only changes go out.
  class LastRatioDrive
  {
  public:
    /// Sends RATIO_DRIVE when the commander or a value differs from those of
    /// the last one sent. Without a commander only the commander is
    /// forgotten. A -0 goes out as 0.
    void sendIfChanged(OvQRobotCommander *commander, double translation, double rotation,
                       double throttle, double lateral);
    /// Takes zeros as the values sent last.
    void clear();

  private:
    QPointer<OvQRobotCommander> myCommander;
    double myTranslation = 0.0;
    double myRotation = 0.0;
    double myThrottle = -1.0;
    double myLateral = 0.0;
  };

  bool myIsReleased;
};

#endif // OVQMODALJOYSTICK_H
