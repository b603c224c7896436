#include "OvQMapRobot.h"

#include "OvQAssert.h"
#include "OvQRobotData.h"

#include <algorithm>

namespace
{
const double DEFAULT_ROBOT_SIZE = 500.0;
/// Room around the robot's body for what is drawn beside it.
const double BOUNDING_MARGIN = 4.0;
} // namespace

OvQMapRobot::OvQMapRobot(OvQRobotData *robotData, OvQMapItemUserPrefs *prefs, OvQMap *map,
                         int layer) :
    OvQMapCoordItem(robotData, prefs, map, layer, false),
    myRobotWidth(DEFAULT_ROBOT_SIZE),
    myRobotLength(DEFAULT_ROBOT_SIZE),
    myFrontLength(DEFAULT_ROBOT_SIZE / 2),
    myRearLength(DEFAULT_ROBOT_SIZE / 2),
    myHeading(0.0)
{
  if (OVQ_ASSERT(robotData != NULL))
  {
    const int width = robotData->getRobotWidth();
    const int length = robotData->getRobotLength();
    if (width > 0 && length > 0)
    {
      myRobotWidth = width;
      myRobotLength = length;
      myFrontLength = robotData->getRobotLengthFront();
      myRearLength = robotData->getRobotLengthRear();
    }
  }
  computeBoundingRect();
  connectSubject();
}

OvQMapRobot::~OvQMapRobot() = default;

OvQRobotData *OvQMapRobot::robotData()
{
  return qobject_cast<OvQRobotData *>(subject());
}

double OvQMapRobot::robotWidth()
{
  return myRobotWidth;
}

double OvQMapRobot::robotLength()
{
  return myRobotLength;
}

double OvQMapRobot::frontLength()
{
  return myFrontLength;
}

double OvQMapRobot::rearLength()
{
  return myRearLength;
}

const OvQ::DoublePoint &OvQMapRobot::position()
{
  return myPosition;
}

double OvQMapRobot::heading()
{
  return myHeading;
}

OvQMapCoordItem *OvQMapRobot::clone(OvQCoordDataSubject *subject)
{
  OvQCoordDataSubject *cloneSubject = subject;
  if (cloneSubject == nullptr && this->subject() != nullptr)
    cloneSubject = this->subject()->clone();
  OvQRobotData *data = qobject_cast<OvQRobotData *>(cloneSubject);
  if (data == nullptr)
  {
    qDebug("OvQMapRobot::clone() given subject was not robot data");
    return nullptr;
  }
  OvQMapRobot *item = new OvQMapRobot(data, userPrefs(), nullptr, layer());
  copyStateTo(item);
  return item;
}

void OvQMapRobot::updateFromSubject()
{
  OvQRobotData *data = robotData();
  if (data != nullptr)
  {
    int x = 0;
    int y = 0;
    double th = 0.0;
    data->getPose(&x, &y, &th);
    myPosition.x = x;
    myPosition.y = y;
    myHeading = th;
  }
  // Whoever follows the robot reads the bounding rectangle on this signal,
  // before the caller recomputes it: it must show the new position already.
  computeBoundingRect();
  emit positionChanged();
}

void OvQMapRobot::computeBoundingRect()
{
  const double reach = std::max({myRobotWidth / 2, myFrontLength, myRearLength}) + 1;
  myBoundingRect.left = myPosition.x - reach - BOUNDING_MARGIN;
  myBoundingRect.top = myPosition.y - reach - BOUNDING_MARGIN;
  myBoundingRect.right = myPosition.x + reach + BOUNDING_MARGIN;
  myBoundingRect.bottom = myPosition.y + reach + BOUNDING_MARGIN;
}
