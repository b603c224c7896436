#ifndef OVQMAPITEM_H
#define OVQMAPITEM_H

#include "OvQ.h"
#include "OvQWMatrix.h"

#include <QColor>
#include <QObject>
#include <QPen>
#include <QString>

class OvQMap;
class OvQMapView;
class QPainter;

/// The base of everything drawn on a map: tiles, coordinate items and the
/// application's own marks. An item lives in one layer of one map, covers a
/// bounding rectangle in world coordinates (millimetres, an all-zero
/// rectangle meaning none unless hasBoundingRect() says otherwise), has a
/// colour and five state flags.
///
/// The map decides which items to paint and in which order and calls paint()
/// (or paintBackground() for the background layers); paint() gives the colour
/// the look of the item's state for the length of one draw() call and draws
/// the outline of a selected or highlighted item first, so that draw() itself
/// never deals with the state. Repaint requests go through the map: update()
/// at once, scheduleUpdate() batched by the map's update timer. Both also
/// clear whatever the item painted outside its bounding rectangle, which
/// draw() announces with addDrawnRect().
///
/// While it is on a map the map owns the item as a child object; the
/// destructor does not take the item off its map, so remove it through the
/// map before anyone else deletes it. Items live on the GUI thread; there is
/// no locking here.
///
/// The visible flag is also known by its older name, the active flag:
/// setActive(bool) is what the map view's preferences invoke by name when the
/// user shows or hides a drawing type.
class OvQMapItem : public QObject
{
  Q_OBJECT

public:
  /// Bits of the state byte.
  enum StateBit
  {
    STATE_HIGHLIGHTED = 1,
    STATE_SELECTED = 2,
    STATE_VISIBLE = 4,
    STATE_SELECTABLE = 8,
    STATE_ENABLED = 16
  };

  /// No parent and no name. With a map the map adds the item to the layer;
  /// without one the layer is kept when it is -99 or above, else it is 0.
  /// A new item is selectable and enabled, not visible, not selected and not
  /// highlighted, black, with an all-zero bounding rectangle.
  OvQMapItem(OvQMap *map, int layer);
  ~OvQMapItem() override;

  OvQMapItem(const OvQMapItem &) = delete;
  OvQMapItem &operator=(const OvQMapItem &) = delete;

  /// The map's entry point for ordinary layers: applies the state's look,
  /// draws the outline of a selected or highlighted item, calls draw() and
  /// restores the colour. The detail level runs from 1 (closest) to 4.
  virtual void paint(OvQMapView *view, const OvQ::DoubleRect &rect, QPainter *painter,
                     int detailLevel);
  /// The item's own drawing; the base only logs that it was not overridden.
  virtual void draw(OvQMapView *view, const OvQ::DoubleRect &rect, QPainter *painter,
                    int detailLevel);
  /// As paint(), for the background layers, calling drawBackground().
  virtual void paintBackground(OvQMapView *view, const OvQ::DoubleRect &rect, QPainter *painter,
                               int detailLevel);
  /// Draws nothing.
  virtual void drawBackground(OvQMapView *view, const OvQ::DoubleRect &rect, QPainter *painter,
                              int detailLevel);
  /// Recomputes the bounding rectangle from the item's own geometry.
  virtual void computeBoundingRect() = 0;
  virtual const OvQ::DoubleRect &boundingRect();
  /// Touching edges count; an item without a bounding rectangle
  /// (hasBoundingRect()) meets nothing.
  virtual bool intersects(const OvQ::DoubleRect &rect);
  /// The map's pick test; the base tests intersects().
  virtual bool hitTest(const OvQ::DoubleRect &rect, OvQMapView *view);
  /// Whether the bounding rectangle lies within the rectangle, edges
  /// included.
  virtual bool isInside(const OvQ::DoubleRect &rect, OvQMapView *view);
  /// Has the map repaint the drawn and the bounding rectangle at once.
  virtual void update();
  /// Has the map repaint the drawn and the bounding rectangle from its
  /// update timer.
  virtual void scheduleUpdate();
  /// The map that holds the item; null while it is on none.
  virtual OvQMap *map() const;
  virtual int layer() const;
  virtual const QColor &color() const;
  /// No repaint.
  virtual void setVisible(bool isVisible);
  /// No repaint.
  virtual void setColor(const QColor &color);
  /// Sets the visible flag and repaints when on a map.
  virtual void show();
  /// The four state setters repaint only when the value changes.
  virtual void setSelected(bool isSelected);
  virtual void setSelectable(bool isSelectable);
  virtual void setHighlighted(bool isHighlighted);
  virtual void setEnabled(bool isEnabled);
  /// Whether a selected or highlighted item is painted again over the
  /// ordinary layers; false.
  virtual bool drawOnTop();
  /// Magenta.
  virtual QColor selectedColor();
  /// Dark blue.
  virtual QColor highlightedColor();
  /// Lighter by a factor that shrinks as the colour gets brighter; dark grey
  /// for black.
  virtual QColor lighterColor(const QColor &color);
  /// The colour's hue at saturation 70 and value 150.
  virtual QColor disabledColor(const QColor &color);
  /// A one-pixel rectangle in the colour around the bounding rectangle, in
  /// the painter's current (world) transformation.
  virtual void drawOutline(QPainter *painter, const QColor &color);
  /// Grows the area painted outside the bounding rectangle; the next
  /// update() or scheduleUpdate() repaints and forgets it.
  virtual void addDrawnRect(const OvQ::DoubleRect &rect);
  /// Called by the map when it adds (itself) and removes (null) the item,
  /// and by a proxy for its drawing item.
  virtual void setMap(OvQMap *map);
  /// Called by the map when it adds and removes the item.
  virtual void setLayer(int layer);
  /// Whether the bounding rectangle covers something: the base takes an
  /// all-zero rectangle for an item not measured yet. An item whose content
  /// may lie wholly on the origin, where its box is all zero too (a tile
  /// holding one scan point there), answers from its content.
  virtual bool hasBoundingRect();

