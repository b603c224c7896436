/*
 * Builds a cross from two solid bars through the centre of the square that
 * OvQMapPoseSymbol::drawShape() has filled in the symbol colour.
 */
#include "OvQMapPoseCross.h"

#include "OvQMapPoseShapeDraw.h"
#include "OvQPoseData.h"

#include <QBrush>
#include <QPainter>

using OvQMapPoseShapeDraw::fillBar;
using OvQMapPoseShapeDraw::Square;

OvQMapPoseCross::OvQMapPoseCross(OvQPoseData *poseData, OvQMapItemUserPrefs *prefs, OvQMap *map,
                                 int layer)
  : OvQMapPoseSymbol(poseData, prefs, map, layer, false)
{
  connectSubject();
}

OvQMapPoseCross::~OvQMapPoseCross() = default;

QString OvQMapPoseCross::shapeId()
{
  return QStringLiteral("Cross");
}

void OvQMapPoseCross::drawSymbol(const Square &square, double, int, QPainter *painter)
{
  fillBar(painter, square.centeredBar(square.w, square.h3), color());
  fillBar(painter, square.centeredBar(square.w3, square.h), color());
  // Both bars run from edge to edge and cover parts of the square's border, so the outline comes
  // last to restore it.
  OvQMapPoseShapeDraw::drawSquareOutline(painter, square, mySymbolColor);
}

OvQMapCoordItem *OvQMapPoseCross::clone(OvQCoordDataSubject *subject)
{
  return OvQMapPoseShapeDraw::cloneShape(this, subject);
}
