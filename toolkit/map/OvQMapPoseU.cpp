/*
 * Joins two full-height sides and a bottom bar into a U over the square that the base class has
 * filled; the gap between the sides keeps the symbol colour.
 */
#include "OvQMapPoseU.h"

#include "OvQMapPoseShapeDraw.h"
#include "OvQPoseData.h"

#include <QBrush>
#include <QPainter>

using OvQMapPoseShapeDraw::fillBar;
using OvQMapPoseShapeDraw::Square;

OvQMapPoseU::OvQMapPoseU(OvQPoseData *poseData, OvQMapItemUserPrefs *prefs, OvQMap *map, int layer)
  : OvQMapPoseSymbol(poseData, prefs, map, layer, false)
{
  connectSubject();
}

OvQMapPoseU::~OvQMapPoseU() = default;

QString OvQMapPoseU::shapeId()
{
  return QStringLiteral("U");
}

void OvQMapPoseU::drawSymbol(const Square &square, double, int, QPainter *painter)
{
  fillBar(painter, QRect(square.x1, square.y1, square.w3, square.h), color());
  // The + 1 is needed because x2 itself belongs to the square: with x2 = 29 and w3 = 10 the bar
  // covers 20 to 29.
  fillBar(painter, QRect(square.x2 - square.w3 + 1, square.y1, square.w3, square.h), color());
  fillBar(painter, QRect(square.x1, square.y1, square.w, square.h3), color());
  OvQMapPoseShapeDraw::drawSquareOutline(painter, square, mySymbolColor);
}

OvQMapCoordItem *OvQMapPoseU::clone(OvQCoordDataSubject *subject)
{
  return OvQMapPoseShapeDraw::cloneShape(this, subject);
}
