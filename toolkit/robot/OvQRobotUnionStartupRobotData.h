#ifndef OVQROBOTUNIONSTARTUPROBOTDATA_H
#define OVQROBOTUNIONSTARTUPROBOTDATA_H

#include "OvQRobotData.h"

#include <QList>
#include <QPointer>

/// The robot data of the start-up toolkit: a robot reports its temperature
/// or drives sideways when some member robot does. Until it is initialized
/// every true answer found at a member is remembered; from then on only the
/// remembered answers count. It holds no pose or temperature of its own.
///
/// Member data objects are held by guarded pointers and never owned; a
/// member object deleted meanwhile is reported and skipped. GUI thread only.
class OvQRobotUnionStartupRobotData : public OvQRobotData
{
  Q_OBJECT

public:
  explicit OvQRobotUnionStartupRobotData(int robotId);
  ~OvQRobotUnionStartupRobotData() override;

  bool hasTemperature() override;
  bool hasLatVelocity() override;
  /// Asks both capabilities once, then sets the state.
  void setInitialized(bool value) override;

  /// Adds the robot data of the robot's toolkit, when there is one.
  virtual void addRobot(int robotId);
  /// Forgets the robot's data; remembered answers stay.
  virtual void removeRobot(int robotId);

private:
  QList<QPointer<OvQRobotData>> myMembers;
};

#endif // OVQROBOTUNIONSTARTUPROBOTDATA_H
