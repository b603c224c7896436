#ifndef CORVANMAPVIEWMOUSEGOTOGOALHANDLER_H
#define CORVANMAPVIEWMOUSEGOTOGOALHANDLER_H

#include "OvQHasModifiableRobotId.h"
#include "OvQMapViewMouseHandler.h"

#include <QPoint>
#include <QPointer>
#include <QString>

class OvQMapCoordItem;
class OvQMapView;

/// Sends the robot to a goal of the map view by a double-click: while the
/// pointer moves, the goal under it (an item of type "Goal", or of a type
/// registered under "Goal") is highlighted; a double-click of the handler's
/// button and modifiers sends GO_TO_GOAL for the goal under the pointer at
/// the click (the map may have moved under a still pointer since it was
/// highlighted), or GO_TO_ROUTE_GOAL when the goal is selected because it
/// belongs to the route the map pane found on the map (see
/// handleFindRoute()). A double-click where no goal lies clears the map's
/// selection.
///
/// The mode manager installs it in DEFAULT_MODE. It follows the current
/// robot and asks for the robot's commander at every double-click. The view
/// is not owned. GUI thread only.
class CorvanMapViewMouseGoToGoalHandler : public OvQMapViewMouseHandler, public OvQHasModifiableRobotId
{
  Q_OBJECT

public:
  /// button and state (modifier bits only) are what a double-click must
  /// carry.
  CorvanMapViewMouseGoToGoalHandler(int robotId, OvQMapView *mapView, int button, int state,
                                    QObject *parent = nullptr, const char *name = nullptr);
  ~CorvanMapViewMouseGoToGoalHandler() override;

  /// Also forgets the goal it highlighted (the view keeps its highlight); the
  /// found route stays.
  void uninstall(OvQMapView *mapView) override;
  int robotId() const override;

  /// The route whose goals are found on the map; empty when none.
  QString foundRouteName() const { return myFoundRouteName; }

public slots:
  void setRobotId(int robotId) override;
  void handleMouseMoved(QPoint position, int state, int button) override;
  void handleMouseDoubleClicked(QPoint position, int state, int button) override;
  /// The route the map pane has found and selected on the map; empty when
  /// it forgot it.
  virtual void handleFindRoute(const QString &routeName);

protected:
  /// Highlights the goal at the view position, or takes away this handler's
  /// highlight when none lies there; the goal, or null.
  OvQMapCoordItem *highlightGoalAt(QPoint position);

  int myButton;
  int myState;
  int myRobotId;
  OvQMapView *myMapView; // not owned
  QPointer<OvQMapCoordItem> myHighlightedGoal;
  QString myFoundRouteName;
};

#endif // CORVANMAPVIEWMOUSEGOTOGOALHANDLER_H
