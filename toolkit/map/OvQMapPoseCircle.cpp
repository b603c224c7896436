#include "OvQMapPoseCircle.h"

#include "OvQAssert.h"
#include "OvQMapItemUserPrefs.h"
#include "OvQMapPoseShapeDraw.h"
#include "OvQPoseData.h"

#include <QBrush>
#include <QPainter>

using OvQMapPoseShapeDraw::outlined;
using OvQMapPoseShapeDraw::pixelPen;
using OvQMapPoseShapeDraw::Square;

OvQMapPoseCircle::OvQMapPoseCircle(OvQPoseData *poseData, OvQMapItemUserPrefs *prefs, OvQMap *map,
                                   int layer)
  : OvQMapPose(poseData, prefs, map, layer, false), mySymbolColor(Qt::white)
{
  connectSubject();
  OvQMapPoseCircle::handlePrefsChanged();
}

OvQMapPoseCircle::~OvQMapPoseCircle() = default;

QString OvQMapPoseCircle::shapeId()
{
  return QStringLiteral("Circle");
}

void OvQMapPoseCircle::drawShape(const OvQ::DoublePoint &point, double size, int pixelSize,
                                 QPainter *painter, int)
{
  if (!OVQ_ASSERT(painter != NULL))
    return;
  // A small pose is a plain square in the accent colour.
  const bool isSimple = pixelSize <= simpleShapePixels();
  const QColor background = isSimple ? mySymbolColor : color();
  const Square square(point, size);
  OvQMapPoseShapeDraw::drawSquare(painter, square, background, myBrushStyle);
  if (isSimple)
    return;
  // The ring, and a disc half as wide.
  painter->setPen(pixelPen(mySymbolColor, 1));
  painter->setBrush(Qt::NoBrush);
  painter->drawEllipse(outlined(square.rect));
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

void OvQMapPoseCircle::handlePrefsChanged()
{
  OvQMapPose::handlePrefsChanged();
  if (OvQMapItemUserPrefs *up = userPrefs())
    mySymbolColor = up->getColor(OvQMapItemUserPrefs::TERTIARY_COLOR);
}
