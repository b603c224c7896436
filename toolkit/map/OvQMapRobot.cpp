/*
 * Draws a robot's body and heading line at the pose read from its data, and keeps a bounding
 * rectangle in world units around it. The constructor takes name, subtype and size from the data
 * once; position and heading are read again by updateFromSubject(), which recomputes the rectangle
 * before it emits positionChanged(). paint() wraps draw() to swap in grey shades for a disabled
 * robot. Whatever changes the size or position has to call computeBoundingRect() afterwards, as
 * the setters here do.
 */
#include "OvQMapRobot.h"

#include "OvQAssert.h"
#include "OvQMapItemUserPrefs.h"
#include "OvQMapView.h"
#include "OvQRobotData.h"
#include "OvQRobotToolkit.h"

#include <QBrush>
#include <QPainter>
#include <QPen>
#include <QTransform>

#include <algorithm>

namespace
{
const double DEFAULT_ROBOT_SIZE = 500.0;
/// Room around the robot's body for the pen.
const double ROBOT_BOUNDING_MARGIN = 4.0;
/// A rectangular body shorter than this on the screen has plain corners.
const double MIN_ROUNDED_PIXELS = 15.0;
/// Roundness of the corners of a rectangular body, in percent.
const double CORNER_ROUNDNESS = 75.0;
} // namespace

OvQMapRobot::OvQMapRobot(OvQRobotData *robotData, OvQMapItemUserPrefs *prefs, OvQMap *map,
                         int layer) :
    OvQMapPose(robotData, prefs, map, layer, false),
    myBodyShape(BODY_ELLIPSE),
    myRobotWidth(DEFAULT_ROBOT_SIZE),
    myRobotLength(DEFAULT_ROBOT_SIZE),
    myFrontLength(DEFAULT_ROBOT_SIZE / 2),
    myRearLength(DEFAULT_ROBOT_SIZE / 2),
    myAreDisabledColorsValid(false)
{
  if (OVQ_ASSERT(robotData != NULL))
  {
    mySubtype = robotData->getRobotSubType();
    OvQRobotToolkit *toolkit = OvQRobotToolkit::getIt(robotData->robotId());
    if (toolkit != nullptr)
      myRobotName = toolkit->robotName();
    const int width = robotData->getRobotWidth();
    const int length = robotData->getRobotLength();
    // The size is taken over only when width and length are both known, so that the four measures
    // come from one source; otherwise all of them keep the defaults, 500 by 500 with 250 to the
    // front and rear.
    if (width > 0 && length > 0)
    {
      myRobotWidth = width;
      myRobotLength = length;
      myFrontLength = robotData->getRobotLengthFront();
      myRearLength = robotData->getRobotLengthRear();
    }
  }
  // Has to follow the size assignments above, from which the rectangle is derived.
  computeBoundingRect();
  connectSubject();
  OvQMapPose::handlePrefsChanged();
}

OvQMapRobot::~OvQMapRobot() = default;

void OvQMapRobot::paint(OvQMapView *view, const OvQ::DoubleRect &rect, QPainter *painter,
                        int detailLevel)
{
  // myColor holds a grey shade only while draw() runs; without putting the saved colour back, the
  // robot would stay grey after being enabled again.
  const QColor savedColor = myColor;
  if (!isEnabled())
  {
    // The shades are derived from the normal colour, so this has to happen before myColor is
    // overwritten below. They are kept until setColor() clears the flag.
    if (!myAreDisabledColorsValid)
    {
      myDisabledColor = disabledColor(myColor);
      myDisabledHighlightedColor = lighterColor(myDisabledColor);
      myAreDisabledColorsValid = true;
    }
    myColor = isHighlighted() ? myDisabledHighlightedColor : myDisabledColor;
  }
  draw(view, rect, painter, detailLevel);
  myColor = savedColor;
}

void OvQMapRobot::draw(OvQMapView *view, const OvQ::DoubleRect &, QPainter *painter, int)
{
  OvQCoordDataSubject *data = subject();
  if (data == nullptr || !data->isDataCurrent())
    return;

  painter->setBrush(QBrush(color(), Qt::SolidPattern));
  painter->setPen(Qt::NoPen);
  painter->save();

  const OvQ::DoublePoint screen = view->worldToScreen(myPosition);
  const double zoom = view->zoom();
  const double width = myRobotWidth * zoom;
  const double length = myRobotLength * zoom;
  const double front = myFrontLength * zoom;

  // In this frame the robot's front points toward negative y.
  QTransform matrix;
  // The rotation acts on the body first and the translation then moves it to its screen position.
  // In an unturned view a heading of 90 gives no rotation and the front points up the screen; a
  // heading of 0 gives 90 degrees clockwise and the front points right.
  matrix.translate(screen.x, screen.y);
  matrix.rotate(view->degreesRotated() + 90 - myHeading);
  // Replaces the painter's world transform instead of adding to it, so the numbers below are plain
  // screen pixels; restore() brings the former one back.
  painter->setWorldTransform(matrix);

  // The origin is the robot's position, not the middle of the body: the rectangle starts front
  // pixels ahead of it and extends length pixels back. With the default size and a zoom of 0.1 it
  // is 50 by 50, starting at (-25, -25).
  const QRect body(static_cast<int>(-width / 2), static_cast<int>(-front),
                   static_cast<int>(width), static_cast<int>(length));
  if (myBodyShape == BODY_ELLIPSE)
    painter->drawEllipse(body);
  else if (myBodyShape == BODY_RECTANGLE)
  {
    if (length < MIN_ROUNDED_PIXELS)
      painter->drawRect(body);
    else
      painter->drawRoundedRect(body, CORNER_ROUNDNESS, CORNER_ROUNDNESS, Qt::RelativeSize);
  }

  if (length >= myMinHeadingPixels)
  {
    const int penWidth = length >= 2 * myMinHeadingPixels ? 2 : 1;
    painter->setPen(QPen(mySecondaryColor, penWidth, Qt::SolidLine));
    painter->drawLine(0, 0, 0, static_cast<int>(-front));
  }
  painter->restore();
}

