#ifndef OVQDOCKINGSTATUSDATA_H
#define OVQDOCKINGSTATUSDATA_H

#include "OvQDataSubject.h"

#include <QRecursiveMutex>

class OvQDockingStatusProducer;

/// A robot's docking state as its server reports it: the state, whether the
/// docking was forced, and the seconds left until the robot shuts down when
/// it cannot reach its dock.
///
/// Written by the docking status producer on a connection's loop thread,
/// read on the GUI thread after dataChanged(); guarded by its own lock.
class OvQDockingStatusData : public OvQDataSubject
{
  Q_OBJECT

public:
  /// Docking states are 0 to STATE_COUNT - 1.
  static constexpr int STATE_COUNT = 4;

  /// The producer is not owned and not handed to the base.
  OvQDockingStatusData(int robotId, OvQDockingStatusProducer *producer);
  ~OvQDockingStatusData() override;

  int robotId() const override;
  QRecursiveMutex *getMutex() override;

  virtual int getState();
  virtual bool isForced();
  /// 0 when no shutdown is pending.
  virtual int getSecondsToShutdown();
  /// Stores the three values; a change initializes the subject and notifies.
  virtual void setDockInfo(int state, bool isForced, int secondsToShutdown);

  OvQDockingStatusProducer *getDockingProducer();

protected:
  const int myRobotId;
  OvQDockingStatusProducer *myDockingProducer;
  int myState;
  bool myIsForced;
  int mySecondsToShutdown;
  QRecursiveMutex myMutex;
};

#endif // OVQDOCKINGSTATUSDATA_H
