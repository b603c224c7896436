/*
 * Draws a robot's camera as a T-shaped pointer that starts at the position of the robot's map item
 * and is turned by the camera's pan. The base class's data handlers call updateFromSubject(),
 * which stores the pan, and then computeBoundingRect(), which finds and remembers the robot item.
 * draw() does no lookup of its own, so nothing appears until a recomputation has found the robot.
 * Position, size and heading are read from the robot at paint time, while the pan is the last one
 * stored.
 */
#include "OvQMapCamera.h"

#include "OvQAssert.h"
#include "OvQCameraData.h"
#include "OvQMap.h"
#include "OvQMapItemUserPrefs.h"
#include "OvQMapRobot.h"
#include "OvQMapView.h"
#include "OvQRobotData.h"

#include <QBrush>
#include <QPainter>
#include <QPen>
#include <QTransform>

OvQMapCamera::OvQMapCamera(OvQCameraData *cameraData, OvQMapItemUserPrefs *prefs, OvQMap *map,
                           int layer) :
    OvQMapCoordItem(cameraData, prefs, map, layer, false),
    myCameraData(cameraData),
    myPan(0.0)
{
  OVQ_ASSERT(cameraData != NULL);
  // Done here and not in the base constructor: for data that is already initialized this runs
  // updateFromSubject() and computeBoundingRect() at once, and only from this body on do those
  // virtual calls reach the camera's versions.
  connectSubject();
  OvQMapCoordItem::handlePrefsChanged();
}

OvQMapCamera::~OvQMapCamera() = default;

OvQCameraData *OvQMapCamera::cameraData()
{
  return myCameraData;
}

OvQMapRobot *OvQMapCamera::robotItem() const
{
  return myRobotItem;
}

void OvQMapCamera::updateFromSubject()
{
  if (myCameraData != nullptr)
    myPan = myCameraData->getPan();
}

void OvQMapCamera::computeBoundingRect()
{
  // A robot item taken off the map no longer places the camera; the one on
  // the map now (if any) is looked up again.
  if (myRobotItem != nullptr && myRobotItem->map() != map())
    myRobotItem = nullptr;
  // The lookup is repeated at each recomputation until it succeeds, so a robot item added after
  // the camera is picked up with the next data change.
  if (myRobotItem == nullptr && map() != nullptr && map()->mapData() != nullptr &&
      myCameraData != nullptr)
    myRobotItem = map()->findRobotItem(myCameraData->robotId());
  if (myRobotItem == nullptr)
    myBoundingRect = OvQ::DoubleRect();
  else
    myBoundingRect = myRobotItem->boundingRect();
}

void OvQMapCamera::draw(OvQMapView *view, const OvQ::DoubleRect &, QPainter *painter, int)
{
  if (myCameraData == nullptr || !myCameraData->isDataCurrent())
    return;
  OvQMapRobot *robot = myRobotItem;
  if (robot == nullptr || robot->map() != map())
    return;
  OvQRobotData *robotData = robot->robotData();
  if (robotData == nullptr)
    return;

  painter->setPen(Qt::NoPen);
  painter->setBrush(QBrush(color(), Qt::SolidPattern));

  const OvQ::DoublePoint screen = view->worldToScreen(robot->position());
  const double zoom = view->zoom();
  const double width = robot->robotWidth() * zoom;
  const double length = robot->robotLength() * zoom;
  const double front = robot->frontLength() * zoom;
  const double minPixels = robot->minDetailPixels();
  if (length < minPixels)
    return;

  // With a minimum of 10 pixels, a robot 10 to just under 40 pixels long gets a 1-pixel pen, and
  // one of 40 or more gets 2.
  const int penWidth = length >= 4 * minPixels ? 2 : 1;
  // The shapes below point up the screen (negative y) and Qt turns clockwise, so in an unrotated
  // view heading 0 gives 90 degrees, pointing right, and heading 90 gives 0, pointing up.
  const double robotDegrees = view->degreesRotated() + 90 - robotData->th();

  painter->save();
  QTransform cameraMatrix;
  cameraMatrix.translate(screen.x, screen.y);
  cameraMatrix.rotate(robotDegrees + myPan);
  painter->setWorldTransform(cameraMatrix);
  painter->setPen(QPen(color(), penWidth, Qt::SolidLine));
  painter->setBrush(QBrush(color()));
  // A robot 40 pixels wide gives half 21 and stem 14: the stem runs from 0 to -14 and the bar
  // crosses at -13, from -7 to 7.
  const double half = width / 2 + 1;
  const double stem = 2 * half / 3;
  painter->drawLine(0, 0, 0, static_cast<int>(-stem));
  painter->drawLine(static_cast<int>(-half / 3), static_cast<int>(1 - stem),
                    static_cast<int>(half / 3), static_cast<int>(1 - stem));
  painter->restore();

  // The robot's heading line again, over the camera's pointer.
  painter->save();
  QTransform robotMatrix;
  robotMatrix.translate(screen.x, screen.y);
  robotMatrix.rotate(robotDegrees);
  painter->setWorldTransform(robotMatrix);
  OvQMapItemUserPrefs *robotPrefs = robot->userPrefs();
  const QColor headingColor = robotPrefs != nullptr
                                  ? robotPrefs->getColor(OvQMapItemUserPrefs::SECONDARY_COLOR)
                                  : QColor(Qt::black);
  painter->setPen(QPen(headingColor, penWidth, Qt::SolidLine));
  painter->drawLine(0, 0, 0, static_cast<int>(-front));
  painter->restore();
}

OvQMapCoordItem *OvQMapCamera::clone(OvQCoordDataSubject *subject)
{
  OvQCoordDataSubject *data = subject;
  if (data == nullptr && this->subject() != nullptr)
    data = this->subject()->clone();
  OvQCameraData *cameraData = qobject_cast<OvQCameraData *>(data);
  if (cameraData == nullptr)
  {
    qDebug("OvQMapCamera::clone() given subject was not camera data");
    if (data != subject)
      delete data; // a copy of our own that nobody else has seen
    return nullptr;
  }
  OvQMapCamera *item = new OvQMapCamera(cameraData, userPrefs(), nullptr, layer());
  copyStateTo(item);
  // The constructor has connected the subject already; connectSubject() drops the item's old
  // connections first, so this second call doubles none.
  item->connectSubject();
  return item;
}

void OvQMapCamera::drawShape(const OvQ::DoublePoint &point, double size, int, QPainter *painter,
                             int)
{
  painter->setPen(QPen(color(), 2, Qt::SolidLine));
  painter->setBrush(QBrush(color()));
  const double half = size / 2;
  const double quarter = size / 4;
  // For size 16 the stem runs from 4 above the point to 4 below it, with the bar at its lower end.
  const double barY = point.y + half - quarter;
  painter->drawLine(static_cast<int>(point.x), static_cast<int>(point.y - quarter),
                    static_cast<int>(point.x), static_cast<int>(barY));
  painter->drawLine(static_cast<int>(point.x - half / 2), static_cast<int>(barY),
                    static_cast<int>(point.x + half / 2 + 1), static_cast<int>(barY));
}
