#ifndef CORVANSTATUSCOMM_H
#define CORVANSTATUSCOMM_H

#include "CorvanStatusIndicator.h"

#include <QPixmap>

class OvQCommMonitorData;
class QLabel;

/// How well the client hears a robot: one icon for the worst state among the
/// monitored links of the robot's communication monitor (failed over
/// degraded over good over unknown), and a tool tip listing every link of an
/// available transport with its state.
///
/// Made for one robot by its owner, which calls refresh() when it wants the
/// display brought up to date (the robot list's items do so from their
/// timers). With the follow flag it instead follows the current robot from
/// the next change of the current robot on and redraws on every change of
/// the monitor's data. Hidden without a robot; disabled for a robot whose
/// toolkit has no communication monitor, keeping the last icon greyed but
/// no tool tip: that robot has no link states to list. A
/// robot with a monitor starts from nothing read, as a new indicator does,
/// so that its first refresh draws its own states whatever the robot before
/// showed. GUI thread only.
class CorvanStatusComm : public CorvanStatusIndicator
{
  Q_OBJECT

public:
  /// Icons per state, indexed by the monitor's state number.
  static constexpr int STATUS_COUNT = 5;

  CorvanStatusComm(int robotId, QWidget *parent, bool followsCurrentRobot);
  ~CorvanStatusComm() override;

  /// The state whose icon is shown.
  int shownStatus() const { return myShownStatus; }

public slots:
  /// Reads the monitor; replaces the icon only when the worst state changed
  /// and the tool tip only when some state changed.
  void refresh() override;

protected:
  OvQDataSubject *dataOf(OvQRobotToolkit *toolkit) const override;
  /// Shown for every robot with a toolkit, without the robot before's tool
  /// tip; with a monitor, the states read from the robot before are
  /// forgotten.
  void handleRobotBound(bool hasData) override;

private:
  OvQCommMonitorData *commMonitorData() const;

  QPixmap myPixmaps[STATUS_COUNT];
  QLabel *myIconLabel;
  int myShownStatus;
  /// Last state read per transport (0 TCP, 1 UDP) and monitor kind (0
  /// heartbeat, 1 command/response).
  int myStatus[2][2];
};

#endif // CORVANSTATUSCOMM_H
