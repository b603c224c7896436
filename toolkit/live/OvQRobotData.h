#ifndef OVQROBOTDATA_H
#define OVQROBOTDATA_H

#include "OvQDataSubject.h"

/// A robot's own state as its server reports it. This form carries what the
/// robot is able to report: whether it measures its temperature and whether
/// it can drive sideways; the pose, velocities and battery join with the
/// robot producer.
///
/// Setters may be called from any thread; getters read under the subject's
/// lock.
class OvQRobotData : public OvQDataSubject
{
  Q_OBJECT

public:
  /// Temperature answer of a robot that does not report one.
  static constexpr int NO_TEMPERATURE = -128;

  /// The producer is not owned; without one the subject is not pausable.
  OvQRobotData(int robotId, OvQDataProducer *producer);
  ~OvQRobotData() override;

  int robotId() const override;

  virtual bool hasTemperature();
  virtual bool hasLatVelocity();
  /// NO_TEMPERATURE while the robot reports none.
  virtual int getTemperature();

  /// The capabilities as the robot's physical info gives them.
  virtual void setPhysicalInfo(bool hasTemperature, bool canDriveSideways);
  virtual void setTemperature(int temperature);

protected:
  const int myRobotId;
  bool myHasTemperature = false;   // guarded by the subject's lock
  bool myCanDriveSideways = false; // guarded by the subject's lock
  int myTemperature = NO_TEMPERATURE;
};

#endif // OVQROBOTDATA_H
