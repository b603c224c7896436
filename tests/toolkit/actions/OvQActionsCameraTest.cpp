/*
 * Checks the camera reset actions that OvQActionsCamera hands out by camera name: their texts, the
 * commands they send, when they are enabled and who deletes them. A CameraActionsRobot supplies
 * the surroundings, a registered robot with a camera list and a commander that records what is
 * sent. The tests offer the resets on that robot first, then make an action set for its ID and
 * fetch actions from it, since availability and display names come from the robot. Expectations
 * are then read from the actions themselves or from the commander's record.
 */
#include "OvQActionsCamera.h"

#include "OvQActionPlusString.h"
#include "OvQCameraCollectionData.h"
#include "OvQEnv.h"
#include "OvQRobotCommands.h"

#include "QtMessageCapture.h"
#include "TestCommandedRobot.h"

#include <gtest/gtest.h>

#include <QPointer>
#include <QTextDocument>

#include <memory>
#include <vector>

namespace
{
typedef OvQRobotCommands C;

// The IDs must differ because the fixture keeps ROBOT_ID registered during every test while
// further robots are added beside it.
constexpr int ROBOT_ID = 4811;
constexpr int OTHER_ROBOT_ID = 4812;
constexpr int THIRD_ROBOT_ID = 4813;

const QString FRONT = QStringLiteral("front");
const QString REAR = QStringLiteral("rear");

/// What a text shows: markup read as markup, anything else as it stands.
QString shownText(const QString &text)
{
  // Tells an escaped name from an unescaped one. If "<b>Odd</b> & co" reached a tool tip
  // unescaped, it would be read as markup and come out as "Odd & co", failing the comparison.
  QTextDocument document;
  if (Qt::mightBeRichText(text))
    document.setHtml(text);
  else
    document.setPlainText(text);
  // The help text has a space before its closing paragraph tag; trimming lets the expected strings
  // end at the full stop.
  return document.toPlainText().trimmed();
}

/// A robot in the registry listing cameras (name, display name) with a
/// recording commander that offers the camera commands the test names.
class CameraActionsRobot
{
public:
  CameraActionsRobot(int robotId, const std::vector<std::pair<QString, QString>> &cameras,
                     bool hasCommander = true)
    : myRobot(robotId, hasCommander)
  {
    // Made without a parent because the toolkit takes ownership when it is stocked below; it must
    // not be deleted here.
    OvQCameraCollectionData *collection = new OvQCameraCollectionData(robotId, nullptr);
    for (const auto &camera : cameras)
      collection->addCamera(camera.first, QStringLiteral("PTZ"), camera.second, QStringLiteral("PTZ"));
    myRobot.toolkit().stockCameraCollectionData(collection);
  }

