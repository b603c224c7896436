/*
 * Translates Qt's buttons, modifiers and keys into stored bits and codes, without keeping any
 * state. The event functions build on the plain converters and then correct the result for the
 * button or key that caused the event, since a state describes the moment before it.
 */
#include "OvQInputCodes.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

namespace
{
/// Qt's special keys start here; the stored ones at 0x1000.
const int QT_SPECIAL_KEY_BASE = 0x01000000;
const int STORED_SPECIAL_KEY_BASE = 0x1000;
const int SPECIAL_KEY_RANGE = 0x1000;
} // namespace

int OvQInputCodes::modifierOfKey(int storedKey)
{
  switch (storedKey)
  {
  case KEY_SHIFT:
    return SHIFT_BUTTON;
  case KEY_CONTROL:
    return CONTROL_BUTTON;
  case KEY_META:
    return META_BUTTON;
  case KEY_ALT:
    return ALT_BUTTON;
  default:
    return 0;
  }
}

int OvQInputCodes::buttonBits(Qt::MouseButtons buttons)
{
  int bits = 0;
  if (buttons & Qt::LeftButton)
    bits |= LEFT_BUTTON;
  if (buttons & Qt::RightButton)
    bits |= RIGHT_BUTTON;
  if (buttons & Qt::MiddleButton)
    bits |= MID_BUTTON;
  return bits;
}

int OvQInputCodes::modifierBits(Qt::KeyboardModifiers modifiers)
{
  int bits = 0;
  if (modifiers & Qt::ShiftModifier)
    bits |= SHIFT_BUTTON;
  if (modifiers & Qt::ControlModifier)
    bits |= CONTROL_BUTTON;
  if (modifiers & Qt::AltModifier)
    bits |= ALT_BUTTON;
  if (modifiers & Qt::MetaModifier)
    bits |= META_BUTTON;
  return bits;
}

// Key 0x01000012 becomes 0x1012. Character codes from 0x1000 up are given as unknown, because they
// would collide with the stored special keys.
int OvQInputCodes::keyCode(int qtKey)
{
  if (qtKey >= 0 && qtKey < STORED_SPECIAL_KEY_BASE)
    return qtKey;
  if (qtKey >= QT_SPECIAL_KEY_BASE && qtKey < QT_SPECIAL_KEY_BASE + SPECIAL_KEY_RANGE)
    return qtKey - QT_SPECIAL_KEY_BASE + STORED_SPECIAL_KEY_BASE;
  return KEY_UNKNOWN;
}

int OvQInputCodes::mouseState(const QMouseEvent *event)
{
  // Qt's buttons() already reflects the event. Pressing left while right is held reports both, and
  // taking left out gives 2; a release has its button put back.
  Qt::MouseButtons held = event->buttons();
  if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)
    held &= ~Qt::MouseButtons(event->button());
  else if (event->type() == QEvent::MouseButtonRelease)
    held |= event->button();
  return buttonBits(held) | modifierBits(event->modifiers());
}

int OvQInputCodes::mouseButton(const QMouseEvent *event)
{
  return buttonBits(event->button());
}

int OvQInputCodes::wheelState(const QWheelEvent *event)
{
  return buttonBits(event->buttons()) | modifierBits(event->modifiers());
}

int OvQInputCodes::wheelDelta(const QWheelEvent *event)
{
  const QPoint delta = event->angleDelta();
  // Some wheels and modifier combinations scroll sideways, leaving y at 0.
  return delta.y() != 0 ? delta.y() : delta.x();
}

int OvQInputCodes::keyState(const QKeyEvent *event)
{
  int state = modifierBits(event->modifiers());
  // This is 0 for ordinary keys, so both corrections leave their state alone. Releasing Control
  // with Shift held gives 0x300.
  const int ownModifier = modifierOfKey(keyCode(event));
  if (event->type() == QEvent::KeyPress)
    state &= ~ownModifier;
  else if (event->type() == QEvent::KeyRelease)
    state |= ownModifier;
  return state;
}

int OvQInputCodes::keyCode(const QKeyEvent *event)
{
  return keyCode(event->key());
}
