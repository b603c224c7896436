/*
 * Keeps the interaction modes of a map view and swaps the view's mouse and key handlers as the
 * modes change. activate() and deactivate() both go through switchMode(), which records the new
 * state, turns off conflicting modes, installs or removes handlers, and then sets the cursor and
 * the arrow key owner. It calls itself for the other modes, so the order of its steps matters. A
 * mode can go on only while it is supported, user-enabled and command-enabled. The handlers must
 * exist before the first activation, because the install helpers silently skip a null one.
 */
#include "CorvanMapViewModeManager.h"

#include "CorvanMapViewMouseGoToGoalHandler.h"
#include "CorvanMapViewMousePickRobotHandler.h"
#include "CorvanMapViewMousePopupHandler.h"
#include "OvQArrowKeys.h"
#include "OvQAssert.h"
#include "OvQEnv.h"
#include "OvQInputCodes.h"
#include "OvQInputCut.h"
#include "OvQKeyboardUserPrefs.h"
#include "OvQMapView.h"
#include "OvQMapViewKeyPanHandler.h"
#include "OvQMapViewKeyZoomHandler.h"
#include "OvQMapViewMouseGoToHandler.h"
#include "OvQMapViewMouseLocalizeHandler.h"
#include "OvQMapViewMousePanHandler.h"
#include "OvQMapViewMouseZoomHandler.h"
#include "OvQMapViewWheelZoomHandler.h"
#include "OvQRobotCommander.h"
#include "OvQRobotCommands.h"
#include "OvQRobotKeyDriveController.h"

#include <QBitmap>
#include <QPixmap>

CorvanMapViewModeManager *CorvanMapViewModeManager::ourIt = nullptr;

namespace
{
/// The modifier bits a key handler compares.
const int KEY_STATE_MASK = OvQInputCodes::KEY_BUTTON_MASK;

/// A cursor from the bitmap and its mask ("name.bmp", "name_mask.bmp") in the
/// folder; null when the bitmap cannot be read.
std::unique_ptr<QCursor> loadCursor(const QString &folder, const QString &baseName, int hotX, int hotY)
{
  // The parts are joined without a separator, so the folder must end with a slash.
  QPixmap pixmap(folder + baseName + QStringLiteral(".bmp"));
  if (pixmap.isNull())
    return nullptr;
  const QBitmap mask(folder + baseName + QStringLiteral("_mask.bmp"));
  // A missing mask is no failure: the cursor is then made from the bitmap alone.
  if (!mask.isNull())
    pixmap.setMask(mask);
  return std::make_unique<QCursor>(pixmap, hotX, hotY);
}

template <class Handler>
void installOn(Handler *handler, OvQMapView *mapView)
{
  // Handlers stay null when the keyboard preferences or a robot command are missing, so
  // switchMode() can pass them here unchecked.
  if (handler != nullptr && mapView != nullptr)
    handler->install(mapView);
}

template <class Handler>
void uninstallFrom(Handler *handler, OvQMapView *mapView)
{
  if (handler != nullptr && mapView != nullptr)
    handler->uninstall(mapView);
}

/// Cuts every connection from the view to the receiver.
void disconnectFrom(OvQMapView *mapView, const QObject *receiver)
{
  // The receiver check is essential: Qt takes a null receiver as a wildcard, and the call would
  // then cut the view's connections to all objects.
  if (mapView != nullptr && receiver != nullptr)
    QObject::disconnect(mapView, nullptr, receiver, nullptr);
}
}

CorvanMapViewModeManager *CorvanMapViewModeManager::getIt()
{
  // The assertion only reports; the caller still gets null when no manager is set and has to check
  // for it.
  OVQ_ASSERT(ourIt != NULL);
  return ourIt;
}

void CorvanMapViewModeManager::setIt(CorvanMapViewModeManager *it)
{
  if (!OVQ_ASSERT(it != NULL))
    return;
  // A manager that is already set is reported but still replaced.
  OVQ_ASSERT(ourIt == NULL);
  ourIt = it;
}

