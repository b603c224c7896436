#ifndef OVQMAPVIEWMOUSEPANHANDLER_H
#define OVQMAPVIEWMOUSEPANHANDLER_H

#include "OvQMapViewMouseHandler.h"
#include "OvQWMatrix.h"

class QObject;

/// Drags the map with the mouse: a press of the handler's button with
/// exactly the handler's button state starts a drag, each move then shifts
/// the centre so that the world point under the mouse stays under it, and
/// the release of any button ends it, as does a cut of the input
/// (OvQInputCut: a modal box takes the mouse and its release).
///
/// The view is not owned and must outlive the handler's use.
class OvQMapViewMousePanHandler : public OvQMapViewMouseHandler
{
  Q_OBJECT
public:
  /// state is compared with the whole button state of the press.
  OvQMapViewMousePanHandler(OvQMapView *view, int button, int state);
  ~OvQMapViewMousePanHandler() override;

  /// Entries for callers that pass the sending widget. A press from any
  /// other widget than the handler's view is refused with an assertion.
  virtual void handleMousePressedFrom(QObject *source, QPoint position, int state, int button);
  virtual void handleMouseReleasedFrom(QObject *source, QPoint position, int state, int button);
  virtual void handleMouseMovedFrom(QObject *source, QPoint position, int state, int button);

public slots:
  void handleMousePressed(QPoint position, int state, int button) override;
  void handleMouseReleased(QPoint position, int state, int button) override;
  void handleMouseMoved(QPoint position, int state, int button) override;
  /// OvQInputCut's inputCut(int,int): ends a drag.
  void handleInputCut();

private:
  bool myIsDragging;
  OvQMapView *myView;
  int myButton;
  int myState;
  /// The view's screen-to-world matrix at the press and at the last move.
  OvQWMatrix myScreenToWorldMatrix;
  double myLastX;
  double myLastY;
};

#endif // OVQMAPVIEWMOUSEPANHANDLER_H
