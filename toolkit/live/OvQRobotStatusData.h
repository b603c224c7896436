#ifndef OVQROBOTSTATUSDATA_H
#define OVQROBOTSTATUSDATA_H

#include "OvQDataSubject.h"

#include <set>

/// The status reports a robot's server offers (safe drive mode, wait and
/// pause state, path planner, current goal, motors, localization, docking,
/// delivery, busy and idle processing). This form tells which of the
/// status types 0 to STATUS_TYPE_COUNT - 1 the server offers; the status
/// values join with the status producer.
class OvQRobotStatusData : public OvQDataSubject
{
  Q_OBJECT

public:
  static constexpr int STATUS_TYPE_COUNT = 12;

  /// The producer is not owned; without one the subject is not pausable.
  OvQRobotStatusData(int robotId, OvQDataProducer *producer);
  ~OvQRobotStatusData() override;

  int robotId() const override;

  /// Whether the server offers the status type's request.
  virtual bool isStatusAvailable(int statusType);
  /// Records whether the server offers the status type.
  virtual void setStatusAvailable(int statusType, bool isAvailable);

protected:
  const int myRobotId;
  std::set<int> myAvailableTypes; // guarded by the subject's lock
};

#endif // OVQROBOTSTATUSDATA_H