CorvanMapViewModeManager::CorvanMapViewModeManager(int robotId, OvQMapView *mapView)
  : QObject(nullptr), myRobotId(robotId), myMapView(mapView)
{
  setObjectName(QStringLiteral("CorvanMapViewModeManager"));
  // User and command flags start as true and support as false, so the support found below alone
  // decides what is enabled at first. Without a commander no mode is supported, and the
  // activations at the end of the constructor do nothing.
  for (int mode = 0; mode < MODE_COUNT; ++mode)
  {
    myIsActive[mode] = false;
    myIsSupported[mode] = false;
    myIsUserEnabled[mode] = true;
    myIsCommandEnabled[mode] = true;
    myIsHeldByKeys[mode] = false;
  }

  OvQRobotCommander *commander = OvQRobotCommander::getIt(myRobotId);
  if (commander != nullptr)
  {
    const bool canGoToPoint = commander->isCommandAvailable(OvQRobotCommands::GO_TO_POINT);
    const bool canLocalize = commander->isCommandAvailable(OvQRobotCommands::LOCALIZE_TO_POINT);
    myIsSupported[PAN_MODE] = true;
    myIsSupported[TRACK_ROBOT_MODE] = (myRobotId != 0);
    myIsSupported[ZOOM_MODE] = true;
    myIsSupported[DEFAULT_MODE] = true;
    myIsSupported[GO_TO_POINT_MODE] = canGoToPoint;
    myIsSupported[LOCALIZE_ONCE_MODE] = canLocalize;
    myIsSupported[LOCALIZE_MODE] = canLocalize;
    // Robot control covers both clicking a target and driving by keys, so one of the two commands
    // is enough to support it.
    myIsSupported[ROBOT_CONTROL_MODE] = canGoToPoint || commander->isCommandAvailable(OvQRobotCommands::DRIVE);
    myIsSupported[PICK_ROBOT_MODE] = true;
    myIsSupported[MAP_LOCATIONS_MODE] = true;
  }

  // Support is set before this call because createHandlers() may take it away again from
  // MAP_LOCATIONS_MODE.
  createHandlers(commander != nullptr);
  createCursors();

  // Wheel zoom belongs to no mode: it is connected once here, and switchMode() does not touch it.
  if (myWheelZoomHandler != nullptr && myMapView != nullptr)
    connect(myMapView, SIGNAL(wheeled(QPoint, int, int)), myWheelZoomHandler.get(),
            SLOT(handleWheeled(QPoint, int, int)));
  if (commander != nullptr)
    connect(commander, SIGNAL(commandEnabledChanged(int, int, bool)), this,
            SLOT(handleCommandEnabledChanged(int, int, bool)));

  activate(DEFAULT_MODE);
  if (myMapView != nullptr && myMapView->trackingRobot() != nullptr)
    activate(TRACK_ROBOT_MODE);
  else
    activate(PAN_MODE);

  OvQEnv *env = OvQEnv::getIt();
  connect(OvQInputCut::getIt(), &OvQInputCut::inputCut, this, &CorvanMapViewModeManager::handleInputCut);
  env->addRobotIdListener(this);
}

CorvanMapViewModeManager::~CorvanMapViewModeManager()
{
  // Only the registered manager clears the pointer, so destroying another one leaves getIt()
  // working.
  if (ourIt == this)
    ourIt = nullptr;
}