  bool isHighlighted() const;
  bool isSelected() const;
  bool isSelectable() const;
  bool isEnabled() const;
  bool isVisible() const;
  /// The visible flag.
  bool isActive() const;

  /// The screen pixels that a world length covers at the view's zoom.
  static double worldToPixels(OvQMapView *view, double length);
  /// Draws the text upright at a world point under the painter's world
  /// transformation.
  static void drawText(QPainter *painter, double x, double y, const QString &text);
  /// The text at the rectangle's first corner, on a box of the background
  /// colour while the item is highlighted or selected.
  void drawBoxedText(QPainter *painter, const OvQ::DoubleRect &rect, const QString &text,
                     const QColor &backgroundColor);

  /// The matrix (1, 0, 0, -1, 0, 0) that turns world text upright.
  static const OvQWMatrix &flipMatrix();
  /// A scratch matrix for pose labels; the identity at start.
  static OvQWMatrix &labelMatrix();

  /// Live items.
  static int objectCount();
  /// Logs "OvQMapItem current object count = %i".
  static void printObjectCount();

public slots:
  /// The visible flag under its older name: sets it and, when it changed and
  /// the item is on a map, repaints.
  void setActive(bool isActive);

protected:
  /// A pen of the width in screen pixels, whatever the zoom: items draw in
  /// world units, where a plain pen is that many millimetres wide.
  static QPen screenPen(const QColor &color, int width = 1, Qt::PenStyle style = Qt::SolidLine);
  bool isStateSet(unsigned char bit) const;
  /// Sets or clears the bit; returns whether it changed.
  bool changeState(unsigned char bit, bool isSet);
  /// paint() and paintBackground() differ only in the drawing they call.
  void paintWithState(OvQMapView *view, const OvQ::DoubleRect &rect, QPainter *painter,
                      int detailLevel, bool isBackground);
  /// update() and scheduleUpdate() differ only in the map's call.
  void requestRepaint(bool isDeferred);
  // --- drawing cache ---
  /// The map's part of requestRepaint().
  void requestMapRepaint(bool isDeferred);

  OvQMap *myMap; // not owned
  int myLayer;
  OvQ::DoubleRect myBoundingRect;
  OvQ::DoubleRect myDrawnRect;
  QColor myColor;
  unsigned char myState;

private:
  static int ourObjectCount;
};

#endif // OVQMAPITEM_H
