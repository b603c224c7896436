#include "CorvanStatusRobotVoltage.h"

#include "CorvanStatusGlyphs.h"
#include "OvQRobotData.h"

namespace {

/// The battery level of a value against its thresholds: above the low
/// threshold by more than the low-to-shutdown span is high, above low
/// medium, above shutdown low, else empty; no value is unknown.
int levelOf(double value, double low, double shutdown)
{
  if (!(value > 0))
    return CorvanStatusGlyphs::LEVEL_UNKNOWN;
  const double span = low > shutdown ? low - shutdown : 0;
  if (value > low + span)
    return 4;
  if (value > low)
    return 3;
  if (value > shutdown)
    return 2;
  return 1;
}

} // namespace

CorvanStatusRobotVoltage::CorvanStatusRobotVoltage(int robotId, QWidget *parent, bool isFollowingCurrentRobot,
                                                   bool isShowingDetails)
  : CorvanStatusRobotReading(CorvanStatusGlyphs::BATTERY, parent, isFollowingCurrentRobot, isShowingDetails)
{
  setRobotId(robotId);
}

CorvanStatusRobotVoltage::~CorvanStatusRobotVoltage() = default;

void CorvanStatusRobotVoltage::read(OvQRobotData *data, int *level, QString *text) const
{
  if (data->getVoltageType() == OvQRobotData::STATE_OF_CHARGE)
  {
    const double charge = data->getStateOfCharge();
    *level = levelOf(charge, data->getLowStateOfCharge(), data->getShutdownStateOfCharge());
    if (*level != CorvanStatusGlyphs::LEVEL_UNKNOWN)
      *text = tr("%1%").arg(qRound(charge));
  }
  else
  {
    const double voltage = data->getVoltage();
    *level = levelOf(voltage, data->getLowVoltage(), data->getShutdownVoltage());
    if (*level != CorvanStatusGlyphs::LEVEL_UNKNOWN)
      *text = tr("%1 V").arg(voltage, 0, 'f', 1);
  }
}

QString CorvanStatusRobotVoltage::toolTipFor(const QString &text) const
{
  return text.isEmpty() ? tr("Battery: unknown") : tr("Battery: %1").arg(text);
}
