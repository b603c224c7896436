#ifndef OVQTOOLBARMAP_H
#define OVQTOOLBARMAP_H

#include "OvQHasMapView.h"
#include "OvQToolBar.h"
#include "OvQToolButton.h"

#include <QPointer>
#include <QString>

class OvQActionsMap;
class OvQMapView;
class QMainWindow;
class QWidget;

/// A docked, customisable tool bar that works on a map view and offers
/// ready-made zoom and pan buttons; the application's map tool bar derives
/// from it, adds the map actions and its own buttons, and calls the
/// builders:
///
///   OvQToolBarMap *bar = new OvQToolBarMapSomething(mapActions, "ToolBar/Map", mainWindow, "map");
///   bar->addZoomButtons();   // "Reduce", "Magnify"
///   bar->addPanButtons();    // "Pan Up", "Pan Down", "Pan Left", "Pan Right"
///   bar->readState();
///
/// The view is the map actions' view at construction. Every button repeats
/// while held; each pan moves the view by 5 % of its extent, each zoom step
/// multiplies the zoom by 1.1 or 0.9 about the view's centre. While the view
/// follows a robot the pan buttons are disabled (panning is meaningless
/// then); the zoom buttons stay enabled.
///
/// The map actions and the view are held by guarded pointers: once either is
/// gone the handlers only warn. GUI thread only.
class OvQToolBarMap : public OvQToolBar, public OvQHasMapView
{
  Q_OBJECT

public:
  /// Pan directions, as OvQMapView::pan() numbers them.
  enum PanDirection
  {
    PAN_RIGHT = 0,
    PAN_UP = 1,
    PAN_LEFT = 2,
    PAN_DOWN = 3,
    PAN_DIRECTION_COUNT = 4
  };

  /// Adds no button. Null map actions are reported and leave the bar
  /// without a view.
  OvQToolBarMap(OvQActionsMap *mapActions, const QString &settingsGroup, QMainWindow *mainWindow,
                const char *name = nullptr);
  ~OvQToolBarMap() override;

  /// Null once the view is gone.
  OvQMapView *mapView() override;
  /// "Reduce" then "Magnify"; their help names the keyboard zoom modifier
  /// of the moment.
  virtual void addZoomButtons();
  /// "Pan Up", "Pan Down", "Pan Left", "Pan Right", enabled as the view's
  /// tracking allows.
  virtual void addPanButtons();
  /// Null once the map actions are gone.
  virtual OvQActionsMap *getMapActions();

  /// The pan button of a direction (PanDirection) and the zoom buttons;
  /// null until their builder ran, or for another direction.
  OvQToolButton *getPanButton(int direction) const;
  OvQToolButton *getZoomInButton() const { return myZoomInButton; }
  OvQToolButton *getZoomOutButton() const { return myZoomOutButton; }

public slots:
  /// Takes the view of a window that has one (and enables every button),
  /// else drops the view (and disables every button).
  virtual void handleWindowActivated(QWidget *window);
  virtual void handlePanUp();
  virtual void handlePanDown();
  virtual void handlePanLeft();
  virtual void handlePanRight();
  virtual void handleZoomIn();
  virtual void handleZoomOut();
  /// Each pan button is enabled exactly while the view follows no robot.
  virtual void handleTrackingRobotChanged();

protected:
  /// Follows the view's tracking changes.
  virtual void connectMapView();
  void pan(int direction);

  QPointer<OvQActionsMap> myMapActions;
  QPointer<OvQMapView> myMapView;
  /// Children of the bar, by PanDirection.
  QPointer<OvQToolButton> myPanButtons[PAN_DIRECTION_COUNT];
  QPointer<OvQToolButton> myZoomInButton;
  QPointer<OvQToolButton> myZoomOutButton;
};

#endif // OVQTOOLBARMAP_H
