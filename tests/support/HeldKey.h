#ifndef TOLVANE_TESTS_HELDKEY_H
#define TOLVANE_TESTS_HELDKEY_H

#include "QtWaitFor.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <string>
#include <utility>

/// A key held down as a keyboard holds it: the press, then, after the
/// keyboard's repeat delay, a release and a press every repeat interval,
/// then the real release.
///
///   ManualClock clock;
///   HeldKey up(Qt::Key_Up, Qt::ControlModifier, nullptr,
///              [&clock](int msec) { clock.advance(msec); }, HeldKey::Form::Unmarked);
///   up.press();         // the robot drives
///   up.repeat(10);      // 10 repeat pairs, the first after the delay
///   up.release();       // the robot stops
///
/// A repeat pair reaches Qt in one of two forms (Form): on an idle machine
/// both halves are marked as automatic repeats; when the GUI thread is busy,
/// Qt on X11 cannot see the press behind the release and passes both halves
/// unmarked, the press a few milliseconds after the release was handled. A
/// keyboard whose repeat is off sends no pair (Form::None): only the time
/// goes by. In
/// both forms the two halves carry one timestamp, and a real release has no
/// press with its timestamp after it. Every event carries a timestamp of the
/// one keyboard clock that all held keys share.
///
/// A keyboard repeats only the key pressed last: once another HeldKey is
/// pressed, repeat() of this one sends nothing (its time still goes by) until
/// this key is pressed anew.
///
/// Each event goes to the target given or, without one, to the widget that
/// has the keyboard focus when it is sent (as a keyboard's do: a click
/// elsewhere while the key stays down moves its repeats there), through the
/// application, so that event filters see it and an ignored key travels to
/// the parents. The pass callback is told how many milliseconds of the
/// keyboard's pace go by before each repeat pair, and between the halves of
/// an unmarked pair (a test moves its clock with it); the events posted by
/// each event are delivered before the next one is sent.
///
/// A widget passes an unmarked release on only once it knows no press of its
/// pair follows (OvQKeyRepeats): release() waits until that is decided, as
/// the operator's real release is decided after the grace. The tests' main
/// tells HeldKey how many releases wait (setWaitingReleaseCount); the
/// scripted operator, which links nothing of the program, does not.
class HeldKey
{
public:
  /// The usual X server pace: 500 ms before the first repeat, then one
  /// every 40 ms.
  static constexpr int REPEAT_DELAY_MS = 500;
  static constexpr int REPEAT_INTERVAL_MS = 40;
  /// How long after an unmarked repeat's release was handled its press
  /// arrives.
  static constexpr int UNMARKED_PRESS_AFTER_MS = 3;

  /// How the halves of a repeat pair reach Qt.
  enum class Form
  {
    Marked,   ///< both halves marked as automatic repeats
    Unmarked, ///< neither marked; the press a few ms after the release
    None      ///< no pair at all: the keyboard's repeat is off
  };

  HeldKey(int qtKey, Qt::KeyboardModifiers modifiers = Qt::NoModifier, QWidget *target = nullptr,
          std::function<void(int)> pass = std::function<void(int)>(), Form form = Form::Marked)
    : myKey(qtKey), myModifiers(modifiers), myTarget(target), myHasTarget(target != nullptr),
      myPass(std::move(pass)), myForm(form)
  {
  }

  ~HeldKey()
  {
    if (lastPressed() == this)
      lastPressed() = nullptr;
  }

  HeldKey(const HeldKey &) = delete;
  HeldKey &operator=(const HeldKey &) = delete;

  /// The first press. From now on this is the key the keyboard repeats.
  void press()
  {
    myRepeats = 0;
    lastPressed() = this;
    advanceClock(1);
    send(QEvent::KeyPress, false);
  }

  /// One repeat pair after another; before each, the time the keyboard
  /// waits goes by (the delay before the first, else the interval). Between
  /// the pairs, between calls the test may do what the operator does
  /// meanwhile (click, drag).
  void repeat(int count = 1)
  {
    for (int i = 0; i < count; ++i)
    {
      const int wait = myRepeats == 0 ? REPEAT_DELAY_MS : REPEAT_INTERVAL_MS;
      if (myPass)
        myPass(wait);
      advanceClock(wait);
      ++myRepeats;
      if (!isRepeating() || myForm == Form::None)
        continue;
      repeatRelease();
      if (myForm == Form::Unmarked && myPass)
        myPass(UNMARKED_PRESS_AFTER_MS);
      repeatPress();
    }
  }

  /// The two halves of one repeat pair, for a test that paces them itself
  /// (a timer in the program between them); both carry the keyboard clock's
  /// time of the pair, which repeatRelease() moves on.
  void repeatRelease()
  {
    myPairTimestamp = clock();
    send(QEvent::KeyRelease, myForm == Form::Marked, myPairTimestamp);
  }
  void repeatPress() { send(QEvent::KeyPress, myForm == Form::Marked, myPairTimestamp); }

  /// The real release, when the key comes up; returns once the widgets
  /// have passed it on.
  void release()
  {
    advanceClock(1);
    send(QEvent::KeyRelease, false);
    if (lastPressed() == this)
      lastPressed() = nullptr;
    if (int (*waiting)() = waitingReleaseCount())
      processEventsUntil([waiting] { return waiting() == 0; });
  }

