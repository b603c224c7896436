/*
 * Exercises macros, which are tasks holding a task list of their own, and the references through
 * which other lists use them. Changes travel down from a macro's list to the macro and on to its
 * references, partly through direct signals and partly through notices that arrive with the event
 * loop. Questions about accepted task classes travel the other way, from a macro to the places
 * where its references sit. The later tests cover renames within a map, lifetimes, copying, and
 * the refusal of references that would make a macro contain itself. Spies are usually set up after
 * flushDeletes(), so that notices left over from the setup are not counted.
 */
#include "OvQMacroRefTaskData.h"
#include "OvQMacroTaskData.h"
#include "OvQMapData.h"
#include "OvQTaskListData.h"

#include "LogCapture.h"
#include "QtMessageCapture.h"
#include "QtWaitFor.h"
#include "TaskTestDoubles.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSignalSpy>
#include <QThread>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

const int ORDERED = OvQTaskListData::TASK_LIST_ORDERED;

/// Deletes what destroy() and deleteLater() left for the event loop.
OvQTaskData *classed(const QString &name, const QString &classes)
{
  // The label stays null. The class names are one string with a bar between them, so "A|B" gives a
  // task of the two classes A and B.
  return new OvQTaskData(name, QString(), classes);
}

// Comparing two QStringLists depends on order, so expectations built with this helper check the
// order of names as well as their presence.
QStringList list(std::initializer_list<const char *> items)
{
  QStringList result;
  for (const char *item : items)
    result << QString::fromLatin1(item);
  return result;
}

// With the hint "Macro" the value is taken as the name of a macro in the task's map, and the task
// gets a reference to that macro in its argument list.
OvConfigArg hinted(const char *name, const char *value, const char *hint)
{
  OvConfigArg arg(name, value, "");
  arg.setDisplayHint(hint);
  return arg;
}

// The signals are overloaded, so qOverload has to pick the signature before a spy or a connection
// can use them. The first argument is the name of the task that owns the list and the third is the
// name of the task added or removed.
auto taskAdded4 = qOverload<const QString &, int, const QString &, int>(&OvQTaskData::taskAdded);
auto aboutToRemove4 =
    qOverload<const QString &, int, const QString &, int>(&OvQTaskData::aboutToRemoveTask);
// The form with one argument carries the new name. The form with two carries the new name first
// and then the old one.
auto nameChanged1 = qOverload<const QString &>(&OvQTaskData::taskNameChanged);
auto nameChanged2 = qOverload<const QString &, const QString &>(&OvQTaskData::taskNameChanged);

/// Holds one list of tasks and accepts a fixed set of task classes, as a map
/// object does.
class ClassHolder : public QObject, public OvQHasTaskList
{
public:
  // The list is tied to the holder through the last argument, which lets a reference in it find
  // acceptedTaskClasses(). That works with the default index of -1; with a top-level index such as
  // 3 the reference reports no accepted classes, whatever the holder says.
  explicit ClassHolder(const QStringList &accepted, int listIndex = -1) : myAccepted(accepted)
  {
    myList = new OvQTaskListData(QStringLiteral("holder"), ORDERED, listIndex, this);
  }
  int taskListCount() override { return 1; }
  OvQTaskListData *taskList(int index) override { return index == 0 ? myList : nullptr; }
  bool isTaskListEmpty(int index) override { return index != 0 || myList->isEmpty(); }
  // The holder's own check lets everything through, so a refusal seen in these tests comes from
  // the macro or from its list, not from here.
  bool isTaskAllowed(OvQTaskData *) override { return true; }
  QStringList acceptedTaskClasses() override { return myAccepted; }

  /// Puts a reference to the macro into the holder's list.
  OvQMacroRefTaskData *use(OvQMacroTaskData *macro, const QStringList &restriction = {})
  {
    OvQMacroRefTaskData *ref = new OvQMacroRefTaskData(macro);
    // The restriction is set before the reference enters the list. An empty one is not passed on,
    // which leaves the reference without a restriction.
    if (!restriction.isEmpty())
      ref->setAcceptedTaskClasses(restriction);
    // A fatal assertion of gtest needs a function that returns void, so this one is non-fatal and
    // the reference is returned even if the append failed.
    EXPECT_TRUE(myList->append(ref, false));
    return ref;
  }

  OvQTaskListData *myList;
  QStringList myAccepted;
};

/// A macro with parameters of its own, as later kinds of macros have.
class ParamMacro : public OvQMacroTaskData
{
public:
  explicit ParamMacro(const QString &name) : OvQMacroTaskData(name, QStringLiteral("with params"))
  {
    // The value 5 is what turns up in the text "P (5)" when a reference prints its master together
    // with the parameters.
    myOwnParams.push_back(OvConfigArg("speed", 5, ""));
  }
  // The address of the member is handed out, so a test can compare pointers to show that a
  // reference reads its master's own list and not a copy.
  std::list<OvConfigArg> *params() override { return &myOwnParams; }
  int paramCount() override { return static_cast<int>(myOwnParams.size()); }

  std::list<OvConfigArg> myOwnParams;
};

/// A plain task whose argument list a test can look at.
class ParamTask : public OvQTaskData
{
public:
  // The task needs the map because the macro named by a "Macro" parameter is looked up there.
  explicit ParamTask(OvQMapData *mapData)
      : OvQTaskData(QStringLiteral("run"), QString(), QString(), 0, mapData)
  {
  }
  OvQTaskListData *argList()
  {
    // The lock covers the reading of the pointer, not later use of the list. The list is refilled
    // when the parameters change, so tasks fetched from it earlier should be fetched again.
    lock();
    OvQTaskListData *result = myArgTaskList;
    unlock();
    return result;
  }
  QString paramValue()
  {
    lock();
    // The text is copied into a QString before the lock is released. front() needs an element, so
    // addParam() must have been called first.
    const QString result = QString::fromLatin1(myParams.front().getString());
    unlock();
    return result;
  }
};

class MacroTest : public ::testing::Test
{
protected:
  // Runs after the locals of the test body are gone, so deletions they left to the event loop are
  // carried out here. Otherwise they would happen during a later test and could upset its object
  // counts.
  void TearDown() override { flushDeletes(); }
};

TEST_F(MacroTest, NewMacroIsARenamableTaskWithoutParameters)
{
  // Counts are compared with a value taken at the start, since the counter is shared by the whole
  // process. The inner block ends the macro's life before the last comparison.
  const int before = OvQMacroTaskData::objectCount();
  {
    OvQMacroTaskData macro(QStringLiteral("M"), QStringLiteral("drives around"));
    EXPECT_EQ(OvQMacroTaskData::objectCount(), before + 1);
    EXPECT_EQ(macro.taskName(), QStringLiteral("M"));
    EXPECT_EQ(macro.taskLabel(), QStringLiteral("drives around"));
    EXPECT_EQ(macro.objectName(), QStringLiteral("Task Data"));
    EXPECT_TRUE(macro.isMacroTask());
    EXPECT_TRUE(macro.isRenamable());
    EXPECT_TRUE(macro.hasSubTasks());
    EXPECT_EQ(macro.params(), nullptr);
    EXPECT_EQ(macro.paramCount(), 0);
    EXPECT_EQ(macro.taskListCount(), 1);
    EXPECT_TRUE(macro.taskClasses().isEmpty());
    // Without parameters the text is the name followed by a blank; the parenthesised part seen in
    // "P (5)" is missing.
    EXPECT_EQ(macro.taskTextWithParams(), QStringLiteral("M "));
    EXPECT_TRUE(macro.isSortable());
    macro.setSortable(false);
    EXPECT_FALSE(macro.isSortable());
  }
  EXPECT_EQ(OvQMacroTaskData::objectCount(), before);
}

TEST_F(MacroTest, ObjectCountsAreLoggedAsWarnings)
{
  struct Case
  {
    void (*print)();
    const char *text;
  };
  const Case cases[] = {
      {&OvQMacroTaskData::printObjectCount, "OvQMacroTaskData current object count = "},
      {&OvQMacroRefTaskData::printObjectCount, "OvQMacroRefTaskData current object count = "},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.text);
    // The capture is made anew in each pass, so the single expected warning is the one from this
    // call.
    QtMessageCapture qt;
    c.print();
    EXPECT_EQ(qt.messages(QtWarningMsg).size(), 1);
    EXPECT_TRUE(qt.contains(QString::fromLatin1(c.text)));
  }
}

