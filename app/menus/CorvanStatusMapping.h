#ifndef CORVANSTATUSMAPPING_H
#define CORVANSTATUSMAPPING_H

#include "CorvanStatusIndicator.h"

#include <QPixmap>

class CorvanMainWindow;
class OvQMappingStatusData;
class QLabel;

/// Shows while a robot records a scan for a new map, with the scan's name,
/// and reports what the robot answered to the user's requests to start and
/// to stop a scan: the main window tells the user that a scan began or why
/// it did not, a stop that found no scan running raises a warning (which
/// the user can turn off), and start and stop errors stand in the main
/// window's status-bar message line.
///
/// A reported answer is acknowledged by writing REPORTED into the robot's
/// mapping status data, so that the same answer coming again later counts
/// as new. Without a main window nothing is reported or acknowledged.
/// Hidden without a robot, without data and while no scan runs. GUI thread
/// only.
class CorvanStatusMapping : public CorvanStatusIndicator
{
  Q_OBJECT

public:
  /// The start or end status this indicator writes once it has reported
  /// one (beyond the values a server answers).
  static constexpr int REPORTED = 4;

  CorvanStatusMapping(int robotId, QWidget *parent, bool followsCurrentRobot);
  ~CorvanStatusMapping() override;

  /// The scan text beside the icon; empty while no scan runs.
  QString scanText() const;

public slots:
  void setRobotId(int robotId) override;
  /// Draws the scan state and reports new start and end answers; returns at
  /// once while a report it raised is still open.
  void refresh() override;
  virtual void handleIconPathChanged();

protected:
  OvQDataSubject *dataOf(OvQRobotToolkit *toolkit) const override;

private:
  OvQMappingStatusData *mappingStatusData() const;
  void reportEndError(CorvanMainWindow *mainWindow, OvQMappingStatusData *data);
  void showStatusBarMessage(OvQMappingStatusData *data);

  QPixmap myPixmap;
  QLabel *myIconLabel;
  QLabel *myTextLabel;
  bool myIsRefreshing;
  bool myWasMapping;
  int myStartStatus;
  int myEndStatus;
};

#endif // CORVANSTATUSMAPPING_H
