#ifndef CORVANMAPVIEWMOUSEPICKROBOTHANDLER_H
#define CORVANMAPVIEWMOUSEPICKROBOTHANDLER_H

#include "OvQMapViewMouseHandler.h"

#include <QPoint>
#include <QPointer>

class OvQMapCoordItem;
class OvQMapView;

/// Makes a robot shown on the map view the application's current robot:
/// the robot under the pointer is highlighted, and a left double-click (or,
/// unless the handler is for double-clicks only, a left press) on a robot
/// other than the current one switches the whole application to it.
///
/// The mode manager has two: one for double-clicks only, installed in
/// DEFAULT_MODE, and one for single clicks too, installed in
/// PICK_ROBOT_MODE. The view is not owned. GUI thread only.
class CorvanMapViewMousePickRobotHandler : public OvQMapViewMouseHandler
{
  Q_OBJECT

public:
  CorvanMapViewMousePickRobotHandler(OvQMapView *mapView, bool isDoubleClickOnly, QObject *parent = nullptr,
                                     const char *name = nullptr);
  ~CorvanMapViewMousePickRobotHandler() override;

  /// Also takes away the highlight it set and forgets the last pick.
  void uninstall(OvQMapView *mapView) override;

  /// Switches to the robot under the point when it is not the current one.
  void pickRobot(QPoint position);
  /// The robot the last pick switched to; 0 before any and after uninstall.
  int lastPickedRobotId() const { return myLastPickedRobotId; }

public slots:
  void handleMouseMoved(QPoint position, int state, int button) override;
  void handleMousePressed(QPoint position, int state, int button) override;
  void handleMouseDoubleClicked(QPoint position, int state, int button) override;

protected:
  bool myIsDoubleClickOnly;
  int myLastPickedRobotId;
  OvQMapView *myMapView; // not owned
  QPointer<OvQMapCoordItem> myHighlightedRobot;
};

#endif // CORVANMAPVIEWMOUSEPICKROBOTHANDLER_H
