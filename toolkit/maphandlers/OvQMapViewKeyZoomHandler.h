#ifndef OVQMAPVIEWKEYZOOMHANDLER_H
#define OVQMAPVIEWKEYZOOMHANDLER_H

#include "OvQMapViewKeyHandler.h"

class QObject;

/// Zooms its view about the centre by one step (x1.1 in, x0.9 out) for each
/// press of the zoom-in or zoom-out key, automatic repeats included.
///
/// A key matches when its code and its button state, reduced to the bits of
/// the state mask, equal the pair; a repeat matches only when the key's real
/// press matched too. Releases are ignored. The view is not
/// owned and must outlive the handler's use.
class OvQMapViewKeyZoomHandler : public OvQMapViewKeyHandler
{
  Q_OBJECT
public:
  OvQMapViewKeyZoomHandler(OvQMapView *view, int zoomInKey, int zoomInState, int zoomOutKey, int zoomOutState,
                           int stateMask);
  ~OvQMapViewKeyZoomHandler() override;

  /// Entry for callers that pass the sending widget: handles the press when
  /// the widget is this handler's view, else only logs.
  virtual void handleKeyPressedFrom(QObject *source, const QString &text, int state, int key);

public slots:
  void handleKeyPressed(const QString &text, int state, int key) override;

private:
  OvQMapView *myView;
  int myStateMask;
  int myZoomInKey;
  int myZoomInState;
  int myZoomOutKey;
  int myZoomOutState;
};

#endif // OVQMAPVIEWKEYZOOMHANDLER_H
