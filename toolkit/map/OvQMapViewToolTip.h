#ifndef OVQMAPVIEWTOOLTIP_H
#define OVQMAPVIEWTOOLTIP_H

#include <QObject>
#include <QPoint>
#include <QString>

class OvQMapView;

/// Shows the tool tip of the map item under the mouse on one map view. It
/// watches the view's tool-tip events and asks maybeTip() for the position;
/// the tip stays while the pointer remains over the item's screen rectangle.
///
/// Item texts come from the robot's server and are always shown as plain
/// text. Made and deleted by the view.
class OvQMapViewToolTip : public QObject
{
  Q_OBJECT

public:
  /// The view is not owned; a null view makes a tool tip that shows nothing.
  explicit OvQMapViewToolTip(OvQMapView *mapView);
  ~OvQMapViewToolTip() override;

  OvQMapViewToolTip(const OvQMapViewToolTip &) = delete;
  OvQMapViewToolTip &operator=(const OvQMapViewToolTip &) = delete;

  /// Shows the tip of the topmost selectable item within 3 pixels of the
  /// position (widget pixels), if it has one.
  virtual void maybeTip(const QPoint &pos);

  /// The text as the tool tip shows it: escaped, line breaks kept, so that
  /// nothing in it is taken for markup.
  static QString toPlainTip(const QString &text);

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

  OvQMapView *myMapView; // not owned
};

#endif // OVQMAPVIEWTOOLTIP_H