// Asking isTaskListEmpty(0) does not create the list. Its answer goes from false (not made yet) to
// true (made and empty) and back to false once a child is in it, so false alone does not prove
// that there are tasks. An index other than 0 gives no list and counts as empty.
TEST_F(MacroTest, TaskListIsMadeOnFirstUseAndOwnedByTheMacro)
{
  OvQMacroTaskData macro(QStringLiteral("M"), QString());
  EXPECT_EQ(macro.taskList(1), nullptr);
  EXPECT_EQ(macro.taskList(-1), nullptr);
  EXPECT_TRUE(macro.isTaskListEmpty(1));
  EXPECT_FALSE(macro.isTaskListEmpty(0)); // not made yet

  OvQTaskListData *taskList = macro.taskList(0);
  ASSERT_NE(taskList, nullptr);
  EXPECT_EQ(macro.taskList(0), taskList);
  EXPECT_TRUE(macro.isTaskListEmpty(0));
  EXPECT_EQ(taskList->taskListName(), QStringLiteral("M"));
  // An index of -1 sets the macro's list apart from top-level lists, such as the one with index 3
  // in the next test.
  EXPECT_EQ(taskList->taskListIndex(), -1);
  EXPECT_TRUE(taskList->isOrdered());
  EXPECT_FALSE(taskList->hasUniqueNames());
  EXPECT_TRUE(taskList->isInitialized());

  // The list knows its macro without being its Qt child.
  EXPECT_EQ(taskList->parent(), nullptr);
  EXPECT_EQ(taskList->ownerTask(), &macro);
  OvQTaskData *child = classed(QStringLiteral("c"), QStringLiteral("A"));
  ASSERT_TRUE(taskList->append(child, false));
  EXPECT_FALSE(macro.isTaskListEmpty(0));
}

TEST_F(MacroTest, WalksUpFromInsideAMacroEndAtItsList)
{
  // The macro sits in a top-level list; its list has no Qt parent, so the
  // walk up from a task inside it stops there.
  OvQTaskListData macros(QStringLiteral("Macros"), OvQTaskListData::TASK_LIST_UNIQUE_NAMES, 3);
  // Made on the heap because a list takes its appended tasks along when it is deleted.
  OvQMacroTaskData *macro = new OvQMacroTaskData(QStringLiteral("M"), QString());
  ASSERT_TRUE(macros.append(macro, false));
  OvQTaskData *child = classed(QStringLiteral("c"), QStringLiteral("A"));
  ASSERT_TRUE(macro->taskList(0)->append(child, false));

  EXPECT_EQ(child->topTaskList(), macro->taskList(0));
  EXPECT_EQ(child->topTask(), child);
  EXPECT_EQ(macro->topTaskList(), &macros);
  EXPECT_EQ(macro->topTask(), macro);

  // The same holds one level further down, through a reference.
  OvQMacroTaskData inner(QStringLiteral("inner"), QString());
  OvQTaskData *deep = classed(QStringLiteral("deep"), QStringLiteral("A"));
  ASSERT_TRUE(inner.taskList(0)->append(deep, false));
  // inner is declared after macros and so is destroyed first. The reference outlives its target
  // and merely loses it.
  ASSERT_TRUE(macro->taskList(0)->append(new OvQMacroRefTaskData(&inner), false));
  EXPECT_EQ(deep->topTaskList(), inner.taskList(0));
  EXPECT_EQ(deep->topTask(), deep);
}

TEST_F(MacroTest, TaskListMadeOnAnotherThreadServesTheMacrosThread)
{
  OvQMacroTaskData macro(QStringLiteral("M"), QString());
  QtMessageCapture qt;
  OvQTaskListData *made = nullptr;
  // A QObject belongs to the thread that creates it, and this worker ends at once. A list left on
  // that thread would get no queued notices, so it has to end up on the macro's thread. The join
  // comes before the pointer is read, which makes the access to it well ordered.
  std::thread worker([&macro, &made] { made = macro.taskList(0); });
  worker.join();

  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->thread(), macro.thread());
  EXPECT_EQ(made->parent(), nullptr);
  EXPECT_EQ(made->ownerTask(), &macro);
  // Qt's warnings about parents or children on different threads contain this word, so its absence
  // shows that no such link was tried.
  EXPECT_FALSE(qt.contains(QStringLiteral("thread")));

  // An append made from this thread must reach the macro at once, as a signal and as an updated
  // class list, with no event loop in between.
  QSignalSpy added(&macro, taskAdded4);
  ASSERT_TRUE(made->append(classed(QStringLiteral("c"), QStringLiteral("A")), true));
  EXPECT_EQ(added.count(), 1);
  EXPECT_EQ(macro.taskClasses(), list({"A"}));
}

TEST_F(MacroTest, ListDestroyedElsewhereIsReplacedByAnEmptyOne)
{
  OvQMacroTaskData macro(QStringLiteral("M"), QString());
  OvQTaskListData *taskList = macro.taskList(0);
  ASSERT_TRUE(taskList->append(classed(QStringLiteral("c"), QStringLiteral("A")), false));

  QtMessageCapture qt;
  // Deleting the list directly goes around the macro, which notices the loss, logs a warning from
  // its handler and lets go of the pointer. The next taskList(0) then makes a new list, and the
  // old tasks are not restored.
  delete taskList;
  EXPECT_TRUE(qt.contains(QStringLiteral("OvQMacroTaskData::handleTaskListDestroyed()")));

  OvQTaskListData *fresh = macro.taskList(0);
  ASSERT_NE(fresh, nullptr);
  EXPECT_TRUE(fresh->isEmpty());
  EXPECT_EQ(fresh->ownerTask(), &macro);
}

// With "ab" giving A and B and "bc" giving B and C, the union is A, B, C with B listed once. After
// "ab" is removed, A goes but B stays, because "bc" still supplies it.
TEST_F(MacroTest, ClassesAreTheUnionOfTheChildrensClasses)
{
  OvQMacroTaskData macro(QStringLiteral("M"), QString());
  OvQTaskListData *taskList = macro.taskList(0);
  QSignalSpy added(&macro, taskAdded4);
  QSignalSpy removing(&macro, aboutToRemove4);
  QStringList classesWhileRemoving;
  // Takes a snapshot from inside the signal, since reading taskClasses() after remove() could not
  // show what receivers see during the announcement.
  QObject::connect(&macro, aboutToRemove4,
                   [&] { classesWhileRemoving = macro.taskClasses(); });

  OvQTaskData *ab = classed(QStringLiteral("ab"), QStringLiteral("A|B"));
  ASSERT_TRUE(taskList->append(ab, true));
  EXPECT_EQ(macro.taskClasses(), list({"A", "B"}));
  ASSERT_EQ(added.count(), 1);
  EXPECT_EQ(added.at(0).at(0).toString(), QStringLiteral("M"));
  EXPECT_EQ(added.at(0).at(1).toInt(), 0);
  EXPECT_EQ(added.at(0).at(2).toString(), QStringLiteral("ab"));
  EXPECT_EQ(added.at(0).at(3).toInt(), 0);

  ASSERT_TRUE(taskList->append(classed(QStringLiteral("bc"), QStringLiteral("B|C")), true));
  EXPECT_EQ(macro.taskClasses(), list({"A", "B", "C"}));

  ASSERT_TRUE(taskList->remove(ab, true));
  // Already without the leaving task when its removal is announced.
  EXPECT_EQ(classesWhileRemoving, list({"B", "C"}));
  EXPECT_EQ(macro.taskClasses(), list({"B", "C"}));
  ASSERT_EQ(removing.count(), 1);
  EXPECT_EQ(removing.at(0).at(2).toString(), QStringLiteral("ab"));
  EXPECT_EQ(removing.at(0).at(3).toInt(), 0);
  // remove() takes the task out of the list without deleting it, so the caller owns it again.
  delete ab;
}