void OvQMapRobot::computeBoundingRect()
{
  // The heading does not enter, so a robot turning on the spot keeps its rectangle. With the
  // default size reach is 251, and the bounding rectangle extends 255 to each side of the
  // position.
  const double reach = std::max({myRobotWidth / 2, myFrontLength, myRearLength}) + 1;
  myShapeRect.left = myPosition.x - reach;
  myShapeRect.top = myPosition.y - reach;
  myShapeRect.right = myPosition.x + reach;
  myShapeRect.bottom = myPosition.y + reach;
  myBoundingRect.left = myShapeRect.left - ROBOT_BOUNDING_MARGIN;
  myBoundingRect.top = myShapeRect.top - ROBOT_BOUNDING_MARGIN;
  myBoundingRect.right = myShapeRect.right + ROBOT_BOUNDING_MARGIN;
  myBoundingRect.bottom = myShapeRect.bottom + ROBOT_BOUNDING_MARGIN;
}

bool OvQMapRobot::drawOnTop()
{
  return false;
}

void OvQMapRobot::setColor(const QColor &color)
{
  myAreDisabledColorsValid = false;
  OvQMapPose::setColor(color);
}

bool OvQMapRobot::hasToolTipText()
{
  // A subtype alone does not count as text.
  return !myRobotName.isEmpty();
}

bool OvQMapRobot::wantsToolTip()
{
  return true;
}

QString OvQMapRobot::toolTipText()
{
  // The text is kept once built, so code that changes the name or subtype later also has to reset
  // it to a null QString; an empty but non-null string would be taken as finished text.
  if (myRobotToolTipText.isNull())
  {
    if (mySubtype.isEmpty())
      myRobotToolTipText = myRobotName;
    else
      myRobotToolTipText = tr("%1\n(%2)").arg(myRobotName, mySubtype);
  }
  return myRobotToolTipText;
}

OvQMapCoordItem *OvQMapRobot::clone(OvQCoordDataSubject *subject)
{
  OvQCoordDataSubject *data = subject;
  // From here on, data differing from subject means that the copy was made in this call and has to
  // be deleted if it cannot be used.
  if (data == nullptr && this->subject() != nullptr)
    data = this->subject()->clone();
  OvQRobotData *robotData = qobject_cast<OvQRobotData *>(data);
  if (robotData == nullptr)
  {
    qDebug("OvQMapRobot::clone() given subject was not robot data");
    if (data != subject)
      delete data; // a copy of our own that nobody else has seen
    // Callers have to check for null, unlike with the clone() of the rect items, which return an
    // item even without data.
    return nullptr;
  }
  OvQMapRobot *item = new OvQMapRobot(robotData, userPrefs(), nullptr, layer());
  copyStateTo(item);
  item->connectSubject();
  return item;
}

void OvQMapRobot::drawShape(const OvQ::DoublePoint &point, double size, int, QPainter *painter,
                            int)
{
  painter->setPen(Qt::NoPen);
  painter->setBrush(QBrush(color(), static_cast<Qt::BrushStyle>(myBrushStyle)));
  const OvQ::DoubleRect square = OvQ::squareAround(point, size);
  painter->drawEllipse(OvQ::toRect(square));
  painter->setPen(QPen(mySecondaryColor, 2, Qt::SolidLine));
  painter->drawLine(static_cast<int>(point.x), static_cast<int>(point.y),
                    static_cast<int>(point.x), static_cast<int>(point.y + size / 2));
}

void OvQMapRobot::handleDataInitialized()
{
  OvQCoordDataSubject *data = subject();
  if (data == nullptr)
    return;
  // Disconnected first so that the setup runs for one initialization only. The present state is
  // then read directly, since the connection made at the end reports only later changes.
  disconnect(data, SIGNAL(initialized()), this, SLOT(handleDataInitialized()));
  updateFromSubject();
  computeBoundingRect();
  data->connectDataChanged(this, SLOT(handleDataChanged()));
}

void OvQMapRobot::updateFromSubject()
{
  OvQMapPose::updateFromSubject();
  // Whoever follows the robot reads the bounding rectangle on this signal,
  // before the caller recomputes it: it must show the new position already.
  computeBoundingRect();
  emit positionChanged();
}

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

int OvQMapRobot::bodyShape()
{
  return myBodyShape;
}

const OvQ::DoublePoint &OvQMapRobot::position()
{
  return myPosition;
}

double OvQMapRobot::minDetailPixels()
{
  return myMinHeadingPixels;
}

void OvQMapRobot::setRobotWidth(double w)
{
  // Zero, negative and NaN widths all fail this test and leave the item as it was.
  if (!OVQ_ASSERT(w > 0))
    return;
  // Passes on the old rectangle while it still exists; after computeBoundingRect() the area
  // covered by the old size would no longer be known.
  addDrawnRect(boundingRect());
  myRobotWidth = w;
  computeBoundingRect();
}

void OvQMapRobot::setRobotLength(double len)
{
  if (!OVQ_ASSERT(len > 0))
    return;
  addDrawnRect(boundingRect());
  // The heading line keeps its length, because draw() takes it from myFrontLength.
  myRobotLength = len;
  computeBoundingRect();
}

void OvQMapRobot::setBodyShape(int bodyShape)
{
  // Needs no new bounding rectangle, since the shape plays no part in it.
  myBodyShape = bodyShape;
}

double OvQMapRobot::heading()
{
  return myHeading;
}
