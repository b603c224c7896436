/*
 * Builds the zoom and pan buttons of a map bar and turns each press or repeat into a call on the
 * view held in myMapView. The zoom slots scale about the view's centre and the pan slots go
 * through pan(); both report and do nothing once the view is gone. The view's tracking signal
 * comes in through connectMapView() and decides whether the pan buttons can be used.
 * handleWindowActivated() exchanges the view for that of the window it is given, cutting the old
 * view's signals before the new view is connected.
 */
#include "OvQToolBarMap.h"

#include "OvQActionsMap.h"
#include "OvQAssert.h"
#include "OvQEnv.h"
#include "OvQKeyboardUserPrefs.h"
#include "OvQMapView.h"

#include <QMainWindow>

namespace
{
const QString MAP_ICON_FOLDER = QStringLiteral("map/");
constexpr double PAN_FRACTION = 0.05;
// The factors compound and are not exact inverses: one step in and one step out leave 1.1 * 0.9 =
// 0.99 of the zoom.
constexpr double ZOOM_IN_FACTOR = 1.1;
constexpr double ZOOM_OUT_FACTOR = 0.9;
} // namespace

OvQToolBarMap::OvQToolBarMap(OvQActionsMap *mapActions, const QString &settingsGroup, QMainWindow *mainWindow,
                             const char *name)
  : OvQToolBar(settingsGroup, mainWindow, name), myMapActions(mapActions)
{
  if (!OVQ_ASSERT(mapActions))
    return;
  myMapView = mapActions->mapView();
  // No button exists yet, so this only sets up the signal; addPanButtons() applies the tracking
  // state itself. Called from a constructor, it runs this class's connectMapView(), not the
  // override of a derived bar.
  connectMapView();
}

OvQToolBarMap::~OvQToolBarMap() = default;

OvQMapView *OvQToolBarMap::mapView()
{
  return myMapView;
}

OvQActionsMap *OvQToolBarMap::getMapActions()
{
  return myMapActions;
}

OvQToolButton *OvQToolBarMap::getPanButton(int direction) const
{
  if (direction < 0 || direction >= PAN_DIRECTION_COUNT)
    return nullptr;
  return myPanButtons[direction];
}

void OvQToolBarMap::addZoomButtons()
{
  // The modifier is the one of the moment the buttons are made.
  QString prefix;
  if (OvQKeyboardUserPrefs *keyboardPrefs = OvQEnv::getIt()->getKeyboardUserPrefs())
  {
    const QString stateText = OvQKeyboardUserPrefs::getStateText(keyboardPrefs->getZoomState());
    // A null text leaves the prefix empty and the help reads "right button"; a text such as "Ctrl"
    // would make it "Ctrl-right button".
    if (!stateText.isNull())
      prefix = stateText + QStringLiteral("-");
  }
  // The four places are filled by one arg() call in a single pass, so a percent sign inside the
  // prefix is not taken for another place marker.
  const QString commonText =
      tr("<p>The map window may also be zoomed directly:</p>"
         "<p><b>Mouse:</b> Zoom in by clicking %1right button; zoom out with %2left button.  "
         "(It is also possible to zoom by simply moving the mouse wheel.)  </p>"
         "<p><b>Keyboard:</b> Zoom in by pressing %3Up arrow; zoom out by pressing %4Down arrow.  </p>")
          .arg(prefix, prefix, prefix, prefix);

  myZoomOutButton = addAutoRepeatButton(QStringLiteral("map_zoom_out.png"), MAP_ICON_FOLDER, tr("Reduce"),
                                        tr("Zoom out from map"), this, SLOT(handleZoomOut()));
  myZoomOutButton->setWhatsThis(tr("<p>Press this button to zoom out from the map. </p>%1").arg(commonText));

  myZoomInButton = addAutoRepeatButton(QStringLiteral("map_zoom_in.png"), MAP_ICON_FOLDER, tr("Magnify"),
                                       tr("Zoom in to map"), this, SLOT(handleZoomIn()));
  myZoomInButton->setWhatsThis(tr("<p>Press this button to zoom in to the map. </p>%1").arg(commonText));
}