TEST_F(MacroTest, MacroAcceptsWhatTheReferencingPlacesAllow)
{
  OvQMacroTaskData macro(QStringLiteral("M"), QString());
  // isTaskAllowed() judges a task without taking it over, so the test keeps ownership.
  std::unique_ptr<OvQTaskData> classless(classed(QStringLiteral("none"), QString()));

  // Nobody uses it, or only a reference that sits in no list: anything goes.
  EXPECT_TRUE(macro.acceptedTaskClasses().isEmpty());
  EXPECT_TRUE(macro.isTaskAllowed(classless.get()));
  // A reference registers with the macro as soon as it is made, but its restriction has no effect
  // until it sits in a list that belongs to something. An empty result from acceptedTaskClasses()
  // means that there is no limit, yet a null task is still refused.
  OvQMacroRefTaskData loose(&macro);
  loose.setAcceptedTaskClasses(list({"A"}));
  EXPECT_TRUE(macro.acceptedTaskClasses().isEmpty());
  EXPECT_TRUE(macro.isTaskAllowed(classless.get()));
  EXPECT_FALSE(macro.isTaskAllowed(nullptr));

  ClassHolder holder(list({"A"}));
  holder.use(&macro);
  EXPECT_EQ(macro.acceptedTaskClasses(), list({"A"}));

  OvQMacroTaskData onlyA(QStringLiteral("onlyA"), QString());
  onlyA.taskList(0)->append(classed(QStringLiteral("a"), QStringLiteral("A")), false);
  OvQMacroTaskData mixed(QStringLiteral("mixed"), QString());
  mixed.taskList(0)->append(classed(QStringLiteral("a"), QStringLiteral("A")), false);
  mixed.taskList(0)->append(classed(QStringLiteral("b"), QStringLiteral("B")), false);
  OvQMacroTaskData empty(QStringLiteral("empty"), QString());

  struct Case
  {
    const char *what;
    std::function<OvQTaskData *()> make;
    bool allowed;
  };
  // A plain task fits if one of its classes is accepted, so "B|A" passes against A. A macro is
  // judged child by child instead: mixed has the classes A and B, and judging that union like a
  // plain task would let it in, but its child of class B does not fit. An empty macro has no child
  // that could fail. A reference is judged like the macro it follows.
  const Case cases[] = {
      {"a task with one class that fits", [] { return classed("ba", "B|A"); }, true},
      {"a task without classes", [] { return classed("none", QString()); }, false},
      {"a task of another class", [] { return classed("b", "B"); }, false},
      {"a macro whose children all fit", [&] { return onlyA.clone(); }, true},
      {"a macro with one child that does not fit", [&] { return mixed.clone(); }, false},
      {"an empty macro", [&] { return empty.clone(); }, true},
      {"a reference to a fitting macro", [&] { return new OvQMacroRefTaskData(&onlyA); }, true},
      {"a reference to a mixed macro", [&] { return new OvQMacroRefTaskData(&mixed); }, false},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.what);
    std::unique_ptr<OvQTaskData> task(c.make());
    EXPECT_EQ(macro.isTaskAllowed(task.get()), c.allowed);
  }
}

TEST_F(MacroTest, ReferenceAcceptsTheHoldersClassesNarrowedByItsOwn)
{
  struct Case
  {
    const char *what;
    QStringList holderClasses;
    QStringList restriction;
    QStringList expected;
  };
  // The result is the overlap of the two lists in the holder's order: a holder with Y, X and a
  // restriction of X, Y gives Y, X. An empty list on one side sets no limit, so the other side is
  // taken as it is.
  const Case cases[] = {
      {"narrowed", list({"X", "Y"}), list({"Y"}), list({"Y"})},
      {"no restriction", list({"X", "Y"}), {}, list({"X", "Y"})},
      {"holder's order kept", list({"Y", "X"}), list({"X", "Y"}), list({"Y", "X"})},
      {"nothing in common", list({"X", "Y"}), list({"Z"}), {}},
      {"holder accepts all", {}, list({"Y"}), list({"Y"})},
  };
  OvQMacroTaskData macro(QStringLiteral("M"), QString());
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.what);
    // The holder lives for one pass and takes its reference with it, so the macro has a single
    // user at a time and must give the same answer as that reference.
    ClassHolder holder(c.holderClasses);
    OvQMacroRefTaskData *ref = holder.use(&macro, c.restriction);
    EXPECT_EQ(ref->acceptedTaskClasses(), c.expected);
    EXPECT_EQ(macro.acceptedTaskClasses(), c.expected);
  }

  // Only the list of an object, a macro or an argument list says anything.
  OvQMacroRefTaskData loose(&macro);
  loose.setAcceptedTaskClasses(list({"Y"}));
  EXPECT_TRUE(loose.acceptedTaskClasses().isEmpty());
  // Same holder and same class on both sides, but a top-level index: the answer is empty although
  // X would be the overlap.
  ClassHolder topLevel(list({"X"}), 3);
  EXPECT_TRUE(topLevel.use(&macro, list({"X"}))->acceptedTaskClasses().isEmpty());
  // This list belongs to nothing, so there is no one to ask and the restriction on the reference
  // is not reported.
  OvQTaskListData orphanList(QStringLiteral("orphan"), ORDERED, -1);
  OvQMacroRefTaskData *orphan = new OvQMacroRefTaskData(&macro);
  orphan->setAcceptedTaskClasses(list({"Y"}));
  ASSERT_TRUE(orphanList.append(orphan, false));
  EXPECT_TRUE(orphan->acceptedTaskClasses().isEmpty());
}

TEST_F(MacroTest, RestrictionIsSetOnceThenOnlyNarrowed)
{
  OvQMacroTaskData macro(QStringLiteral("M"), QString());
  // The braces matter: with parentheses around QStringList() this line would declare a function
  // instead of an object. An empty list here accepts everything, so the results below show the
  // restriction alone.
  ClassHolder holder{QStringList()};
  OvQMacroRefTaskData *ref = holder.use(&macro);
  struct Step
  {
    QStringList given;
    QStringList expected;
  };
  // The first call sets X, Y. Giving Y, Z then leaves only the common Y and does not add Z. An
  // empty list lifts the restriction, after which Z can be set afresh although it was not allowed
  // before.
  const Step steps[] = {
      {list({"X", "Y"}), list({"X", "Y"})},
      {list({"Y", "Z"}), list({"Y"})},
      {{}, {}},
      {list({"Z"}), list({"Z"})},
  };
  for (const Step &step : steps)
  {
    SCOPED_TRACE(step.given.join(QLatin1Char(',')).toStdString());
    EXPECT_TRUE(ref->setAcceptedTaskClasses(step.given));
    EXPECT_EQ(ref->acceptedTaskClasses(), step.expected);
  }
}

TEST_F(MacroTest, ReferenceInAMacrosListHasNoAcceptedClassesOfItsOwn)
{
  // The macro's list has no Qt parent: a reference in it answers nothing,
  // whatever its restriction and whatever the places using the outer macro
  // accept, so the inner macro takes any task.
  struct Case
  {
    const char *what;
    QStringList holderClasses;
    QStringList restriction;
  };
  const Case cases[] = {
      {"no restriction", list({"X"}), {}},
      {"restriction wider than the holder", list({"X"}), list({"X", "Y"})},
      {"restriction only", {}, list({"Y"})},
  };
  std::unique_ptr<OvQTaskData> x(classed(QStringLiteral("x"), QStringLiteral("X")));
  std::unique_ptr<OvQTaskData> y(classed(QStringLiteral("y"), QStringLiteral("Y")));
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.what);
    ClassHolder holder(c.holderClasses);
    OvQMacroTaskData outer(QStringLiteral("outer"), QString());
    OvQMacroTaskData inner(QStringLiteral("inner"), QString());
    holder.use(&outer);
    OvQMacroRefTaskData *innerRef = new OvQMacroRefTaskData(&inner);
    if (!c.restriction.isEmpty())
      innerRef->setAcceptedTaskClasses(c.restriction);
    ASSERT_TRUE(outer.taskList(0)->append(innerRef, false));

    // The outer macro answers with its holder's classes, but they are not passed on to the inner
    // one. With X on the holder, the inner macro still takes a task of class Y.
    EXPECT_EQ(outer.acceptedTaskClasses(), c.holderClasses);
    EXPECT_TRUE(innerRef->acceptedTaskClasses().isEmpty());
    EXPECT_TRUE(inner.acceptedTaskClasses().isEmpty());
    EXPECT_TRUE(inner.isTaskAllowed(x.get()));
    EXPECT_TRUE(inner.isTaskAllowed(y.get()));
  }
}

