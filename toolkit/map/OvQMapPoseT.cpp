/*
 * Composes a T from a bar along the upper edge and a full-height stem, both over the square that
 * the base class has filled in the symbol colour.
 */
#include "OvQMapPoseT.h"

#include "OvQMapPoseShapeDraw.h"
#include "OvQPoseData.h"

#include <QBrush>
#include <QPainter>

using OvQMapPoseShapeDraw::fillBar;
using OvQMapPoseShapeDraw::Square;

OvQMapPoseT::OvQMapPoseT(OvQPoseData *poseData, OvQMapItemUserPrefs *prefs, OvQMap *map, int layer)
  : OvQMapPoseSymbol(poseData, prefs, map, layer, false)
{
  connectSubject();
}

OvQMapPoseT::~OvQMapPoseT() = default;

QString OvQMapPoseT::shapeId()
{
  return QStringLiteral("T");
}

void OvQMapPoseT::drawSymbol(const Square &square, double, int, QPainter *painter)
{
  fillBar(painter, QRect(square.x1, square.y2 - square.h3, square.w, square.h3), color());
  // The stem takes the middle third of the width: for x from 0 to 29, w3 is 10 and it covers 10 to
  // 19.
  fillBar(painter, square.centeredBar(square.w3, square.h), color());
  OvQMapPoseShapeDraw::drawSquareOutline(painter, square, mySymbolColor);
}

OvQMapCoordItem *OvQMapPoseT::clone(OvQCoordDataSubject *subject)
{
  return OvQMapPoseShapeDraw::cloneShape(this, subject);
}
