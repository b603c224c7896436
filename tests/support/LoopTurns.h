#ifndef TOLVANE_TESTS_LOOPTURNS_H
#define TOLVANE_TESTS_LOOPTURNS_H

// The gaps between the GUI thread's turns of its event loop, as a precise
// timer of 10 ms on that thread sees them from start() on, nested loops (a
// modal box's, a wait that processes events) included. What a test asserts
// on is the longest time within one gap that the thread was blocked (asleep,
// or waiting on a lock or a socket), which a busy machine does not stretch
// (LoopGapMeter.h). A gap counts once the turn after it has come: a test
// waits for one more turn (count()) before it reads the longest. Made,
// started and read on the GUI thread.

#include "LoopGapMeter.h"

#include <QObject>
#include <QTimer>

class LoopTurns
{
public:
  LoopTurns()
  {
    myTimer.setTimerType(Qt::PreciseTimer);
    myTimer.setInterval(10);
    QObject::connect(&myTimer, &QTimer::timeout, [this] {
      myGaps.turn();
      ++myCount;
    });
  }
  LoopTurns(const LoopTurns &) = delete;
  LoopTurns &operator=(const LoopTurns &) = delete;

  /// Measures from now on; the longest gaps start anew.
  void start()
  {
    myGaps.start();
    myTimer.start();
  }
  void stop() { myTimer.stop(); }
  bool isStarted() const { return myTimer.isActive(); }
  /// The turns seen so far: a gap is measured once the turn after it came.
  int count() const { return myCount; }
  /// The longest gap, and the longest part of one that the thread spent
  /// blocked (not on a processor nor waiting for one).
  LoopGapMeter::Gap longestGap() const { return myGaps.longest(); }

private:
  QTimer myTimer;
  LoopGapMeter myGaps;
  int myCount = 0;
};

#endif
