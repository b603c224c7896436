/*
 * Exercises a tree of tasks that is run once per cycle from its root. Running a node calls its
 * functor and then its children by falling priority, depth first, unless the node's state stops it
 * and everything below it. Small functor classes stand in for real task bodies: they record the
 * order of calls, advance a hand-driven clock or return fixed settings. With them the tests check
 * run order, states, searching, the running node, slow-task warnings, deletion and the log
 * listing.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "LogCapture.h"
#include "ManualClock.h"
#include "OvFunctor.h"
#include "OvLog.h"
#include "OvSyncTask.h"

namespace
{

typedef std::vector<std::string> Record;

// A task body that runs any callable.
class Body : public OvFunctor
{
public:
  // The callable is owned by the Body, but whatever it captures by reference must outlive every
  // run of the task.
  explicit Body(std::function<void()> action) : myAction(std::move(action)) {}
  void invoke() override { myAction(); }

private:
  std::function<void()> myAction;
};

// A body that appends its tag to a shared record.
class Recorder : public Body
{
public:
  // The tag is copied into the lambda while the record is held by pointer, so the record has to
  // live as long as the tree may run.
  Recorder(const std::string &tag, Record *record) : Body([tag, record]() { record->push_back(tag); }) {}
};

template <typename R>
class Fixed : public OvRetFunctor<R>
{
public:
  // Gives the same value on each call, which lets a test hold a setting such as the warning time
  // constant.
  explicit Fixed(R value) : myValue(value) {}
  R invokeR() override { return myValue; }
  R myValue;
};

TEST(OvSyncTaskTest, ChildrenRunFromHighestPriorityAndLaterAddedFirstAmongEquals)
{
  Record record;
  Recorder low("low", &record), firstUser("firstUser", &record), secondUser("secondUser", &record),
      high("high", &record), deep("deep", &record), rootBody("root", &record);
  // Declared after the bodies, so it is destroyed before them and no node outlives the functor it
  // points to.
  OvSyncTask root("SyncTasks", &rootBody);
  root.addNewLeaf("low", -5, &low);
  OvSyncTask *user = root.addNewBranch("User Tasks", 10);
  user->addNewLeaf("first", 50, &firstUser);
  user->addNewLeaf("second", 50, &secondUser);
  OvSyncTask *highLeaf = root.addNewLeaf("high", 100, &high);
  highLeaf->addNewLeaf("deep", 0, &deep);

  root.run();
  // The root's own body comes first, then the children by priority 100, 10 and -5. Each subtree
  // finishes before the next sibling starts, so deep runs before the user tasks despite its
  // priority of 0. Of the two tasks at 50, the one added last runs first.
  EXPECT_EQ(Record({"root", "high", "deep", "secondUser", "firstUser", "low"}), record);

  // The same order on every cycle.
  record.clear();
  root.run();
  EXPECT_EQ(Record({"root", "high", "deep", "secondUser", "firstUser", "low"}), record);
}

TEST(OvSyncTaskTest, StateDecidesWhetherBodyAndSubtreeRun)
{
  struct Case
  {
    int state;
    bool runs;
  };
  // The bare numbers 7, -1 and 6 run like the active states: a node is stopped by SUSPEND, SUCCESS
  // or FAILURE, and an unfamiliar value does not stop it.
  const Case cases[] = {{OvSyncTask::INIT, true},     {OvSyncTask::RESUME, true},  {OvSyncTask::ACTIVE, true},
                        {OvSyncTask::SUSPEND, false}, {OvSyncTask::SUCCESS, false}, {OvSyncTask::FAILURE, false},
                        {7, true},                    {-1, true},                   {6, true}};
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.state);
    Record record;
    Recorder body("body", &record), child("child", &record), grandchild("grandchild", &record),
        sibling("sibling", &record);
    OvSyncTask root("root");
    OvSyncTask *node = root.addNewLeaf("node", 10, &body);
    OvSyncTask *branch = node->addNewBranch("branch", 0);
    // addNewLeaf returns the new node, so the second call hangs grandchild below child. A leaf can
    // have children just like a branch.
    branch->addNewLeaf("child", 0, &child)->addNewLeaf("grandchild", 0, &grandchild);
    root.addNewLeaf("sibling", 0, &sibling);

    node->setState(c.state);
    EXPECT_EQ(c.state, node->getState());
    root.run();
    if (c.runs)
    {
      EXPECT_EQ(Record({"body", "child", "grandchild", "sibling"}), record);
    }
    else
    {
      // The sibling still runs: a stopped node cuts off its own subtree and nothing else.
      EXPECT_EQ(Record({"sibling"}), record);
    }
  }
}

TEST(OvSyncTaskTest, ExternalStateIsResetAtConstructionAndFollowedWhileRunning)
{
  Record record;
  Recorder body("body", &record);
  // Starts as FAILURE so that the reset to INIT by the constructor is visible.
  int external = OvSyncTask::FAILURE;
  OvSyncTask root("root");
  OvSyncTask *leaf = root.addNewLeaf("leaf", 0, &body, &external);
  EXPECT_EQ(OvSyncTask::INIT, external);

  // Writing to the int directly changes what the task sees, and setState writes back to it. The
  // int is the task's state, not a copy, so it must stay alive while the task uses it.
  external = OvSyncTask::SUSPEND;
  EXPECT_EQ(OvSyncTask::SUSPEND, leaf->getState());
  root.run();
  EXPECT_TRUE(record.empty());

  leaf->setState(OvSyncTask::ACTIVE);
  EXPECT_EQ(OvSyncTask::ACTIVE, external);
  root.run();
  EXPECT_EQ(Record({"body"}), record);

  int branchState = 99;
  root.addNewBranch("branch", 0, &branchState);
  EXPECT_EQ(OvSyncTask::INIT, branchState);
}

TEST(OvSyncTaskTest, SearchesFindTheFirstAddedAmongEqualsAndReturnDeepNodes)
{
  Record record;
  Recorder firstBody("a", &record), secondBody("b", &record), userBody("u", &record), other("o", &record);
  OvSyncTask root("SyncTasks");
  OvSyncTask *first = root.addNewLeaf("twin", 5, &firstBody);
  OvSyncTask *second = root.addNewLeaf("twin", 5, &secondBody);
  OvSyncTask *userTasks = root.addNewBranch("User Tasks", 1);
  OvSyncTask *userTask = userTasks->addNewLeaf("my task", 3, &userBody);

  // A search meets equal-priority nodes in the order they were added, the reverse of the order in
  // which they run.
  EXPECT_EQ(first, root.findNonRecursive("twin"));
  EXPECT_EQ(first, root.find("twin"));
  EXPECT_EQ(second, root.find(&secondBody));
  EXPECT_EQ(second, root.findNonRecursive(&secondBody));

  // A task two levels down: find reaches it, findNonRecursive does not.
  EXPECT_EQ(userTask, root.find("my task"));
  EXPECT_EQ(userTask, root.find(&userBody));
  EXPECT_EQ(nullptr, root.findNonRecursive("my task"));
  EXPECT_EQ(nullptr, root.findNonRecursive(&userBody));
  EXPECT_EQ(userTasks, root.find("User Tasks"));

  // A node finds itself first.
  EXPECT_EQ(&root, root.find("SyncTasks"));

  // Nothing matches an absent name or functor; a null functor names no branch.
  EXPECT_EQ(nullptr, root.find("missing"));
  EXPECT_EQ(nullptr, root.find(&other));
  EXPECT_EQ(nullptr, root.find(static_cast<OvFunctor *>(nullptr)));
  EXPECT_EQ(nullptr, root.findNonRecursive(static_cast<OvFunctor *>(nullptr)));
  EXPECT_EQ(nullptr, root.find(static_cast<const char *>(nullptr)));
}

TEST(OvSyncTaskTest, GetRunningNamesTheNodeWhoseBodyIsExecuting)
{
  LogCapture capture(OvLog::Verbose);
  OvSyncTask root("root");
  // A non-null marker that is never dereferenced. If the probe did not run, the marker would
  // remain and the comparison with leaf would fail.
  OvSyncTask *seen = reinterpret_cast<OvSyncTask *>(1);
  OvSyncTask *seenFromBranch = reinterpret_cast<OvSyncTask *>(1);
  OvSyncTask *branch = root.addNewBranch("branch", 5);
  Body probe([&]() {
    // Asked from the root and from the branch while the leaf's body executes, both must name the
    // leaf, so the answer does not depend on which node is asked.
    seen = root.getRunning();
    seenFromBranch = branch->getRunning();
  });
  OvSyncTask *leaf = branch->addNewLeaf("leaf", 0, &probe);

  // Before the first cycle the null answer comes without a log line; the same question after a
  // cycle logs one.
  EXPECT_EQ(nullptr, root.getRunning());
  EXPECT_TRUE(capture.lines().empty());

  root.run();
  EXPECT_EQ(leaf, seen);
  EXPECT_EQ(leaf, seenFromBranch);

  // After the cycle nothing runs: a branch without a body says so.
  capture.clear();
  EXPECT_EQ(nullptr, root.getRunning());
  EXPECT_TRUE(capture.contains(
      "OvSyncTask::getRunning: Tried to get running, but apparently nothing was running"));
  // A leaf with a body answers itself.
  EXPECT_EQ(leaf, leaf->getRunning());
}

TEST(OvSyncTaskTest, SlowBodyIsReportedOncePerRunUnlessExempt)
{
  struct Case
  {
    const char *what;
    unsigned int warningTime;
    bool exempt;
    long bodyTakes;
    bool warns;
  };
  // The limit is strict: 50 ms against 20 warns, 20 against 20 does not. A warning time of 0 turns
  // the check off instead of flagging everything.
  const Case cases[] = {
      {"longer than the warning time", 20, false, 50, true},
      {"exactly the warning time", 20, false, 20, false},
      {"cycle exempt", 20, true, 50, false},
      {"warning time 0", 0, false, 50, false},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.what);
    ManualClock clock;
    LogCapture capture(OvLog::Normal);
    Fixed<unsigned int> warningTime(c.warningTime);
    Fixed<bool> exempt(c.exempt);
    // The body moves the manual clock itself, so the measured time is exactly bodyTakes and the
    // test never really waits.
    Body slow([&]() { clock.advance(c.bodyTakes); });
    Body quickBranchChild([]() {});

    OvSyncTask root("root");
    OvSyncTask *early = root.addNewBranch("early", 1);
    // The branch named early already exists at this point. The leaf added below it later can
    // inherit the functors only if these setters pass them down to existing nodes too.
    root.setWarningTimeCB(&warningTime);
    root.setNoTimeWarningCB(&exempt);
    // Added after the functors were set: inherits them from its parent.
    early->addNewLeaf("slow task", 0, &slow);
    // A branch does not report the time its children took.
    early->addNewLeaf("quick", 1, &quickBranchChild);

    root.run();
    root.run();
    const std::string expected = "Warning: Task 'slow task' took " + std::to_string(c.bodyTakes) +
                                 " ms to run (longer than the " + std::to_string(c.warningTime) + " warning time)";
    // Two runs give two warnings. Counting the general prefix as well as the exact text makes sure
    // that neither the root, the branch nor the quick task adds a warning of its own.
    EXPECT_EQ(c.warns ? 2u : 0u, capture.count("Warning: Task"));
    if (c.warns)
    {
      EXPECT_EQ(2u, capture.count(expected));
    }
  }
}

TEST(OvSyncTaskTest, DeletingABranchDeletesItsSubtreeAndLeavesSiblings)
{
  Record record;
  Recorder inner("inner", &record), deeper("deeper", &record), sibling("sibling", &record);
  OvSyncTask root("root");
  OvSyncTask *doomed = root.addNewBranch("doomed", 5);
  OvSyncTask *innerLeaf = doomed->addNewLeaf("inner", 0, &inner);
  innerLeaf->addNewLeaf("deeper", 0, &deeper);
  root.addNewLeaf("sibling", 0, &sibling);

  // The destructor has to unhook the node from its parent; otherwise the searches and the run
  // below would walk into freed memory.
  delete doomed;
  EXPECT_EQ(nullptr, root.find("doomed"));
  EXPECT_EQ(nullptr, root.find("inner"));
  EXPECT_EQ(nullptr, root.find(&deeper));
  root.run();
  EXPECT_EQ(Record({"sibling"}), record);

  // A removed child stays alive and out of the cycle until its owner deletes it.
  OvSyncTask *kept = root.findNonRecursive("sibling");
  // Removing hands ownership back to the caller, who can still run the node by itself and must
  // delete it.
  root.remove(kept);
  record.clear();
  root.run();
  EXPECT_TRUE(record.empty());
  kept->run();
  EXPECT_EQ(Record({"sibling"}), record);
  delete kept; // its parent no longer holds it
  EXPECT_EQ(nullptr, root.find("sibling"));
}

TEST(OvSyncTaskTest, LogWritesOneIndentedLinePerNodeInRunOrder)
{
  Body nothing([]() {});
  OvSyncTask root("SyncTasks");
  OvSyncTask *low = root.addNewLeaf("low", 0, &nothing);
  OvSyncTask *high = root.addNewBranch("high", 10);
  OvSyncTask *inner = high->addNewLeaf("inner", 0, &nothing);

  struct Case
  {
    int state;
    std::string text;
  };
  // A state without a name is printed as the character with that code, so 65 appears as A and 7 as
  // the bell character.
  const Case cases[] = {
      {OvSyncTask::INIT, "INIT, running)"},         {OvSyncTask::RESUME, "RESUME, running)"},
      {OvSyncTask::ACTIVE, "ACTIVE, running)"},     {OvSyncTask::SUSPEND, "SUSPEND, NOT running)"},
      {OvSyncTask::SUCCESS, "SUCCESS, NOT running)"}, {OvSyncTask::FAILURE, "FAILURE, NOT running)"},
      {7, std::string(1, '\x07') + ", running)"},   {65, "A, running)"},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.state);
    LogCapture capture(OvLog::Terse);
    // The states are set again for each case because the tree is shared by the whole loop.
    inner->setState(c.state);
    high->setState(OvSyncTask::ACTIVE);
    low->setState(OvSyncTask::SUSPEND);
    // The argument is the starting depth, and each level below adds one tab. Stopped nodes are
    // listed too, and high comes before low because of its priority, although it was added later.
    root.log(0);
    EXPECT_EQ(std::vector<std::string>({"SyncTasks (INIT, running)", "\thigh (ACTIVE, running)",
                                        "\t\tinner (" + c.text, "\tlow (SUSPEND, NOT running)"}),
              capture.lines());
  }
}

} // namespace
