#ifndef OVQMAPLINE_H
#define OVQMAPLINE_H

#include "OvQMapCoordItem.h"

#include <QLine>
#include <QPen>
#include <QPoint>
#include <QString>

#include <vector>

/// The map item of a two-point subject drawn as one straight line: a line
/// object of the map data, a line of a custom map object type ("Plain"
/// shape), or any subject whose first two points are the ends of a segment.
///
/// The item reads the subject's points 0 and 1 on every data change and
/// covers them with a margin of 50 mm on every side; it is picked only where
/// the pick area touches the segment itself (or anywhere in its rectangle
/// once selected). Pen width and style follow the preferences; the width is
/// in screen pixels whatever the zoom. Lines follow their subject from its
/// initialization on, whether shown or not.
///
/// Neither the subject nor the preferences are owned. GUI thread only.
class OvQMapLine : public OvQMapCoordItem
{
  Q_OBJECT

public:
  /// Line items are made with observesOnlyWhenVisible false.
  OvQMapLine(OvQCoordDataSubject *subject, OvQMapItemUserPrefs *prefs, OvQMap *map, int layer,
             bool observesOnlyWhenVisible = false);
  ~OvQMapLine() override;

  /// One line from the start to the end point, in the item's colour.
  void draw(OvQMapView *view, const OvQ::DoubleRect &rect, QPainter *painter,
            int detailLevel) override;
  /// The two end points, normalised and grown by 50 mm on every side.
  void computeBoundingRect() override;
  /// Only where the rectangle touches the segment, unless selected.
  bool hitTest(const OvQ::DoubleRect &rect, OvQMapView *view) override;
  /// A line of the same class for line data; otherwise for a copy of this
  /// item's subject when that is line data, else without a subject.
  OvQMapCoordItem *clone(OvQCoordDataSubject *subject) override;
  /// A horizontal line size long centred on the point.
  void drawShape(const OvQ::DoublePoint &point, double size, int pixelSize, QPainter *painter,
                 int detailLevel) override;
  /// Reads points 0 and 1.
  void updateFromSubject() override;

  /// "Plain".
  virtual QString shapeId();

  /// The length of the segment in millimetres, rounded half up.
  static double lineLength(const QPoint &from, const QPoint &to);

  /// A line of the same class and state without a subject, owned by the
  /// caller: the map paints and tests its compact lines with it.
  OvQMapLine *makeStandIn();
  /// Puts the ends where the line is and covers them as computeBoundingRect()
  /// does; for a line on no map.
  void setEnds(const QLine &line);

  // --- drawing cache ---
  /// Paints lines one after another as their paint() does, but hands runs
  /// of plain lines (not selected, highlighted or disabled, solid and opaque)
  /// of one pen to the painter at once. Lines of other classes, and lines in
  /// another state, are painted on their own in their turn.
  class LineBatch
  {
  public:
    explicit LineBatch(QPainter *painter);
    /// Draws what is still gathered.
    ~LineBatch();
    LineBatch(const LineBatch &) = delete;
    LineBatch &operator=(const LineBatch &) = delete;

    void paint(OvQMapLine *line, OvQMapView *view, const OvQ::DoubleRect &rect, int detailLevel);
    void flush();

  private:
    QPainter *myPainter;
    QColor myColor;
    unsigned int myWidth = 0;
    std::vector<QLine> myLines;
  };

public slots:
  /// The colour, and the pen width (when the dimension is above 0) and
  /// style of the preferences.
  void handlePrefsChanged() override;

protected:
  /// A new item of the concrete class; the clone adds state and subject.
  virtual OvQMapLine *makeClone(OvQCoordDataSubject *subject);
  /// The pen of the line: item colour, pen width and style.
  QPen linePen();

  double myX1;
  double myY1;
  double myX2;
  double myY2;
  unsigned int myPenWidth;
  Qt::PenStyle myPenStyle;
};

#endif // OVQMAPLINE_H