  /// How many key releases the program holds back until it knows them.
  static void setWaitingReleaseCount(int (*count)()) { waitingReleaseCount() = count; }

  /// The modifiers the key's next events carry: a modifier let go or
  /// pressed while the key stays down (a modifier key does not stop the
  /// repeats of the key held with it).
  void setModifiers(Qt::KeyboardModifiers modifiers) { myModifiers = modifiers; }

  /// The modifier key held with this one comes up while this key stays
  /// down: the modifier's real release, then this key's repeats go on
  /// without that modifier (a keyboard repeats the key pressed last, and a
  /// modifier's release does not end that).
  void letGoOfModifier(HeldKey &modifierKey)
  {
    modifierKey.release();
    myModifiers &= ~modifierOf(modifierKey.myKey);
  }

  /// A modifier key goes down while this key stays down: its press, then
  /// this key's repeats go on with that modifier.
  void holdModifier(HeldKey &modifierKey)
  {
    modifierKey.press();
    lastPressed() = this;
    myModifiers |= modifierOf(modifierKey.myKey);
  }

  /// Whether the keyboard repeats this key: it was pressed last and is down.
  bool isRepeating() const { return lastPressed() == this; }

  Form form() const { return myForm; }

  /// The keyboard clock, in ms: one for every held key, as the window
  /// system's server time is.
  static quint64 clock() { return clockValue(); }
  /// Moves the keyboard clock on, for time that goes by between keys.
  static void advanceClock(int msec) { clockValue() += quint64(msec > 0 ? msec : 0); }

  /// Press, as many repeat pairs as fit in the time held, release.
  void hold(int msec)
  {
    press();
    const int repeats = msec < REPEAT_DELAY_MS ? 0 : 1 + (msec - REPEAT_DELAY_MS) / REPEAT_INTERVAL_MS;
    repeat(repeats);
    release();
  }

  /// Sends the key's events, from now on, where the window system does: to
  /// the widget that has the focus in the target's window (the target when
  /// none has), even while that window is not the active one.
  void followFocus() { myFollowsFocus = true; }

  /// The widget the next event goes to; null when none has the focus.
  QWidget *receiver() const
  {
    if (!myHasTarget)
      return QApplication::focusWidget();
    if (myFollowsFocus && !myTarget.isNull())
    {
      QWidget *focus = myTarget->window()->focusWidget();
      return focus != nullptr ? focus : myTarget.data();
    }
    return myTarget.data();
  }

private:
  static quint64 &clockValue()
  {
    // Far from zero, as a server's time is.
    static quint64 value = 1000000;
    return value;
  }
  static int (*&waitingReleaseCount())()
  {
    static int (*count)() = nullptr;
    return count;
  }
  static HeldKey *&lastPressed()
  {
    static HeldKey *key = nullptr;
    return key;
  }

  static Qt::KeyboardModifiers modifierOf(int qtKey)
  {
    switch (qtKey)
    {
    case Qt::Key_Shift:
      return Qt::ShiftModifier;
    case Qt::Key_Control:
      return Qt::ControlModifier;
    case Qt::Key_Alt:
      return Qt::AltModifier;
    case Qt::Key_Meta:
      return Qt::MetaModifier;
    default:
      return Qt::NoModifier;
    }
  }

  void send(QEvent::Type type, bool isAutoRepeat) { send(type, isAutoRepeat, clock()); }
  void send(QEvent::Type type, bool isAutoRepeat, quint64 timestamp)
  {
    QWidget *widget = receiver();
    if (widget == nullptr)
      return;
    QKeyEvent event(type, myKey, myModifiers, QString(), isAutoRepeat);
    event.setTimestamp(timestamp);
    QCoreApplication::sendEvent(widget, &event);
    // What the event set going (a command's report, a posted change of the
    // current robot) arrives before the keyboard's next event.
    processPostedEvents();
  }

  int myKey;
  Qt::KeyboardModifiers myModifiers;
  QPointer<QWidget> myTarget;
  bool myHasTarget;
  bool myFollowsFocus = false;
  std::function<void(int)> myPass;
  Form myForm;
  int myRepeats = 0;
  quint64 myPairTimestamp = 0;
};

/// Both forms, for a test parameterised over them:
///   INSTANTIATE_TEST_SUITE_P(BothForms, MyTest, HELD_KEY_BOTH_FORMS, HeldKeyFormName());
#define HELD_KEY_BOTH_FORMS ::testing::Values(HeldKey::Form::Marked, HeldKey::Form::Unmarked)

/// Every form, the keyboard's repeat off included.
#define HELD_KEY_EVERY_FORM \
  ::testing::Values(HeldKey::Form::Marked, HeldKey::Form::Unmarked, HeldKey::Form::None)

/// A test name part for a form ("Marked", "Unmarked", "None").
struct HeldKeyFormName
{
  template <typename ParamInfo>
  std::string operator()(const ParamInfo &info) const
  {
    switch (info.param)
    {
    case HeldKey::Form::Marked:
      return "Marked";
    case HeldKey::Form::Unmarked:
      return "Unmarked";
    case HeldKey::Form::None:
      break;
    }
    return "None";
  }
};

#endif // TOLVANE_TESTS_HELDKEY_H
