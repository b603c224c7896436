#ifndef CORVANSTATUSROBOTVOLTAGE_H
#define CORVANSTATUSROBOTVOLTAGE_H

#include "CorvanStatusRobotReading.h"

/// A robot's battery: an icon naming its level (high above the low
/// threshold, medium down to midway between the low and shutdown thresholds,
/// low below that), the voltage (" 12.1V ") or state of charge (" 27.0% ")
/// beside it while the details are shown, and the same value as tool tip.
/// Entering the low level blinks the icon for 15 seconds, colours the value
/// red and asks the main window to warn the user.
///
/// Made for one robot by its owner, which calls refresh() when it wants the
/// display brought up to date. With the follow flag it instead follows the
/// current robot from the next change of the current robot on and redraws on
/// every change of the robot data. GUI thread only.
class CorvanStatusRobotVoltage : public CorvanStatusRobotReading
{
  Q_OBJECT

public:
  /// Icon levels.
  enum Level
  {
    LEVEL_NONE = 0,
    LEVEL_HIGH = 1,
    LEVEL_MEDIUM = 2,
    LEVEL_LOW = 3
  };

  CorvanStatusRobotVoltage(int robotId, QWidget *parent, bool followsCurrentRobot, bool showsDetails);
  ~CorvanStatusRobotVoltage() override;

  /// The kind of the value last shown (OvQRobotData::VoltageType).
  virtual int getVoltageType() const;
  virtual double getVoltage() const;
  virtual double getStateOfCharge() const;
  QString toolTipText() const override;

public slots:
  /// Reads the robot data; does nothing while the value and its kind are the
  /// ones last shown.
  void refresh() override;

protected:
  void clearReading() override;
  void warnOfAlarm(CorvanMainWindow *mainWindow, OvQRobotData *data) override;

private:
  int myVoltageType;
  double myVoltage;
  double myStateOfCharge;
};

#endif // CORVANSTATUSROBOTVOLTAGE_H
