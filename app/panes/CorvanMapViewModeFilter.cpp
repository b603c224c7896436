#include "CorvanMapViewModeFilter.h"

#include "CorvanActionsRobotTools.h"
#include "CorvanMainWindow.h"
#include "CorvanMapViewModeManager.h"
#include "OvQAssert.h"
#include "OvQEnv.h"
#include "OvQInputCodes.h"
#include "OvQKeyRepeats.h"
#include "OvQKeyboardUserPrefs.h"
#include "OvQMapView.h"

#include <QEvent>
#include <QKeyEvent>

namespace
{
typedef CorvanMapViewModeManager Modes;

const int KEY_S = 0x53;
const int CONTROL_STATE = OvQInputCodes::CONTROL_BUTTON;

bool isModifierKey(int key)
{
  return key == OvQInputCodes::KEY_ALT || key == OvQInputCodes::KEY_META || key == OvQInputCodes::KEY_SHIFT ||
         key == OvQInputCodes::KEY_CONTROL;
}

/// Activates the mode when it is enabled, as held by the keys: a window
/// that opens for the mode stays shut, so that the keys still held never
/// land in it.
void enter(Modes *modes, int mode)
{
  const Modes::ModeType type = static_cast<Modes::ModeType>(mode);
  if (modes->isEnabled(type))
    modes->activateWhileHeld(type);
}

/// Leaves every mode a held key may have entered.
void clear(Modes *modes, int localizeMode)
{
  modes->deactivate(Modes::ROBOT_CONTROL_MODE);
  modes->deactivate(Modes::PICK_ROBOT_MODE);
  modes->deactivate(Modes::ZOOM_MODE);
  modes->deactivate(static_cast<Modes::ModeType>(localizeMode));
}

/// Lets the handlers of the new mode see the pointer at once.
void refresh(Modes *modes)
{
  if (modes->mapView() != nullptr)
    modes->mapView()->resendLastMouseMove();
}
}

CorvanMapViewModeFilter::CorvanMapViewModeFilter(QObject *parent)
  : QObject(parent),
    myRobotControlState(OvQKeyboardUserPrefs::CONTROL_MASK),
    myRobotControlKey(OvQKeyboardUserPrefs::KEY_CONTROL),
    myZoomState(OvQKeyboardUserPrefs::SHIFT_MASK),
    myZoomKey(OvQKeyboardUserPrefs::KEY_SHIFT),
    myLocalizeMode(Modes::LOCALIZE_ONCE_MODE),
    myKeyRepeats(new OvQKeyRepeats(this))
{
  setObjectName(QStringLiteral("CorvanMapViewModeFilter"));
  connect(myKeyRepeats, &OvQKeyRepeats::keyPressed, this,
          [this](const QString &, int state, int key) { handleKeyEvent(true, state, key); });
  connect(myKeyRepeats, &OvQKeyRepeats::keyReleased, this,
          [this](const QString &, int state, int key) { handleKeyEvent(false, state, key); });
  OvQKeyboardUserPrefs *keyboardPrefs = OvQEnv::getIt()->getKeyboardUserPrefs();
  if (OVQ_ASSERT(keyboardPrefs != NULL))
  {
    connect(keyboardPrefs, SIGNAL(prefsChanged()), this, SLOT(handleKeyboardPrefsChanged()));
    handleKeyboardPrefsChanged();
  }
  // Both modifiers switch the mode that "Localize to Point" switches.
  if (CorvanMainWindow *mainWindow = CorvanMainWindow::findIt())
  {
    auto *toolActions =
        qobject_cast<CorvanActionsRobotTools *>(mainWindow->getActionSet(CorvanMainWindow::ROBOT_TOOLS_ACTIONS));
    if (toolActions != nullptr)
      myLocalizeMode = toolActions->localizeMode();
  }
}

CorvanMapViewModeFilter::~CorvanMapViewModeFilter() = default;

void CorvanMapViewModeFilter::handleKeyboardPrefsChanged()
{
  OvQKeyboardUserPrefs *keyboardPrefs = OvQEnv::getIt()->getKeyboardUserPrefs();
  if (keyboardPrefs == nullptr)
    return;
  myRobotControlState = keyboardPrefs->getRobotControlState();
  myRobotControlKey = OvQKeyboardUserPrefs::getStateKey(myRobotControlState);
  myZoomState = keyboardPrefs->getZoomState();
  myZoomKey = OvQKeyboardUserPrefs::getStateKey(myZoomState);
}

bool CorvanMapViewModeFilter::eventFilter(QObject *, QEvent *evt)
{
  if (!OVQ_ASSERT(evt != NULL))
    return false;
  const bool isPress = evt->type() == QEvent::KeyPress;
  if (!isPress && evt->type() != QEvent::KeyRelease)
    return false;
  QKeyEvent *keyEvt = dynamic_cast<QKeyEvent *>(evt);
  if (!OVQ_ASSERT(keyEvt != NULL))
    return false;
  // A held key's repeat pairs neither leave nor enter a mode; a release
  // comes back once it is known to be a real one.
  if (isPress)
    myKeyRepeats->press(keyEvt);
  else
    myKeyRepeats->release(keyEvt);
  return false;
}

void CorvanMapViewModeFilter::handleKeyEvent(bool isPress, int keyState, int key)
{
  if (myKeyRepeats->isAutoRepeat())
    return;
  Modes *modeManager = Modes::getIt();
  if (!OVQ_ASSERT(modeManager != NULL))
    return;

  // The modifiers held before the event.
  const int state = keyState & OvQInputCodes::KEY_BUTTON_MASK;
  const int localizeMode = myLocalizeMode;

  if (isPress)
  {
    if (key == myRobotControlKey)
    {
      if (state == 0)
        enter(modeManager, Modes::ROBOT_CONTROL_MODE);
      else if (state == myZoomState)
        enter(modeManager, localizeMode);
      else
        clear(modeManager, localizeMode);
    }
    else if (key == KEY_S)
    {
      if (state == CONTROL_STATE)
        enter(modeManager, Modes::PICK_ROBOT_MODE);
      else
        clear(modeManager, localizeMode);
      refresh(modeManager);
    }
    else if (key == myZoomKey)
    {
      if (state == 0)
        enter(modeManager, Modes::ZOOM_MODE);
      else if (state == myRobotControlState)
        enter(modeManager, localizeMode);
      else
        clear(modeManager, localizeMode);
    }
    else if (isModifierKey(key))
      clear(modeManager, localizeMode);
    return;
  }

  // The state before a modifier's release still holds the modifier itself;
  // what counts is whether the other one stays held.
  if (key == myRobotControlKey)
  {
    if ((state & ~myRobotControlState) == myZoomState)
      enter(modeManager, Modes::ZOOM_MODE);
    else
    {
      clear(modeManager, localizeMode);
      refresh(modeManager);
    }
  }
  else if (key == KEY_S)
  {
    if (state == CONTROL_STATE)
      enter(modeManager, Modes::ROBOT_CONTROL_MODE);
    else
      clear(modeManager, localizeMode);
    refresh(modeManager);
  }
  else if (key == myZoomKey)
  {
    if ((state & ~myZoomState) == myRobotControlState)
      enter(modeManager, Modes::ROBOT_CONTROL_MODE);
    else
    {
      clear(modeManager, localizeMode);
      refresh(modeManager);
    }
  }
}
