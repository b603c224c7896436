#ifndef OVQMAPDATALINE_H
#define OVQMAPDATALINE_H

#include "OvQMapLine.h"

#include <QColor>

/// A line object of the map data ("DataLine"): drawn as OvQMapLine, but
/// always in the one colour of the class (black), with the state look of a
/// selected or highlighted item on top of it. Pen width and style still
/// follow the preferences.
class OvQMapDataLine : public OvQMapLine
{
  Q_OBJECT

public:
  OvQMapDataLine(OvQCoordDataSubject *subject, OvQMapItemUserPrefs *prefs, OvQMap *map,
                 int layer);
  ~OvQMapDataLine() override;

  /// Paints in the class colour.
  void paint(OvQMapView *view, const OvQ::DoubleRect &rect, QPainter *painter,
             int detailLevel) override;
  OvQMapCoordItem *clone(OvQCoordDataSubject *subject) override;

  /// The colour of every data line; black.
  static QColor classColor();
  static void setClassColor(const QColor &color);

protected:
  OvQMapLine *makeClone(OvQCoordDataSubject *subject) override;

private:
  static QColor &ourClassColor();
};

#endif // OVQMAPDATALINE_H