void CorvanMapViewModeManager::createHandlers(bool hasCommander)
{
  // Made before the preferences are checked, so wheel zoom exists even when the return below
  // leaves the other handlers null.
  myWheelZoomHandler = std::make_unique<OvQMapViewWheelZoomHandler>(myMapView, true, 0);

  OvQKeyboardUserPrefs *keyboardPrefs = OvQEnv::getIt()->getKeyboardUserPrefs();
  if (!OVQ_ASSERT(keyboardPrefs != NULL))
    return;
  const int zoomState = keyboardPrefs->getZoomState();
  const int robotControlState = keyboardPrefs->getRobotControlState();

  myMousePanHandler =
      std::make_unique<OvQMapViewMousePanHandler>(myMapView, OvQInputCodes::RIGHT_BUTTON, 0);
  myMouseZoomHandler = std::make_unique<OvQMapViewMouseZoomHandler>(
      myMapView, true, OvQInputCodes::RIGHT_BUTTON, OvQInputCodes::LEFT_BUTTON);
  myGoToHandler = std::make_unique<OvQMapViewMouseGoToHandler>(myRobotId, myMapView,
                                                               OvQInputCodes::LEFT_BUTTON, 0, true);
  myLocalizeHandler = std::make_unique<OvQMapViewMouseLocalizeHandler>(myRobotId, myMapView,
                                                                       OvQInputCodes::LEFT_BUTTON, 0, true);
  // The handler is made for clicks without modifiers. CorvanMapViewModeFilter enters localizing
  // while both modifier keys are held, and clicks then carry both bits, so that combination has to
  // be accepted too.
  myLocalizeHandler->addAcceptedState(zoomState | robotControlState);
  connect(myLocalizeHandler.get(), SIGNAL(markCompleted(bool)), this, SLOT(handleLocMarkCompleted(bool)));
  // Differs from myGoToHandler in the state it expects: these clicks come with the robot-control
  // modifier held.
  myRobotControlGoToHandler = std::make_unique<OvQMapViewMouseGoToHandler>(
      myRobotId, myMapView, OvQInputCodes::LEFT_BUTTON, robotControlState, true);

  OvQRobotCommander *commander = hasCommander ? OvQRobotCommander::getIt(myRobotId) : nullptr;
  // Without the go-to-goal command the handler stays null, and DEFAULT_MODE then installs only the
  // double-click robot picker.
  if (commander != nullptr && commander->isCommandAvailable(OvQRobotCommands::GO_TO_GOAL))
    myGoToGoalHandler =
        new CorvanMapViewMouseGoToGoalHandler(myRobotId, myMapView, OvQInputCodes::LEFT_BUTTON, 0, this);
  myDoubleClickPickRobotHandler = std::make_unique<CorvanMapViewMousePickRobotHandler>(myMapView, true);
  myPickRobotHandler = std::make_unique<CorvanMapViewMousePickRobotHandler>(myMapView, false);

  myKeyPanHandler = std::make_unique<OvQMapViewKeyPanHandler>(
      myMapView, OvQInputCodes::KEY_UP, 0, OvQInputCodes::KEY_DOWN, 0, OvQInputCodes::KEY_RIGHT, 0,
      OvQInputCodes::KEY_LEFT, 0, KEY_STATE_MASK);
  // Uses the same up and down keys as panning; the zoom modifier in the compared state tells the
  // two apart.
  myKeyZoomHandler = std::make_unique<OvQMapViewKeyZoomHandler>(
      myMapView, OvQInputCodes::KEY_UP, zoomState, OvQInputCodes::KEY_DOWN, zoomState, KEY_STATE_MASK);
  myKeyDriveController = std::make_unique<OvQRobotKeyDriveController>(myRobotId, true, true);
  myKeyDriveController->setKeyModifiers(robotControlState);

  myPopupHandler = std::make_unique<CorvanMapViewMousePopupHandler>(myRobotId, myMapView,
                                                                    OvQInputCodes::RIGHT_BUTTON, 0);
  if (myPopupHandler->isMenuEmpty())
  {
    // Support goes first, so setEnabled() finds the mode disabled both before and after its change
    // and emits no enabledChanged().
    myIsSupported[MAP_LOCATIONS_MODE] = false;
    setEnabled(MAP_LOCATIONS_MODE, false);
  }
}

