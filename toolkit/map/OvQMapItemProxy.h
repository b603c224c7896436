#ifndef OVQMAPITEMPROXY_H
#define OVQMAPITEMPROXY_H

#include "OvQMapCoordItem.h"

#include <QString>

/// A coordinate item that stands in the map for a subject whose type may
/// change while it is shown. It draws, picks and measures itself through its
/// real item: a clone of the prototype registered for the subject's current
/// type, owned by the proxy as a child object and set to the proxy's map
/// without being in any of the map's layers. When the subject's type changes
/// the proxy asks the prototype manager of its map's map data for the new
/// type's prototype and replaces its real item by a clone of it, keeping its
/// highlighted, selected and visible flags; a type without a prototype keeps
/// the old real item.
///
/// The state setters act on the proxy and then on the real item; the layer
/// and the selectable flag stay the proxy's own.
class OvQMapItemProxy : public OvQMapCoordItem
{
  Q_OBJECT

public:
  /// The real item is only the model: the proxy draws through a clone of it
  /// for the subject, and takes its preferences and observes-only-when-visible
  /// flag.
  OvQMapItemProxy(OvQCoordDataSubject *subject, OvQMapCoordItem *realItem, OvQMap *map,
                  int layer);
  ~OvQMapItemProxy() override;

  void paint(OvQMapView *view, const OvQ::DoubleRect &rect, QPainter *painter,
             int detailLevel) override;
  void paintBackground(OvQMapView *view, const OvQ::DoubleRect &rect, QPainter *painter,
                       int detailLevel) override;
  /// Copies the real item's bounding rectangle, so that the map's tests and
  /// repaints of the proxy cover the drawing.
  void computeBoundingRect() override;
  bool hitTest(const OvQ::DoubleRect &rect, OvQMapView *view) override;
  bool isInside(const OvQ::DoubleRect &rect, OvQMapView *view) override;
  void setVisible(bool isVisible) override;
  void setColor(const QColor &color) override;
  void setSelected(bool isSelected) override;
  void setHighlighted(bool isHighlighted) override;
  void setEnabled(bool isEnabled) override;
  bool drawOnTop() override;
  void setMap(OvQMap *map) override;

  OvQMapCoordItem *realItem() override;
  bool hasToolTipText() override;
  bool wantsToolTip() override;
  QString toolTipText() override;
  void setUserPrefs(OvQMapItemUserPrefs *prefs) override;
  /// A new proxy for the subject (a copy of this proxy's when null) modelled
  /// on this proxy's real item, on no map, in this proxy's layer.
  OvQMapCoordItem *clone(OvQCoordDataSubject *subject) override;
  void drawShape(const OvQ::DoublePoint &point, double size, int pixelSize, QPainter *painter,
                 int detailLevel) override;
  OvQ::DoubleRect extentRect(OvQMapView *view) override;

public slots:
  void handlePrefsChanged() override;

public:
  /// Replaces the real item when the subject's type changed.
  void updateFromSubject() override;

  /// Makes a clone of the item for the proxy's subject the new real item and
  /// passes the proxy's highlighted, selected and visible flags on to it.
  /// False, keeping the old real item, when there is no item or no clone.
  virtual bool setRealItem(OvQMapCoordItem *item);

protected:
  /// Moves the proxy's dataChanged() connection behind the real item's.
  void listenAfterRealItem();

  /// The subject's type the real item was chosen for.
  QString myType;
  OvQMapCoordItem *myRealItem; // owned, a child object
};

#endif // OVQMAPITEMPROXY_H
