#include "OvQToolBarMapPan.h"

#include "OvQActionsMap.h"
#include "OvQAssert.h"
#include "OvQHeldButtonWatcher.h"
#include "OvQTriangleButton.h"
#include "OvQTriangleButtonInfo.h"

#include <QMainWindow>

namespace
{
const QString ICON_FOLDER = QStringLiteral("map/");
constexpr double PALETTE_PAN_FRACTION = 0.05;
constexpr int BUTTON_COUNT = 4;

// Pan directions, as OvQMapView::pan() numbers them.
constexpr int PAN_RIGHT = 0;
constexpr int PAN_UP = 1;
constexpr int PAN_LEFT = 2;
constexpr int PAN_DOWN = 3;

// The arrow keys in their stored form, taken only without any modifier.
constexpr int KEY_LEFT = 0x1012;
constexpr int KEY_UP = 0x1013;
constexpr int KEY_RIGHT = 0x1014;
constexpr int KEY_DOWN = 0x1015;
constexpr int ALL_MODIFIERS_MASK = 0x0F00;

OvQTriangleButtonInfo arrowInfo(const char *iconFile, const QString &toolTip, QObject *receiver,
                                const char *pressSlot)
{
  return OvQTriangleButtonInfo::make(QString::fromLatin1(iconFile), ICON_FOLDER, toolTip, receiver, pressSlot);
}
} // namespace

OvQToolBarMapPan::OvQToolBarMapPan(OvQActionsMap *mapActions, const QString &settingsGroup,
                                   QMainWindow *mainWindow, const char *name)
  : OvQPaletteToolBar(settingsGroup, mainWindow, name), myButtonBox(nullptr)
{
  if (OVQ_ASSERT(mapActions))
  {
    myMapView = mapActions->mapView();
    connectMapView();
  }
  setWindowTitle(tr("Pan Map"));

  myButtonBox = new OvQTriangleButtonBox(
      arrowInfo("map_pan_up.png", tr("Pan map up (Up arrow key)"), this, SLOT(handlePanUp())),
      arrowInfo("map_pan_down.png", tr("Pan map down (Down arrow key)"), this, SLOT(handlePanDown())),
      arrowInfo("map_pan_left.png", tr("Pan map left (Left arrow key)"), this, SLOT(handlePanLeft())),
      arrowInfo("map_pan_right.png", tr("Pan map right (Right arrow key)"), this, SLOT(handlePanRight())),
      this);
  // A held arrow whose release cannot come (a modal box, the palette hidden
  // or deactivated, the focus gone) stops repeating.
  for (int i = 0; i < OvQTriangleButtonBox::BUTTON_COUNT; ++i)
    if (OvQTriangleButton *button = myButtonBox->getButton(i))
    {
      button->setAutoRepeat(true);
      getHeldButtonWatcher()->watch(button);
    }
  // A child alone does not appear in a Qt 6 tool bar.
  myButtonBox->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  addWidget(myButtonBox);
  setFocusProxy(myButtonBox);
  QObject::connect(myButtonBox, SIGNAL(focusChanged(bool)), this, SIGNAL(focusChanged(bool)));
  // The arrows follow the tracking state of a view taken before they existed.
  handleTrackingRobotChanged();

  if (OvQMapView *view = myMapView.data())
  {
    myKeyPanHandler = new OvQMapViewKeyPanHandler(view, KEY_UP, 0, KEY_DOWN, 0, KEY_RIGHT, 0, KEY_LEFT, 0,
                                                  ALL_MODIFIERS_MASK);
    myKeyPanHandler->setParent(this);
    QObject::connect(this, SIGNAL(keyPressed(const QString &, int, int)), myKeyPanHandler,
                     SLOT(handleKeyPressed(const QString &, int, int)));
    QObject::connect(this, SIGNAL(keyReleased(const QString &, int, int)), myKeyPanHandler,
                     SLOT(handleKeyReleased(const QString &, int, int)));
    QObject::connect(myKeyPanHandler, SIGNAL(panDirectionKeyPressed(int)), this,
                     SLOT(handlePanDirectionKeyPressed(int)));
    QObject::connect(myKeyPanHandler, SIGNAL(panDirectionKeyReleased(int)), this,
                     SLOT(handlePanDirectionKeyReleased(int)));
    // The handler pans its view directly and keeps no guard of its own: it
    // goes with the view, at once (a key may arrive before a deferred
    // deletion). The connection is the handler's, so that dropping the old
    // view's connections to the palette leaves it in place.
    OvQMapViewKeyPanHandler *handler = myKeyPanHandler;
    QObject::connect(view, &QObject::destroyed, handler, [handler] { delete handler; });
  }
}

