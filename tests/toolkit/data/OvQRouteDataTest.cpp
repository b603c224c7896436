/*
 * Checks how a route answers for the goals it visits, by count, list and name, and through the
 * goal list container interface. The answers come from the goal tasks in the route's task list,
 * which refer to goal objects living outside the route. Tests fill that list with fillRoute, then
 * change or destroy a goal, or clone the route, and ask again. Captured Qt messages separate a
 * legitimate gap, such as a plain task, from a goal task that has lost its goal.
 */
#include "OvQGoalData.h"
#include "OvQGoalListContainer.h"
#include "OvQGoalTaskData.h"
#include "OvQMapData.h"
#include "OvQRouteData.h"
#include "OvQTaskListData.h"

#include "QtMessageCapture.h"
#include "QtWaitFor.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The text logged when a goal task without goal data is met; tests count its occurrences.
const char *const MISSING_GOAL_ASSERT =
    "ASSERT: \"(goalTask != NULL) && (goalTask->goalData() != NULL)\"";

/// A route visiting G1, doing a plain task, then visiting G2 and G1 again.
class OvQRouteDataTest : public ::testing::Test
{
protected:
  // The goals are held by QPointer, which turns null when a goal is deleted, so tests can destroy
  // one and still ask about it.
  OvQRouteDataTest()
      : myG1(new OvQGoalData(QStringLiteral("G1"), 0, 0, false, 0.0)),
        myG2(new OvQGoalData(QStringLiteral("G2"), 1000, 0, false, 0.0)),
        myRoutePtr(new OvQRouteData(QStringLiteral("patrol"), &myMap)),
        myRoute(*myRoutePtr)
  {
  }
  void TearDown() override
  {
    // The route goes first because its goal tasks refer to the goals. Deleting a goal that a test
    // has already destroyed is harmless, since its QPointer then yields null.
    myRoutePtr.reset();
    delete myG1.data();
    delete myG2.data();
    flushDeletes();
  }

  // Builds four entries of which three are goal tasks. A failing ASSERT leaves just this helper
  // and not the calling test, which would go on with a partly filled route.
  void fillRoute()
  {
    OvQTaskListData *list = myRoute.taskList(0);
    ASSERT_TRUE(list->append(new OvQGoalTaskData(myG1.data()), false));
    ASSERT_TRUE(list->append(new OvQTaskData(QStringLiteral("beep"), QString()), false));
    ASSERT_TRUE(list->append(new OvQGoalTaskData(myG2.data()), false));
    ASSERT_TRUE(list->append(new OvQGoalTaskData(myG1.data()), false));
  }

  OvQMapData myMap;
  QPointer<OvQGoalData> myG1;
  QPointer<OvQGoalData> myG2;
  std::unique_ptr<OvQRouteData> myRoutePtr;
  // Bound to the object that myRoutePtr owns, so it has to be declared after that pointer and must
  // not be used once the pointer is reset.
  OvQRouteData &myRoute;
};

TEST_F(OvQRouteDataTest, NewRouteHasNoGoals)
{
  EXPECT_EQ(myRoute.objectName(), QStringLiteral("Route Data"));
  EXPECT_EQ(myRoute.taskName(), QStringLiteral("patrol"));
  EXPECT_EQ(myRoute.taskLabel(), QString());
  EXPECT_EQ(myRoute.mapData(), &myMap);
  EXPECT_TRUE(myRoute.isMacroTask());
  EXPECT_TRUE(myRoute.isRoute());

  // Asking a route that has no goals is an ordinary case, so none of the following queries may log
  // anything.
  QtMessageCapture qt;
  EXPECT_EQ(myRoute.goalCount(), 0);
  EXPECT_TRUE(myRoute.goals().isEmpty());
  EXPECT_EQ(myRoute.findGoal(QStringLiteral("G1")), nullptr);
  EXPECT_EQ(myRoute.findGoal(QString()), nullptr);
  EXPECT_TRUE(qt.messages().isEmpty()) << qt.messages().join('\n').toStdString();

  // An existing but empty list answers the same.
  myRoute.taskList(0);
  EXPECT_EQ(myRoute.goalCount(), 0);
  EXPECT_TRUE(myRoute.goals().isEmpty());
}

TEST_F(OvQRouteDataTest, AnswersItsGoalsInOrderWithRepeats)
{
  fillRoute();
  QtMessageCapture qt;
  EXPECT_EQ(myRoute.goalCount(), 3);
  // G1 appears twice because the list follows the visits and not the distinct goals; the plain
  // task between G1 and G2 leaves no gap.
  const QList<OvQCoordDataSubject *> expected = {myG1.data(), myG2.data(), myG1.data()};
  EXPECT_EQ(myRoute.goals(), expected);
  EXPECT_EQ(myRoute.findGoal(QStringLiteral("G1")), myG1.data());
  EXPECT_EQ(myRoute.findGoal(QStringLiteral("G2")), myG2.data());
  // The route compares names exactly.
  EXPECT_EQ(myRoute.findGoal(QStringLiteral("g1")), nullptr);
  EXPECT_EQ(myRoute.findGoal(QStringLiteral("G3")), nullptr);
  // A plain task in the route is no fault.
  EXPECT_TRUE(qt.messages().isEmpty()) << qt.messages().join('\n').toStdString();
}