TEST_F(MacroTest, GatheringAcceptedClassesEndsOnAReferenceLoop)
{
  // A list is hung under the macro behind the lists' backs, holding a
  // reference to that same macro: the macro is then used inside itself.
  OvQMacroTaskData macro(QStringLiteral("M"), QString());
  OvQTaskListData *sideList = new OvQTaskListData(QStringLiteral("side"), ORDERED, -1);
  OvQMacroRefTaskData *ref = new OvQMacroRefTaskData(&macro);
  ref->setAcceptedTaskClasses(list({"X"}));
  ASSERT_TRUE(sideList->append(ref, false));
  // Setting the parent directly skips the loop check made on append, and also gives the macro
  // ownership of the list. The way up now leads from the reference through the list to the macro
  // and from there back to the same reference, so the walk must notice where it has been. The one
  // restriction on the way, X, is the result.
  sideList->setParent(&macro);

  EXPECT_EQ(macro.acceptedTaskClasses(), list({"X"}));
  EXPECT_EQ(ref->acceptedTaskClasses(), list({"X"}));
  std::unique_ptr<OvQTaskData> y(classed(QStringLiteral("y"), QStringLiteral("Y")));
  EXPECT_FALSE(macro.isTaskAllowed(y.get()));
}

/// A map whose macro list holds "M" and "O"; "M" is used by a macro, by a
/// map object and by a task parameter.
class MacroRenameTest : public MacroTest
{
protected:
  // Sets up three users of "M": a reference in the list of "O", one in the holder's list and one
  // in the task's argument list, which is built from the parameter. List 3 of the map is its macro
  // list.
  void SetUp() override
  {
    myMap.reset(new OvQMapData);
    myHolder.reset(new ClassHolder(QStringList()));
    myMacro = new OvQMacroTaskData(QStringLiteral("M"), QStringLiteral("macro"), myMap.get());
    ASSERT_TRUE(myMap->taskList(3)->append(myMacro, false));
    // A macro's list is made on first use, so it is asked for here to exist before the renames
    // start.
    myMacro->taskList(0);
    myOther = new OvQMacroTaskData(QStringLiteral("O"), QStringLiteral("macro"), myMap.get());
    ASSERT_TRUE(myMap->taskList(3)->append(myOther, false));
    myInMacro = new OvQMacroRefTaskData(myMacro);
    ASSERT_TRUE(myOther->taskList(0)->append(myInMacro, false));
    myInObject = myHolder->use(myMacro);
    myTask.reset(new ParamTask(myMap.get()));
    myTask->addParam(hinted("which", "M", "Macro"));
    // Adding the parameter is followed by this call, which rebuilds the argument list from the
    // parameters; the check below expects one reference in it.
    myTask->setParamsChanged(true);
    ASSERT_EQ(myTask->argList()->count(), 1);
    // Delivers the notices caused by the setup, so that the spies in the tests start from a quiet
    // state.
    flushDeletes();
  }
  void TearDown() override
  {
    // Torn down here, so that what they leave for the event loop is
    // deleted before the test ends.
    myTask.reset();
    myHolder.reset();
    // The map goes last, because the task was built with a pointer to it and its macro list owns
    // the macros that the references follow.
    myMap.reset();
    MacroTest::TearDown();
  }

  std::unique_ptr<OvQMapData> myMap;
  std::unique_ptr<ClassHolder> myHolder;
  OvQMacroTaskData *myMacro = nullptr;
  OvQMacroTaskData *myOther = nullptr;
  OvQMacroRefTaskData *myInMacro = nullptr;
  OvQMacroRefTaskData *myInObject = nullptr;
  std::unique_ptr<ParamTask> myTask;
};

TEST_F(MacroRenameTest, RenameReachesListReferencesAndParametersOnce)
{
  struct Watched
  {
    const char *what;
    OvQTaskData *task;
  };
  const Watched watched[] = {{"macro", myMacro}, {"in a macro", myInMacro}, {"in an object", myInObject}};
  // A QSignalSpy is a QObject and can be neither copied nor moved, so the vectors hold pointers to
  // them.
  std::vector<std::unique_ptr<QSignalSpy>> oneArg, twoArg;
  for (const Watched &w : watched)
  {
    oneArg.emplace_back(new QSignalSpy(w.task, nameChanged1));
    twoArg.emplace_back(new QSignalSpy(w.task, nameChanged2));
  }
  QSignalSpy paramsChanged(myTask.get(), &OvQTaskData::taskParamsChanged);

  ASSERT_TRUE(myMacro->setTaskName(QStringLiteral("M2"), true));
  // The macro and its references signal the rename, but the parameter's change may need the event
  // loop. The wait ends at the first signal, and the flush after it gives a surplus second one the
  // chance to arrive and fail the count below.
  processEventsUntil([&] { return paramsChanged.count() > 0; });
  flushDeletes();

  for (size_t i = 0; i < std::size(watched); ++i)
  {
    SCOPED_TRACE(watched[i].what);
    ASSERT_EQ(oneArg[i]->count(), 1);
    EXPECT_EQ(oneArg[i]->at(0).at(0).toString(), QStringLiteral("M2"));
    ASSERT_EQ(twoArg[i]->count(), 1);
    EXPECT_EQ(twoArg[i]->at(0).at(0).toString(), QStringLiteral("M2"));
    EXPECT_EQ(twoArg[i]->at(0).at(1).toString(), QStringLiteral("M"));
    EXPECT_EQ(watched[i].task->taskName(), QStringLiteral("M2"));
  }
  EXPECT_EQ(myMacro->taskList(0)->taskListName(), QStringLiteral("M2"));
  // refName() keeps the name the reference was made with, while taskName() asks the master. The
  // old "M" therefore remains here, whereas the reference in the argument list is made anew after
  // the rename and carries "M2".
  EXPECT_EQ(myInMacro->refName(), QStringLiteral("M"));
  EXPECT_EQ(myMap->taskList(3)->find(QStringLiteral("M2"), false), myMacro);
  EXPECT_EQ(myMap->taskList(3)->find(QStringLiteral("M"), false), nullptr);

  // The parameter names the macro by its new name, and the rebuilt argument
  // reference still finds it.
  EXPECT_EQ(paramsChanged.count(), 1);
  EXPECT_EQ(myTask->paramValue(), QStringLiteral("M2"));
  ASSERT_EQ(myTask->argList()->count(), 1);
  OvQMacroRefTaskData *argRef = qobject_cast<OvQMacroRefTaskData *>(myTask->argList()->taskAt(0));
  ASSERT_NE(argRef, nullptr);
  EXPECT_EQ(argRef->refTask(), myMacro);
  EXPECT_EQ(argRef->refName(), QStringLiteral("M2"));
}

// Giving a macro the name it already has counts as success, and a name held by another macro in
// the same list as failure. Neither may send a signal or touch the name of the macro's list.
TEST_F(MacroRenameTest, SameOrTakenNameChangesNothing)
{
  OvQTaskListData *taskList = myMacro->taskList(0);
  QSignalSpy macroName(myMacro, nameChanged1);
  QSignalSpy refName(myInMacro, nameChanged1);
  QSignalSpy listChanged(taskList, &OvQDataSubject::dataChanged);

  EXPECT_TRUE(myMacro->setTaskName(QStringLiteral("M"), true));
  EXPECT_FALSE(myMacro->setTaskName(QStringLiteral("O"), true));
  flushDeletes();
  EXPECT_EQ(macroName.count(), 0);
  EXPECT_EQ(refName.count(), 0);
  EXPECT_EQ(listChanged.count(), 0);
  EXPECT_EQ(myMacro->taskName(), QStringLiteral("M"));
  EXPECT_EQ(taskList->taskListName(), QStringLiteral("M"));
}

