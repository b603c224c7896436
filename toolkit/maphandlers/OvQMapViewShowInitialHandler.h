#ifndef OVQMAPVIEWSHOWINITIALHANDLER_H
#define OVQMAPVIEWSHOWINITIALHANDLER_H

#include "OvQ.h"
#include "OvQMapViewHandler.h"

class OvQMapView;

/// Fits the view around an initial world rectangle once, when the view is
/// first shown larger than 100 x 100 pixels, unless it tracks a robot.
///
/// The owner connects the view's shown() to handleShown. A view is shown
/// once it is larger than 50 x 50 pixels; when it is still too small to fit
/// then, the handler follows the view's resizes until it has fitted. The view
/// is not owned and must outlive the handler's use.
class OvQMapViewShowInitialHandler : public OvQMapViewHandler
{
  Q_OBJECT
public:
  /// ratio scales the zoom that just fits the rectangle (see the view's
  /// moveAround); it must be > 0.
  OvQMapViewShowInitialHandler(OvQMapView *view, const OvQ::DoubleRect &initialRect, double ratio);
  ~OvQMapViewShowInitialHandler() override;

  /// Entry for callers that pass the sending widget: handles the signal
  /// when the widget is this handler's view, else only logs.
  virtual void handleShownFrom(QObject *source);

public slots:
  virtual void handleShown();

private slots:
  /// A resize after shown() while the view was too small to fit.
  void handleViewResized(int width, int height);

private:
  OvQMapView *myView;
  OvQ::DoubleRect myInitialRect;
  double myRatio;
  bool myIsDone;
};

#endif // OVQMAPVIEWSHOWINITIALHANDLER_H
