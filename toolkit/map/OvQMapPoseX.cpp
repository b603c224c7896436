#include "OvQMapPoseX.h"

#include "OvQAssert.h"
#include "OvQMapItemUserPrefs.h"
#include "OvQMapPoseShapeDraw.h"
#include "OvQPoseData.h"

#include <QBrush>
#include <QPainter>

using OvQMapPoseShapeDraw::pixelPen;
using OvQMapPoseShapeDraw::Square;

OvQMapPoseX::OvQMapPoseX(OvQPoseData *poseData, OvQMapItemUserPrefs *prefs, OvQMap *map, int layer)
  : OvQMapPose(poseData, prefs, map, layer, false), mySymbolColor(Qt::white)
{
  connectSubject();
  OvQMapPoseX::handlePrefsChanged();
}

OvQMapPoseX::~OvQMapPoseX() = default;

QString OvQMapPoseX::shapeId()
{
  return QStringLiteral("X");
}

void OvQMapPoseX::drawShape(const OvQ::DoublePoint &point, double size, int pixelSize,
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
  // Thicker for a large pose without a heading, whose X has no heading line
  // beside it.
  OvQPoseData *pose = poseData();
  const bool isThick = pixelSize > thickLinePixels() && pose != nullptr && !pose->hasHeading();
  painter->setPen(pixelPen(mySymbolColor, isThick ? 2 : 1));
  painter->setBrush(Qt::NoBrush);
  painter->drawLine(square.x1, square.y2, square.x2, square.y1);
  painter->drawLine(square.x1, square.y1, square.x2, square.y2);
}

OvQMapCoordItem *OvQMapPoseX::clone(OvQCoordDataSubject *subject)
{
  return OvQMapPoseShapeDraw::cloneShape(this, subject);
}

int OvQMapPoseX::simpleShapePixels()
{
  return 5;
}

int OvQMapPoseX::thickLinePixels()
{
  return 12;
}

void OvQMapPoseX::handlePrefsChanged()
{
  OvQMapPose::handlePrefsChanged();
  if (OvQMapItemUserPrefs *up = userPrefs())
    mySymbolColor = up->getColor(OvQMapItemUserPrefs::TERTIARY_COLOR);
}
