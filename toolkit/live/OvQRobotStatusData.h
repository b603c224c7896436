#ifndef OVQROBOTSTATUSDATA_H
#define OVQROBOTSTATUSDATA_H

#include "OvQDataSubject.h"

#include <QRecursiveMutex>
#include <QString>

#include <string>

class OvQRobotStatusProducer;
class QTimer;

/// The secondary status channels of one robot, each reported by the server
/// on a request of its own: safe drive, wait and pause with a countdown,
/// path planner status, current goal, motors, localization, auto-dock,
/// delivery, busy, idle processing and map change.
///
/// The status producer calls one setter per packet on a connection's loop
/// thread. Besides dataChanged(), transitions become signals of their own
/// on the GUI thread; a timed wait runs a one-second countdown there that
/// reports the seconds left. While nobody is connected to dataChanged() or
/// to one of those signals, the subject's signals are blocked.
class OvQRobotStatusData : public OvQDataSubject
{
  Q_OBJECT

public:
  /// The server's status channels; each has an availability flag.
  enum StatusType
  {
    STATUS_SAFE_DRIVE = 0,
    STATUS_WAIT = 1,
    STATUS_PAUSE = 2,
    STATUS_PATH_PLANNER = 3,
    STATUS_GOAL_NAME = 4,
    STATUS_MOTORS = 5,
    STATUS_LOCALIZATION = 6,
    STATUS_AUTO_DOCK = 7,
    STATUS_DELIVERY = 8,
    STATUS_BUSY = 9,
    STATUS_IDLE_PROCESSING = 10,
    STATUS_MAP_CHANGE = 11
  };
  static constexpr int STATUS_TYPE_COUNT = 12;

  static constexpr int MOTORS_STATE_COUNT = 4;
  static constexpr int LOCALIZATION_STATE_COUNT = 4;
  static constexpr int DELIVERY_STATE_COUNT = 9;
  static constexpr int DELIVERY_REQUEST_STATUS_COUNT = 8;

  /// Wait and pause values: above 0 the seconds to wait, WAIT_UNLIMITED a
  /// wait without a limit, WAIT_NONE_YET before the first report; anything
  /// else means the wait is over.
  static constexpr int WAIT_UNLIMITED = -1;
  static constexpr int WAIT_NONE_YET = -5;

  static constexpr int EMIT_WAIT_STARTED = 79350;
  static constexpr int EMIT_WAIT_COMPLETE = 79351;
  static constexpr int EMIT_PATH_PLANNER_STATUS_CHANGED = 79352;
  static constexpr int EMIT_GOAL_NAME_CHANGED = 79353;
  static constexpr int EMIT_MOTORS_STATE_CHANGED = 79354;
  static constexpr int EMIT_LOCALIZATION_STATE_CHANGED = 79355;
  static constexpr int EMIT_DELIVERY_STATE_CHANGED = 79356;
  static constexpr int EMIT_DELIVERY_REQUEST_STATUS = 79357;
  static constexpr int EMIT_DELIVERY_COMPLETE = 79358;
  static constexpr int EMIT_BUSY_CHANGED = 79359;
  static constexpr int EMIT_IDLE_PROCESSING_PENDING_CHANGED = 79360;
  static constexpr int EMIT_MAP_CHANGE_IN_PROGRESS_CHANGED = 79361;

  /// The producer is not owned; a null one is reported and tolerated.
  OvQRobotStatusData(int robotId, OvQRobotStatusProducer *producer);
  ~OvQRobotStatusData() override;

  int robotId() const override;
  QRecursiveMutex *getMutex() override;
  /// Forgets the typed producer too, so that getStatusProducer() never
  /// answers a producer that has stopped.
  void clearProducer() override;

  OvQRobotStatusProducer *getStatusProducer();

  /// Whether the server offers the status type; false for a type outside
  /// 0 to STATUS_TYPE_COUNT - 1.
  virtual bool isStatusAvailable(int statusType);
  virtual bool isSafeDriveEnabled();
  /// The wait (STATUS_WAIT) or pause (STATUS_PAUSE) value; WAIT_NONE_YET
  /// for any other type.
  virtual int getWaitState(int statusType);
  /// An unlimited pause, or a timed or unlimited wait, of a type the server
  /// offers.
  virtual bool isWaiting();
  virtual QString getPathPlannerStatus();
  virtual QString getGoalName();
  virtual int getMotorsState();
  virtual int getLocalizationState();
  virtual double getLocalizationScore();
  virtual bool isDeliveryAvailable();
  virtual int getDeliveryState();
  virtual QString getDeliveryPickup();
  virtual QString getDeliveryDestination();
  virtual bool isAutoDockEnabled();
  /// Seconds left of a timed wait; -1 for an unlimited one.
  virtual int getWaitRemaining();
  virtual bool isBusy();
  virtual bool isIdleProcessingPending();
  virtual bool isMapChangeInProgress();

