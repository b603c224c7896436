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

private:
  QPointer<OvQRobotToolkit> myParent;
};

#endif // OVQCLIENTSUBROBOTTOOLKIT_H
