/*
 * Lays two horizontal bars over the square that the base class has filled in the symbol colour,
 * which stays visible as the band between them.
 */
#include "OvQMapPoseHBars.h"

#include "OvQMapPoseShapeDraw.h"
#include "OvQPoseData.h"

#include <QBrush>
#include <QPainter>

using OvQMapPoseShapeDraw::fillBar;
using OvQMapPoseShapeDraw::Square;

OvQMapPoseHBars::OvQMapPoseHBars(OvQPoseData *poseData, OvQMapItemUserPrefs *prefs, OvQMap *map,
                                 int layer)
  : OvQMapPoseSymbol(poseData, prefs, map, layer, false)
{
  connectSubject();
}

OvQMapPoseHBars::~OvQMapPoseHBars() = default;

QString OvQMapPoseHBars::shapeId()
{
  return QStringLiteral("HBars");
}

void OvQMapPoseHBars::drawSymbol(const Square &square, double, int, QPainter *painter)
{
  fillBar(painter, QRect(square.x1, square.y1, square.w, square.h3), color());
  // The bar's upper edge falls on y2, the line that the outline follows: with y2 = 29 and h3 = 10
  // it spans 19 to 29.
  fillBar(painter, QRect(square.x1, square.y2 - square.h3, square.w, square.h3), color());
  OvQMapPoseShapeDraw::drawSquareOutline(painter, square, mySymbolColor);
}

OvQMapCoordItem *OvQMapPoseHBars::clone(OvQCoordDataSubject *subject)
{
  return OvQMapPoseShapeDraw::cloneShape(this, subject);
}
