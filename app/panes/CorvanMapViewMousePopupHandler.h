#ifndef CORVANMAPVIEWMOUSEPOPUPHANDLER_H
#define CORVANMAPVIEWMOUSEPOPUPHANDLER_H

#include "OvQMapViewMouseItemPickHandler.h"

#include <QPoint>
#include <QPointer>

class OvQGoalData;
class OvQMapCoordItem;
class OvQMapView;
class OvQPopupMenu;

/// Lets the operator choose this station's pickup location on the map view:
/// goals under the pointer are highlighted, and a click of the handler's
/// button (press and release without moving more than 2 pixels) on a goal
/// opens a menu with "Set Pickup Location", which, once confirmed, stores
/// the goal's name in the main-window preferences.
///
/// The menu is built at construction and gets its entry only when the
/// robot's server offers CALL_TO_DELIVER; with an empty menu the handler does
/// nothing and the mode manager never installs it (MAP_LOCATIONS_MODE). The
/// view is not owned; it is the menu's parent. GUI thread only.
class CorvanMapViewMousePopupHandler : public OvQMapViewMouseItemPickHandler
{
  Q_OBJECT

public:
  /// robotId is used here only, to ask the commander for CALL_TO_DELIVER.
  CorvanMapViewMousePopupHandler(int robotId, OvQMapView *mapView, int button, int state);
  ~CorvanMapViewMousePopupHandler() override;

  /// True without a menu or with a menu without entries.
  virtual bool isMenuEmpty();

public slots:
  /// The menu's entry: confirms and stores the picked goal as the pickup
  /// location.
  virtual void handleSetLocationItem();

public:
  /// Hides the menu and forgets the picked item.
  virtual void resetPopup();

public slots:
  void handleMousePressed(QPoint position, int state, int button) override;
  void handleMouseMoved(QPoint position, int state, int button) override;
  void handleMouseReleased(QPoint position, int state, int button) override;

protected:
  int myRobotId;
  OvQMapView *myMapView; // not owned
  bool myIsPressPending;
  int myPressX;
  int myPressY;
  QPointer<OvQPopupMenu> myPopupMenuPtr; // a child of the view
  QPointer<OvQMapCoordItem> myPickedItem;
  QPointer<OvQGoalData> myPickedGoal;
};

#endif // CORVANMAPVIEWMOUSEPOPUPHANDLER_H
