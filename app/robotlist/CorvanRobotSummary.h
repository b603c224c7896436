#ifndef CORVANROBOTSUMMARY_H
#define CORVANROBOTSUMMARY_H

#include "OvQHBox.h"

class OvQLabel;
class OvQRobotToolkit;

/// The one-line count under the robot list: "<n> Robots / <m> Busy", the
/// robots the list shows (central servers not counted) and how many of
/// them report themselves busy. A robot is counted from its connection
/// until its toolkit shuts down: a robot whose lost-connection box is still
/// open keeps its row in the list, and its count.
///
/// It counts from the environment's registry each time the environment
/// reports a connection change, an initialized toolkit or a toolkit shut
/// down, and each time a followed robot's busy state changes. A robot's busy state is followed
/// once the robot is connected and its status data offers the busy status.
///
/// While no counted robot offers the busy status the line says nothing
/// useful, so it stays hidden until the first such robot arrives (or while
/// there is no robot at all); once shown it is never hidden again. The
/// robot-count label only grows, so that the centred line does not jump as
/// the count shrinks. GUI thread only.
class CorvanRobotSummary : public OvQHBox
{
  Q_OBJECT

public:
  explicit CorvanRobotSummary(QWidget *parent = nullptr, const char *name = nullptr);
  ~CorvanRobotSummary() override;

  /// The label with the robot count (not owned: a child).
  OvQLabel *robotCountLabel() const { return myRobotCountLabel; }
  /// The label with the busy count (not owned: a child).
  OvQLabel *busyCountLabel() const { return myBusyCountLabel; }

public slots:
  virtual void handleRobotConnectionChanged(int robotId, bool isConnected);
  virtual void handleRobotToolkitInitialized(int robotId, const QString &robotName);
  virtual void handleRobotToolkitShutdown(int robotId, const QString &robotName);
  virtual void handleBusyChanged(bool isBusy);

protected:
  /// Connects the robot's busy signal to the summary when its status data
  /// offers the busy status; an earlier connection is replaced.
  void followBusyState(int robotId);
  /// Recounts and shows the counts, leaving out the robot whose shutdown is
  /// being announced (when not 0); see the class comment for when the
  /// summary hides.
  void updateSummary(int goingRobotId = 0);
  /// Whether the robot has a row in the robot list.
  static bool isCounted(const OvQRobotToolkit *toolkit);

  OvQLabel *myRobotCountLabel;
  OvQLabel *myBusyCountLabel;
  // The counts the labels show; -1 until the first update writes both.
  int myRobotCount;
  int myBusyCount;
  bool myIsShownOnce;
};

#endif // CORVANROBOTSUMMARY_H
