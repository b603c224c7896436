#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "LogCapture.h"
#include "OvCallbackList.h"
#include "OvFunctor.h"
#include "OvLog.h"

namespace
{

typedef std::vector<std::string> Lines;

// Gives the tests a look at the list's lock.
class TestableCallbackList : public OvCallbackList
{
public:
  using OvCallbackList::OvCallbackList;
  OvMutex &dataMutex() { return myDataMutex; }
};

// One callback target: appends its tag to a shared call record.
class Probe
{
public:
  Probe(const char *tag, std::vector<std::string> *record) : myTag(tag), myRecord(record) {}
  void hit() { myRecord->push_back(myTag); }

  std::string myTag;
  std::vector<std::string> *myRecord;
};

class OvCallbackListTest : public ::testing::Test
{
protected:
  LogCapture myLog;
  std::vector<std::string> myCalls;
};

} // namespace

TEST_F(OvCallbackListTest, HigherPositionFirstEqualPositionsInOrderAdded)
{
  Probe first("first", &myCalls), second("second", &myCalls), third("third", &myCalls),
      low("low", &myCalls);
  OvFunctorC<Probe> f1(&first, &Probe::hit), f2(&second, &Probe::hit), f3(&third, &Probe::hit),
      f4(&low, &Probe::hit);
  f1.setName("a");
  f2.setName("b");
  f3.setName("c");

  OvCallbackList list("modes");
  list.add(&f1, 10);
  list.add(&f4, -5);
  list.add(&f2, 50);
  list.add(&f3, 10);
  list.invoke();

  EXPECT_EQ(myCalls, (std::vector<std::string>{"second", "first", "third", "low"}));
  EXPECT_EQ(myLog.lines(), (Lines{"modes: Starting calls", "modes: Calling functor 'b' at 50",
                                  "modes: Calling functor 'a' at 10", "modes: Calling functor 'c' at 10",
                                  "modes: Calling unnamed functor at -5", "modes: Ended calls"}));
}

TEST_F(OvCallbackListTest, EmptyListLogsOnlyStartAndEnd)
{
  OvCallbackList list("empty");
  list.invoke();
  EXPECT_EQ(myLog.lines(), (Lines{"empty: Starting calls", "empty: Ended calls"}));
}

TEST_F(OvCallbackListTest, NullEntriesAreSkippedSilently)
{
  Probe p("p", &myCalls);
  OvFunctorC<Probe> f(&p, &Probe::hit);
  OvCallbackList list("withNull");
  list.add(nullptr, 99);
  list.add(&f, 1);
  list.invoke();
  EXPECT_EQ(myCalls, (std::vector<std::string>{"p"}));
  EXPECT_EQ(myLog.lines(), (Lines{"withNull: Starting calls", "withNull: Calling unnamed functor at 1",
                                  "withNull: Ended calls"}));
}

TEST_F(OvCallbackListTest, SingleShotCallsOnceThenForgets)
{
  Probe p("p", &myCalls);
  OvFunctorC<Probe> f(&p, &Probe::hit);
  f.setName("once");
  OvCallbackList list("shot", OvLog::Verbose, true);
  list.add(&f, 3);
  list.add(&f, 2);

  list.invoke();
  EXPECT_EQ(myCalls.size(), 2u);
  EXPECT_EQ(myLog.lines(), (Lines{"shot: Starting calls", "shot: Calling functor 'once' at 3",
                                  "shot: Calling functor 'once' at 2", "shot: Ended calls", "shot: Clearing callbacks"}));

  myLog.clear();
  list.invoke();
  EXPECT_EQ(myCalls.size(), 2u);
  EXPECT_EQ(myLog.lines(), (Lines{"shot: Starting calls", "shot: Ended calls", "shot: Clearing callbacks"}));

  // Switched back to a lasting list, the callbacks added later stay.
  list.setSingleShot(false);
  list.add(&f, 1);
  list.invoke();
  list.invoke();
  EXPECT_EQ(myCalls.size(), 4u);
}

TEST_F(OvCallbackListTest, RemoveTakesOutEveryEntryOfTheFunctorOnly)
{
  Probe a("a", &myCalls), b("b", &myCalls), never("never", &myCalls);
  OvFunctorC<Probe> fa(&a, &Probe::hit), fb(&b, &Probe::hit), fn(&never, &Probe::hit);
  OvCallbackList list("rm");
  list.add(&fa, 5);
  list.add(&fb, 4);
  list.add(&fa, 3);
  list.add(&fa, 1);

  list.remove(&fn);
  list.invoke();
  EXPECT_EQ(myCalls, (std::vector<std::string>{"a", "b", "a", "a"}));

  myCalls.clear();
  list.remove(&fa);
  list.invoke();
  EXPECT_EQ(myCalls, (std::vector<std::string>{"b"}));

  myCalls.clear();
  list.remove(&fb);
  list.remove(&fb);
  list.invoke();
  EXPECT_TRUE(myCalls.empty());
}

