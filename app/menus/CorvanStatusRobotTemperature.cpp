#include "CorvanStatusRobotTemperature.h"

#include "CorvanStatusGlyphs.h"
#include "OvQRobotData.h"

CorvanStatusRobotTemperature::CorvanStatusRobotTemperature(int robotId, QWidget *parent,
                                                           bool isFollowingCurrentRobot, bool isShowingDetails)
  : CorvanStatusRobotReading(CorvanStatusGlyphs::TEMPERATURE, parent, isFollowingCurrentRobot, isShowingDetails)
{
  setRobotId(robotId);
}

CorvanStatusRobotTemperature::~CorvanStatusRobotTemperature() = default;

void CorvanStatusRobotTemperature::read(OvQRobotData *data, int *level, QString *text) const
{
  if (!data->hasTemperature())
    return;
  const int degrees = data->getTemperature();
  if (degrees == OvQRobotData::NO_TEMPERATURE)
    return;
  const int high = data->getHighTemperature();
  const int shutdown = data->getShutdownTemperature();
  if (shutdown != OvQRobotData::NO_TEMPERATURE && degrees >= shutdown)
    *level = 3;
  else if (high != OvQRobotData::NO_TEMPERATURE && degrees >= high)
    *level = 2;
  else
    *level = 1;
  *text = tr("%1 %2C").arg(degrees).arg(QChar(0x00B0));
}

QString CorvanStatusRobotTemperature::toolTipFor(const QString &text) const
{
  return text.isEmpty() ? tr("Temperature: unknown") : tr("Temperature: %1").arg(text);
}