void OvQToolBarMap::addPanButtons()
{
  const QString commonText =
      tr("<p>The map window may also be panned directly: </p>"
         "<p><b>Mouse:</b> Transfer focus to the map by clicking on it.  While holding down the right mouse "
         "button, drag the mouse in the desired direction.</li></p>") +
      tr("<p><b>Keyboard:</b> Transfer focus to the map using the tab key.  Press any arrow key to pan in the "
         "corresponding direction.</li></p>") +
      tr("<p>Note that this button is disabled when the <b>Center Robot</b> button is on.  </p>");

  OvQToolButton *button = addAutoRepeatButton(QStringLiteral("map_pan_up.png"), MAP_ICON_FOLDER, tr("Pan Up"),
                                              tr("Pan map up"), this, SLOT(handlePanUp()));
  button->setWhatsThis(tr("<p>Press this button to pan (scroll) up in the map window.  </p>%1").arg(commonText));
  myPanButtons[PAN_UP] = button;

  button = addAutoRepeatButton(QStringLiteral("map_pan_down.png"), MAP_ICON_FOLDER, tr("Pan Down"),
                               tr("Pan map down"), this, SLOT(handlePanDown()));
  button->setWhatsThis(
      tr("<p>Press this button to pan (scroll) down in the map window.  </p>%1").arg(commonText));
  myPanButtons[PAN_DOWN] = button;

  button = addAutoRepeatButton(QStringLiteral("map_pan_left.png"), MAP_ICON_FOLDER, tr("Pan Left"),
                               tr("Pan map left"), this, SLOT(handlePanLeft()));
  button->setWhatsThis(
      tr("<p>Press this button to pan (scroll) to the left in the map window.  </p>%1").arg(commonText));
  myPanButtons[PAN_LEFT] = button;

  button = addAutoRepeatButton(QStringLiteral("map_pan_right.png"), MAP_ICON_FOLDER, tr("Pan Right"),
                               tr("Pan map right"), this, SLOT(handlePanRight()));
  button->setWhatsThis(
      tr("<p>Press this button to pan (scroll) to the right in the map window.  </p>%1").arg(commonText));
  myPanButtons[PAN_RIGHT] = button;

  // The signal reports only changes, so the present state is read once here: if the view already
  // follows a robot, all four buttons start disabled.
  handleTrackingRobotChanged();
}

void OvQToolBarMap::pan(int direction)
{
  OvQMapView *view = myMapView.data();
  if (!OVQ_ASSERT(view))
    return;
  view->pan(direction, PAN_FRACTION);
}

void OvQToolBarMap::handlePanUp()
{
  pan(PAN_UP);
}

void OvQToolBarMap::handlePanDown()
{
  pan(PAN_DOWN);
}

void OvQToolBarMap::handlePanLeft()
{
  pan(PAN_LEFT);
}

void OvQToolBarMap::handlePanRight()
{
  pan(PAN_RIGHT);
}

void OvQToolBarMap::handleZoomIn()
{
  OvQMapView *view = myMapView.data();
  if (!OVQ_ASSERT(view))
    return;
  // The centre is read again on each step, so a hold keeps zooming about whatever is in the middle
  // at that moment.
  view->zoomAbout(view->center(), ZOOM_IN_FACTOR);
}

void OvQToolBarMap::handleZoomOut()
{
  OvQMapView *view = myMapView.data();
  if (!OVQ_ASSERT(view))
    return;
  view->zoomAbout(view->center(), ZOOM_OUT_FACTOR);
}

void OvQToolBarMap::handleTrackingRobotChanged()
{
  OvQMapView *view = myMapView.data();
  // A missing view counts as not tracking and would enable the buttons. connectMapView() returns
  // before calling this when there is no view, which keeps the state handleWindowActivated() has
  // just set.
  const bool isTracking = view != nullptr && view->trackingRobot() != nullptr;
  for (const QPointer<OvQToolButton> &button : myPanButtons)
    if (button != nullptr)
      button->setEnabled(!isTracking);
}

void OvQToolBarMap::handleWindowActivated(QWidget *window)
{
  QPointer<OvQMapView> oldView = myMapView;
  myMapView = nullptr;
  // A cast across to an unrelated base: a null window, or one that is no OvQHasMapView, gives null
  // and leaves the bar without a view.
  OvQHasMapView *viewOwner = dynamic_cast<OvQHasMapView *>(window);
  if (viewOwner != nullptr)
    myMapView = viewOwner->mapView();
  // This ignores tracking and enables the pan buttons too, so connectMapView() has to come after
  // it to disable them again for a view that follows a robot.
  for (int i = 0; i < getButtonCount(); ++i)
    setButtonEnabled(i, viewOwner != nullptr);
  // If the same window is activated twice, the old and new views are one: cutting first and
  // connecting afterwards leaves one connection, not two. The cut takes every signal from that
  // view to this bar, so a derived bar listening to more must reconnect in its connectMapView().
  if (oldView != nullptr)
    disconnect(oldView, nullptr, this, nullptr);
  connectMapView();
}

void OvQToolBarMap::connectMapView()
{
  OvQMapView *view = myMapView.data();
  if (view == nullptr)
    return;
  // A plain connect adds a second connection when the view already has one, so a caller must cut
  // the old one first.
  connect(view, SIGNAL(trackingRobotChanged()), this, SLOT(handleTrackingRobotChanged()));
  handleTrackingRobotChanged();
}
