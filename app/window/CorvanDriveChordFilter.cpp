/*
 * Takes the drive chord out of the application's key events and turns it into robot driving.
 * eventFilter() narrows each event down: first to the widget that receives it, then to this
 * window's widgets that do not drive themselves, and at last to the keys isChordKey() accepts.
 * Accepted keys reach the controller only through the signals of myKeyRepeats. The modifier state
 * is shared by isChordKey() and the controller, and handleKeyboardPrefsChanged() sets it for both.
 */
#include "CorvanDriveChordFilter.h"

#include "CorvanMainWindow.h"
#include "CorvanRobotList.h"
#include "OvQEnv.h"
#include "OvQInputCodes.h"
#include "OvQKeyRepeats.h"
#include "OvQKeyboardUserPrefs.h"
#include "OvQMapView.h"
#include "OvQRobotKeyDriveController.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace
{
const int KEY_F = 0x46;
const int KEY_B = 0x42;
}

CorvanDriveChordFilter::CorvanDriveChordFilter(CorvanMainWindow *window)
  : QObject(window),
    myWindow(window),
    myKeyRepeats(new OvQKeyRepeats(this)),
    myKeyDriveController(
        std::make_unique<OvQRobotKeyDriveController>(OvQEnv::getIt()->getCurrentRobotId(), true, true)),
    myRobotControlState(OvQInputCodes::CONTROL_BUTTON)
{
  setObjectName(QStringLiteral("CorvanDriveChordFilter"));
  // Straight from the repeat watcher, which tells the controller what is a
  // repeat.
  connect(myKeyRepeats, &OvQKeyRepeats::keyPressed, myKeyDriveController.get(),
          &OvQRobotKeyDriveController::handleKeyPressed);
  connect(myKeyRepeats, &OvQKeyRepeats::keyReleased, myKeyDriveController.get(),
          &OvQRobotKeyDriveController::handleKeyReleased);
  if (OvQKeyboardUserPrefs *keyboardPrefs = OvQEnv::getIt()->getKeyboardUserPrefs())
    connect(keyboardPrefs, SIGNAL(prefsChanged()), this, SLOT(handleKeyboardPrefsChanged()));
  // Called once by hand to take over the present preference; without preferences the state stays
  // CONTROL_BUTTON, and the controller still has to be told.
  handleKeyboardPrefsChanged();
  connect(qApp, &QApplication::focusChanged, this, &CorvanDriveChordFilter::handleFocusChanged);
  // Comes last, when the members eventFilter() uses are in place.
  qApp->installEventFilter(this);
}

CorvanDriveChordFilter::~CorvanDriveChordFilter()
{
  // The filter goes first, so that no further key arrives while the controller lets go of the held
  // ones.
  qApp->removeEventFilter(this);
  myKeyDriveController->releaseKeys();
}

void CorvanDriveChordFilter::handleKeyboardPrefsChanged()
{
  OvQKeyboardUserPrefs *keyboardPrefs = OvQEnv::getIt()->getKeyboardUserPrefs();
  if (keyboardPrefs != nullptr)
    myRobotControlState = keyboardPrefs->getRobotControlState();
  myKeyDriveController->setKeyModifiers(myRobotControlState);
}

void CorvanDriveChordFilter::handleFocusChanged()
{
  // The keys held here went down where the focus was: a drive they started
  // stops, and their repeats start nothing until pressed anew.
  myKeyDriveController->handleFocusChanged(false);
}

// Qt passes an ignored key event on to the parent widgets, and the application's filter sees it at
// each stop. Without this test one press would be handled several times.
bool CorvanDriveChordFilter::isKeyReceiver(const QWidget *widget)
{
  const QWidget *focus = widget->window()->focusWidget();
  return focus != nullptr ? focus == widget : widget->isWindow();
}