  // The setters store under the lock and notify only on a change; the
  // texts are compared byte by byte, and a null text always counts as a
  // change.
  /// A type outside 0 to STATUS_TYPE_COUNT - 1 is ignored.
  virtual void setStatusAvailable(int statusType, bool isAvailable);
  virtual void setSafeDriveEnabled(bool isEnabled);
  /// STATUS_WAIT or STATUS_PAUSE; any other type is ignored. A new wait
  /// becomes waitStarted(), an ended one waitComplete().
  virtual void setWaitState(int statusType, int value);
  virtual void setPathPlannerStatus(const char *status);
  virtual void setGoalName(const char *goalName);
  virtual void setMotorsState(int state);
  virtual void setLocalizationState(int state);
  virtual void setLocalizationScore(double score);
  virtual void setDeliveryState(bool isAvailable, int state, const char *pickup,
                                const char *destination);
  /// Stores nothing: only has deliveryRequestStatus() emitted.
  virtual void notifyDeliveryRequestStatus(int command, int status);
  /// Stores nothing: only has deliveryComplete() emitted.
  virtual void notifyDeliveryComplete(bool isComplete);
  virtual void setAutoDockEnabled(bool isEnabled);
  virtual void setBusy(bool isBusy);
  virtual void setIdleProcessingPending(bool isPending);
  virtual void setMapChangeInProgress(bool isInProgress);

signals:
  void waitStarted(int statusType, int value);
  void waitComplete(int statusType, int value);
  void waitRemainingChanged(int seconds);
  void pathPlannerStatusChanged(const QString &status);
  void goalNameChanged(const QString &goalName);
  void motorsStateChanged(int state);
  void localizationStateChanged(int state);
  void deliveryStateChanged(int state);
  void deliveryRequestStatus(int command, int status);
  void deliveryComplete(bool isComplete);
  void busyChanged(bool isBusy);
  void idleProcessingPendingChanged(bool isPending);
  void mapChangeInProgressChanged(bool isInProgress);

public slots:
  /// One second of the wait countdown: emits the seconds left and stops
  /// the countdown at 0.
  virtual void handleTimeout();

protected:
  /// Status data that no producer fills: it answers from other robots'
  /// status data (the start-up's union of its robots).
  explicit OvQRobotStatusData(int robotId);

  void customEvent(QEvent *event) override;

  /// Stores a changed flag and posts the event of its signal, then the
  /// change notice.
  void storeFlag(bool &stored, bool value, int signalId, const char *caller);
  /// Stores a changed state and posts the event of its signal, then the
  /// change notice.
  void storeState(int &stored, int value, int signalId, const char *caller);
  /// Stores the text, or the empty text for null, unless equal; then the
  /// change notice and the event of its signal.
  void storeText(std::string &stored, const char *text, int signalId, const char *caller);
  /// Emits the state signal of the event when the state lies in its range.
  void emitStateSignal(int signalId, const QVariant *param);

  const int myRobotId;
  OvQRobotStatusProducer *myStatusProducer;
  // Everything below is guarded by myMutex.
  bool myStatusAvailable[STATUS_TYPE_COUNT];
  bool mySafeDriveEnabled;
  /// Wait (index 0) and pause (index 1) values.
  int myWaitState[2];
  /// Made on the GUI thread by the first wait; a child of the subject.
  QTimer *myWaitTimer;
  int myWaitRemaining;
  std::string myPathPlannerStatus;
  std::string myGoalName;
  int myMotorsState;
  int myLocalizationState;
  double myLocalizationScore;
  bool myDeliveryAvailable;
  int myDeliveryState;
  std::string myDeliveryPickup;
  std::string myDeliveryDestination;
  bool myAutoDockEnabled;
  bool myBusy;
  bool myIdleProcessingPending;
  bool myMapChangeInProgress;
  QRecursiveMutex myMutex;
};

#endif // OVQROBOTSTATUSDATA_H
