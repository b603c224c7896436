/*
 * Fills the pose's square and then, for a pose that is large enough, has the shape's drawSymbol()
 * paint on top of it. The symbol colour is read again whenever handlePrefsChanged() runs.
 */
#include "OvQMapPoseSymbol.h"

#include "OvQAssert.h"
#include "OvQMapItemUserPrefs.h"

OvQMapPoseSymbol::OvQMapPoseSymbol(OvQPoseData *poseData, OvQMapItemUserPrefs *prefs, OvQMap *map,
                                   int layer, bool isSquareInItemColor)
  : OvQMapPose(poseData, prefs, map, layer, false), mySymbolColor(Qt::white),
    myIsSquareInItemColor(isSquareInItemColor)
{
  // The base constructor cannot reach this override, so without this call the symbol colour would
  // stay white until the preferences change.
  OvQMapPoseSymbol::handlePrefsChanged();
}

OvQMapPoseSymbol::~OvQMapPoseSymbol() = default;

void OvQMapPoseSymbol::drawShape(const OvQ::DoublePoint &point, double size, int pixelSize,
                                 QPainter *painter, int)
{
  if (!OVQ_ASSERT(painter != NULL))
    return;
  const bool isSimple = pixelSize <= simpleShapePixels();
  const QColor &itemColor = color();
  // With the flag set, a full-size pose gives false != true and takes the item colour; a small one
  // gives true != true and takes the symbol colour.
  const QColor &background = (isSimple != myIsSquareInItemColor) ? itemColor : mySymbolColor;
  const OvQMapPoseShapeDraw::Square square(point, size);
  OvQMapPoseShapeDraw::drawSquare(painter, square, background, myBrushStyle);
  if (!isSimple)
    drawSymbol(square, size, pixelSize, painter);
}

void OvQMapPoseSymbol::handlePrefsChanged()
{
  OvQMapPose::handlePrefsChanged();
  if (OvQMapItemUserPrefs *up = userPrefs())
    mySymbolColor = up->getColor(OvQMapItemUserPrefs::TERTIARY_COLOR);
}