TEST_F(MacroRenameTest, RenameThroughItsListKeepsTheMacroListsIndex)
{
  OvQTaskListData *macros = myMap->taskList(3);
  OvQTaskListData *taskList = myMacro->taskList(0);

  // This changes the list alone at first. The macro takes the name over when the list's change
  // notice is delivered, and the index of the map's macro list must then find it under "N" and no
  // longer under "M".
  taskList->setTaskListName(QStringLiteral("N"));
  ASSERT_TRUE(processEventsUntil([&] { return myMacro->taskName() == QStringLiteral("N"); }));
  EXPECT_EQ(macros->find(QStringLiteral("N"), false), myMacro);
  EXPECT_EQ(macros->find(QStringLiteral("M"), false), nullptr);
  EXPECT_EQ(macros->find(QStringLiteral("O"), false), myOther);

  // A name another macro of the list holds is refused, and the list takes
  // the macro's name back.
  QSignalSpy renamed(myMacro, nameChanged1);
  LogCapture log(OvLog::Verbose);
  taskList->setTaskListName(QStringLiteral("O"));
  ASSERT_TRUE(processEventsUntil([&] { return taskList->taskListName() == QStringLiteral("N"); }));
  // The list may already show the old name again while further notices are queued. Delivering them
  // here shows that the result is stable and that the rename is not tried again.
  processPostedEvents();
  EXPECT_TRUE(log.contains("cannot rename task N to O"));
  EXPECT_EQ(myMacro->taskName(), QStringLiteral("N"));
  EXPECT_EQ(taskList->taskListName(), QStringLiteral("N"));
  EXPECT_EQ(macros->find(QStringLiteral("O"), false), myOther);
  EXPECT_EQ(macros->find(QStringLiteral("N"), false), myMacro);
  EXPECT_EQ(renamed.count(), 0);
}

TEST_F(MacroRenameTest, ANameALineCannotCarryIsHeldInTheFormItCarries)
{
  // A double quote before a blank ends a quoted run of an info line, so the
  // name is written with an apostrophe there: the macro and its list hold
  // that form from the moment the name is given, however it is given.
  const QString given = QStringLiteral("The \"east\" loop");
  // The quote before "east" stays because a letter follows it. The quote after it stands before a
  // blank and becomes an apostrophe.
  const QString carried = QStringLiteral("The \"east' loop");
  const struct
  {
    const char *how;
    std::function<void()> rename;
  } renames[] = {
      {"setTaskName", [&] { EXPECT_TRUE(myMacro->setTaskName(given, true)); }},
      {"its list", [&] { myMacro->taskList(0)->setTaskListName(given); }},
  };
  OvQTaskListData *macros = myMap->taskList(3);
  for (const auto &rename : renames)
  {
    SCOPED_TRACE(rename.how);
    QtMessageCapture capture;
    rename.rename();
    // The two ways of renaming reach the macro and its list in opposite order, so the wait asks
    // for both names. The text after the check shows where they stood if the wait runs out.
    EXPECT_TRUE(processEventsUntil([&] {
      return myMacro->taskName() == carried && myMacro->taskList(0)->taskListName() == carried;
    })) << myMacro->taskName().toStdString() << " / " << myMacro->taskList(0)->taskListName().toStdString();
    flushDeletes();
    EXPECT_EQ(myMacro->taskName(), carried);
    EXPECT_EQ(myMacro->taskList(0)->taskListName(), carried);
    EXPECT_EQ(macros->find(carried, false), myMacro);
    EXPECT_TRUE(capture.contains(QStringLiteral("cannot be written to a map info line unchanged")));

    // Back to "M", so that the second way starts from a different name and has a real change to
    // make. The wait lets the list catch up before the next pass.
    ASSERT_TRUE(myMacro->setTaskName(QStringLiteral("M"), true));
    ASSERT_TRUE(processEventsUntil([&] { return myMacro->taskList(0)->taskListName() == QStringLiteral("M"); }));
    flushDeletes();
  }
}

TEST_F(MacroTest, RenamedListRenamesTheMacroWhenItsNoticeArrives)
{
  OvQMacroTaskData macro(QStringLiteral("M"), QString());
  OvQMacroRefTaskData ref(&macro);
  OvQTaskListData *taskList = macro.taskList(0);
  // The notice from making the list would otherwise be delivered later and counted by the spies
  // below.
  flushDeletes();
  EXPECT_EQ(macro.displayName(), QStringLiteral("M"));
  QSignalSpy renamed(&macro, nameChanged1);
  QSignalSpy macroChanged(&macro, &OvQDataSubject::dataChanged);
  QSignalSpy refChanged(&ref, &OvQDataSubject::dataChanged);

  taskList->setTaskListName(QStringLiteral("L"));
  EXPECT_EQ(macro.taskName(), QStringLiteral("M"));
  ASSERT_TRUE(processEventsUntil([&] { return macro.taskName() == QStringLiteral("L"); }));
  // A rename that starts at the list arrives as a general data change. The name signal is not sent
  // here, so receivers that follow the name this way must listen to dataChanged as well.
  EXPECT_EQ(renamed.count(), 0);
  EXPECT_GE(macroChanged.count(), 1);
  EXPECT_GE(refChanged.count(), 1);
  EXPECT_EQ(ref.taskName(), QStringLiteral("L"));
  EXPECT_EQ(macro.displayName(), QStringLiteral("L"));
}

// The label and the second child are set after the reference is made, so the values checked here
// must come from the master at the time of asking and not from a copy taken in the constructor.
TEST_F(MacroTest, ReferenceReadsEverythingFromItsMaster)
{
  ParamMacro master(QStringLiteral("P"));
  master.taskList(0)->append(classed(QStringLiteral("a"), QStringLiteral("A")), true);
  OvQMacroRefTaskData ref(&master);

  master.setTaskLabel(QStringLiteral("later label"));
  master.taskList(0)->append(classed(QStringLiteral("b"), QStringLiteral("B")), true);
  EXPECT_EQ(ref.taskName(), QStringLiteral("P"));
  EXPECT_EQ(ref.displayName(), QStringLiteral("P"));
  EXPECT_EQ(ref.taskLabel(), QStringLiteral("later label"));
  EXPECT_EQ(ref.taskClasses(), list({"A", "B"}));
  EXPECT_EQ(ref.params(), master.params());
  EXPECT_EQ(ref.paramCount(), 1);
  EXPECT_EQ(ref.taskTextWithParams(), QStringLiteral("P (5)"));
  EXPECT_EQ(ref.taskListCount(), 1);
  EXPECT_EQ(ref.taskList(0), master.taskList(0));
  EXPECT_FALSE(ref.isTaskListEmpty(0));
  EXPECT_TRUE(ref.isMacroTask());
  EXPECT_EQ(ref.refTask(), &master);
  EXPECT_EQ(ref.referencedTask(), &master);
  EXPECT_EQ(master.referencingTasks(), QList<OvQTaskData *>{&ref});

  ClassHolder holder(list({"A"}));
  holder.use(&master);
  std::unique_ptr<OvQTaskData> a(classed(QStringLiteral("a"), QStringLiteral("A")));
  std::unique_ptr<OvQTaskData> c(classed(QStringLiteral("c"), QStringLiteral("C")));
  // The reference itself sits in no list. The limit to class A comes from the other reference, in
  // the holder, because the question is passed on to the master.
  EXPECT_TRUE(ref.isTaskAllowed(a.get()));
  EXPECT_FALSE(ref.isTaskAllowed(c.get()));
}

