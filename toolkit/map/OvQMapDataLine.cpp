/*
 * Paints a line in one colour shared by the whole class: setClassColor() writes the static that
 * ourClassColor() holds, and each paint copies it into the item.
 */
#include "OvQMapDataLine.h"

OvQMapDataLine::OvQMapDataLine(OvQCoordDataSubject *subject, OvQMapItemUserPrefs *prefs,
                               OvQMap *map, int layer)
  : OvQMapLine(subject, prefs, map, layer, false)
{
}

OvQMapDataLine::~OvQMapDataLine() = default;

void OvQMapDataLine::paint(OvQMapView *view, const OvQ::DoubleRect &rect, QPainter *painter,
                           int detailLevel)
{
  // The state look goes on top of the class colour; the preferences' colour
  // never shows.
  setColor(ourClassColor());
  OvQMapLine::paint(view, rect, painter, detailLevel);
}

OvQMapCoordItem *OvQMapDataLine::clone(OvQCoordDataSubject *subject)
{
  return OvQMapLine::clone(subject);
}

OvQMapLine *OvQMapDataLine::makeClone(OvQCoordDataSubject *subject)
{
  return new OvQMapDataLine(subject, userPrefs(), nullptr, layer());
}

QColor OvQMapDataLine::classColor()
{
  return ourClassColor();
}

void OvQMapDataLine::setClassColor(const QColor &color)
{
  // Asks for no repaint here; a line takes the new colour at its next paint.
  ourClassColor() = color;
}

QColor &OvQMapDataLine::ourClassColor()
{
  // Made on the first call, so it exists even if another static object's constructor asks for it.
  static QColor color(Qt::black);
  return color;
}