OvQToolBarMapPan::~OvQToolBarMapPan() = default;

int OvQToolBarMapPan::getButtonCount()
{
  return BUTTON_COUNT;
}

QWidget *OvQToolBarMapPan::getFocusWidget()
{
  return myButtonBox;
}

OvQMapView *OvQToolBarMapPan::mapView()
{
  return myMapView;
}

void OvQToolBarMapPan::pan(int direction)
{
  OvQMapView *view = myMapView.data();
  if (!OVQ_ASSERT(view))
    return;
  view->pan(direction, PALETTE_PAN_FRACTION);
}

void OvQToolBarMapPan::handlePanUp()
{
  pan(PAN_UP);
}

void OvQToolBarMapPan::handlePanDown()
{
  pan(PAN_DOWN);
}

void OvQToolBarMapPan::handlePanLeft()
{
  pan(PAN_LEFT);
}

void OvQToolBarMapPan::handlePanRight()
{
  pan(PAN_RIGHT);
}

void OvQToolBarMapPan::setArrowsEnabled(bool isEnabled)
{
  if (myButtonBox == nullptr)
    return;
  for (int i = 0; i < OvQTriangleButtonBox::BUTTON_COUNT; ++i)
    if (OvQTriangleButton *button = myButtonBox->getButton(i))
      button->setEnabled(isEnabled);
}

void OvQToolBarMapPan::handleTrackingRobotChanged()
{
  OvQMapView *view = myMapView.data();
  setArrowsEnabled(view == nullptr || view->trackingRobot() == nullptr);
}

void OvQToolBarMapPan::handleWindowActivated(QWidget *window)
{
  QPointer<OvQMapView> oldView = myMapView;
  myMapView = nullptr;
  OvQHasMapView *viewOwner = dynamic_cast<OvQHasMapView *>(window);
  if (viewOwner != nullptr)
    myMapView = viewOwner->mapView();
  setArrowsEnabled(viewOwner != nullptr);
  if (oldView != nullptr)
    QObject::disconnect(oldView, nullptr, this, nullptr);
  connectMapView();
}

void OvQToolBarMapPan::connectMapView()
{
  OvQMapView *view = myMapView.data();
  if (view == nullptr)
    return;
  QObject::connect(view, SIGNAL(trackingRobotChanged()), this, SLOT(handleTrackingRobotChanged()));
  handleTrackingRobotChanged();
}

void OvQToolBarMapPan::handlePanDirectionKeyPressed(int direction)
{
  showPanDirectionKey(direction, true);
}

void OvQToolBarMapPan::handlePanDirectionKeyReleased(int direction)
{
  showPanDirectionKey(direction, false);
}

void OvQToolBarMapPan::showPanDirectionKey(int direction, bool isPressed)
{
  int index;
  switch (direction)
  {
  case PAN_RIGHT: index = RIGHT_BUTTON; break;
  case PAN_UP: index = UP_BUTTON; break;
  case PAN_LEFT: index = LEFT_BUTTON; break;
  case PAN_DOWN: index = DOWN_BUTTON; break;
  default: return;
  }
  OvQTriangleButton *button = myButtonBox != nullptr ? myButtonBox->getButton(index) : nullptr;
  if (button == nullptr)
    return;
  // Setting a button down emits nothing: the key pan handler pans for the
  // key, the arrow only shows it.
  button->setDown(isPressed);
  if (isPressed)
    button->handlePressed();
  else
    button->handleReleased();
}
