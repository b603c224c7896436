#include "OvQMapPoseHBars.h"

#include "OvQAssert.h"
#include "OvQMapItemUserPrefs.h"
#include "OvQMapPoseShapeDraw.h"
#include "OvQPoseData.h"

#include <QBrush>
#include <QPainter>

using OvQMapPoseShapeDraw::fillBar;
using OvQMapPoseShapeDraw::Square;

OvQMapPoseHBars::OvQMapPoseHBars(OvQPoseData *poseData, OvQMapItemUserPrefs *prefs, OvQMap *map,
                                 int layer)
  : OvQMapPose(poseData, prefs, map, layer, false), mySymbolColor(Qt::white)
{
  connectSubject();
  OvQMapPoseHBars::handlePrefsChanged();
}

OvQMapPoseHBars::~OvQMapPoseHBars() = default;

QString OvQMapPoseHBars::shapeId()
{
  return QStringLiteral("HBars");
}

void OvQMapPoseHBars::drawShape(const OvQ::DoublePoint &point, double size, int pixelSize,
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
  fillBar(painter, QRect(square.x1, square.y1, square.w, square.h3), color());
  fillBar(painter, QRect(square.x1, square.y2 - square.h3, square.w, square.h3), color());
  OvQMapPoseShapeDraw::drawSquareOutline(painter, square, mySymbolColor);
}

OvQMapCoordItem *OvQMapPoseHBars::clone(OvQCoordDataSubject *subject)
{
  return OvQMapPoseShapeDraw::cloneShape(this, subject);
}

void OvQMapPoseHBars::handlePrefsChanged()
{
  OvQMapPose::handlePrefsChanged();
  if (OvQMapItemUserPrefs *up = userPrefs())
    mySymbolColor = up->getColor(OvQMapItemUserPrefs::TERTIARY_COLOR);
}