void CorvanMapViewModeManager::createCursors()
{
  const QString folder = OvQEnv::getIt()->getIconPath() + QStringLiteral("cursors/");
  myRobotControlCursor = loadCursor(folder, QStringLiteral("robot_control_cursor"), 3, 6);
  myGoToCursor = loadCursor(folder, QStringLiteral("robot_go_to_cursor"), 6, 8);
  myLocalizeCursor = loadCursor(folder, QStringLiteral("robot_loc_to_cursor"), 6, 8);
  myPickCursor = loadCursor(folder, QStringLiteral("robot_pick_cursor"), 6, 8);
  myKeyZoomCursor = loadCursor(folder, QStringLiteral("key_zoom_cursor"), 3, 6);
  myDefaultCursor = QCursor(Qt::ArrowCursor);
}

OvQMapView *CorvanMapViewModeManager::mapView() const
{
  return myMapView;
}

CorvanMapViewMouseGoToGoalHandler *CorvanMapViewModeManager::goToGoalHandler() const
{
  return myGoToGoalHandler;
}

// Guards the flag arrays, which are indexed by mode; it also makes the -1 that stands for "no
// second mode" harmless in the queries.
bool CorvanMapViewModeManager::isModeIdValid(int mode)
{
  return mode >= 0 && mode < MODE_COUNT;
}

bool CorvanMapViewModeManager::isActive(ModeType mode)
{
  return isModeIdValid(mode) && myIsActive[mode];
}

bool CorvanMapViewModeManager::isSupported(ModeType mode)
{
  return isModeIdValid(mode) && myIsSupported[mode];
}

bool CorvanMapViewModeManager::isEnabled(ModeType mode)
{
  // The three flags are kept apart so that one cause cannot undo another: a mode disabled by the
  // user flag stays disabled when its robot command comes back.
  return isModeIdValid(mode) && myIsSupported[mode] && myIsUserEnabled[mode] && myIsCommandEnabled[mode];
}

int CorvanMapViewModeManager::robotId() const
{
  return myRobotId;
}

bool CorvanMapViewModeManager::isHeldByKeys(ModeType mode) const
{
  return isModeIdValid(mode) && myIsHeldByKeys[mode];
}

void CorvanMapViewModeManager::activateWhileHeld(ModeType mode)
{
  // A mode that is already on keeps its mark, so one switched on by other means does not become
  // held by the keys.
  if (!isModeIdValid(mode) || isActive(mode))
    return;
  // Set before the switch, so that whoever follows activeChanged() sees it.
  myIsHeldByKeys[mode] = true;
  activate(mode);
  // activate() refuses a disabled mode without a report, so the mark set in advance has to be
  // taken back.
  if (!isActive(mode))
    myIsHeldByKeys[mode] = false;
}

void CorvanMapViewModeManager::deactivateSendModes()
{
  // Each call does nothing when its mode is off, so no check is needed before calling this.
  deactivate(GO_TO_POINT_MODE);
  deactivate(LOCALIZE_ONCE_MODE);
  deactivate(LOCALIZE_MODE);
}

void CorvanMapViewModeManager::handleInputCut(int cause, int robotId)
{
  // The robot the modes were armed for is gone, or whichever robot is
  // current now was not chosen by the operator: nothing stays armed.
  if (OvQInputCut::isCutFor(cause, robotId, myRobotId))
    deactivateSendModes();
}

void CorvanMapViewModeManager::activate(CorvanMapViewModeManager::ModeType mode)
{
  switchMode(mode, true);
}

void CorvanMapViewModeManager::deactivate(CorvanMapViewModeManager::ModeType mode)
{
  switchMode(mode, false);
}

void CorvanMapViewModeManager::setRobotId(int robotId)
{
  myRobotId = robotId;
  myIsSupported[TRACK_ROBOT_MODE] = (robotId != 0);
  if (myKeyDriveController != nullptr)
    myKeyDriveController->setRobotId(robotId);
}

void CorvanMapViewModeManager::handleLocMarkCompleted(bool)
{
  // The same handler serves both localize modes. Only the one-time mode ends with a completed
  // mark, whatever the flag says; LOCALIZE_MODE stays on for the next one.
  if (isActive(LOCALIZE_ONCE_MODE))
    deactivate(LOCALIZE_ONCE_MODE);
}

