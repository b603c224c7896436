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
#include <utility>

/// A key held down as a keyboard holds it: the press, then, after the
/// keyboard's repeat delay, a release and a press every repeat interval,
/// both marked as automatic repeats, then the real release.
///
///   ManualClock clock;
///   HeldKey up(Qt::Key_Up, Qt::ControlModifier, nullptr,
///              [&clock](int msec) { clock.advance(msec); });
///   up.press();         // the robot drives
///   up.repeat(10);      // 10 repeat pairs, the first after the delay
///   up.release();       // the robot stops
///
/// Each event goes to the target given or, without one, to the widget that
/// has the keyboard focus when it is sent (as a keyboard's do: a click
/// elsewhere while the key stays down moves its repeats there), through the
/// application, so that event filters see it and an ignored key travels to
/// the parents. The pass callback is told how many milliseconds of the
/// keyboard's pace go by before each repeat pair (a test moves its clock
/// with it); the events posted by each event are delivered before the next
/// one is sent.
class HeldKey
{
public:
  /// The usual X server pace: 500 ms before the first repeat, then one
  /// every 40 ms.
  static constexpr int REPEAT_DELAY_MS = 500;
  static constexpr int REPEAT_INTERVAL_MS = 40;

  HeldKey(int qtKey, Qt::KeyboardModifiers modifiers = Qt::NoModifier, QWidget *target = nullptr,
          std::function<void(int)> pass = std::function<void(int)>())
    : myKey(qtKey), myModifiers(modifiers), myTarget(target), myHasTarget(target != nullptr),
      myPass(std::move(pass))
  {
  }

  /// The first press.
  void press()
  {
    myRepeats = 0;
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
      if (myPass)
        myPass(myRepeats == 0 ? REPEAT_DELAY_MS : REPEAT_INTERVAL_MS);
      ++myRepeats;
      send(QEvent::KeyRelease, true);
      send(QEvent::KeyPress, true);
    }
  }

  /// The real release, when the key comes up.
  void release() { send(QEvent::KeyRelease, false); }

  /// Press, as many repeat pairs as fit in the time held, release.
  void hold(int msec)
  {
    press();
    const int repeats = msec < REPEAT_DELAY_MS ? 0 : 1 + (msec - REPEAT_DELAY_MS) / REPEAT_INTERVAL_MS;
    repeat(repeats);
    release();
  }

  /// The widget the next event goes to; null when none has the focus.
  QWidget *receiver() const { return myHasTarget ? myTarget.data() : QApplication::focusWidget(); }

private:
  void send(QEvent::Type type, bool isAutoRepeat)
  {
    QWidget *widget = receiver();
    if (widget == nullptr)
      return;
    QKeyEvent event(type, myKey, myModifiers, QString(), isAutoRepeat);
    QCoreApplication::sendEvent(widget, &event);
    // What the event set going (a command's report, a posted change of the
    // current robot) arrives before the keyboard's next event.
    processPostedEvents();
  }

  int myKey;
  Qt::KeyboardModifiers myModifiers;
  QPointer<QWidget> myTarget;
  bool myHasTarget;
  std::function<void(int)> myPass;
  int myRepeats = 0;
};

#endif // TOLVANE_TESTS_HELDKEY_H