  void offerReset(const QString &camera, bool isOffered = true)
  {
    myRobot.commander().setCameraCommand(C::RESET_CAMERA, camera, isOffered);
  }
  TestCommander &commander() { return myRobot.commander(); }

private:
  TestCommandedRobot myRobot;
};

class OvQActionsCameraTest : public ::testing::Test
{
protected:
  // The rear camera has no display name, so the fixture covers both the display name and the
  // fallback to the camera name.
  CameraActionsRobot robot{ROBOT_ID, {{FRONT, QStringLiteral("Front")}, {REAR, QString()}}};
  // Parent for the actions. Declared after the robot, it is destroyed first, so actions still
  // parented to it go while the robot exists.
  QObject owner;
};

TEST_F(OvQActionsCameraTest, OneActionPerCameraNameAllUnderTheResetKey)
{
  OvQActionsCamera actions(ROBOT_ID, &owner, false);
  OvQActionPlusString *front = actions.getResetCameraAction(FRONT);
  OvQActionPlusString *rear = actions.getResetCameraAction(REAR);
  ASSERT_NE(nullptr, front);
  ASSERT_NE(nullptr, rear);
  EXPECT_NE(front, rear);
  EXPECT_EQ(front, actions.getResetCameraAction(FRONT));
  EXPECT_EQ(rear, actions.getResetCameraAction(REAR));

  // The key is shared, so the set finds its actions by camera name alone.
  for (OvQActionPlusString *action : {front, rear})
  {
    EXPECT_EQ(QStringLiteral("/Reset"), action->getKey());
    EXPECT_EQ(QStringLiteral("/Reset"), action->objectName());
    EXPECT_FALSE(action->isToggleAction());
    EXPECT_TRUE(action->shortcut().isEmpty());
    EXPECT_EQ(&owner, action->parent());
  }
  EXPECT_EQ(FRONT, front->getString());
  EXPECT_EQ(REAR, rear->getString());
}

TEST_F(OvQActionsCameraTest, TextsNameTheCameraAsItsServerWroteIt)
{
  // These names hold characters that Qt interprets: tags and an ampersand in a display name, and
  // an ampersand in a camera name used as the fallback.
  CameraActionsRobot odd(OTHER_ROBOT_ID, {{QStringLiteral("odd"), QStringLiteral("<b>Odd</b> & co")},
                                          {QStringLiteral("a&b"), QString()}});
  struct Case
  {
    const char *what;
    int robotId;
    QString camera;
    QString menuText;
    /// How the tool tip and the What's-this help show the name.
    QString shownName;
  };
  // In menu text a single ampersand marks the shortcut letter, so one belonging to a name must be
  // doubled: "a&b" becomes "&Reset a&&b". Tags stay as they are there, since only the tool tip and
  // the help are read as markup. An unlisted camera, or robot ID 0, has no display name to look up
  // and shows the camera name.
  const std::vector<Case> cases = {
      {"display name", ROBOT_ID, FRONT, QStringLiteral("&Reset Front"), QStringLiteral("Front")},
      {"empty display name", ROBOT_ID, REAR, QStringLiteral("&Reset rear"), QStringLiteral("rear")},
      {"camera the robot does not list", ROBOT_ID, QStringLiteral("side"), QStringLiteral("&Reset side"),
       QStringLiteral("side")},
      {"markup and ampersand", OTHER_ROBOT_ID, QStringLiteral("odd"), QStringLiteral("&Reset <b>Odd</b> && co"),
       QStringLiteral("<b>Odd</b> & co")},
      {"ampersand in the camera name", OTHER_ROBOT_ID, QStringLiteral("a&b"), QStringLiteral("&Reset a&&b"),
       QStringLiteral("a&b")},
      {"no robot", 0, FRONT, QStringLiteral("&Reset front"), QStringLiteral("front")},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.what);
    OvQActionsCamera actions(c.robotId, &owner, false);
    OvQActionPlusString *action = actions.getResetCameraAction(c.camera);
    ASSERT_NE(nullptr, action);
    EXPECT_EQ(c.menuText, action->text());
    // Compares what is displayed, not the raw string, so the way the name is escaped does not
    // matter.
    EXPECT_EQ(QStringLiteral("Reset ") + c.shownName, shownText(action->toolTip()));
    EXPECT_EQ(QStringLiteral("Click this button to reset %1 to its default position (pan = 0, tilt = 0, "
                             "zoom = 0).")
                  .arg(c.shownName),
              shownText(action->whatsThis()));
    EXPECT_EQ(c.camera, action->getString());
  }
  // With a name that needs no escaping the raw strings are fixed as well: the help is a paragraph,
  // the tool tip plain text.
  OvQActionsCamera actions(ROBOT_ID, &owner, false);
  EXPECT_EQ(QStringLiteral("<p>Click this button to reset Front to its default position (pan = 0, tilt = 0, "
                           "zoom = 0). </p>"),
            actions.getResetCameraAction(FRONT)->whatsThis());
  EXPECT_EQ(QStringLiteral("Reset Front"), actions.getResetCameraAction(FRONT)->toolTip());
}

TEST_F(OvQActionsCameraTest, TriggeringSendsResetToItsCameraOnly)
{
  robot.offerReset(FRONT);
  robot.offerReset(REAR);
  OvQActionsCamera actions(ROBOT_ID, &owner, false);
  // Triggered in the opposite order to the offers, so the record shows that the camera follows
  // from the action triggered.
  actions.getResetCameraAction(REAR)->trigger();
  actions.getResetCameraAction(FRONT)->trigger();
  const auto &sent = robot.commander().sent();
  ASSERT_EQ(2u, sent.size());
  EXPECT_EQ(C::RESET_CAMERA, sent[0].commandId);
  EXPECT_EQ(REAR, sent[0].cameraName);
  EXPECT_EQ(C::RESET_CAMERA, sent[1].commandId);
  EXPECT_EQ(FRONT, sent[1].cameraName);
}

TEST_F(OvQActionsCameraTest, WithoutACommanderNothingIsAvailableAndAResetOnlyLogs)
{
  CameraActionsRobot mute(OTHER_ROBOT_ID, {{FRONT, QStringLiteral("Front")}}, false);
  OvQActionsCamera actions(OTHER_ROBOT_ID, &owner, false);
  EXPECT_FALSE(actions.isResetCameraAvailable(FRONT));
  // Capturing starts after the availability query, so the count covers just the trigger and what
  // follows.
  QtMessageCapture messages;
  actions.getResetCameraAction(FRONT)->trigger();
  EXPECT_EQ(1, messages.count(
                   QStringLiteral("OvQActionsCamera::sendCameraCommand(37) no commander for robot ID = %1")
                       .arg(OTHER_ROBOT_ID)));
  // The fixture's robot does have a commander; the failed reset must not end up there instead.
  EXPECT_TRUE(robot.commander().sent().empty());

  OvQActionsCamera nowhere(0, &owner, false);
  EXPECT_FALSE(nowhere.isResetCameraAvailable(FRONT));
}