void CorvanMapViewModeManager::handleCommandEnabledChanged(int robotId, int commandId, bool isEnabled)
{
  // Robot control stays enabled while either of its commands is. If DRIVE becomes disabled while
  // GO_TO_POINT is enabled, the mode stays enabled; once GO_TO_POINT is disabled too,
  // setCommandEnabled() also switches it off.
  if (robotId != myRobotId)
    return;
  OvQRobotCommander *commander = OvQRobotCommander::getIt(robotId);
  if (!OVQ_ASSERT(commander != NULL))
    return;
  switch (commandId)
  {
  case OvQRobotCommands::DRIVE:
    setCommandEnabled(ROBOT_CONTROL_MODE,
                      isEnabled || commander->isCommandEnabled(OvQRobotCommands::GO_TO_POINT));
    break;
  case OvQRobotCommands::GO_TO_POINT:
    setCommandEnabled(GO_TO_POINT_MODE, isEnabled);
    setCommandEnabled(ROBOT_CONTROL_MODE, isEnabled || commander->isCommandEnabled(OvQRobotCommands::DRIVE));
    break;
  case OvQRobotCommands::LOCALIZE_TO_POINT:
    setCommandEnabled(LOCALIZE_ONCE_MODE, isEnabled);
    setCommandEnabled(LOCALIZE_MODE, isEnabled);
    break;
  default:
    break;
  }
}

