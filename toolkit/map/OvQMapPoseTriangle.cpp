#include "OvQMapPoseTriangle.h"

#include "OvQAssert.h"
#include "OvQMapItemUserPrefs.h"
#include "OvQMapPoseShapeDraw.h"
#include "OvQPoseData.h"

#include <QBrush>
#include <QPainter>
#include <QPolygon>

using OvQMapPoseShapeDraw::Square;

OvQMapPoseTriangle::OvQMapPoseTriangle(OvQPoseData *poseData, OvQMapItemUserPrefs *prefs,
                                       OvQMap *map, int layer)
  : OvQMapPose(poseData, prefs, map, layer, false), mySymbolColor(Qt::white)
{
  connectSubject();
  OvQMapPoseTriangle::handlePrefsChanged();
}

OvQMapPoseTriangle::~OvQMapPoseTriangle() = default;

QString OvQMapPoseTriangle::shapeId()
{
  return QStringLiteral("Triangle");
}

void OvQMapPoseTriangle::drawShape(const OvQ::DoublePoint &point, double size, int pixelSize,
                                   QPainter *painter, int)
{
  if (!OVQ_ASSERT(painter != NULL))
    return;
  // A small pose is a plain square in the accent colour.
  const bool isSimple = pixelSize <= simpleShapePixels();
  const QColor background = isSimple ? color() : mySymbolColor;
  const Square square(point, size);
  OvQMapPoseShapeDraw::drawSquare(painter, square, background, myBrushStyle);
  if (isSimple)
    return;
  QPolygon triangle;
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

void OvQMapPoseTriangle::handlePrefsChanged()
{
  OvQMapPose::handlePrefsChanged();
  if (OvQMapItemUserPrefs *up = userPrefs())
    mySymbolColor = up->getColor(OvQMapItemUserPrefs::TERTIARY_COLOR);
}