// Append and remove with notification reach the reference directly and raise its change count to 1
// and then 2. The master's queued notice adds to it only once events are processed, hence the wait
// for more than 2.
TEST_F(MacroTest, ReferenceRelaysItsMastersSignals)
{
  OvQMacroTaskData master(QStringLiteral("M"), QString());
  OvQMacroRefTaskData ref(&master);
  OvQTaskListData *taskList = master.taskList(0);
  flushDeletes();
  QSignalSpy added(&ref, taskAdded4);
  QSignalSpy removing(&ref, aboutToRemove4);
  QSignalSpy params(&ref, &OvQTaskData::taskParamsChanged);
  QSignalSpy changed(&ref, &OvQDataSubject::dataChanged);

  OvQTaskData *child = classed(QStringLiteral("c"), QStringLiteral("A"));
  ASSERT_TRUE(taskList->append(child, true));
  ASSERT_EQ(added.count(), 1);
  EXPECT_EQ(added.at(0).at(0).toString(), QStringLiteral("M"));
  EXPECT_EQ(added.at(0).at(2).toString(), QStringLiteral("c"));
  EXPECT_EQ(changed.count(), 1);

  ASSERT_TRUE(taskList->remove(child, true));
  delete child;
  ASSERT_EQ(removing.count(), 1);
  EXPECT_EQ(removing.at(0).at(2).toString(), QStringLiteral("c"));
  EXPECT_EQ(changed.count(), 2);

  master.notifyParamsChanged(true);
  EXPECT_EQ(params.count(), 1);
  // The master's own change notice reaches the reference's receivers.
  ASSERT_TRUE(processEventsUntil([&] { return changed.count() > 2; }));

  // Retargeted, it follows the new master only.
  OvQMacroTaskData other(QStringLiteral("O"), QString());
  ASSERT_TRUE(ref.setRefTask(&other));
  EXPECT_TRUE(master.referencingTasks().isEmpty());
  EXPECT_EQ(other.referencingTasks(), QList<OvQTaskData *>{&ref});
  EXPECT_EQ(ref.taskName(), QStringLiteral("O"));
  // Changing the target leaves refName() as it was given, while taskName() follows the new master.
  EXPECT_EQ(ref.refName(), QStringLiteral("M"));
  // The old master must be disconnected: its signal leaves the count at 1, and the same call on
  // the new master brings it to 2.
  master.notifyParamsChanged(true);
  EXPECT_EQ(params.count(), 1);
  other.notifyParamsChanged(true);
  EXPECT_EQ(params.count(), 2);
}

TEST_F(MacroTest, ReferenceMadeForAMacroNotReadYetIsResolvedLater)
{
  OvQMacroTaskData placeholder(QStringLiteral("?"), QString());
  OvQMacroTaskData real(QStringLiteral("Real"), QStringLiteral("the real one"));
  // The name of the wanted macro is kept apart from the target, so a reader can still look up
  // "Real" later while the placeholder answers in the meantime. Setting the target moves the
  // registration from the placeholder to the real macro.
  OvQMacroRefTaskData ref(QStringLiteral("Real"), &placeholder);
  EXPECT_EQ(ref.refName(), QStringLiteral("Real"));
  EXPECT_EQ(ref.taskName(), QStringLiteral("?"));

  ASSERT_TRUE(ref.setRefTask(&real));
  EXPECT_EQ(ref.taskName(), QStringLiteral("Real"));
  EXPECT_EQ(ref.taskLabel(), QStringLiteral("the real one"));
  EXPECT_TRUE(placeholder.referencingTasks().isEmpty());
  EXPECT_EQ(real.referencingTasks(), QList<OvQTaskData *>{&ref});

  OvQMacroRefTaskData unnamed(QString(), &real);
  EXPECT_TRUE(unnamed.refName().isEmpty());
}

TEST_F(MacroTest, ReferenceCloneFollowsTheSameMaster)
{
  OvQMacroTaskData master(QStringLiteral("M"), QString());
  OvQMacroRefTaskData ref(&master);
  master.setTaskName(QStringLiteral("M2"), false);

  std::unique_ptr<OvQTaskData> copy(ref.clone());
  OvQMacroRefTaskData *refCopy = qobject_cast<OvQMacroRefTaskData *>(copy.get());
  ASSERT_NE(refCopy, nullptr);
  EXPECT_EQ(refCopy->refTask(), &master);
  // The clone takes its refName() from the master's present name, M2, not from the time the
  // original was made.
  EXPECT_EQ(refCopy->refName(), QStringLiteral("M2"));
  EXPECT_EQ(refCopy->parent(), nullptr);
  EXPECT_FALSE(refCopy->isInitialized());
  // The extra parentheses keep the preprocessor from splitting the check at the comma inside the
  // braces.
  EXPECT_EQ(master.referencingTasks(), (QList<OvQTaskData *>{&ref, refCopy}));
  copy.reset();
  EXPECT_EQ(master.referencingTasks(), QList<OvQTaskData *>{&ref});
}

TEST_F(MacroTest, ReferenceWithoutMasterReadsAsAnEmptyTask)
{
  enum Ending
  {
    Deleted,
    Destroyed
  };
  // Both ways of ending a macro must leave the reference empty: the plain delete, and destroy(),
  // which leaves the deletion to the event loop and so needs the flush below.
  for (Ending ending : {Deleted, Destroyed})
  {
    SCOPED_TRACE(ending == Deleted ? "deleted" : "destroyed");
    OvQMacroTaskData *master = new OvQMacroTaskData(QStringLiteral("M"), QStringLiteral("l"));
    master->taskList(0)->append(classed(QStringLiteral("c"), QStringLiteral("A")), false);
    OvQMacroRefTaskData ref(master);
    if (ending == Deleted)
      delete master;
    else
      master->destroy();
    flushDeletes();

    std::unique_ptr<OvQTaskData> any(classed(QStringLiteral("x"), QString()));
    EXPECT_EQ(ref.refTask(), nullptr);
    EXPECT_EQ(ref.referencedTask(), nullptr);
    EXPECT_TRUE(ref.taskName().isNull());
    EXPECT_TRUE(ref.displayName().isNull());
    EXPECT_TRUE(ref.taskLabel().isNull());
    EXPECT_TRUE(ref.taskClasses().isEmpty());
    EXPECT_EQ(ref.params(), nullptr);
    EXPECT_EQ(ref.paramCount(), 0);
    EXPECT_EQ(ref.taskListCount(), 0);
    EXPECT_EQ(ref.taskList(0), nullptr);
    EXPECT_TRUE(ref.isTaskListEmpty(0));
    EXPECT_FALSE(ref.isTaskAllowed(any.get()));
    // There is no macro to refer to, so no clone is made. Code that clones the tasks of a list has
    // to expect null here.
    EXPECT_EQ(ref.clone(), nullptr);
    EXPECT_FALSE(ref.hasRecursion(nullptr));
  }
}

TEST_F(MacroTest, ReferencingTasksKeepDuplicatesAndDropTheDeleted)
{
  OvQMacroTaskData macro(QStringLiteral("M"), QString());
  OvQTaskData user(QStringLiteral("user"), QString());
  macro.addReferencingTask(&user);
  // Adding the same task twice gives two entries, but a single removal takes out both. Uses are
  // therefore not counted: a task that registered twice is gone after one unregistration.
  macro.addReferencingTask(&user);
  EXPECT_EQ(macro.referencingTasks(), (QList<OvQTaskData *>{&user, &user}));
  macro.removeReferencingTask(&user);
  EXPECT_TRUE(macro.referencingTasks().isEmpty());

  {
    // A null task is reported through the message log and otherwise ignored, and the program goes
    // on. The count of 2 stands for one report from each call.
    QtMessageCapture qt;
    macro.addReferencingTask(nullptr);
    macro.removeReferencingTask(nullptr);
    EXPECT_EQ(qt.count(QStringLiteral("ASSERT: \"task != NULL\"")), 2);
  }

  OvQMacroRefTaskData *first = new OvQMacroRefTaskData(&macro);
  OvQMacroRefTaskData second(&macro);
  delete first;
  EXPECT_EQ(macro.referencingTasks(), QList<OvQTaskData *>{&second});

  // A reference deleted while its master was being torn down never got to
  // unregister; it simply drops out.
  OvQTaskData *vanishing = new OvQTaskData(QStringLiteral("v"), QString());
  macro.addReferencingTask(vanishing);
  delete vanishing;
  EXPECT_EQ(macro.referencingTasks(), QList<OvQTaskData *>{&second});
}

