/*
 * Checks which request interval a networked toolkit uses for a camera's data. An interval the user
 * has set for that camera wins; otherwise one is derived from the general intervals or from the
 * server's and stored in the preferences under the camera's data type. The tests call
 * getCameraRequestInterval() and then read the preferences back, using the camera collection to
 * name the types.
 */
#include "OvQCameraCollectionData.h"
#include "OvQClientRobotUserPrefs.h"

#include "QtMessageCapture.h"
#include "TestNetworkedRobot.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
constexpr int ROBOT_ID = 61;

class OvQClientRobotToolkitCameraTest : public ::testing::Test
{
protected:
  OvQClientRobotToolkitCameraTest() { robot.setCameraCollection(&cameras); }
  // The collection belongs to the fixture, so the robot gives the pointer back before its own
  // destruction.
  ~OvQClientRobotToolkitCameraTest() override { robot.setCameraCollection(nullptr); }

  static OvQClientRobotUserPrefs *prefs() { return TestNetworkedRobot::livePrefs(); }

  OvQCameraCollectionData cameras{ROBOT_ID, nullptr};
  TestNetworkedRobot robot{ROBOT_ID};
};

TEST_F(OvQClientRobotToolkitCameraTest, AnUnsetCameraIntervalIsDerivedAndKept)
{
  // A serverInterval of -1 stands for none given. A null slowName marks commands that fetch camera
  // data, for which no slow interval is checked.
  struct Case
  {
    const char *camera;
    const char *command;
    int serverInterval;
    int expected;
    const char *slowName;
    int expectedSlow;
  };
  // Three values found nowhere among the server's intervals below, so a result of 650, for
  // instance, can only come from the general camera interval.
  prefs()->setRequestInterval(QStringLiteral("videoData"), 150);
  prefs()->setRequestInterval(QStringLiteral("slowVideoData"), 1700);
  prefs()->setRequestInterval(QStringLiteral("cameraData"), 650);
  const std::vector<Case> cases = {
      // "getVideo" follows the general video intervals, whatever the server says.
      {"a", "getVideo", 400, 150, "a_SlowVideoData", 1700},
      // Other picture commands take the server's, slow ten times as long, at most 2000.
      {"b", "getPicture", 150, 150, "b_SlowVideoData", 1500},
      {"c", "getPictureOptim", 400, 400, "c_SlowVideoData", 2000},
      {"d", "getPicture", -1, 100, "d_SlowVideoData", 1000},
      {"e", "getCameraDataInt", 50, 650, nullptr, 0},
      {"f", "getCameraData", 250, 250, nullptr, 0},
  };
  for (const Case &testCase : cases)
  {
    SCOPED_TRACE(testCase.camera);
    const QString camera = QString::fromLatin1(testCase.camera);
    const QString command = QString::fromLatin1(testCase.command);
    // Camera "c" gets the server's 400, and its slow interval of 4000 is cut to 2000. Camera "d"
    // has no server value and falls back to 100, which makes 1000 for slow.
    EXPECT_EQ(robot.getCameraRequestInterval(camera, command, testCase.serverInterval),
              testCase.expected);
    // The derived value must also have been stored, under the name that the collection gives to
    // this camera and command.
    EXPECT_EQ(prefs()->getRequestInterval(cameras.getDataTypeName(camera, command, false)),
              testCase.expected);
    if (testCase.slowName != nullptr)
    {
      EXPECT_EQ(prefs()->getRequestInterval(QString::fromLatin1(testCase.slowName)),
                testCase.expectedSlow);
    }
  }
}

// Both intervals are set beforehand, so neither the server's 400 nor the general ones count. The
// user's slow interval of 3000 even stays above the limit of 2000 for derived ones.
TEST_F(OvQClientRobotToolkitCameraTest, TheUsersIntervalsWin)
{
  prefs()->setRequestInterval(QStringLiteral("front_VideoData"), 90);
  prefs()->setRequestInterval(QStringLiteral("front_SlowVideoData"), 3000);
  EXPECT_EQ(robot.getCameraRequestInterval(QStringLiteral("front"), QStringLiteral("getVideo"), 400),
            90);
  EXPECT_EQ(prefs()->getRequestInterval(QStringLiteral("front_VideoData")), 90);
  EXPECT_EQ(prefs()->getRequestInterval(QStringLiteral("front_SlowVideoData")), 3000);
}

TEST_F(OvQClientRobotToolkitCameraTest, CommandsWithoutDataOfTheirOwnKeepTheServersInterval)
{
  const QStringList before = prefs()->getRequestIntervalTypes();
  EXPECT_EQ(robot.getCameraRequestInterval(QStringLiteral("front"), QStringLiteral("setCameraRel"), 0),
            0);
  EXPECT_EQ(robot.getCameraRequestInterval(QStringLiteral("front"), QStringLiteral("resetCamera"), -1),
            -1);
  // An unchanged list of types shows that these commands store nothing; they just get the server's
  // value back, 0 and -1 included.
  EXPECT_EQ(prefs()->getRequestIntervalTypes(), before);
}

TEST_F(OvQClientRobotToolkitCameraTest, WithoutACameraCollectionTheServersIntervalStands)
{
  robot.setCameraCollection(nullptr);
  QtMessageCapture messages;
  EXPECT_EQ(robot.getCameraRequestInterval(QStringLiteral("front"), QStringLiteral("getVideo"), 345),
            345);
  EXPECT_TRUE(messages.contains(
      QStringLiteral("ASSERT: \"(prefs != NULL) && (myCameraCollectionData != NULL)\"")));
  // The failed assertion is only logged and the call goes on: it returns 345 and stores nothing,
  // so the type still reads as unset, -1.
  EXPECT_EQ(prefs()->getRequestInterval(QStringLiteral("front_VideoData")), -1);
}

} // namespace
