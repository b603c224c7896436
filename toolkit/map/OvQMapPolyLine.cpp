/*
 * Paints the points as one polyline, on request with a leading line from the robot item to the
 * first point. draw() finds the robot item and keeps it in myRobotItem, which
 * computeBoundingRect() reads to take in the robot. The pen width from the preferences sets both
 * the line and the margin.
 */
#include "OvQMapPolyLine.h"

#include "OvQMapItemUserPrefs.h"
#include "OvQMapRobot.h"

#include <QLine>
#include <QPainter>
#include <QPen>

namespace
{
const int DEFAULT_PEN_WIDTH = 2;
/// Room around the line besides its width, in millimetres.
const double POLY_LINE_BOUNDING_MARGIN = 50.0;
} // namespace

OvQMapPolyLine::OvQMapPolyLine(OvQCoordDataSubject *subject, OvQMapItemUserPrefs *prefs,
                               OvQMap *map, int layer)
  : OvQMapPolyItem(subject, prefs, map, layer, true),
    myConnectsToRobot(false),
    myPenWidth(DEFAULT_PEN_WIDTH)
{
  connectSubject();
  // The width exists only in this class, so the base constructor could not read it from the
  // preferences.
  OvQMapPolyLine::handlePrefsChanged();
}

OvQMapPolyLine::~OvQMapPolyLine() = default;

void OvQMapPolyLine::draw(OvQMapView *view, const OvQ::DoubleRect &, QPainter *painter, int)
{
  if (!isSubjectCurrent())
    return;
  // The lookup is repeated on each draw until it finds an item. The QPointer turns null when the
  // robot item is destroyed, and the search then starts anew.
  if (myConnectsToRobot && myRobotItem.isNull())
    myRobotItem = findRobotItem(view);

  painter->setPen(linePen(myPenWidth));
  if (myConnectsToRobot && !myRobotItem.isNull() && !myPoints.isEmpty())
  {
    const OvQ::DoublePoint &position = myRobotItem->position();
    // QLine takes integers, so the position is truncated: 1200.7 becomes 1200.
    painter->drawLine(QLine(QPoint(static_cast<int>(position.x), static_cast<int>(position.y)),
                            myPoints.first()));
  }
  if (!myPoints.isEmpty())
    painter->drawPolyline(myPoints);
}

void OvQMapPolyLine::computeBoundingRect()
{
  computeBoundingRectWithMargin(myPenWidth + POLY_LINE_BOUNDING_MARGIN);
  // An empty line stays empty, robot or not.
  if (myConnectsToRobot && !myRobotItem.isNull() && !myPoints.isEmpty())
    myBoundingRect = OvQ::unionRect(myBoundingRect, myRobotItem->boundingRect());
}

OvQMapCoordItem *OvQMapPolyLine::clone(OvQCoordDataSubject *subject)
{
  OvQMapPolyLine *item = cloneAs<OvQMapPolyLine>(subject);
  // cloneAs() may return null. The pen width needs no copy, since the clone's constructor reads it
  // from the same preferences.
  if (item != nullptr)
    item->setConnectsToRobot(myConnectsToRobot);
  return item;
}

void OvQMapPolyLine::drawShape(const OvQ::DoublePoint &point, double size, int, QPainter *painter,
                               int)
{
  painter->setPen(linePen(myPenWidth));
  // Halved and truncated once, then used on both sides: size 21 gives 10 each way.
  const int half = static_cast<int>(size * 0.5);
  painter->drawLine(QLine(static_cast<int>(point.x - half), static_cast<int>(point.y),
                          static_cast<int>(point.x + half), static_cast<int>(point.y)));
}

bool OvQMapPolyLine::connectsToRobot()
{
  return myConnectsToRobot;
}

void OvQMapPolyLine::setConnectsToRobot(bool isConnected)
{
  myConnectsToRobot = isConnected;
}

int OvQMapPolyLine::penWidth() const
{
  return myPenWidth;
}

void OvQMapPolyLine::handlePrefsChanged()
{
  OvQMapCoordItem::handlePrefsChanged();
  OvQMapItemUserPrefs *prefs = userPrefs();
  if (prefs != nullptr)
    myPenWidth = prefs->getDimension();
}
