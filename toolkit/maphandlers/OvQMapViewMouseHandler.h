#ifndef OVQMAPVIEWMOUSEHANDLER_H
#define OVQMAPVIEWMOUSEHANDLER_H

#include "OvQMapViewHandler.h"

#include <QPoint>

class OvQMapView;

/// Base of the handlers that act on the mouse events a map view reports.
///
/// install() connects the view's six mouse signals to the slots of the same
/// event, after disconnecting this handler from the view, so installing
/// twice does not double the calls. The slots receive (position in widget
/// pixels, button state before the event, button of the event; the bits of
/// OvQInputCodes.h) and do nothing here.
class OvQMapViewMouseHandler : public OvQMapViewHandler
{
  Q_OBJECT
public:
  explicit OvQMapViewMouseHandler(QObject *parent = nullptr, const char *name = nullptr);
  ~OvQMapViewMouseHandler() override;

  virtual void install(OvQMapView *mapView);
  /// Disconnects every signal of the view from this handler.
  virtual void uninstall(OvQMapView *mapView);

public slots:
  virtual void handleMousePressed(QPoint position, int state, int button);
  virtual void handleMouseReleased(QPoint position, int state, int button);
  virtual void handleMouseMoved(QPoint position, int state, int button);
  virtual void handleMouseDoubleClicked(QPoint position, int state, int button);
  virtual void handleMouseLeft();
  virtual void handleMouseEntered();
};

#endif // OVQMAPVIEWMOUSEHANDLER_H
