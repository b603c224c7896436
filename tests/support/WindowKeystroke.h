#ifndef TOLVANE_TESTS_WINDOWKEYSTROKE_H
#define TOLVANE_TESTS_WINDOWKEYSTROKE_H

#include "QtWaitFor.h"

#include <QElapsedTimer>
#include <QTest>
#include <QWindow>

/// A key pressed and let go on a window the way the window system hands it
/// to Qt: the check for a shortcut, then the press to an open popup or else
/// to the window's focused widget, then the release; the modifiers' own
/// keys around it. Qt stamps each event with the window system's clock in
/// milliseconds. The two halves of a keyboard's repeat pair share one stamp,
/// and the program tells a repeat from a new press by that (OvQKeyRepeats);
/// a finger cannot press a key again within the millisecond it let it go.
/// So a keystroke waits until that clock has moved on from the last
/// keystroke's release: two keystrokes in a row stay two presses however
/// quickly the test sends them.
inline void windowKeystroke(QWindow *window, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
  static QElapsedTimer sinceLastRelease;
  constexpr qint64 clockTickNs = 1000000;
  if (sinceLastRelease.isValid())
    processEventsUntil([] { return sinceLastRelease.nsecsElapsed() >= clockTickNs; });
  QTest::keyClick(window, key, modifiers);
  sinceLastRelease.start();
}

#endif // TOLVANE_TESTS_WINDOWKEYSTROKE_H
