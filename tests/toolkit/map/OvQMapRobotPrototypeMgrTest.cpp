/*
 * Checks a robot's prototype manager in three respects: its id and type registry, the mapping of
 * type names that end in "Current" to their "Cumulative" twin, and its delayed destruction. The
 * last test needs a manager on the heap, because destroy() leads to deletion through the event
 * queue, which the test drives by hand.
 */
#include "OvQMapRobotPrototypeMgr.h"

#include "OvQLineData.h"

#include "QtWaitFor.h"

#include <QCoreApplication>
#include <QPointer>

#include <gtest/gtest.h>

TEST(OvQMapRobotPrototypeMgrTest, KeepsItsRobotIdAndIsADestroyableRegistry)
{
  OvQMapRobotPrototypeMgr mgr(7);
  EXPECT_EQ(mgr.robotId(), 7);
  EXPECT_EQ(static_cast<OvQHasRobotId &>(mgr).robotId(), 7);
  EXPECT_TRUE(mgr.registerType(QStringLiteral("laserCurrent"), nullptr, new OvQLineData(),
                               QStringLiteral("Laser"), QString(), QString(),
                               OvQMapPrototypeMgr::DEFAULT_ON, false, true));
  EXPECT_EQ(mgr.registeredTypes(), QStringList{QStringLiteral("laserCurrent")});
}

TEST(OvQMapRobotPrototypeMgrTest, CurrentTypesMapToTheirCumulativeTwin)
{
  OvQMapRobotPrototypeMgr mgr(1);
  struct Case
  {
    const char *type;
    bool isCurrent;
    const char *cumulative;
  };
  const Case cases[] = {
      {"laserCurrent", true, "laserCumulative"},
      {"sonarCurrent", true, "sonarCumulative"},
      {"Current", true, "Cumulative"},
      // Case counts, and the ending must be the last thing in the name.
      {"laserCURRENT", false, ""},
      {"lasercurrent", false, ""},
      {"laserCurrent2", false, ""},
      {"laserCumulative", false, ""},
      {"urrent", false, ""},
      {"", false, ""},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.type);
    const QString type = QString::fromLatin1(c.type);
    EXPECT_EQ(mgr.isCurrentType(type), c.isCurrent);
    const QString cumulative = mgr.toCumulativeType(type);
    EXPECT_EQ(cumulative, QString::fromLatin1(c.cumulative));
    // QString treats null and empty as equal, so the comparison above cannot tell them apart; a
    // name without a twin must give an empty string that is not null.
    EXPECT_FALSE(cumulative.isNull());
  }
}

TEST(OvQMapRobotPrototypeMgrTest, DestroyTellsReceiversThenDeletesLater)
{
  auto *mgr = new OvQMapRobotPrototypeMgr(3);
  QPointer<OvQMapRobotPrototypeMgr> guard(mgr);
  int destroyedCount = 0;
  bool aliveWhenTold = false;
  QObject::connect(mgr, &QObject::destroyed, [&](QObject *object) {
    ++destroyedCount;
    // Qt clears a QPointer before it emits its own destroyed(), so a live guard shows that this
    // signal came ahead of the real deletion.
    aliveWhenTold = !guard.isNull();
    EXPECT_EQ(object, mgr);
  });

  static_cast<OvQDestroyable *>(mgr)->destroy();
  EXPECT_EQ(destroyedCount, 0); // only on the GUI thread's next pass
  processPostedEvents();
  EXPECT_EQ(destroyedCount, 1);
  EXPECT_TRUE(aliveWhenTold);

  ASSERT_TRUE(processEventsUntil([&] {
    // Ordinary event processing may hold back deferred deletions, so they are sent explicitly
    // until the guard is cleared.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return guard.isNull();
  }));
  // Every receiver was let go before the deletion: Qt's own destroyed()
  // reaches nobody.
  EXPECT_EQ(destroyedCount, 1);
}
