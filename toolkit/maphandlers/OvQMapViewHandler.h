#ifndef OVQMAPVIEWHANDLER_H
#define OVQMAPVIEWHANDLER_H

#include "OvQ.h"

#include <QObject>

class OvQMapView;
class QPoint;

/// The common base of the objects that interpret input on a map view.
///
/// The view itself only re-emits its mouse, wheel and key events as signals;
/// every handler connected to those signals receives every event and decides
/// by its own configuration whether the event is its business. Interaction
/// modes switch by connecting and disconnecting handlers.
class OvQMapViewHandler : public QObject
{
  Q_OBJECT
public:
  explicit OvQMapViewHandler(QObject *parent = nullptr, const char *name = nullptr);
  ~OvQMapViewHandler() override;
  OvQMapViewHandler(const OvQMapViewHandler &) = delete;
  OvQMapViewHandler &operator=(const OvQMapViewHandler &) = delete;

protected:
  /// The world point a zoom step keeps in place: the world point under the
  /// mouse position when zooming about the mouse, else the view's centre
  /// (always the centre while the view tracks a robot). The view must not be
  /// null.
  static OvQ::DoublePoint zoomPoint(OvQMapView *view, const QPoint &position, bool isAboutMouse);
  /// Whether a signal came from the handler's own view. When not, logs
  /// "<className> installed on non-view widget" for a sender that is no map
  /// view, or "<className> view not set correctly" for another view.
  static bool isFromOwnView(QObject *source, OvQMapView *view, const char *className);
};

#endif // OVQMAPVIEWHANDLER_H