TEST_F(MacroTest, DeletedMacroTakesItsTasksAlongAndLetsReferencesGo)
{
  const int macros = OvQMacroTaskData::objectCount();
  const int lists = OvQTaskListData::objectCount();
  OvQMacroTaskData *macro = new OvQMacroTaskData(QStringLiteral("M"), QString());
  // A QPointer becomes null when its object is deleted, so the end of the list and of the child
  // can be checked without touching freed memory.
  QPointer<OvQTaskListData> taskList = macro->taskList(0);
  QPointer<OvQTaskData> child = classed(QStringLiteral("c"), QStringLiteral("A"));
  ASSERT_TRUE(taskList->append(child, false));
  OvQMacroRefTaskData ref(macro);

  delete macro;
  // The reference is cleared as part of the delete itself, before events are processed. The list
  // and its child are checked after the flush because their deletion may be left to the event
  // loop.
  EXPECT_EQ(ref.refTask(), nullptr);
  flushDeletes();
  EXPECT_TRUE(taskList.isNull());
  EXPECT_TRUE(child.isNull());
  EXPECT_EQ(OvQMacroTaskData::objectCount(), macros);
  EXPECT_EQ(OvQTaskListData::objectCount(), lists);
}

TEST_F(MacroTest, BlockingTheMacroBlocksItsListAndLeavesItWorking)
{
  OvQMacroTaskData macro(QStringLiteral("M"), QString());
  OvQTaskListData *taskList = macro.taskList(0);
  flushDeletes();

  // Blocking is counted: after two calls with true, the first call with false leaves the list
  // blocked and the second one frees it. Calls must therefore be paired.
  macro.recursiveBlockSignals(true);
  macro.recursiveBlockSignals(true);
  EXPECT_TRUE(taskList->signalsBlocked());
  taskList->setTaskListName(QStringLiteral("while blocked"));
  macro.recursiveBlockSignals(false);
  EXPECT_TRUE(taskList->signalsBlocked());
  macro.recursiveBlockSignals(false);
  EXPECT_FALSE(taskList->signalsBlocked());
  flushDeletes();

  // A notice swallowed while blocked does not silence the list for good.
  QSignalSpy listChanged(taskList, &OvQDataSubject::dataChanged);
  taskList->setTaskListName(QStringLiteral("after"));
  EXPECT_TRUE(processEventsUntil([&] { return listChanged.count() > 0; }));
  EXPECT_TRUE(processEventsUntil([&] { return macro.taskName() == QStringLiteral("after"); }));
}

TEST_F(MacroTest, CloneCopiesContentButNotItsUsers)
{
  OvQMacroTaskData used(QStringLiteral("used"), QString());
  OvQMacroTaskData macro(QStringLiteral("M"), QStringLiteral("label"));
  // The setting is turned off here to show that it is not copied: the clone comes out sortable,
  // which is the state of a new macro.
  macro.setSortable(false);
  macro.taskList(0)->append(classed(QStringLiteral("a"), QStringLiteral("A")), false);
  macro.taskList(0)->append(new OvQMacroRefTaskData(&used), false);
  ClassHolder holder(list({"A"}));
  holder.use(&macro);

  std::unique_ptr<OvQTaskData> copy(macro.clone());
  OvQMacroTaskData *clone = qobject_cast<OvQMacroTaskData *>(copy.get());
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(clone->taskName(), QStringLiteral("M"));
  EXPECT_EQ(clone->taskLabel(), QStringLiteral("label"));
  EXPECT_TRUE(clone->isInitialized());
  EXPECT_TRUE(clone->isSortable());
  EXPECT_TRUE(clone->referencingTasks().isEmpty());
  // The reference adds no class, since the macro it follows has no tasks. A comes from the copied
  // plain task.
  EXPECT_EQ(clone->taskClasses(), list({"A"}));

  OvQTaskListData *clonedList = clone->taskList(0);
  EXPECT_EQ(clonedList->ownerTask(), clone);
  ASSERT_EQ(clonedList->count(), 2);
  EXPECT_EQ(clonedList->taskNames(), list({"a", "used"}));
  for (int i = 0; i < 2; ++i)
    EXPECT_NE(clonedList->taskAt(i), macro.taskList(0)->taskAt(i));
  OvQMacroRefTaskData *clonedRef = qobject_cast<OvQMacroRefTaskData *>(clonedList->taskAt(1));
  ASSERT_NE(clonedRef, nullptr);
  // Cloning stops at the reference: it is a new object in the new list, but it follows the same
  // macro and does not copy it.
  EXPECT_EQ(clonedRef->refTask(), &used);

  // The clone's list was filled while blocked, and still speaks afterwards.
  flushDeletes();
  clonedList->setTaskListName(QStringLiteral("renamed"));
  EXPECT_TRUE(processEventsUntil([&] { return clone->taskName() == QStringLiteral("renamed"); }));
}

TEST_F(MacroTest, CopyToChecksTheTargetAndLeavesOutWhatWouldLoop)
{
  OvQMacroTaskData source(QStringLiteral("S"), QStringLiteral("source"));
  OvQTaskData plain(QStringLiteral("plain"), QStringLiteral("kept"));
  {
    QtMessageCapture qt;
    // A target that is no macro, or null, is reported and left as it was.
    source.copyTo(&plain);
    source.copyTo(nullptr);
    EXPECT_EQ(qt.count(QStringLiteral("ASSERT: \"targetMacro != NULL\"")), 2);
  }
  EXPECT_EQ(plain.taskName(), QStringLiteral("plain"));

  // The source uses the target: a copy of that use inside the target would
  // make it contain itself.
  OvQMacroTaskData target(QStringLiteral("T"), QString());
  source.taskList(0)->append(classed(QStringLiteral("a"), QStringLiteral("A")), false);
  source.taskList(0)->append(new OvQMacroRefTaskData(&target), false);
  // The source holds "a" and a reference to T. Only "a" is carried over, since a reference to T
  // inside T would be a loop. The label is taken from the source.
  source.copyTo(&target);
  EXPECT_EQ(target.taskList(0)->taskNames(), list({"a"}));
  EXPECT_EQ(target.taskClasses(), list({"A"}));
  EXPECT_EQ(target.taskLabel(), QStringLiteral("source"));
}

/// Macros used by other macros through references.
class MacroLoopRefusalTest : public MacroTest
{
protected:
  void TearDown() override
  {
    // The macros go before the base class flushes the event loop, so deletions they leave behind
    // are still carried out within this test.
    myMacros.clear();
    MacroTest::TearDown();
  }

  OvQMacroTaskData *macro(const QString &name)
  {
    // The fixture owns the macros through pointers, so the addresses handed out stay valid while
    // the vector grows, up to TearDown().
    myMacros.emplace_back(new OvQMacroTaskData(name, QString()));
    return myMacros.back().get();
  }

  enum Way
  {
    Append,
    InsertFirst
  };

  /// Puts a reference to target into holder's list; a refused reference is
  /// deleted.
  static bool use(OvQMacroTaskData *holder, OvQMacroTaskData *target, Way way = Append)
  {
    OvQMacroRefTaskData *ref = new OvQMacroRefTaskData(target);
    OvQTaskListData *taskList = holder->taskList(0);
    // An insert into an empty list is done as an append, so a test that wants the insert path must
    // put something into the list first.
    const bool accepted = (way == Append || taskList->isEmpty())
                              ? taskList->append(ref, false)
                              : taskList->insert(0, ref, false);
    // A refused reference stays with the caller. It registered with its target when it was made,
    // so without this delete the target would still count as used.
    if (!accepted)
      delete ref;
    return accepted;
  }

  std::vector<std::unique_ptr<OvQMacroTaskData>> myMacros;
};