TEST_F(OvQRouteDataTest, AnswersThroughTheContainerInterface)
{
  fillRoute();
  myRoute.setInitialized(true);
  OvQGoalListContainer *container = &myRoute;
  EXPECT_TRUE(container->isRoute());
  EXPECT_TRUE(container->isInitialized());
  EXPECT_EQ(container->goalCount(), 3);
  EXPECT_EQ(container->goals().size(), 3);
  EXPECT_EQ(container->findGoal(QStringLiteral("G2")), myG2.data());

  // An initialized container connects only the destroyed slot.
  QObject receiver;
  // Any slot without parameters would do here, as neither signal is emitted while the receiver is
  // connected.
  EXPECT_TRUE(container->connectInitialized(&receiver, SLOT(deleteLater()), SLOT(deleteLater())));
  // disconnect() returns whether it removed something, which makes it a probe: false proves that
  // initialized was not connected, true on the next line that destroyed was.
  EXPECT_EQ(QObject::disconnect(&myRoute, SIGNAL(initialized()), &receiver, nullptr), false);
  EXPECT_TRUE(QObject::disconnect(&myRoute, SIGNAL(destroyed()), &receiver, nullptr));
}

TEST_F(OvQRouteDataTest, GoalTasksWhoseGoalIsGoneAreSkippedWithAWarning)
{
  fillRoute();
  myG2->destroy();
  // Runs the pending deletion, without which the goal would still exist and the QPointer would not
  // be null.
  flushDeletes();
  ASSERT_TRUE(myG2.isNull());

  QtMessageCapture qt;
  // Still a goal task, so still counted.
  EXPECT_EQ(myRoute.goalCount(), 3);
  // The count stays at 3 while the list shrinks to 2, so callers must not use goalCount() as the
  // size of goals(). The single hole is reported once per walk.
  const QList<OvQCoordDataSubject *> expected = {myG1.data(), myG1.data()};
  EXPECT_EQ(myRoute.goals(), expected);
  EXPECT_EQ(qt.count(QString::fromLatin1(MISSING_GOAL_ASSERT)), 1);
  // Resets the capture so that the next count of 1 belongs to findGoal alone.
  qt.clear();
  EXPECT_EQ(myRoute.findGoal(QStringLiteral("G2")), nullptr);
  EXPECT_EQ(qt.count(QString::fromLatin1(MISSING_GOAL_ASSERT)), 1);
}

TEST_F(OvQRouteDataTest, RouteFollowsARenamedGoal)
{
  fillRoute();
  // Events run on both sides of the rename, so the lookups are checked with no earlier notice
  // still pending.
  processPostedEvents();
  myG1->setGoalName(QStringLiteral("Dock"));
  processPostedEvents();
  EXPECT_EQ(myRoute.findGoal(QStringLiteral("Dock")), myG1.data());
  EXPECT_EQ(myRoute.findGoal(QStringLiteral("G1")), nullptr);
}

TEST_F(OvQRouteDataTest, CloneIsAFreeInitializedCopyWithClonedChildren)
{
  fillRoute();
  // The original is placed in an owning list so that the clone's null parent and owner prove that
  // this tie is not copied.
  OvQTaskListData list(QStringLiteral("Routes"), OvQTaskListData::TASK_LIST_UNIQUE_NAMES, 4);
  OvQRouteData *route = new OvQRouteData(QStringLiteral("loop"), &myMap);
  ASSERT_TRUE(list.append(route, false));
  route->taskList(0)->append(new OvQGoalTaskData(myG2.data()), false);

  std::unique_ptr<OvQTaskData> copy(route->clone());
  OvQRouteData *clone = qobject_cast<OvQRouteData *>(copy.get());
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(clone->objectName(), QStringLiteral("Route Data"));
  EXPECT_EQ(clone->taskName(), QStringLiteral("loop"));
  EXPECT_EQ(clone->taskLabel(), QString());
  EXPECT_EQ(clone->mapData(), &myMap);
  EXPECT_TRUE(clone->isInitialized());
  EXPECT_EQ(clone->parent(), nullptr);
  EXPECT_EQ(clone->ownerTaskList(), nullptr);
  EXPECT_TRUE(clone->referencingTasks().isEmpty());

  std::unique_ptr<OvQTaskData> patrolCopy(myRoute.clone());
  OvQRouteData *patrol = qobject_cast<OvQRouteData *>(patrolCopy.get());
  ASSERT_NE(patrol, nullptr);
  OvQTaskListData *children = patrol->taskList(0);
  // The child tasks are new objects with the same names in the same order, but the goals they
  // refer to are the very same ones: goals() on the copy yields the original pointers.
  ASSERT_EQ(children->count(), 4);
  for (int i = 0; i < 4; ++i)
    EXPECT_NE(children->taskAt(i), myRoute.taskList(0)->taskAt(i)) << i;
  EXPECT_EQ(children->taskNames(), myRoute.taskList(0)->taskNames());
  const QList<OvQCoordDataSubject *> expected = {myG1.data(), myG2.data(), myG1.data()};
  EXPECT_EQ(patrol->goals(), expected);
}

} // namespace
