/*
 * Adapts the common status reading of the base class to a battery: it supplies the icon table and
 * turns the robot data into a text and a level. refresh() reads the data, returns when nothing
 * changed, and otherwise stores the reading before passing it to showValueText() and showLevel().
 * The tool tip and the alarm work from the stored reading, so they agree with the value on
 * display.
 */
#include "CorvanStatusRobotVoltage.h"

#include "CorvanMainWindow.h"
#include "OvQRobotData.h"

namespace {

// The entries stand in the order of Level, from LEVEL_NONE at 0 to LEVEL_LOW at 3; a new level
// needs its icon at the same position.
const char *const VOLTAGE_LEVEL_ICONS[] = {"disabled_battery_empty.png", "battery_high.png", "battery_medium.png",
                                   "battery_low.png"};

const CorvanStatusRobotReading::Kind BATTERY = {"CorvanStatusRobotVoltage", "VoltageTimer",
                                                CorvanStatusRobotVoltage::LEVEL_LOW, VOLTAGE_LEVEL_ICONS,
                                                "battery_empty.png"};

/// The value as the indicator writes it: field width 4, one decimal.
QString valueText(double value)
{
  // For example 12.06 gives "12.1" and 9.5 gives " 9.5"; 100 gives "100.0", which is wider than
  // the field and is not cut.
  return QStringLiteral("%1").arg(value, 4, 'f', 1);
}

} // namespace

CorvanStatusRobotVoltage::CorvanStatusRobotVoltage(int robotId, QWidget *parent, bool followsCurrentRobot,
                                                   bool showsDetails)
  : CorvanStatusRobotReading(BATTERY, parent, followsCurrentRobot, showsDetails),
    myVoltageType(OvQRobotData::VOLTAGE),
    myVoltage(-1.0),
    myStateOfCharge(-1.0)
{
  startFollowing(robotId);
}

CorvanStatusRobotVoltage::~CorvanStatusRobotVoltage() = default;

int CorvanStatusRobotVoltage::getVoltageType() const
{
  return myVoltageType;
}

double CorvanStatusRobotVoltage::getVoltage() const
{
  return myVoltage;
}

double CorvanStatusRobotVoltage::getStateOfCharge() const
{
  return myStateOfCharge;
}

QString CorvanStatusRobotVoltage::toolTipText() const
{
  if (getVoltageType() == OvQRobotData::STATE_OF_CHARGE)
    return tr(" %1%2   ").arg(valueText(getStateOfCharge()), tr("%"));
  return tr(" %1%2   ").arg(valueText(getVoltage()), tr("V"));
}

void CorvanStatusRobotVoltage::clearReading()
{
  myVoltageType = OvQRobotData::VOLTAGE;
  myVoltage = 0.0;
  myStateOfCharge = 0.0;
}

void CorvanStatusRobotVoltage::refresh()
{
  OvQRobotData *data = robotData();
  if (data == nullptr)
    return;
  const int kind = data->getVoltageType();
  double value = 0;
  double low = 0;
  double shutdown = 0;
  QString text;
  if (kind == OvQRobotData::STATE_OF_CHARGE)
  {
    value = data->getStateOfCharge();
    // The kind is compared as well, so a switch between voltage and charge redraws even if the
    // number equals the one stored earlier for that kind.
    if (value == myStateOfCharge && kind == myVoltageType)
      return;
    // warnOfAlarm() picks its threshold by the stored kind, so the fields are set before
    // showLevel() gets the new level.
    myVoltageType = kind;
    myStateOfCharge = value;
    low = data->getLowStateOfCharge();
    shutdown = data->getShutdownStateOfCharge();
    text = tr(" %1% ").arg(valueText(value));
  }
  else
  {
    value = data->getVoltage();
    if (value == myVoltage && kind == myVoltageType)
      return;
    myVoltageType = kind;
    myVoltage = value;
    low = data->getLowVoltage();
    shutdown = data->getShutdownVoltage();
    text = tr(" %1V ").arg(valueText(value));
  }
  showValueText(text);

  // With low 11.5 and shutdown 10.5 the midpoint is 11.0: 11.6 is high, 11.5 and 11.2 are medium,
  // 11.0 and below are low. Both comparisons are strict, so a value on a boundary falls to the
  // lower level.
  const double mid = low - (low - shutdown) * 0.5f;
  int level = LEVEL_LOW;
  if (value > low)
    level = LEVEL_HIGH;
  else if (value > mid)
    level = LEVEL_MEDIUM;
  showLevel(level, data);
}

void CorvanStatusRobotVoltage::warnOfAlarm(CorvanMainWindow *mainWindow, OvQRobotData *data)
{
  // The warning names the shutdown level in the unit of the value shown.
  const double shutdownLevel = myVoltageType == OvQRobotData::STATE_OF_CHARGE ? data->getShutdownStateOfCharge()
                                                                              : data->getShutdownVoltage();
  mainWindow->showLowVoltageMessage(data->robotId(), static_cast<OvQRobotData::VoltageType>(myVoltageType),
                                    shutdownLevel);
}
