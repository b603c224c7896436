#ifndef OVQCLIENTSUBROBOTTOOLKIT_H
#define OVQCLIENTSUBROBOTTOOLKIT_H

#include "OvQClientRobotToolkit.h"

#include <QPointer>

/// The toolkit of a robot that a central server announces in its sub-robot
/// list. It connects to the robot's own server like any networked toolkit;
/// what makes it a sub-robot is its tie to the central server's toolkit, its
/// parent: it reports the parent's robot id and connection id, takes the
/// parent's server configuration, and uses the parent's schedule data
/// whenever its own server does not offer schedules.
///
/// The parent is held by a guarded pointer and never owned: once the parent
/// is deleted every answer taken from it is 0 or null, while the toolkit's
/// own connection goes on. The parent is read under the toolkit's own lock,
/// on the GUI thread, where the parent is deleted.
///
/// The robot's host and port come from the central server, not from the
/// operator, yet the toolkit logs in with the operator's user name and
/// password. They go without a question only to a host the operator named
/// (a robot server of the robot server preferences, current or earlier) or
/// to the central server's own host. For any other host init() asks the
/// operator once per host and process; without the operator's yes nothing is
/// sent: the toolkit does not connect and ends with exit error code 4.
class OvQClientSubRobotToolkit : public OvQClientRobotToolkit
{
  Q_OBJECT

public:
  /// The toolkit registered for the robot id when it is a sub-robot toolkit
  /// (the parent argument is then ignored), null when it is of another kind;
  /// a new one, not registered, when the id has none.
  static OvQClientSubRobotToolkit *create(int robotId, const OvQUserInfo &userInfo,
                                          const OvQRobotServerInfo &serverInfo,
                                          OvQRobotToolkit *parent);

  OvQClientSubRobotToolkit(int robotId, const OvQUserInfo &userInfo,
                           const OvQRobotServerInfo &serverInfo, OvQRobotToolkit *parent);
  ~OvQClientSubRobotToolkit() override;

  /// The parent's robot id; 0 when the parent is gone.
  int parentRobotId() const override;
  /// The parent's connection id; 0 when the parent is gone.
  int connectionId() const override;
  bool isSubRobot() const override;
  /// The parent's server configuration; null when the parent is gone.
  OvQConfigData *getServerConfigData() override;
  /// Its own when its server offers "scheduleData", else the parent's.
  OvQScheduleData *getScheduleData() override;
  /// Its own when its server offers "schedTaskListData", else the
  /// parent's.
  OvQTaskListData *getSchedTaskListData() override;

  /// The parent toolkit, null once it is gone.
  OvQRobotToolkit *getParent() const;

  /// Starts connecting once the robot's host may have the user's login;
  /// otherwise ends as initialized with an error message and exit error
  /// code 4, having sent nothing. GUI thread (it may ask the operator).
  void init() override;
protected:
  /// An OvQClientSubRobotCommander over the own connection, with the
  /// parent's commander to fall back on.
  OvQClientRobotCommander *makeRobotCommander() override;

private:
  /// Whether the user's name and password may go to the robot's host:
  /// named by the operator, the central server's own host, or confirmed by
  /// the operator (asked once per host).
  bool isLoginAllowed();

  QPointer<OvQRobotToolkit> myParent;
};

#endif // OVQCLIENTSUBROBOTTOOLKIT_H
