/*
 * Paints a pose as two vertical bars inside an outlined square, leaving the square's geometry, the
 * filling and the cloning to shared helpers.
 */
#include "OvQMapPoseVBars.h"

#include "OvQMapPoseShapeDraw.h"
#include "OvQPoseData.h"

#include <QBrush>
#include <QPainter>

using OvQMapPoseShapeDraw::fillBar;
using OvQMapPoseShapeDraw::Square;

OvQMapPoseVBars::OvQMapPoseVBars(OvQPoseData *poseData, OvQMapItemUserPrefs *prefs, OvQMap *map,
                                 int layer)
  : OvQMapPoseSymbol(poseData, prefs, map, layer, false)
{
  connectSubject();
}

OvQMapPoseVBars::~OvQMapPoseVBars() = default;

QString OvQMapPoseVBars::shapeId()
{
  return QStringLiteral("VBars");
}

void OvQMapPoseVBars::drawSymbol(const Square &square, double, int, QPainter *painter)
{
  fillBar(painter, QRect(square.x1, square.y1, square.w3, square.h), color());
  // The right edge x2 is inclusive, hence the + 1: with x2 = 11 and w3 = 4 the bar starts at 8 and
  // covers 8 to 11.
  fillBar(painter, QRect(square.x2 - square.w3 + 1, square.y1, square.w3, square.h), color());
  OvQMapPoseShapeDraw::drawSquareOutline(painter, square, mySymbolColor);
}

OvQMapCoordItem *OvQMapPoseVBars::clone(OvQCoordDataSubject *subject)
{
  return OvQMapPoseShapeDraw::cloneShape(this, subject);
}