void CorvanMapViewModeManager::switchMode(ModeType mode, bool isOn)
{
  // Ends the recursion between modes that switch each other. PAN_MODE going on turns tracking off,
  // tracking going off asks for PAN_MODE again, and that call stops here because PAN_MODE is
  // already recorded as active.
  if (isOn == isActive(mode))
    return;
  // Only switching on is gated. A mode that has just been disabled must still be able to go off
  // and remove its handlers.
  if (isOn && !isEnabled(mode))
    return;

  int arrowKeyOwner = OvQArrowKeys::MAP_MODE;
  switch (mode)
  {
  case PAN_MODE:
    setActive(mode, isOn);
    if (isOn)
    {
      deactivate(TRACK_ROBOT_MODE);
      installOn(myMousePanHandler.get(), myMapView);
      if (myKeyPanHandler != nullptr && myMapView != nullptr)
        connect(myMapView, SIGNAL(keyPressed(const QString &, int, int)), myKeyPanHandler.get(),
                SLOT(handleKeyPressed(const QString &, int, int)));
    }
    else
    {
      uninstallFrom(myMousePanHandler.get(), myMapView);
      disconnectFrom(myMapView, myKeyPanHandler.get());
    }
    break;

  case TRACK_ROBOT_MODE:
    setActive(mode, isOn);
    // Tracking and panning exclude each other, and the end of tracking hands the view back to
    // panning.
    if (isOn)
      deactivate(PAN_MODE);
    else
      activate(PAN_MODE);
    break;

  case ZOOM_MODE:
    setActive(mode, isOn);
    if (isOn)
    {
      installOn(myMouseZoomHandler.get(), myMapView);
      if (myKeyZoomHandler != nullptr && myMapView != nullptr)
        connect(myMapView, SIGNAL(keyPressed(const QString &, int, int)), myKeyZoomHandler.get(),
                SLOT(handleKeyPressed(const QString &, int, int)));
    }
    else
    {
      uninstallFrom(myMouseZoomHandler.get(), myMapView);
      disconnectFrom(myMapView, myKeyZoomHandler.get());
    }
    break;

  case DEFAULT_MODE:
    setActive(mode, isOn);
    if (isOn)
    {
      installOn(myGoToGoalHandler, myMapView);
      installOn(myDoubleClickPickRobotHandler.get(), myMapView);
    }
    else
    {
      uninstallFrom(myGoToGoalHandler, myMapView);
      uninstallFrom(myDoubleClickPickRobotHandler.get(), myMapView);
    }
    break;

  case GO_TO_POINT_MODE:
    // Recorded before deactivateOthers() runs. Each nested switch ends by checking whether some
    // mode is active, and with this one not yet recorded it could bring DEFAULT_MODE back.
    setActive(mode, isOn);
    if (isOn)
    {
      deactivateOthers(GO_TO_POINT_MODE, ROBOT_CONTROL_MODE);
      installOn(myGoToHandler.get(), myMapView);
      setEnabled(ZOOM_MODE, false);
    }
    else
    {
      uninstallFrom(myGoToHandler.get(), myMapView);
      // Zoom stays disabled while either GO_TO_POINT_MODE or ROBOT_CONTROL_MODE is on. With both
      // on, leaving this one passes false, and leaving the other one afterwards passes true.
      setEnabled(ZOOM_MODE, !isActive(ROBOT_CONTROL_MODE));
    }
    break;

  case LOCALIZE_ONCE_MODE:
  case LOCALIZE_MODE:
    // Both localize modes share one handler, so the other mode must remove it before this one
    // installs it; the reverse order would leave the new mode without a handler.
    if (isOn)
      deactivate(mode == LOCALIZE_ONCE_MODE ? LOCALIZE_MODE : LOCALIZE_ONCE_MODE);
    setActive(mode, isOn);
    if (isOn)
    {
      deactivateOthers(mode, static_cast<ModeType>(-1));
      installOn(myLocalizeHandler.get(), myMapView);
    }
    else
      uninstallFrom(myLocalizeHandler.get(), myMapView);
    break;

  case ROBOT_CONTROL_MODE:
    setActive(mode, isOn);
    if (isOn)
    {
      deactivateOthers(ROBOT_CONTROL_MODE, GO_TO_POINT_MODE);
      // The mode may be on for key driving alone, in which case clicks must not send the robot.
      if (isEnabled(GO_TO_POINT_MODE))
        installOn(myRobotControlGoToHandler.get(), myMapView);
      if (myKeyDriveController != nullptr && myMapView != nullptr)
      {
        connect(myMapView, SIGNAL(keyPressed(const QString &, int, int)), myKeyDriveController.get(),
                SLOT(handleKeyPressed(const QString &, int, int)));
        connect(myMapView, SIGNAL(keyReleased(const QString &, int, int)), myKeyDriveController.get(),
                SLOT(handleKeyReleased(const QString &, int, int)));
        connect(myMapView, SIGNAL(focusChanged(bool)), myKeyDriveController.get(),
                SLOT(handleFocusChanged(bool)));
      }
      setEnabled(ZOOM_MODE, false);
      arrowKeyOwner = OvQArrowKeys::ROBOT_MODE;
    }
    else
    {
      // The go-to handler comes off even when GO_TO_POINT_MODE was disabled
      // since it went on: left on, clicks would go on sending the robot.
      uninstallFrom(myRobotControlGoToHandler.get(), myMapView);
      // Keys still held are released before the connections are cut, because their release events
      // no longer reach the controller afterwards.
      if (myKeyDriveController != nullptr)
        myKeyDriveController->releaseKeys();
      disconnectFrom(myMapView, myKeyDriveController.get());
      setEnabled(ZOOM_MODE, !isActive(GO_TO_POINT_MODE));
    }
    break;

  case PICK_ROBOT_MODE:
  case MAP_LOCATIONS_MODE:
  {
    OvQMapViewMouseHandler *handler = (mode == PICK_ROBOT_MODE)
                                          ? static_cast<OvQMapViewMouseHandler *>(myPickRobotHandler.get())
                                          : static_cast<OvQMapViewMouseHandler *>(myPopupHandler.get());
    setActive(mode, isOn);
    if (isOn)
    {
      deactivateOthers(mode, static_cast<ModeType>(-1));
      installOn(handler, myMapView);
    }
    else
      uninstallFrom(handler, myMapView);
    break;
  }

  default:
    break;
  }

  // Falls back to DEFAULT_MODE when the last mode of this range has gone off. The loop relies on
  // the enum order from DEFAULT_MODE to MAP_LOCATIONS_MODE, as deactivateOthers() does.
  bool isAnyActive = false;
  for (int other = DEFAULT_MODE; other <= MAP_LOCATIONS_MODE; ++other)
    isAnyActive = isAnyActive || myIsActive[other];
  if (!isAnyActive)
    activate(DEFAULT_MODE);

  updateCursor();
  // Nested switches have set an owner too; the outermost call gets here last, so its choice
  // stands.
  OvQArrowKeys::getIt()->setCurrentMode(arrowKeyOwner, false);
}

