#ifndef OVQMAPTILE_H
#define OVQMAPTILE_H

#include "OvQMapItem.h"

#include <QColor>
#include <QPen>
#include <QPolygon>
#include <QString>

#include <atomic>

/// The scan points of one grid cell of one scan type, drawn with as little
/// work as the zoom allows.
///
/// A tile keeps its own copy of the points (world units) and draws them as
/// points at the close detail levels, adding three shifted copies for coarse
/// scans so that each reading fills its resolution cell; at the far levels a
/// tile of a pixel or two on the screen costs one rectangle, and a tile with
/// only a few points is skipped. The painter's brush and pen are set by the
/// map to the shared tile colour before it paints a scan point layer.
///
/// Points the user marked for removal move to a second list: they are not
/// drawn and not part of the bounding rectangle until the map commits them
/// (clearRemoved) or they are unmarked. reset() empties a tile lazily: it is
/// not drawn until its next addPoint(), which starts a new point list.
///
/// The bounding rectangle is the box of the points; tileRect() is the grid
/// cell the tile was made for. Tiles are used on the GUI thread only; the
/// shared colour, count and drawing statistics are GUI-thread state too.
class OvQMapTile : public OvQMapItem
{
  Q_OBJECT

public:
  /// An item on no map in the layer; the bounding rectangle starts as the
  /// cell. A resolution of -1 (none) is stored as 0; one below -1 asserts
  /// and is stored as 0.
  OvQMapTile(const OvQ::DoubleRect &tileRect, int resolution, int layer, const QString &scanType);
  ~OvQMapTile() override;

  /// Nothing for a reset tile; otherwise drawTile().
  void draw(OvQMapView *view, const OvQ::DoubleRect &rect, QPainter *painter,
            int detailLevel) override;
  /// The box of the point list; removed points are left out.
  void computeBoundingRect() override;
  /// A tile holding points has a bounding rectangle even where it is all
  /// zero: its points all lie on the origin. A reset tile has none.
  bool hasBoundingRect() override;
  /// Computes the bounding rectangle and the smallest extent, and trims the
  /// point list to its exact size.
  virtual void finish();
  virtual int pointCount();
  /// Appends the point (a reset tile starts a new list with it). With
  /// updateRect the bounding rectangle takes the point in. False, with the
  /// tile unchanged, when the list could not grow.
  virtual bool addPoint(const QPoint &point, bool updateRect);
  /// The grid cell the tile was made for.
  virtual const OvQ::DoubleRect &tileRect();
  virtual QPolygon points();
  /// A copy of the points marked for removal.
  virtual QPolygon removedPoints();
  /// The points inside the rect (edges included), followed, unless
  /// mainOnly, by the removed points inside it.
  virtual QPolygon pointsInRect(const OvQ::DoubleRect &rect, bool mainOnly);
  /// Moves those of the points that the tile draws to the removed points;
  /// returns how many moved.
  virtual int markRemoved(const QPolygon &points);
  virtual void markAllRemoved();
  /// Drops the removed points (the map has taken them out of its data).
  virtual void clearRemoved();
  /// Moves those of the points that are marked back to the drawn points;
  /// returns how many moved.
  virtual int unmarkRemoved(const QPolygon &points);
  virtual void unmarkAllRemoved();
  /// Empties the tile lazily: not drawn until the next addPoint().
  virtual void reset();
  /// Whether both sides of the bounding rectangle are above 2 units, so
  /// that a grid over it has cells smaller than the tile.
  virtual bool isSplittable();
  /// The drawing by detail level; the rect is not used.
  virtual void drawTile(OvQMapView *view, const OvQ::DoubleRect &rect, QPainter *painter,
                        int detailLevel);
  /// Moves the points of the list that lie in the bounding rectangle and
  /// occur in from over to to; returns how many moved, 0 when from could not
  /// be rebuilt.
  virtual int movePoints(const QPolygon &points, QPolygon *from, QPolygon *to);

  /// Makes room for count points in all, so that a tile filled with a
  /// known number of points allocates once and finish() has nothing to
  /// trim.
  void reservePoints(int count);

  QString scanType() const;
  int resolution() const;
  /// The smaller of the bounding rectangle's width and height (world
  /// units, +1 convention); 0 until first computed.
  double smallestExtent() const;

  /// Live tiles.
  static int objectCount();
  /// Logs "OvQMapTile current object count = %i".
  static void printObjectCount();

  /// The colour of every tile (black at start).
  static QColor tileColor();
  static void setTileColor(const QColor &color);
  /// The pen of the points: one screen pixel in the tile colour, whatever
  /// the zoom (the map draws in world units).
  static QPen tilePen();

  // --- drawing cache ---
  /// Counts changes of what tiles draw once they are on a map (points marked,
  /// unmarked or dropped, resets); views redraw their pictures of tiles when
  /// it moves on.
  static quint64 contentGeneration();
  static void noteContentChanged();

  /// Zeroes the drawing statistics.
  static void startStats();
  /// Turns on the report of the next endStats().
  static void enableStats();
  /// With the report enabled and more than 500 tiles drawn, logs how many
  /// were drawn as a rectangle and as points and turns the report off.
  static void endStats();
  /// drawTile() calls, and of them those drawn as a rectangle and as points,
  /// since the last startStats().
  static int statsTotal();
  static int statsRectCount();
  static int statsPointsCount();

protected:
  /// Recomputes the smallest extent from the bounding rectangle.
  void computeSmallestExtent();
  /// The smallest extent in pixels at the view's zoom.
  double extentInPixels(OvQMapView *view) const;
  /// Draws the bounding rectangle as one rectangle with the painter's pen
  /// and brush, and counts it.
  void drawBoundingRect(QPainter *painter);
  /// The bounding rectangle with the painter's pen and brush, uncounted.
  void paintBoundingRect(QPainter *painter);
  /// Draws the point list, and counts it.
  void drawPointList(QPainter *painter, int copies);

  QString myScanType;
  QPolygon myPoints;
  OvQ::DoubleRect myTileRect;
  double mySmallestExtent;
  int myResolution;
  QPolygon myRemovedPoints;
  bool myIsReset;

  static std::atomic<quint64> &contentGenerationCounter();

  static int ourObjectCount;
  static QColor ourTileColor;
  static int ourStatsTotal;
  static int ourStatsRectCount;
  static int ourStatsPointsCount;
  static bool ourIsStatsEnabled;
};

#endif // OVQMAPTILE_H
