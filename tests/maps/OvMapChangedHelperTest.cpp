/*
 * Checks the two callback lists of OvMapChangedHelper, one run before the other on each call.
 * Recorders append their names to a shared log, so the order of calls can be compared as a list of
 * strings. The tests cover placement, refused positions, duplicates and removal, and the messages
 * written around the calls.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LogCapture.h"
#include "OvFunctor.h"
#include "OvMapChangedHelper.h"

namespace
{
// Records its name in a shared call log when invoked.
class Recorder : public OvFunctor
{
public:
  Recorder(std::vector<std::string> *calls, const char *name) : myCalls(calls)
  {
    // The name may be null; the helper then logs the functor as '<unnamed>'.
    setName(name);
  }
  void invoke() override { myCalls->push_back(myName); }

private:
  // Not owned; the log must outlive the recorder.
  std::vector<std::string> *myCalls;
};

typedef std::vector<std::string> Calls;
} // namespace

// Position 1 puts a callback at the front of its list and position 2 at the end. P2 is added after
// P1 but at the front, so it runs first; B passes A the same way.
TEST(OvMapChangedHelperTest, PreCallbacksFirstThenByPosition)
{
  Calls calls;
  Recorder a(&calls, "A"), b(&calls, "B"), p1(&calls, "P1"), p2(&calls, "P2");
  OvMapChangedHelper helper;
  helper.addMapChangedCB(&a, 2);
  helper.addMapChangedCB(&b, 1);
  helper.addPreMapChangedCB(&p1, 2);
  helper.addPreMapChangedCB(&p2, 1);
  helper.callMapChangedCallbacks();
  EXPECT_EQ((Calls{"P2", "P1", "B", "A"}), calls);
}

TEST(OvMapChangedHelperTest, InvalidPositionsAddNothing)
{
  Calls calls;
  Recorder a(&calls, "A");
  OvMapChangedHelper helper;
  LogCapture capture(OvLog::Terse);
  for (int position : {0, 3, -1})
  {
    helper.addMapChangedCB(&a, position);
    helper.addPreMapChangedCB(&a, position);
  }
  EXPECT_EQ(3u, capture.count("OvMapChangedHelper::addMapChangedCB: Invalid position."));
  EXPECT_EQ(3u, capture.count("OvMapChangedHelper::addPreMapChangedCB: Invalid position."));
  helper.callMapChangedCallbacks();
  EXPECT_TRUE(calls.empty());
}

TEST(OvMapChangedHelperTest, DuplicatesAreCalledTwiceAndRemovedTogether)
{
  Calls calls;
  Recorder a(&calls, "A"), b(&calls, "B");
  OvMapChangedHelper helper;
  helper.addMapChangedCB(&a, 2);
  helper.addMapChangedCB(&b, 2);
  helper.addMapChangedCB(&a, 2);
  helper.addPreMapChangedCB(&a, 2);
  helper.addPreMapChangedCB(&a, 1);
  helper.callMapChangedCallbacks();
  // The first two calls come from the pre list, the last three from the main list, in the order A,
  // B, A.
  EXPECT_EQ((Calls{"A", "A", "A", "B", "A"}), calls);

  calls.clear();
  helper.removeMapChangedCB(&a);
  helper.callMapChangedCallbacks();
  // One removal drops both entries of A from the main list and leaves the pre list alone.
  EXPECT_EQ((Calls{"A", "A", "B"}), calls);

  calls.clear();
  helper.removePreMapChangedCB(&a);
  helper.removePreMapChangedCB(&b); // not there: nothing happens
  helper.callMapChangedCallbacks();
  EXPECT_EQ((Calls{"B"}), calls);
}

TEST(OvMapChangedHelperTest, CallLinesUseTheHelpersLogLevel)
{
  Calls calls;
  Recorder named(&calls, "cb"), unnamed(&calls, nullptr);
  OvMapChangedHelper helper;
  EXPECT_EQ(OvLog::Verbose, helper.getCallbackLogLevel());
  helper.addPreMapChangedCB(&unnamed, 2);
  helper.addMapChangedCB(&named, 2);

  LogCapture capture(OvLog::Normal);
  helper.callMapChangedCallbacks();
  EXPECT_TRUE(capture.lines().empty());
  // The log level affects only the messages: both callbacks ran although nothing was logged.
  EXPECT_EQ(2u, calls.size());

  helper.setCallbackLogLevel(OvLog::Normal);
  EXPECT_EQ(OvLog::Normal, helper.getCallbackLogLevel());
  helper.callMapChangedCallbacks();
  EXPECT_EQ((Calls{"OvMap: Calling preMapChanged functor '<unnamed>'",
                   "OvMap: Calling mapChanged functor 'cb'"}),
            capture.lines());
}
