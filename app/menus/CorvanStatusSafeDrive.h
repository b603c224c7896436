#ifndef CORVANSTATUSSAFEDRIVE_H
#define CORVANSTATUSSAFEDRIVE_H

#include "CorvanStatusIndicator.h"

#include <QPixmap>

class OvQRobotStatusData;
class QLabel;

/// The safe-drive icon, shown only while a robot drives without its
/// safe-drive protection; hidden otherwise. With the text flag the words
/// " UNSAFE Drive " follow the icon; without it they are the tool tip.
///
/// Made for one robot by its owner, which calls refresh() when it wants the
/// display brought up to date. With the follow flag it instead follows the
/// current robot from the next change of the current robot on and redraws on
/// every change of the robot's status data. GUI thread only.
class CorvanStatusSafeDrive : public CorvanStatusIndicator
{
  Q_OBJECT

public:
  CorvanStatusSafeDrive(int robotId, QWidget *parent, bool followsCurrentRobot, bool showsText);
  ~CorvanStatusSafeDrive() override;

  /// Whether the warning is shown (the indicator is not hidden).
  bool isUnsafeShown() const { return !isHidden(); }

public slots:
  /// Reads the status data and shows or hides the warning.
  void refresh() override;
  virtual void handleIconPathChanged();

protected:
  OvQDataSubject *dataOf(OvQRobotToolkit *toolkit) const override;

private:
  OvQRobotStatusData *statusData() const;

  QPixmap myPixmap;
  QLabel *myIconLabel;
  QLabel *myTextLabel; // null without the text flag
};

#endif // CORVANSTATUSSAFEDRIVE_H
