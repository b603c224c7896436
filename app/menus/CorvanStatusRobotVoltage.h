#ifndef CORVANSTATUSROBOTVOLTAGE_H
#define CORVANSTATUSROBOTVOLTAGE_H

#include "CorvanStatusRobotReading.h"

/// A robot's battery as a small battery filled to its level (high, medium,
/// low, empty, judged against the thresholds the server gave), with the
/// voltage or state of charge beside it while the details are shown.
///
/// Made for one robot by its owner, which calls refresh() when it wants the
/// picture brought up to date. With the follow flag it also follows the
/// current robot from the next change of the current robot on. GUI thread
/// only.
class CorvanStatusRobotVoltage : public CorvanStatusRobotReading
{
  Q_OBJECT

public:
  CorvanStatusRobotVoltage(int robotId, QWidget *parent, bool isFollowingCurrentRobot, bool isShowingDetails);
  ~CorvanStatusRobotVoltage() override;

protected:
  void read(OvQRobotData *data, int *level, QString *text) const override;
  QString toolTipFor(const QString &text) const override;
};

#endif // CORVANSTATUSROBOTVOLTAGE_H
