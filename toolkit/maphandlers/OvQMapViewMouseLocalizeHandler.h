#ifndef OVQMAPVIEWMOUSELOCALIZEHANDLER_H
#define OVQMAPVIEWMOUSELOCALIZEHANDLER_H

#include "OvQHasModifiableRobotId.h"
#include "OvQMapViewMouseSetItemHandler.h"

#include <QList>
#include <QPointer>

#include <memory>

class OvQMapViewMark;
class OvQRobotCommander;

/// Tells the robot where it stands: press at its position, drag to give its
/// heading, release to send LOCALIZE_TO_POINT through the robot's commander.
/// The mark ("localizeMark", a circle) stays on the map until another
/// command is sent or the handler follows another robot: it is the robot's.
/// A gesture always ends with markCompleted(false), with
/// which the application leaves its localize mode.
class OvQMapViewMouseLocalizeHandler : public OvQMapViewMouseSetItemHandler,
                                       public OvQHasModifiableRobotId
{
  Q_OBJECT
public:
  /// The name of the mark item and of its pose data and item preferences.
  static const char *const MARK_NAME;

  /// With isFollowingCurrentRobot the handler follows the environment's
  /// current robot. Made without a Qt parent; any drag sets a heading.
  OvQMapViewMouseLocalizeHandler(int robotId, OvQMapView *view, int button, int state,
                                 bool isFollowingCurrentRobot);
  ~OvQMapViewMouseLocalizeHandler() override;

  /// Also follows the view's map (see handleMapSet()).
  void install(OvQMapView *mapView) override;
  /// Also leaves a gesture under way without completing it, and hides the
  /// mark.
  void uninstall(OvQMapView *mapView) override;
  /// Sends LOCALIZE_TO_POINT with the mark's integer position and heading
  /// (0 when the gesture gave none); false in every case.
  bool complete(OvQMapCoordItem *mapItem) override;
  /// The handler's button with its state or one of the further states.
  bool accepts(int state, int button) override;

  /// A further whole button state that a press may carry.
  virtual void addAcceptedState(int state);
  int robotId() const override;

public slots:
  /// Follows that robot's commander; another robot's id hides the mark.
  void setRobotId(int robotId) override;
  /// Any command but LOCALIZE_TO_POINT hides the mark.
  virtual void handleRobotCommandSent(int commandId);

public:
  virtual void hideMark();

public slots:
  /// Takes the mark off the map left and puts it on the view's new map.
  void handleMapSet();

protected:
  int myRobotId;
  QList<int> myAcceptedStates;
  /// The mark with its pose data, preferences and updater.
  std::unique_ptr<OvQMapViewMark> myMark;
  /// The commander whose robotCommandSent() reaches the handler.
  QPointer<OvQRobotCommander> myCommander;
};

#endif // OVQMAPVIEWMOUSELOCALIZEHANDLER_H
