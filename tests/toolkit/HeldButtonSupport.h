#ifndef TOLVANE_TESTS_TOOLKIT_HELDBUTTONSUPPORT_H
#define TOLVANE_TESTS_TOOLKIT_HELDBUTTONSUPPORT_H

// What the tests of press-and-hold controls share: a modal box that pops up
// while a button is held, and the passing of a control's repeat interval.

#include "QtWaitFor.h"

#include <QMessageBox>
#include <QObject>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <vector>

/// Lets the interval pass the number of times, timed by a probe timer of
/// that interval: what a repeat of the same interval would do meanwhile has
/// been done.
inline void letIntervalsPass(int intervalMs, int count)
{
  int ticks = 0;
  QTimer probe;
  probe.setInterval(intervalMs);
  QObject::connect(&probe, &QTimer::timeout, [&ticks] { ++ticks; });
  probe.start();
  processEventsUntil([&ticks, count] { return ticks >= count; }, 10000);
}

/// Runs a modal box over the parent from the event loop, as another robot's
/// "Robot Disconnected" box pops up while the operator holds a button (the
/// box takes the input, so the button's release never comes). whileUp runs
/// inside the box's own event loop once it is shown; then the box is
/// answered. Returns once the box is closed; false when it did not run.
inline bool runModalBox(QWidget *parent, const std::function<void()> &whileUp)
{
  bool isDone = false;
  QTimer::singleShot(0, parent, [parent, &whileUp, &isDone] {
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Robot Disconnected"),
                    QStringLiteral("The connection to Rover2 was lost."), QMessageBox::Ok, parent);
    QTimer::singleShot(0, &box, [&box, &whileUp] {
      whileUp();
      box.accept();
    });
    box.exec();
    isDone = true;
  });
  return processEventsUntil([&isDone] { return isDone; }, 30000);
}

/// One way a held control's release can no longer come: end(whileEnded)
/// brings it about for the shown, active window, runs whileEnded meanwhile
/// and puts the window back; false when it could not.
struct HeldControlEnd
{
  const char *what;
  std::function<bool(const std::function<void()> &whileEnded)> end;
};

/// The ways a hold ends without its release: a modal box pops up over the
/// window, another window (other, not owned) is activated, the window is
/// hidden. Both widgets must outlive the returned cases.
inline std::vector<HeldControlEnd> heldControlEnds(QWidget *window, QWidget *other)
{
  return {
      {"a modal box pops up",
       [window](const std::function<void()> &whileEnded) { return runModalBox(window, whileEnded); }},
      {"another window is activated",
       [other](const std::function<void()> &whileEnded) {
         other->show();
         other->activateWindow();
         const bool isActive = QTest::qWaitForWindowActive(other);
         whileEnded();
         other->hide();
         return isActive;
       }},
      {"the window is hidden",
       [window](const std::function<void()> &whileEnded) {
         window->hide();
         whileEnded();
         window->show();
         return QTest::qWaitForWindowExposed(window);
       }},
  };
}

#endif // TOLVANE_TESTS_TOOLKIT_HELDBUTTONSUPPORT_H
