#ifndef OVQTOOLBARMAPPAN_H
#define OVQTOOLBARMAPPAN_H

#include "OvQHasMapView.h"
#include "OvQMapView.h"
#include "OvQMapViewKeyPanHandler.h"
#include "OvQPaletteToolBar.h"
#include "OvQTriangleButtonBox.h"

#include <QPointer>
#include <QString>

class OvQActionsMap;
class QMainWindow;
class QWidget;

/// The "Pan Map" palette: four triangle arrows that pan a map view while
/// held, and, while the palette has the keyboard focus, the arrow keys
/// (without any modifier) pan the view too and show the matching arrow
/// pressed until the key is released.
///
///   OvQToolBarMapPan *pan = new OvQToolBarMapPan(mapActions, "ToolBar/MapPan", mainWindow, "mapPan");
///
/// Arrows in the box: 0 up, 1 down, 2 left, 3 right. Each pan moves the view
/// by 5 % of its extent, for a button press and every repeat while it is
/// held; the keys are panned by the key pan handler, bound for good to the
/// view of construction. While the view follows a robot the arrows are
/// disabled.
///
/// The palette reports four buttons but keeps none as an entry (its arrows
/// live in the box), so the customise dialog lists none of them. The view is
/// held by a guarded pointer; when it goes, the key handler goes with it and
/// the arrows only warn. The box and the key handler are children of the
/// palette. GUI thread only.
class OvQToolBarMapPan : public OvQPaletteToolBar, public OvQHasMapView
{
  Q_OBJECT

public:
  /// Indexes of the arrows in the box.
  enum ArrowIndex
  {
    UP_BUTTON = 0,
    DOWN_BUTTON = 1,
    LEFT_BUTTON = 2,
    RIGHT_BUTTON = 3
  };

  /// Null map actions are reported and leave the palette without a view.
  OvQToolBarMapPan(OvQActionsMap *mapActions, const QString &settingsGroup, QMainWindow *mainWindow,
                   const char *name = nullptr);
  ~OvQToolBarMapPan() override;

  /// Always 4, none of them an entry.
  int getButtonCount() override;
  /// The arrow box.
  QWidget *getFocusWidget() override;
  /// Null once the view is gone.
  OvQMapView *mapView() override;

  OvQTriangleButtonBox *getButtonBox() const { return myButtonBox; }
  /// Null without a view at construction, or once that view is gone.
  OvQMapViewKeyPanHandler *getKeyPanHandler() const { return myKeyPanHandler; }

public slots:
  /// Takes the view of a window that has one (and enables the arrows), else
  /// drops the view (and disables them). The arrow keys keep the view of
  /// construction.
  virtual void handleWindowActivated(QWidget *window);
  virtual void handlePanUp();
  virtual void handlePanDown();
  virtual void handlePanLeft();
  virtual void handlePanRight();
  /// Each arrow is enabled exactly while the view follows no robot.
  virtual void handleTrackingRobotChanged();
  /// Show the arrow of a pan direction (0 right, 1 up, 2 left, 3 down)
  /// pressed or released.
  void handlePanDirectionKeyPressed(int direction);
  void handlePanDirectionKeyReleased(int direction);

protected:
  virtual void connectMapView();
  void pan(int direction);
  void showPanDirectionKey(int direction, bool isPressed);
  void setArrowsEnabled(bool isEnabled);

  QPointer<OvQMapView> myMapView;
  OvQTriangleButtonBox *myButtonBox;
  QPointer<OvQMapViewKeyPanHandler> myKeyPanHandler;
};

#endif // OVQTOOLBARMAPPAN_H
