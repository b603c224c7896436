#ifndef OVQINPUTCODES_H
#define OVQINPUTCODES_H

#include <Qt>

class QKeyEvent;
class QMouseEvent;
class QWheelEvent;

/// The one place where Qt input events become the button state bits and key
/// codes that the toolkit's signals carry and its settings store: buttons
/// left 1, right 2, middle 4; Shift 0x100, Control 0x200, Alt 0x400, Meta
/// 0x800; special keys 0x1000 upward (Escape 0x1000, Left 0x1012, Shift
/// 0x1020 ...), printable keys by their character code. A state is the state
/// held before the event, as handlers have always compared it.
class OvQInputCodes
{
public:
  enum Button
  {
    NO_BUTTON = 0,
    LEFT_BUTTON = 0x1,
    RIGHT_BUTTON = 0x2,
    MID_BUTTON = 0x4,
    MOUSE_BUTTON_MASK = 0x7
  };
  enum Modifier
  {
    SHIFT_BUTTON = 0x100,
    CONTROL_BUTTON = 0x200,
    ALT_BUTTON = 0x400,
    META_BUTTON = 0x800,
    KEY_BUTTON_MASK = 0xf00
  };
  enum Key
  {
    KEY_ESCAPE = 0x1000,
    KEY_TAB = 0x1001,
    KEY_BACKSPACE = 0x1003,
    KEY_RETURN = 0x1004,
    KEY_ENTER = 0x1005,
    KEY_DELETE = 0x1007,
    KEY_HOME = 0x1010,
    KEY_END = 0x1011,
    KEY_LEFT = 0x1012,
    KEY_UP = 0x1013,
    KEY_RIGHT = 0x1014,
    KEY_DOWN = 0x1015,
    KEY_PAGE_UP = 0x1016,
    KEY_PAGE_DOWN = 0x1017,
    KEY_SHIFT = 0x1020,
    KEY_CONTROL = 0x1021,
    KEY_META = 0x1022,
    KEY_ALT = 0x1023,
    KEY_F1 = 0x1030,
    KEY_UNKNOWN = 0xffff
  };

  /// The bits of the buttons (other buttons are dropped).
  static int buttonBits(Qt::MouseButtons buttons);
  /// The bits of Shift, Control, Alt and Meta (others are dropped).
  static int modifierBits(Qt::KeyboardModifiers modifiers);
  /// The stored code of a key: printable keys keep their code, special keys
  /// move to 0x1000 + n, anything else is KEY_UNKNOWN.
  static int keyCode(int qtKey);
  /// The modifier bit that a modifier key itself sets (Control's key gives
  /// CONTROL_BUTTON), 0 for any other stored key code.
  static int modifierOfKey(int storedKey);

  /// Buttons and modifiers held before the event: a press does not yet hold
  /// its own button, a release still does.
  static int mouseState(const QMouseEvent *event);
  /// The button that caused the event; 0 for a move.
  static int mouseButton(const QMouseEvent *event);
  static int wheelState(const QWheelEvent *event);
  /// The vertical wheel delta (the horizontal one when there is no vertical).
  static int wheelDelta(const QWheelEvent *event);
  /// Modifiers held before the event: pressing Shift reports no Shift,
  /// releasing it still reports Shift.
  static int keyState(const QKeyEvent *event);
  static int keyCode(const QKeyEvent *event);
};

#endif // OVQINPUTCODES_H
