/*
 * Paints a pose as two crossing diagonals and picks their pen width from the pixel size and from
 * whether the pose has a heading.
 */
#include "OvQMapPoseX.h"

#include "OvQMapPoseShapeDraw.h"
#include "OvQPoseData.h"

#include <QBrush>
#include <QPainter>

using OvQMapPoseShapeDraw::pixelPen;
using OvQMapPoseShapeDraw::Square;

OvQMapPoseX::OvQMapPoseX(OvQPoseData *poseData, OvQMapItemUserPrefs *prefs, OvQMap *map, int layer)
  : OvQMapPoseSymbol(poseData, prefs, map, layer, true)
{
  connectSubject();
}

OvQMapPoseX::~OvQMapPoseX() = default;

QString OvQMapPoseX::shapeId()
{
  return QStringLiteral("X");
}

void OvQMapPoseX::drawSymbol(const Square &square, double, int pixelSize, QPainter *painter)
{
  // Thicker for a large pose without a heading, whose X has no heading line
  // beside it.
  OvQPoseData *pose = poseData();
  // The limit is exclusive: at 12 pixels the X is still 1 wide, at 13 it is 2 wide if the pose has
  // no heading. The null test must come before hasHeading(); an item without pose data gets the
  // thin pen.
  const bool isThick = pixelSize > thickLinePixels() && pose != nullptr && !pose->hasHeading();
  painter->setPen(pixelPen(mySymbolColor, isThick ? 2 : 1));
  painter->setBrush(Qt::NoBrush);
  painter->drawLine(square.x1, square.y2, square.x2, square.y1);
  painter->drawLine(square.x1, square.y1, square.x2, square.y2);
}

OvQMapCoordItem *OvQMapPoseX::clone(OvQCoordDataSubject *subject)
{
  return OvQMapPoseShapeDraw::cloneShape(this, subject);
}

int OvQMapPoseX::simpleShapePixels()
{
  return 5;
}

int OvQMapPoseX::thickLinePixels()
{
  return 12;
}