void CorvanMapViewModeManager::setActive(int mode, bool isActive)
{
  if (!isModeIdValid(mode) || myIsActive[mode] == isActive)
    return;
  myIsActive[mode] = isActive;
  // The held mark ends with the mode and is cleared before the signal, so a slot does not see a
  // mode that is off but still held.
  if (!isActive)
    myIsHeldByKeys[mode] = false;
  qDebug("CorvanMapViewModeManager::setActive(%i, %i)", mode, static_cast<int>(isActive));
  // Sent before switchMode() installs or removes the handlers, so a slot must not count on them
  // yet.
  emit activeChanged(mode, isActive);
}

void CorvanMapViewModeManager::setEnabled(ModeType mode, bool isEnabled)
{
  if (!isModeIdValid(mode))
    return;
  const bool wasEnabled = this->isEnabled(mode);
  // An unsupported mode cannot be enabled. Unlike setCommandEnabled(), this leaves an active mode
  // on.
  myIsUserEnabled[mode] = isEnabled && myIsSupported[mode];
  const bool isNowEnabled = this->isEnabled(mode);
  // Compares the combined state, not the single flag: enabling a mode whose robot command is
  // disabled changes its flag but emits nothing.
  if (isNowEnabled != wasEnabled)
    emit enabledChanged(mode, isNowEnabled);
}

void CorvanMapViewModeManager::setCommandEnabled(ModeType mode, bool isEnabled)
{
  if (!isModeIdValid(mode))
    return;
  const bool wasEnabled = this->isEnabled(mode);
  myIsCommandEnabled[mode] = isEnabled;
  const bool isNowEnabled = this->isEnabled(mode);
  if (isNowEnabled != wasEnabled)
    emit enabledChanged(mode, isNowEnabled);
  // Runs even when the combined state did not change, which costs nothing for a mode that is
  // already off. Enabling the command again does not switch the mode back on.
  if (!isNowEnabled)
    deactivate(mode);
}

void CorvanMapViewModeManager::updateCursor()
{
  if (!OVQ_ASSERT(myMapView != NULL))
    return;
  struct Choice
  {
    ModeType mode;
    const QCursor *cursor;
  };
  // Order is priority, since several modes can be on together: with ROBOT_CONTROL_MODE and
  // GO_TO_POINT_MODE both active, the robot control cursor wins.
  const Choice choices[] = {
      {ROBOT_CONTROL_MODE, myRobotControlCursor.get()}, {GO_TO_POINT_MODE, myGoToCursor.get()},
      {LOCALIZE_ONCE_MODE, myLocalizeCursor.get()},     {LOCALIZE_MODE, myLocalizeCursor.get()},
      {PICK_ROBOT_MODE, myPickCursor.get()},            {ZOOM_MODE, myKeyZoomCursor.get()},
  };
  for (const Choice &choice : choices)
  {
    // A cursor that failed to load is passed over for the next match. The enabled check matters
    // for zoom, which can be active while another mode keeps it disabled.
    if (choice.cursor != nullptr && isActive(choice.mode) && isEnabled(choice.mode))
    {
      myMapView->setCursor(*choice.cursor);
      return;
    }
  }
  myMapView->setCursor(myDefaultCursor);
}

void CorvanMapViewModeManager::deactivateOthers(ModeType keep, ModeType keepToo)
{
  for (int mode = DEFAULT_MODE; mode <= MAP_LOCATIONS_MODE; ++mode)
    if (mode != keep && mode != keepToo)
      deactivate(static_cast<ModeType>(mode));
}