TEST_F(OvQActionsCameraTest, RobotChangesReEvaluateOnlyTheListedCamerasActions)
{
  robot.offerReset(FRONT);
  robot.offerReset(REAR);
  // Lists both cameras, resets only the front one.
  CameraActionsRobot frontOnly(OTHER_ROBOT_ID, {{FRONT, QString()}, {REAR, QString()}});
  frontOnly.offerReset(FRONT);
  // Lists the front camera only and resets nothing.
  CameraActionsRobot fixed(THIRD_ROBOT_ID, {{FRONT, QString()}});

  OvQActionsCamera actions(ROBOT_ID, &owner, false);
  OvQActionPlusString *front = actions.getResetCameraAction(FRONT);
  OvQActionPlusString *rear = actions.getResetCameraAction(REAR);
  EXPECT_TRUE(actions.isResetCameraAvailable(FRONT));

  struct Step
  {
    const char *what;
    int robotId;
    bool isFrontEnabled;
    bool isRearEnabled;
  };
  // The order matters, because an action whose camera the new robot does not list keeps its
  // previous state. Rear is enabled by "back to both" and stays so through the next three steps:
  // the third robot lists no rear camera, and ID 0 and the unregistered ID 4862 list none at all.
  // Front is listed by the third robot without a reset, so it is disabled there and stays disabled
  // until the last step.
  const std::vector<Step> steps = {
      {"front only", OTHER_ROBOT_ID, true, false},
      {"back to both", ROBOT_ID, true, true},
      {"no resets, rear not listed", THIRD_ROBOT_ID, false, true},
      {"no robot leaves them", 0, false, true},
      {"a robot without cameras leaves them", OTHER_ROBOT_ID + 50, false, true},
      {"front only again", OTHER_ROBOT_ID, true, false},
  };
  for (const Step &step : steps)
  {
    SCOPED_TRACE(step.what);
    actions.setRobotId(step.robotId);
    EXPECT_EQ(step.robotId, actions.robotId());
    EXPECT_EQ(step.isFrontEnabled, front->isEnabled());
    EXPECT_EQ(step.isRearEnabled, rear->isEnabled());
  }

  // The same robot again touches nothing.
  rear->setEnabled(true);
  // The last step already bound this robot, which offers no reset for rear. A new evaluation would
  // disable the action again, so its staying enabled shows that the call did nothing.
  actions.setRobotId(OTHER_ROBOT_ID);
  EXPECT_TRUE(rear->isEnabled());

  // An action keeps its texts through robot changes.
  EXPECT_EQ(QStringLiteral("&Reset Front"), front->text());
}

TEST_F(OvQActionsCameraTest, TheSetDeletesItsActionsAndItsParentKeepsLiving)
{
  // Held by pointer so that the set can be destroyed while the owner still lives.
  auto actions = std::make_unique<OvQActionsCamera>(ROBOT_ID, &owner, false);
  QPointer<OvQActionPlusString> front = actions->getResetCameraAction(FRONT);
  QPointer<OvQActionPlusString> rear = actions->getResetCameraAction(REAR);
  // An action deleted elsewhere is made anew, never handed out dangling.
  delete rear.data();
  OvQActionPlusString *newRear = actions->getResetCameraAction(REAR);
  // The address is not compared with the deleted action's, since the allocator may reuse it.
  ASSERT_NE(nullptr, newRear);
  QPointer<OvQActionPlusString> rearAgain = newRear;
  // The owner is still alive here, so the pointers can become null only through the set deleting
  // its actions, not through their parent.
  actions.reset();
  EXPECT_TRUE(front.isNull());
  EXPECT_TRUE(rearAgain.isNull());
}

TEST_F(OvQActionsCameraTest, FollowingTheCurrentRobotStartsAtTheNextChange)
{
  CameraActionsRobot other(OTHER_ROBOT_ID, {{FRONT, QString()}});
  // The current robot is shared by the whole environment, so it is remembered and put back at the
  // end. The checks in between are EXPECTs, which do not leave the test early and skip that.
  const int previous = OvQEnv::getIt()->getCurrentRobotId();
  OvQEnv::getIt()->setCurrentRobotId(ROBOT_ID);
  OvQActionsCamera following(0, &owner, true);
  OvQActionsCamera fixed(0, &owner, false);
  OvQActionPlusString *front = following.getResetCameraAction(FRONT);
  // ROBOT_ID was current before the set was made, yet the set keeps the 0 it was given until the
  // current robot changes.
  EXPECT_EQ(0, following.robotId());

  OvQEnv::getIt()->setCurrentRobotId(OTHER_ROBOT_ID);
  EXPECT_EQ(OTHER_ROBOT_ID, following.robotId());
  EXPECT_EQ(0, fixed.robotId());
  // The new robot lists the front camera but offers no reset for it, so following the change also
  // re-evaluated the action.
  EXPECT_FALSE(front->isEnabled());
  OvQEnv::getIt()->setCurrentRobotId(previous, true);
}
} // namespace
