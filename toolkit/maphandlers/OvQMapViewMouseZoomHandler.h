#ifndef OVQMAPVIEWMOUSEZOOMHANDLER_H
#define OVQMAPVIEWMOUSEZOOMHANDLER_H

#include "OvQMapViewMouseHandler.h"

class QObject;

/// Zooms by click: with the keyboard preferences' zoom modifier held, a
/// click of the zoom-in button zooms in by 1.1 to the 8th power and one of
/// the zoom-out button out by 0.9 to the 8th, in eight steps about the
/// mouse (or the centre).
///
/// A press arms the handler; the release completes the click only inside
/// the view and with the modifier still held. The view is not owned and
/// must outlive the handler's use.
class OvQMapViewMouseZoomHandler : public OvQMapViewMouseHandler
{
  Q_OBJECT
public:
  /// isAboutMouse: each step zooms about the world point under the mouse,
  /// else about the centre (always the centre while the view tracks a robot).
  OvQMapViewMouseZoomHandler(OvQMapView *view, bool isAboutMouse, int zoomInButton, int zoomOutButton,
                             QObject *parent = nullptr, const char *name = nullptr);
  ~OvQMapViewMouseZoomHandler() override;

  /// Entries for callers that pass the sending widget.
  virtual void handleMousePressedFrom(QObject *source, QPoint position, int state, int button);
  virtual void handleMouseReleasedFrom(QObject *source, QPoint position, int state, int button);

public slots:
  void handleMousePressed(QPoint position, int state, int button) override;
  void handleMouseReleased(QPoint position, int state, int button) override;

private:
  OvQMapView *myView;
  bool myIsAboutMouse;
  int myZoomInButton;
  int myZoomOutButton;
  bool myIsArmed;
  /// Modifier bits that must be held: the keyboard preferences' zoom state.
  int myZoomState;
};

#endif // OVQMAPVIEWMOUSEZOOMHANDLER_H
