/*
 * Supplies the temperature to the shared reading display. refresh() takes the degrees and the
 * robot's two thresholds, derives a level from them and passes text and level to the base class,
 * which draws the icon and calls warnOfAlarm() on entering LEVEL_HIGH. Either threshold may be
 * missing, marked by the same value as a missing temperature.
 */
#include "CorvanStatusRobotTemperature.h"

#include "CorvanMainWindow.h"
#include "OvQRobotData.h"

namespace {

// Indexed by level; the last two entries share one icon.
const char *const LEVEL_ICONS[] = {"temp_empty.png", "temp_low.png", "temp_med.png", "temp_high.png",
                                   "temp_high.png"};

const CorvanStatusRobotReading::Kind TEMPERATURE = {"CorvanStatusRobotTemperature", "TemperatureTimer",
                                                    CorvanStatusRobotTemperature::LEVEL_HIGH, LEVEL_ICONS,
                                                    "temp_empty.png"};

const int NO_READING = OvQRobotData::NO_TEMPERATURE;
const QChar DEGREE_SIGN(0x00B0);

} // namespace

CorvanStatusRobotTemperature::CorvanStatusRobotTemperature(int robotId, QWidget *parent, bool followsCurrentRobot,
                                                           bool showsDetails)
  : CorvanStatusRobotReading(TEMPERATURE, parent, followsCurrentRobot, showsDetails),
    myTemperature(-1.0)
{
  startFollowing(robotId);
  adjustSize();
}

CorvanStatusRobotTemperature::~CorvanStatusRobotTemperature() = default;

double CorvanStatusRobotTemperature::getTemperature() const
{
  return myTemperature;
}

QString CorvanStatusRobotTemperature::toolTipText() const
{
  return tr(" %1%2C   ").arg(static_cast<int>(getTemperature())).arg(DEGREE_SIGN);
}

void CorvanStatusRobotTemperature::clearReading()
{
  myTemperature = 0.0;
}

bool CorvanStatusRobotTemperature::hasReading(OvQRobotData *data)
{
  if (!data->hasTemperature())
  {
    hide();
    return false;
  }
  // Brings the indicator back after an earlier robot without a temperature had it hidden.
  show();
  return true;
}

void CorvanStatusRobotTemperature::refresh()
{
  OvQRobotData *data = robotData();
  if (data == nullptr)
    return;
  const int degrees = data->getTemperature();
  if (degrees == myTemperature)
    return;
  myTemperature = degrees;
  const int high = data->getHighTemperature();
  const int shutdown = data->getShutdownTemperature();
  showValueText(degrees == NO_READING ? QStringLiteral("     ") : tr(" %1%2C").arg(degrees).arg(DEGREE_SIGN));

  int mid = NO_READING;
  // The middle threshold lies halfway, with the half truncated: high 60 and shutdown 75 give 60 +
  // 7 = 67.
  if (high != NO_READING && shutdown != NO_READING)
    mid = high + static_cast<int>((shutdown - high) * 0.5f);
  int level = LEVEL_LOW;
  // Tested from the highest threshold down, so the first match wins. With high 60 and shutdown 80,
  // mid is 70: 59 is low, 60 medium, 70 high and 80 shutdown. A missing threshold skips its test.
  if (degrees == NO_READING)
    level = LEVEL_NONE;
  else if (shutdown != NO_READING && degrees >= shutdown)
    level = LEVEL_SHUTDOWN;
  else if (mid != NO_READING && degrees >= mid)
    level = LEVEL_HIGH;
  else if (high != NO_READING && degrees >= high)
    level = LEVEL_MEDIUM;
  showLevel(level, data);
}

void CorvanStatusRobotTemperature::warnOfAlarm(CorvanMainWindow *mainWindow, OvQRobotData *data)
{
  // LEVEL_HIGH needs both thresholds, so a shutdown temperature was known when the level was
  // chosen.
  mainWindow->showHighTemperatureMessage(data->robotId(), data->getShutdownTemperature());
}
