#ifndef OVQMAPVIEWWHEELZOOMHANDLER_H
#define OVQMAPVIEWWHEELZOOMHANDLER_H

#include "OvQMapViewHandler.h"

#include <QPoint>

class OvQMapView;

/// Zooms its view by 1.05 per wheel step up and 0.95 per step down, about
/// the mouse or the centre, while the view has keyboard focus and the
/// button state equals the handler's exactly.
///
/// The owner connects the view's wheeled(QPoint,int,int) to handleWheeled.
/// The view is not owned and must outlive the handler's use.
class OvQMapViewWheelZoomHandler : public OvQMapViewHandler
{
  Q_OBJECT
public:
  /// isAboutMouse: zoom about the world point under the mouse, else about
  /// the centre (always the centre while the view tracks a robot).
  OvQMapViewWheelZoomHandler(OvQMapView *view, bool isAboutMouse, int state);
  ~OvQMapViewWheelZoomHandler() override;

  /// Entry for callers that pass the sending widget: handles the wheel step
  /// when the widget is this handler's view, else only logs.
  virtual void handleWheeledFrom(QObject *source, QPoint position, int state, int delta);

public slots:
  virtual void handleWheeled(QPoint position, int state, int delta);

private:
  OvQMapView *myView;
  bool myIsAboutMouse;
  int myState;
};

#endif // OVQMAPVIEWWHEELZOOMHANDLER_H