TEST_F(MacroLoopRefusalTest, MacroThatWouldUseItselfIsRefused)
{
  for (Way way : {Append, InsertFirst})
  {
    for (int length : {1, 2, 3})
    {
      SCOPED_TRACE(testing::Message() << "length " << length << (way == Append ? " append" : " insert"));
      std::vector<OvQMacroTaskData *> loop;
      // The number of macros made so far goes into the name, which keeps names distinct across the
      // passes that share the fixture.
      for (int i = 0; i < length; ++i)
        loop.push_back(macro(QStringLiteral("L%1").arg(myMacros.size())));
      for (int i = 0; i + 1 < length; ++i)
        ASSERT_TRUE(use(loop[i], loop[i + 1]));
      // Something harmless first, so that insert really inserts.
      OvQMacroTaskData *harmless = macro(QStringLiteral("H%1").arg(myMacros.size()));
      ASSERT_TRUE(use(loop.back(), harmless));

      QSignalSpy added(loop.back(), taskAdded4);
      LogCapture log(OvLog::Verbose);
      // For length 3 the first macro uses the second and the second uses the third, so this
      // reference from the third back to the first would close the loop. For length 1 it is a
      // macro used directly in itself.
      EXPECT_FALSE(use(loop.back(), loop.front(), way));
      EXPECT_TRUE(log.contains("would contain itself"));
      EXPECT_EQ(added.count(), 0);
      EXPECT_EQ(loop.back()->taskList(0)->count(), 1);
      for (OvQMacroTaskData *m : loop)
      {
        QString name;
        EXPECT_FALSE(m->hasRecursion(&name));
        EXPECT_TRUE(name.isEmpty());
        // The first macro has no user, because the refused reference was deleted and has
        // unregistered. The others keep the one reference from the macro before them.
        EXPECT_EQ(m->referencingTasks().size(), m == loop.front() ? 0 : 1);
      }
    }
  }
}

TEST_F(MacroLoopRefusalTest, RetargetingIntoALoopIsRefused)
{
  OvQMacroTaskData *a = macro(QStringLiteral("A"));
  OvQMacroTaskData *b = macro(QStringLiteral("B"));
  OvQMacroTaskData *spare = macro(QStringLiteral("spare"));
  ASSERT_TRUE(use(a, b));
  ASSERT_TRUE(use(b, spare));
  OvQMacroRefTaskData *inB = qobject_cast<OvQMacroRefTaskData *>(b->taskList(0)->taskAt(0));
  ASSERT_NE(inB, nullptr);

  // A uses B, and the reference sits in B. Following A would give the loop B, A, B, and following
  // B would put B into itself. After each refusal the old target and its registration must be
  // unchanged.
  for (OvQMacroTaskData *looping : {a, b})
  {
    SCOPED_TRACE(looping->taskName().toStdString());
    LogCapture log(OvLog::Verbose);
    EXPECT_FALSE(inB->setRefTask(looping));
    EXPECT_TRUE(log.contains("OvQMacroRefTaskData::setRefTask() B cannot refer to macro " +
                             looping->taskName().toStdString() +
                             " because it would contain itself"));
    EXPECT_EQ(inB->refTask(), spare);
    EXPECT_EQ(spare->referencingTasks(), QList<OvQTaskData *>{inB});
    EXPECT_FALSE(a->hasRecursion(nullptr));
  }

  // A reference in no list may follow anything.
  OvQMacroRefTaskData loose(spare);
  EXPECT_TRUE(loose.setRefTask(a));
}

TEST_F(MacroLoopRefusalTest, ParameterNamingTheMacroThatHoldsTheTaskGetsNoReference)
{
  OvQMapData map;
  OvQMacroTaskData *m = new OvQMacroTaskData(QStringLiteral("M"), QString(), &map);
  ASSERT_TRUE(map.taskList(3)->append(m, false));
  ParamTask *task = new ParamTask(&map);
  // The task joins the macro before its parameter is set, so the check has to happen when the
  // argument list is built. The task would hold a reference to M while being inside M, and so the
  // argument list stays empty.
  ASSERT_TRUE(m->taskList(0)->append(task, false));
  task->addParam(hinted("which", "M", "Macro"));
  task->setParamsChanged(true);
  EXPECT_TRUE(task->argList()->isEmpty());
  EXPECT_FALSE(m->hasRecursion(nullptr));
}

TEST_F(MacroLoopRefusalTest, DeepAndSharedUseIsAccepted)
{
  std::vector<OvQMacroTaskData *> chain;
  for (int i = 0; i < 150; ++i)
    chain.push_back(macro(QStringLiteral("D%1").arg(i)));
  // Builds a chain of 149 references through 150 macros, which the walks have to follow down to
  // the one plain task at its end.
  for (size_t i = 0; i + 1 < chain.size(); ++i)
    ASSERT_TRUE(use(chain[i], chain[i + 1])) << i;
  chain.back()->taskList(0)->append(classed(QStringLiteral("x"), QStringLiteral("X")), false);

  // A diamond and a repeat are not loops.
  OvQMacroTaskData *top = macro(QStringLiteral("top"));
  OvQMacroTaskData *left = macro(QStringLiteral("left"));
  OvQMacroTaskData *right = macro(QStringLiteral("right"));
  // The macro chain[10] is reached from top through left, through right and twice directly. A walk
  // that called a macro recursive because it had met it before, rather than because it is on the
  // current path, would refuse this.
  ASSERT_TRUE(use(top, left));
  ASSERT_TRUE(use(top, right));
  ASSERT_TRUE(use(left, chain[10]));
  ASSERT_TRUE(use(right, chain[10]));
  ASSERT_TRUE(use(top, chain[10]));
  ASSERT_TRUE(use(top, chain[10], InsertFirst));
  ASSERT_TRUE(use(chain[20], chain.back()));

  QString name;
  EXPECT_FALSE(top->hasRecursion(&name));
  EXPECT_FALSE(chain.front()->hasRecursion(&name));
  EXPECT_TRUE(name.isEmpty());

  // What the outermost place accepts holds the outermost macro only; the
  // references inside macros' lists add nothing further down.
  ClassHolder holder(list({"X"}));
  holder.use(chain.front());
  EXPECT_EQ(chain.front()->acceptedTaskClasses(), list({"X"}));
  EXPECT_TRUE(chain.back()->acceptedTaskClasses().isEmpty());
  std::unique_ptr<OvQTaskData> front(new OvQMacroRefTaskData(chain.front()));
  // isTaskAllowed() looks at classes, and the walk down the chain ends at the task of class X,
  // which fits. That the reference would close a loop is not judged here; the list refuses that
  // when the reference is put in.
  EXPECT_TRUE(chain.front()->isTaskAllowed(front.get()));
}

TEST_F(MacroLoopRefusalTest, WalksEndOnALoopClosedBehindTheListsBack)
{
  // The test double follows a target set after it sits in the list, which
  // closes a loop that the lists never saw.
  OvQMacroTaskData *m = macro(QStringLiteral("M"));
  // The target is still null when the list checks it, so there is no loop to refuse yet.
  RefTask *back = new RefTask(nullptr, QStringLiteral("M"));
  ASSERT_TRUE(m->taskList(0)->append(back, false));
  ASSERT_TRUE(m->taskList(0)->append(classed(QStringLiteral("x"), QStringLiteral("X")), false));
  back->setTarget(m);

  QString name;
  // The name of the macro found inside itself is written to the argument. The same question asked
  // through a reference gives the same answer but leaves the caller's string alone, as the check
  // with "given" shows.
  EXPECT_TRUE(m->hasRecursion(&name));
  EXPECT_EQ(name, QStringLiteral("M"));
  OvQMacroRefTaskData ref(m);
  QString given = QStringLiteral("given");
  EXPECT_TRUE(ref.hasRecursion(&given));
  EXPECT_EQ(given, QStringLiteral("given"));

  OvQMacroTaskData *judge = macro(QStringLiteral("judge"));
  ClassHolder holder(list({"X"}));
  holder.use(judge);
  // The reference back to m adds nothing to the judgement, so the task of class X decides and m is
  // allowed. Adding a child of class Y then tips the answer, which shows that the walk still looks
  // at the children after the loop.
  EXPECT_TRUE(judge->isTaskAllowed(m));
  m->taskList(0)->append(classed(QStringLiteral("y"), QStringLiteral("Y")), false);
  EXPECT_FALSE(judge->isTaskAllowed(m));

  // Collecting the classes has to stop at the loop too, and still gather those of the plain
  // children, X and Y.
  m->updateTaskClasses(-1);
  EXPECT_EQ(m->taskClasses(), list({"X", "Y"}));
  std::unique_ptr<OvQTaskData> copy(m->clone());
  ASSERT_NE(copy, nullptr);
  // The three are the looping reference and the tasks x and y. Copying the looped macro must end
  // and must not drop any of them.
  EXPECT_EQ(copy->taskList(0)->count(), 3);
}

} // namespace
