#ifndef OVQMAPVIEWMOUSEGOTOHANDLER_H
#define OVQMAPVIEWMOUSEGOTOHANDLER_H

#include "OvQHasModifiableRobotId.h"
#include "OvQMapViewMouseSetItemHandler.h"

#include <QPointer>

#include <memory>

class OvQMapViewMark;
class OvQRobotCommander;

/// Sends the robot to a pose placed with the mouse: press where it should
/// go, drag to give it a heading, release to send GO_TO_POINT through the
/// robot's commander. The mark ("goToMark", an X) stays on the map to show
/// the destination until another command is sent or the handler follows
/// another robot.
class OvQMapViewMouseGoToHandler : public OvQMapViewMouseSetItemHandler,
                                   public OvQHasModifiableRobotId
{
  Q_OBJECT
public:
  /// The name of the mark item and of its pose data and item preferences.
  static const char *const MARK_NAME;

  /// With isFollowingCurrentRobot the handler follows the environment's
  /// current robot. Made without a Qt parent.
  OvQMapViewMouseGoToHandler(int robotId, OvQMapView *view, int button, int state,
                             bool isFollowingCurrentRobot);
  ~OvQMapViewMouseGoToHandler() override;

  /// Also follows the view's map (see handleMapSet()).
  void install(OvQMapView *mapView) override;
  /// Also leaves a gesture under way without completing it.
  void uninstall(OvQMapView *mapView) override;
  /// Sends GO_TO_POINT with the mark's integer position and, when it has
  /// one, its heading; false without a commander for the robot.
  bool complete(OvQMapCoordItem *mapItem) override;

  int robotId() const override;

public slots:
  /// Another robot hides the mark and follows that robot's commander.
  void setRobotId(int robotId) override;
  /// Any command but GO_TO_POINT hides the mark, and so does a GO_TO_POINT
  /// that another sender sent while a gesture is under way.
  virtual void handleRobotCommandSent(int commandId);

public:
  virtual void hideMark();

public slots:
  /// Takes the mark off the map left and puts it on the view's new map.
  void handleMapSet();

protected:
  int myRobotId;
  bool myIsSentByMe;
  /// The mark with its pose data, preferences and updater.
  std::unique_ptr<OvQMapViewMark> myMark;
  /// The commander whose robotCommandSent() reaches the handler.
  QPointer<OvQRobotCommander> myCommander;
};

#endif // OVQMAPVIEWMOUSEGOTOHANDLER_H
