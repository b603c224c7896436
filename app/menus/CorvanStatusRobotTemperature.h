#ifndef CORVANSTATUSROBOTTEMPERATURE_H
#define CORVANSTATUSROBOTTEMPERATURE_H

#include "CorvanStatusRobotReading.h"

/// A robot's temperature as a thermometer coloured by its level (low,
/// medium from the server's high threshold, high from its shutdown
/// threshold), with the degrees beside it while the details are shown.
///
/// Made for one robot by its owner, which calls refresh() when it wants the
/// picture brought up to date. With the follow flag it also follows the
/// current robot from the next change of the current robot on. GUI thread
/// only.
class CorvanStatusRobotTemperature : public CorvanStatusRobotReading
{
  Q_OBJECT

public:
  CorvanStatusRobotTemperature(int robotId, QWidget *parent, bool isFollowingCurrentRobot, bool isShowingDetails);
  ~CorvanStatusRobotTemperature() override;

protected:
  void read(OvQRobotData *data, int *level, QString *text) const override;
  QString toolTipFor(const QString &text) const override;
};

#endif // CORVANSTATUSROBOTTEMPERATURE_H
