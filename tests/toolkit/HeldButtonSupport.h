#ifndef TOLVANE_TESTS_TOOLKIT_HELDBUTTONSUPPORT_H
#define TOLVANE_TESTS_TOOLKIT_HELDBUTTONSUPPORT_H

// What the tests of press-and-hold controls share: a modal box that pops up
// while a button is held, and the passing of a control's repeat interval.

#include "QtWaitFor.h"

#include <QMessageBox>
#include <QObject>
#include <QTimer>
#include <QWidget>

#include <functional>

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

#endif // TOLVANE_TESTS_TOOLKIT_HELDBUTTONSUPPORT_H
