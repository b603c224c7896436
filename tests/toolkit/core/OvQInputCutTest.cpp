/*
 * Tests the object that announces when input to a robot is cut, through a signal carrying a cause
 * and a robot id. Robot events from the environment and modal windows being shown set it off, and
 * a spy on the signal collects what was announced. Both the environment and the announcer are
 * shared by all the tests, and the announcer remembers the current robot from one switch to the
 * next, so each case has to leave that memory as it found it.
 */
#include "OvQInputCut.h"

#include "OvQEnv.h"
#include "QtWaitFor.h"

#include <QDialog>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace {

using Cut = std::pair<int, int>;

/// The cuts announced while the test ran, as (cause, robot).
std::vector<Cut> cutsOf(const QSignalSpy &spy)
{
  std::vector<Cut> cuts;
  for (const QList<QVariant> &arguments : spy)
    cuts.emplace_back(arguments.at(0).toInt(), arguments.at(1).toInt());
  return cuts;
}

/// What the environment tells of robots, and the cuts it gives.
struct EnvironmentCase
{
  const char *name;
  /// Tells the environment's listeners something about robots.
  void (*tell)(OvQEnv *env);
  std::vector<Cut> expected;
};

// A switch is announced for the robot being left, not the new one: starting from 0, a change to 11
// announces 0 and a change to 12 announces 11. A switch inside an OperatorChoice scope is silent
// but still remembered, which is why the later change to 12 announces 11.
const EnvironmentCase ENVIRONMENT_CASES[] = {
    {"ALostConnectionCutsItsRobot", [](OvQEnv *env) { emit env->robotConnectionChanged(7, false); },
     {{OvQInputCut::ROBOT_LOST, 7}}},
    {"AConnectionMadeCutsNothing", [](OvQEnv *env) { emit env->robotConnectionChanged(7, true); }, {}},
    {"AToolkitGoingCutsItsRobot",
     [](OvQEnv *env) { emit env->robotToolkitShutdown(8, QStringLiteral("Ares")); },
     {{OvQInputCut::ROBOT_LOST, 8}}},
    {"ASwitchByTheProgramCutsTheRobotCurrentUntilThen",
     [](OvQEnv *env) {
       emit env->currentRobotIdChanged(11);
       emit env->currentRobotIdChanged(12);
     },
     {{OvQInputCut::PROGRAM_SWITCH, 0}, {OvQInputCut::PROGRAM_SWITCH, 11}}},
    {"ASwitchTheOperatorChoseCutsNothing",
     [](OvQEnv *env) {
       // Both guards are alive when the signal goes out, so one choice made within another still
       // counts as the operator's.
       const OvQInputCut::OperatorChoice outer;
       const OvQInputCut::OperatorChoice inner;
       emit env->currentRobotIdChanged(11);
     },
     {}},
    {"TheOperatorsChoiceEndsWithItsScope",
     [](OvQEnv *env) {
       {
         const OvQInputCut::OperatorChoice choice;
         emit env->currentRobotIdChanged(11);
       }
       emit env->currentRobotIdChanged(12);
     },
     {{OvQInputCut::PROGRAM_SWITCH, 11}}},
    {"TheSameRobotAgainIsNoSwitch", [](OvQEnv *env) { emit env->currentRobotIdChanged(0); }, {}},
};

class InputCutEnvironmentTest : public ::testing::TestWithParam<EnvironmentCase>
{
protected:
  void TearDown() override
  {
    // The owner's idea of the current robot goes back to the environment's.
    const OvQInputCut::OperatorChoice choice;
    // The cases only emit the signal and never change the environment's own id, so the announcer
    // may be left at 11 or 12. Sending the real id resets it, and the guard keeps that from being
    // announced as a switch by the program.
    emit OvQEnv::getIt()->currentRobotIdChanged(OvQEnv::getIt()->getCurrentRobotId());
  }
};

TEST_P(InputCutEnvironmentTest, AnnouncesWhatCutTheInput)
{
  // The expected pairs assume a start from robot 0, so any other id would make the table
  // meaningless.
  ASSERT_EQ(OvQEnv::getIt()->getCurrentRobotId(), 0);
  QSignalSpy spy(OvQInputCut::getIt(), &OvQInputCut::inputCut);
  GetParam().tell(OvQEnv::getIt());
  EXPECT_EQ(cutsOf(spy), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Robots, InputCutEnvironmentTest, ::testing::ValuesIn(ENVIRONMENT_CASES),
                         [](const ::testing::TestParamInfo<EnvironmentCase> &info) { return info.param.name; });

// A modal box cuts every robot's input as it shows, however it was made
// modal; a box that leaves the other windows their input cuts nothing.
TEST(InputCutTest, AModalWindowShownCutsEveryRobotsInput)
{
  struct Case
  {
    const char *name;
    Qt::WindowModality modality;
    std::vector<Cut> expected;
  };
  const Case cases[] = {
      {"application modal", Qt::ApplicationModal, {{OvQInputCut::MODAL_BOX, 0}}},
      {"window modal", Qt::WindowModal, {{OvQInputCut::MODAL_BOX, 0}}},
      {"not modal", Qt::NonModal, {}},
  };
  QWidget owner;
  owner.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.name);
    // A new spy for each case starts empty, so cuts from the previous box are not counted.
    QSignalSpy spy(OvQInputCut::getIt(), &OvQInputCut::inputCut);
    auto box = std::make_unique<QDialog>(&owner);
    box->setWindowModality(c.modality);
    box->show();
    // A widget inside the box showing is no window of its own.
    QWidget inside(box.get());
    // Being declared after box, this widget is destroyed first and leaves its parent in time; in
    // the other order the dialog would delete an object on the stack.
    inside.show();
    EXPECT_EQ(cutsOf(spy), c.expected);
  }
}

// The two ids are compared only for a lost robot: a loss of 3 cuts input to 3 but not to 4. A
// cause of 0 cuts nothing, even where the ids are equal.
TEST(InputCutTest, ALossCutsOnlyItsOwnRobotWhereABoxOrTheProgramsSwitchCutsEvery)
{
  struct Case
  {
    int cause;
    int cutRobotId;
    int inputRobotId;
    bool isCut;
  };
  const Case cases[] = {
      {OvQInputCut::ROBOT_LOST, 3, 3, true},      {OvQInputCut::ROBOT_LOST, 3, 4, false},
      {OvQInputCut::PROGRAM_SWITCH, 3, 4, true},  {OvQInputCut::MODAL_BOX, 0, 4, true},
      {0, 4, 4, false},
  };
  for (const Case &c : cases)
    EXPECT_EQ(OvQInputCut::isCutFor(c.cause, c.cutRobotId, c.inputRobotId), c.isCut)
        << c.cause << " " << c.cutRobotId << " " << c.inputRobotId;
}

} // namespace
