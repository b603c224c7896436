#ifndef CORVANSTATUSROBOTTEMPERATURE_H
#define CORVANSTATUSROBOTTEMPERATURE_H

#include "CorvanStatusRobotReading.h"

/// A robot's temperature: an icon naming its level (low below the high
/// threshold, medium from it, high from midway to the shutdown threshold and
/// at or above shutdown), the whole degrees (" 45°C") beside it while the
/// details are shown, and the same value as tool tip. Entering the high
/// band below shutdown blinks the icon for 15 seconds, colours the value red
/// and asks the main window to warn the user. Hidden for a robot that
/// reports no temperature.
///
/// Made for one robot by its owner, which calls refresh() when it wants the
/// display brought up to date. With the follow flag it instead follows the
/// current robot from the next change of the current robot on and redraws on
/// every change of the robot data. GUI thread only.
class CorvanStatusRobotTemperature : public CorvanStatusRobotReading
{
  Q_OBJECT

public:
  /// Icon levels.
  enum Level
  {
    LEVEL_NONE = 0,
    LEVEL_LOW = 1,
    LEVEL_MEDIUM = 2,
    LEVEL_HIGH = 3,
    LEVEL_SHUTDOWN = 4
  };

  CorvanStatusRobotTemperature(int robotId, QWidget *parent, bool followsCurrentRobot, bool showsDetails);
  ~CorvanStatusRobotTemperature() override;

  /// The temperature last shown.
  virtual double getTemperature() const;
  QString toolTipText() const override;

public slots:
  /// Reads the robot data; does nothing while the temperature is the one
  /// last shown.
  void refresh() override;

protected:
  void clearReading() override;
  /// Hides the indicator for a robot that reports no temperature.
  bool hasReading(OvQRobotData *data) override;
  void warnOfAlarm(CorvanMainWindow *mainWindow, OvQRobotData *data) override;

private:
  double myTemperature;
};

#endif // CORVANSTATUSROBOTTEMPERATURE_H
