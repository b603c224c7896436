/*
 * Fills a triangle standing on the whole lower edge of the square that the base class has filled
 * in the symbol colour, then redraws the square's outline over it.
 */
#include "OvQMapPoseTriangle.h"

#include "OvQMapPoseShapeDraw.h"
#include "OvQPoseData.h"

#include <QBrush>
#include <QPainter>
#include <QPolygon>

using OvQMapPoseShapeDraw::Square;

OvQMapPoseTriangle::OvQMapPoseTriangle(OvQPoseData *poseData, OvQMapItemUserPrefs *prefs,
                                       OvQMap *map, int layer)
  : OvQMapPoseSymbol(poseData, prefs, map, layer, false)
{
  connectSubject();
}

OvQMapPoseTriangle::~OvQMapPoseTriangle() = default;

QString OvQMapPoseTriangle::shapeId()
{
  return QStringLiteral("Triangle");
}

void OvQMapPoseTriangle::drawSymbol(const Square &square, double, int, QPainter *painter)
{
  QPolygon triangle;
  // As y points upward, y1 is the lower edge and y2 the upper one. With x from 0 to 29, w is 30
  // and the apex lies at x = 15.
  triangle << QPoint(square.x2, square.y1)
           << QPoint(static_cast<int>(square.x1 + square.w * 0.5), square.y2)
           << QPoint(square.x1, square.y1);
  painter->setPen(Qt::NoPen);
  painter->setBrush(QBrush(color(), Qt::SolidPattern));
  painter->drawPolygon(triangle);
  OvQMapPoseShapeDraw::drawSquareOutline(painter, square, mySymbolColor);
}

OvQMapCoordItem *OvQMapPoseTriangle::clone(OvQCoordDataSubject *subject)
{
  return OvQMapPoseShapeDraw::cloneShape(this, subject);
}
