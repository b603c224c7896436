/*
 * Paints a ring with a disc inside it over the square that OvQMapPoseSymbol::drawShape() has
 * already filled. The constructor passes true to the base so that this square takes the item
 * colour and the symbol colour is left for the ring.
 */
#include "OvQMapPoseCircle.h"

#include "OvQMapPoseShapeDraw.h"
#include "OvQPoseData.h"

#include <QBrush>
#include <QPainter>

using OvQMapPoseShapeDraw::outlined;
using OvQMapPoseShapeDraw::pixelPen;
using OvQMapPoseShapeDraw::Square;

OvQMapPoseCircle::OvQMapPoseCircle(OvQPoseData *poseData, OvQMapItemUserPrefs *prefs, OvQMap *map,
                                   int layer)
  : OvQMapPoseSymbol(poseData, prefs, map, layer, true)
{
  connectSubject();
}

OvQMapPoseCircle::~OvQMapPoseCircle() = default;

QString OvQMapPoseCircle::shapeId()
{
  return QStringLiteral("Circle");
}

void OvQMapPoseCircle::drawSymbol(const Square &square, double size, int, QPainter *painter)
{
  // The ring, and a disc half as wide.
  painter->setPen(pixelPen(mySymbolColor, 1));
  painter->setBrush(Qt::NoBrush);
  painter->drawEllipse(outlined(square.rect));
  // The margin is a quarter of the side, cut to an integer: size 20 gives 5 on each side and a
  // disc 10 wide.
  const int margin = static_cast<int>(size * 0.25);
  painter->setBrush(QBrush(mySymbolColor, Qt::SolidPattern));
  painter->drawEllipse(outlined(square.rect.adjusted(margin, margin, -margin, -margin)));
}

OvQMapCoordItem *OvQMapPoseCircle::clone(OvQCoordDataSubject *subject)
{
  return OvQMapPoseShapeDraw::cloneShape(this, subject);
}

int OvQMapPoseCircle::simpleShapePixels()
{
  return 5;
}

int OvQMapPoseCircle::thickLinePixels()
{
  return 12;
}