bool CorvanDriveChordFilter::isDriveWidget(const QWidget *widget)
{
  for (const QWidget *part = widget; part != nullptr; part = part->parentWidget())
  {
    if (qobject_cast<const CorvanRobotList *>(part) != nullptr || qobject_cast<const OvQMapView *>(part) != nullptr)
      return true;
    // The window itself is still tested, but not its parent: a dialog opened from the map view
    // does not count as part of the map view.
    if (part->isWindow())
      break;
  }
  return false;
}

bool CorvanDriveChordFilter::isTextField(const QWidget *widget)
{
  if (qobject_cast<const QLineEdit *>(widget) != nullptr || qobject_cast<const QTextEdit *>(widget) != nullptr ||
      qobject_cast<const QPlainTextEdit *>(widget) != nullptr ||
      qobject_cast<const QAbstractSpinBox *>(widget) != nullptr)
    return true;
  const auto *comboBox = qobject_cast<const QComboBox *>(widget);
  return comboBox != nullptr && comboBox->isEditable();
}

bool CorvanDriveChordFilter::isChordKey(const QWidget *widget, const QKeyEvent *event) const
{
  // The navigation keys go by the preference; F and B put Control in its place below.
  int chordState = myRobotControlState;
  switch (event->key())
  {
  case Qt::Key_Up:
  case Qt::Key_Down:
  case Qt::Key_PageUp:
  case Qt::Key_PageDown:
    break;
  case Qt::Key_Left:
  case Qt::Key_Right:
  case Qt::Key_Home:
  case Qt::Key_End:
    // A text field's word and line navigation.
    if (isTextField(widget))
      return false;
    break;
  case Qt::Key_F:
  case Qt::Key_B:
    if (isTextField(widget))
      return false;
    chordState = OvQInputCodes::CONTROL_BUTTON;
    break;
  default:
    return false;
  }
  // Without a modifier a plain arrow key would match state 0, and the window's controls would lose
  // their arrows.
  if (chordState == 0)
    return false;
  // The states are compared for equality, not for a contained bit: with Control as the chord, Up
  // first pressed with Control and Shift is no match. If Control+Up is held and Control let go
  // first, the release of Up comes with state 0, but its press state is still Control, so it is
  // taken.
  const int state = OvQInputCodes::keyState(event) & OvQInputCodes::KEY_BUTTON_MASK;
  const int pressState = OvQKeyRepeats::pressState(event) & OvQInputCodes::KEY_BUTTON_MASK;
  return state == chordState || pressState == chordState;
}

bool CorvanDriveChordFilter::eventFilter(QObject *watched, QEvent *event)
{
  const QEvent::Type type = event->type();
  // Key events also pass through objects that are not widgets, such as a QWindow; the widget test
  // is what allows the static_cast below.
  if ((type != QEvent::KeyPress && type != QEvent::KeyRelease) || !watched->isWidgetType())
    return false;
  auto *widget = static_cast<QWidget *>(watched);
  if (!isKeyReceiver(widget) || !myWindow->isWindowWidget(widget) || isDriveWidget(widget))
    return false;
  auto *keyEvent = static_cast<QKeyEvent *>(event);
  const bool isPress = type == QEvent::KeyPress;
  if (OvQInputCodes::modifierOfKey(OvQInputCodes::keyCode(keyEvent)) != 0)
  {
    // Seen, so that a chord it breaks ends at once; the widget has it too.
    if (isPress)
      myKeyRepeats->press(keyEvent);
    else
      myKeyRepeats->release(keyEvent);
    return false;
  }
  // Noted by the repeat watcher first, which sees the keys taken here only
  // through this call; a key it keeps from this window is dropped.
  if (OvQKeyRepeats::watchKeyEvent(watched, event))
    return true;
  if (!isChordKey(widget, keyEvent))
    return false;
  // The watcher's signals carry the key to the controller, and returning true then keeps it from
  // the widget.
  if (isPress)
    myKeyRepeats->press(keyEvent);
  else
    myKeyRepeats->release(keyEvent);
  return true;
}