TEST_F(OvCallbackListTest, LogLevelDecidesWhetherLinesAreWritten)
{
  myLog.setLevel(OvLog::Normal);

  Probe p("p", &myCalls);
  OvFunctorC<Probe> f(&p, &Probe::hit);
  OvCallbackList list("quiet"); // logs at Verbose unless told otherwise
  list.add(&f, 0);
  list.invoke();
  EXPECT_EQ(myCalls.size(), 1u);
  EXPECT_TRUE(myLog.lines().empty());

  list.setLogVerbosity(OvLog::Normal);
  list.invoke();
  EXPECT_EQ(myCalls.size(), 2u);
  EXPECT_EQ(myLog.lines(), (Lines{"quiet: Starting calls", "quiet: Calling unnamed functor at 0", "quiet: Ended calls"}));
}

TEST_F(OvCallbackListTest, RenamedListLogsNewNameButLockKeepsOriginalName)
{
  TestableCallbackList list("before");
  EXPECT_STREQ(list.dataMutex().getLogName(), "OvCallbackList::before::myDataMutex");

  list.setName("after");
  list.invoke();
  EXPECT_EQ(myLog.lines(), (Lines{"after: Starting calls", "after: Ended calls"}));
  EXPECT_STREQ(list.dataMutex().getLogName(), "OvCallbackList::before::myDataMutex");
}

TEST_F(OvCallbackListTest, ListNeverDeletesItsFunctors)
{
  Probe p("p", &myCalls);
  // Heap functors make a wrong delete by the list show up as a double free.
  std::unique_ptr<OvFunctorC<Probe> > f(new OvFunctorC<Probe>(&p, &Probe::hit));
  {
    std::unique_ptr<OvCallbackList> list(new OvCallbackList("owner", OvLog::Verbose, true));
    list->add(f.get(), 1);
    list->add(f.get(), 2);
    list->invoke(); // single shot: clears
    list->add(f.get(), 3);
    list->remove(f.get());
    list->add(f.get(), 4);
  } // destroyed with an entry still in it
  f->invoke();
  EXPECT_EQ(myCalls.size(), 3u);
}

namespace
{
// Runs inside a pass of the list: checks the lock from its own thread (held,
// so re-entry works) and from another thread (busy), and renames the list.
class InsidePass
{
public:
  explicit InsidePass(TestableCallbackList *list) : myList(list) {}

  void run()
  {
    myList->setName("renamedInside");
    myList->setLogVerbosity(OvLog::Verbose);
    std::thread other([this]() { myOtherThreadTry = myList->dataMutex().tryLock(); });
    other.join();
  }

  TestableCallbackList *myList;
  int myOtherThreadTry = -1;
};
} // namespace

TEST_F(OvCallbackListTest, LockIsHeldForThePassAndReentrantForTheCallingThread)
{
  TestableCallbackList list("outer");
  InsidePass inside(&list);
  OvFunctorC<InsidePass> f(&inside, &InsidePass::run);
  list.add(&f, 1);
  list.invoke();

  EXPECT_EQ(inside.myOtherThreadTry, OvMutex::STATUS_ALREADY_LOCKED);
  EXPECT_EQ(myLog.lines(), (Lines{"outer: Starting calls", "outer: Calling unnamed functor at 1",
                                  "renamedInside: Ended calls"}));

  // Once the pass is over, another thread gets the lock.
  int afterPass = -1;
  std::thread other([&]() {
    afterPass = list.dataMutex().tryLock();
    if (afterPass == 0)
      list.dataMutex().unlock();
  });
  other.join();
  EXPECT_EQ(afterPass, 0);
}

namespace
{
// A callback that changes its own list while the pass is under way: it takes
// out and destroys another callback, and adds a new one.
class Meddler
{
public:
  void run()
  {
    myRecord->push_back("meddler");
    if (myVictim)
    {
      myList->remove(myVictim.get());
      myVictim.reset();
    }
    myList->add(myNewcomer, 100);
  }

  OvCallbackList *myList = nullptr;
  std::unique_ptr<OvFunctor> myVictim;
  OvFunctor *myNewcomer = nullptr;
  std::vector<std::string> *myRecord = nullptr;
};
} // namespace

TEST_F(OvCallbackListTest, ChangesMadeDuringAPassTakeEffectSafely)
{
  OvCallbackList list("meddled");
  Probe victim("victim", &myCalls), newcomer("newcomer", &myCalls), stays("stays", &myCalls);
  OvFunctorC<Probe> fNewcomer(&newcomer, &Probe::hit), fStays(&stays, &Probe::hit);
  Meddler meddler;
  meddler.myList = &list;
  // Destroyed during the pass: calling it afterwards would be a use after free.
  meddler.myVictim.reset(new OvFunctorC<Probe>(&victim, &Probe::hit));
  meddler.myNewcomer = &fNewcomer;
  meddler.myRecord = &myCalls;
  OvFunctorC<Meddler> fMeddler(&meddler, &Meddler::run);

  list.add(&fMeddler, 10);
  list.add(meddler.myVictim.get(), 5);
  list.add(&fStays, 1);
  list.invoke();
  EXPECT_EQ(myCalls, (std::vector<std::string>{"meddler", "stays"}));

  // The newcomer, added during the first pass, runs from the next one on.
  list.remove(&fMeddler);
  myCalls.clear();
  list.invoke();
  EXPECT_EQ(myCalls, (std::vector<std::string>{"newcomer", "stays"}));
}
