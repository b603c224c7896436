#ifndef CORVANHASSTARTUPLOGIN_H
#define CORVANHASSTARTUPLOGIN_H

#include "OvQUserInfo.h"

/// What the toolkit initializer reads from the start-up window (the splash)
/// while it connects: three flags and the entered user. The window does not
/// signal the initializer; the initializer polls these from inside its own
/// waits, which process events between polls. The servers to connect to come
/// from the same window's OvQHasRobotServerInfo side.
///
/// The start-up window implements this next to OvQHasRobotServerInfo and
/// CorvanShowsToolkitInitStatus and is handed to
/// CorvanToolkitInitializer::startup() as a QWidget. GUI thread only.
class CorvanHasStartupLogin
{
public:
  virtual ~CorvanHasStartupLogin() = default;

  /// True once the operator closed the window (Quit, or Escape while idle);
  /// never set back.
  virtual bool isClosed() = 0;
  /// True from a Connect press (or an automatic connect) until the window is
  /// reset.
  virtual bool isConnectClicked() = 0;
  /// True after the operator asked to cancel the running connection (Escape
  /// while connecting), until the next Connect press or reset.
  virtual bool isCancelRequested() = 0;
  /// The entered user name and password.
  virtual OvQUserInfo getUserInfo() = 0;
};

#endif // CORVANHASSTARTUPLOGIN_H
