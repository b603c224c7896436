/*
 * Checks how camera commands become requests to the server. The commander looks up the request
 * name a camera has for a command, picks plain or whole-value encoding by the kind of request
 * found, sends the packet and emits a signal for it. The fixture gives the robot a collection of
 * two differently equipped cameras before the connection is made. The tests compare the exact
 * bytes the server received with the signals emitted, and cover missing cameras, missing requests
 * and a missing collection.
 */
#include "OvQClientRobotCommander.h"

#include "ClientCommanderTestSupport.h"
#include "OvQCameraCollectionData.h"
#include "OvQRobotCommands.h"
#include "QtMessageCapture.h"

#include <QSignalSpy>
#include <QVariant>

#include <memory>
#include <string>
#include <vector>

namespace
{
typedef OvQRobotCommands C;

/// Two cameras: "ptz" with the plain requests and a reset, "fixed" with
/// the whole-value requests and no reset. Each request name is offered by
/// the server, but for "ptzUnlisted".
class OvQClientRobotCommanderCameraTest : public ClientCommanderTest
{
protected:
  OvQClientRobotCommanderCameraTest() : cameras(ROBOT_ID, nullptr) {}

  void SetUp() override
  {
    cameras.addCamera(QStringLiteral("ptz"), QStringLiteral("PTZ"), QString(), QString());
    cameras.addCamera(QStringLiteral("fixed"), QStringLiteral("VCC"), QString(), QString());
    // Each entry ties a camera and a command to the request name sent to the server. The two
    // cameras have different sets on purpose: "fixed" lacks a reset and a percent request, so the
    // fallback and the refusal can both be tested.
    cameras.addCommand(QStringLiteral("ptz"), QStringLiteral("resetCamera"), QStringLiteral("ptzReset"), -1);
    cameras.addCommand(QStringLiteral("ptz"), QStringLiteral("setCameraAbs"), QStringLiteral("ptzAbs"), -1);
    cameras.addCommand(QStringLiteral("ptz"), QStringLiteral("setCameraRel"), QStringLiteral("ptzRel"), -1);
    cameras.addCommand(QStringLiteral("ptz"), QStringLiteral("setCameraPct"), QStringLiteral("ptzPct"), -1);
    cameras.addCommand(QStringLiteral("ptz"), QStringLiteral("setCameraMode"), QStringLiteral("ptzMode"), -1);
    cameras.addCommand(QStringLiteral("fixed"), QStringLiteral("setCameraAbsInt"), QStringLiteral("fixedAbsInt"), -1);
    cameras.addCommand(QStringLiteral("fixed"), QStringLiteral("setCameraRelInt"), QStringLiteral("fixedRelInt"), -1);
    cameras.addCommand(QStringLiteral("fixed"), QStringLiteral("setCameraMode"), QStringLiteral("ptzUnlisted"), -1);
    robot->setCameraCollection(&cameras);
    offerAll({"ptzReset", "ptzAbs", "ptzRel", "ptzPct", "ptzMode", "fixedAbsInt", "fixedRelInt", "marker"});
  }

  void TearDown() override
  {
    // The robot holds a pointer to the collection, which is a member of this derived class and so
    // is destroyed before anything the base class holds. Setting the pointer to null here keeps
    // the robot from being left with a dangling one.
    ClientCommanderTest::TearDown();
    robot->setCameraCollection(nullptr);
  }

  typedef std::pair<int, QString> CameraSent;
  // Turns the recorded signal arguments into pairs of command and camera name, so that a whole
  // sequence can be compared at once, order included.
  static std::vector<CameraSent> sentOf(const QSignalSpy &spy)
  {
    std::vector<CameraSent> sent;
    for (const QList<QVariant> &arguments : spy)
      sent.emplace_back(arguments.at(0).toInt(), arguments.at(1).toString());
    return sent;
  }

  OvQCameraCollectionData cameras;
};

TEST_F(OvQClientRobotCommanderCameraTest, EachCameraNamesTheRequestOfACommand)
{
  ASSERT_NO_FATAL_FAILURE(connect());
  makeCommander();
  const QString ptz = QStringLiteral("ptz");
  const QString fixed = QStringLiteral("fixed");
  // Starts as false so that the first lookup has to write true for the check to pass.
  bool isPlain = false;
  EXPECT_EQ(commander->findCameraPacketName(C::RESET_CAMERA, ptz, &isPlain), QStringLiteral("ptzReset"));
  EXPECT_TRUE(isPlain);
  // "fixed" has no reset, so the lookup falls back to its absolute request. That one takes whole
  // values, so the flag turns false.
  EXPECT_EQ(commander->findCameraPacketName(C::RESET_CAMERA, fixed, &isPlain), QStringLiteral("fixedAbsInt"));
  EXPECT_FALSE(isPlain);
  EXPECT_EQ(commander->findCameraPacketName(C::DRIVE_CAMERA, ptz, &isPlain), QStringLiteral("ptzRel"));
  EXPECT_TRUE(isPlain);
  EXPECT_EQ(commander->findCameraPacketName(C::DRIVE_CAMERA, fixed, &isPlain), QStringLiteral("fixedRelInt"));
  EXPECT_FALSE(isPlain);
  EXPECT_EQ(commander->findCameraPacketName(C::SET_CAMERA_ABSOLUTE, ptz), QStringLiteral("ptzAbs"));
  EXPECT_EQ(commander->findCameraPacketName(C::SET_CAMERA_PERCENT, ptz), QStringLiteral("ptzPct"));
  EXPECT_EQ(commander->findCameraPacketName(C::SET_CAMERA_MODE, ptz), QStringLiteral("ptzMode"));
  // Without a matching request the name is empty and the flag is set back to true; it was false
  // from the lookup before, so this shows that it is written on failure too.
  EXPECT_EQ(commander->findCameraPacketName(C::SET_CAMERA_PERCENT, fixed, &isPlain), QString());
  EXPECT_TRUE(isPlain);
  // A command that is not for cameras and a camera that is not in the collection give the same
  // empty name.
  EXPECT_EQ(commander->findCameraPacketName(C::STOP, ptz), QString());
  EXPECT_EQ(commander->findCameraPacketName(C::SET_CAMERA_ABSOLUTE, QStringLiteral("none")), QString());

  EXPECT_TRUE(commander->isCameraCommandAvailable(C::SET_CAMERA_PERCENT, ptz));
  EXPECT_FALSE(commander->isCameraCommandAvailable(C::SET_CAMERA_PERCENT, fixed));
  EXPECT_FALSE(commander->isCameraCommandAvailable(C::AUDIO_SAY, ptz));
}

TEST_F(OvQClientRobotCommanderCameraTest, PanTiltAndZoomAreEncodedForTheRequestFound)
{
  ASSERT_NO_FATAL_FAILURE(connect());
  makeCommander();
  QSignalSpy spy(commander, &OvQRobotCommander::cameraCommandSent);
  // Camera commands have a signal of their own. This second spy must stay at zero, or listeners
  // would take a camera move for a robot command.
  QSignalSpy robotSpy(commander, &OvQRobotCommander::robotCommandSent);
  const QString ptz = QStringLiteral("ptz");
  const QString fixed = QStringLiteral("fixed");
  // Drops what connecting and creating the commander left behind, so that received() holds just
  // the sends below.
  server.clearPackets();

  // Plain requests carry hundredths in 16 bits, cut toward zero: -12.345 becomes -1234 and 5.5
  // becomes 550.
  EXPECT_TRUE(commander->sendCameraCommand(C::SET_CAMERA_ABSOLUTE, ptz, -12.345, 5.5, 1.0));
  // The same values for a whole-value request are 8-bit integers without scaling: -12, 5 and 1.
  EXPECT_TRUE(commander->sendCameraCommand(C::SET_CAMERA_ABSOLUTE, fixed, -12.345, 5.5, 1.0));
  // Cutting toward zero works alike on both sides: 0.019 gives 1 and -0.019 gives -1, while 99.999
  // gives 9999 and is not rounded up to 10000.
  EXPECT_TRUE(commander->sendCameraCommand(C::DRIVE_CAMERA, ptz, 0.019, -0.019, 99.999));
  EXPECT_TRUE(commander->sendCameraCommand(C::SET_CAMERA_PERCENT, ptz, 50.0, 0.0, 100.0));
  // Beyond the fields' ranges: held at their ends.
  EXPECT_TRUE(commander->sendCameraCommand(C::SET_CAMERA_ABSOLUTE, ptz, 400.0, -400.0, 1e300));
  // In 8 bits the ends are 127 and -128, so 200 and -300 are held there. 127.9 is within range
  // once cut to 127.
  EXPECT_TRUE(commander->sendCameraCommand(C::DRIVE_CAMERA, fixed, 200.0, -300.0, 127.9));
  // Not offered by the camera.
  EXPECT_FALSE(commander->sendCameraCommand(C::SET_CAMERA_PERCENT, fixed, 1.0, 1.0, 1.0));
  EXPECT_FALSE(commander->sendCameraCommand(C::STOP, ptz, 1.0, 1.0, 1.0));

  const std::vector<Sent> expected = {
    {"ptzAbs", WireWriter().i16(-1234).i16(550).i16(100).data()},
    {"fixedAbsInt", WireWriter().i8(-12).i8(5).i8(1).data()},
    {"ptzRel", WireWriter().i16(1).i16(-1).i16(9999).data()},
    {"ptzPct", WireWriter().i16(5000).i16(0).i16(10000).data()},
    {"ptzAbs", WireWriter().i16(32767).i16(-32768).i16(32767).data()},
    {"fixedRelInt", WireWriter().i8(127).i8(-128).i8(127).data()},
  };
  EXPECT_EQ(received(), expected);
  ASSERT_TRUE(waitGui([&] { return spy.count() >= 6; }));
  // The wait ends at the sixth signal. Events still queued are handled before the comparison, so a
  // surplus signal from one of the refused sends would show up.
  processPostedEvents();
  EXPECT_EQ(sentOf(spy), (std::vector<CameraSent>{{C::SET_CAMERA_ABSOLUTE, ptz},
                                                  {C::SET_CAMERA_ABSOLUTE, fixed},
                                                  {C::DRIVE_CAMERA, ptz},
                                                  {C::SET_CAMERA_PERCENT, ptz},
                                                  {C::SET_CAMERA_ABSOLUTE, ptz},
                                                  {C::DRIVE_CAMERA, fixed}}));
  EXPECT_EQ(robotSpy.count(), 0);
}

TEST_F(OvQClientRobotCommanderCameraTest, ResetUsesTheCamerasResetOrElseAbsoluteZero)
{
  ASSERT_NO_FATAL_FAILURE(connect());
  makeCommander();
  QSignalSpy spy(commander, &OvQRobotCommander::cameraCommandSent);
  server.clearPackets();
  EXPECT_TRUE(commander->sendCameraCommand(C::RESET_CAMERA, QStringLiteral("ptz")));
  // This camera has no reset, so an absolute move to 0, 0, 0 is sent instead. The signal names
  // SET_CAMERA_ABSOLUTE, the command that really went out, and not RESET_CAMERA.
  EXPECT_TRUE(commander->sendCameraCommand(C::RESET_CAMERA, QStringLiteral("fixed")));
  // The form without values sends the request with an empty packet, even for a command that
  // normally carries a position.
  EXPECT_TRUE(commander->sendCameraCommand(C::SET_CAMERA_PERCENT, QStringLiteral("ptz")));
  EXPECT_FALSE(commander->sendCameraCommand(C::SET_CAMERA_PERCENT, QStringLiteral("fixed")));
  const std::vector<Sent> expected = {
    {"ptzReset", {}},
    {"fixedAbsInt", WireWriter().i8(0).i8(0).i8(0).data()},
    {"ptzPct", {}},
  };
  EXPECT_EQ(received(), expected);
  ASSERT_TRUE(waitGui([&] { return spy.count() >= 3; }));
  processPostedEvents();
  EXPECT_EQ(sentOf(spy), (std::vector<CameraSent>{{C::RESET_CAMERA, QStringLiteral("ptz")},
                                                  {C::SET_CAMERA_ABSOLUTE, QStringLiteral("fixed")},
                                                  {C::SET_CAMERA_PERCENT, QStringLiteral("ptz")}}));
}

TEST_F(OvQClientRobotCommanderCameraTest, TheModeFormWritesThePointOnlyForLookAtPoint)
{
  ASSERT_NO_FATAL_FAILURE(connect());
  makeCommander();
  QSignalSpy spy(commander, &OvQRobotCommander::cameraCommandSent);
  const QString ptz = QStringLiteral("ptz");
  const QString look = QStringLiteral("LookAtPoint");
  server.clearPackets();
  QtMessageCapture messages;

  // The mode is written as a string, followed by x and y as 32-bit integers because the mode is
  // "LookAtPoint".
  EXPECT_TRUE(commander->sendCameraCommand(C::SET_CAMERA_MODE, ptz, look, new QVariant(10), new QVariant(-20)));
  // The x value given here is ignored, since "Auto" takes no point: the packet ends after the mode
  // string.
  EXPECT_TRUE(commander->sendCameraCommand(C::SET_CAMERA_MODE, ptz, QStringLiteral("Auto"), new QVariant(1), nullptr));
  // Missing or unreadable values: nothing is sent.
  EXPECT_TRUE(commander->sendCameraCommand(C::SET_CAMERA_MODE, ptz, look, new QVariant(1), nullptr));
  EXPECT_TRUE(messages.contains(QStringLiteral(
      "OvQClientRobotCommander::sendCameraCommand: ptzMode x y coords not specified")));
  // "left" cannot be read as a number, so nothing is sent although y is fine. The result is still
  // true, which means that true from this form does not prove that a packet went out.
  EXPECT_TRUE(commander->sendCameraCommand(C::SET_CAMERA_MODE, ptz, look, new QVariant(QStringLiteral("left")),
                                           new QVariant(2)));
  // No request on that camera: nothing sent.
  EXPECT_TRUE(commander->sendCameraCommand(C::SET_CAMERA_MODE, QStringLiteral("none"), QStringLiteral("Auto"),
                                           nullptr, nullptr));
  // A request the server does not list is not sent, and the send fails.
  EXPECT_FALSE(commander->sendCameraCommand(C::SET_CAMERA_MODE, QStringLiteral("fixed"), QStringLiteral("Auto"),
                                            nullptr, nullptr));

  // Of the six calls just the first two reach the server. The signals checked below must match
  // that number and not the number of calls that returned true.
  const std::vector<Sent> expected = {
    {"ptzMode", WireWriter().str("LookAtPoint").i32(10).i32(-20).data()},
    {"ptzMode", WireWriter().str("Auto").data()},
  };
  EXPECT_EQ(received(), expected);
  ASSERT_TRUE(waitGui([&] { return spy.count() >= 2; }));
  processPostedEvents();
  EXPECT_EQ(spy.count(), 2);
}

TEST_F(OvQClientRobotCommanderCameraTest, AModeThatDoesNotFitItsPacketSendsNothing)
{
  ASSERT_NO_FATAL_FAILURE(connect());
  makeCommander();
  QSignalSpy spy(commander, &OvQRobotCommander::cameraCommandSent);
  server.clearPackets();

  // The 32000 characters are more than one packet can take. The send has to fail as a whole,
  // without a shortened mode reaching the server.
  const QString tooLong(32000, QLatin1Char('m'));
  EXPECT_FALSE(commander->sendCameraCommand(C::SET_CAMERA_MODE, QStringLiteral("ptz"), tooLong, nullptr, nullptr));
  EXPECT_EQ(received(), std::vector<Sent>{});
  // Signals still waiting in the event queue are delivered first; otherwise a count of zero could
  // just mean that it was read too early.
  processPostedEvents();
  EXPECT_EQ(spy.count(), 0);
}

TEST_F(OvQClientRobotCommanderCameraTest, TracingWritesTheCameraLines)
{
  ASSERT_NO_FATAL_FAILURE(connect());
  makeCommander();
  commander->setTraceCommands(true);
  QtMessageCapture messages;
  EXPECT_TRUE(commander->sendCameraCommand(C::RESET_CAMERA, QStringLiteral("ptz")));
  EXPECT_TRUE(commander->sendCameraCommand(C::DRIVE_CAMERA, QStringLiteral("ptz"), 1.5, -2.0, 0.0));
  // The trace shows the values as the caller gave them, with six decimals, and not the hundredths
  // that are sent: 1.5 and not 150. A command without values is traced by its request name alone.
  // There is no wait, so the lines have to be written during the calls.
  EXPECT_EQ(messages.messages(QtDebugMsg),
            (QStringList{"OvQClientRobotCommander::sendCameraCommand (localhost): ptzReset",
                         "OvQClientRobotCommander::sendCameraCommand (localhost): ptzRel (1.500000, -2.000000, 0.000000)"}));
}

TEST_F(OvQClientRobotCommanderCameraTest, WithoutACameraCollectionEveryCameraSendFails)
{
  // Takes away the collection that SetUp() installed, before the commander is created.
  robot->setCameraCollection(nullptr);
  ASSERT_NO_FATAL_FAILURE(connect());
  makeCommander();
  QtMessageCapture messages;
  const QString ptz = QStringLiteral("ptz");
  EXPECT_FALSE(commander->isCameraCommandAvailable(C::SET_CAMERA_ABSOLUTE, ptz));
  EXPECT_FALSE(commander->sendCameraCommand(C::RESET_CAMERA, ptz));
  EXPECT_FALSE(commander->sendCameraCommand(C::SET_CAMERA_ABSOLUTE, ptz, 1.0, 1.0, 1.0));
  // Unlike a camera that is merely unknown, for which this form returns true, a missing collection
  // makes it return false.
  EXPECT_FALSE(commander->sendCameraCommand(C::SET_CAMERA_MODE, ptz, QStringLiteral("Auto"), new QVariant(1),
                                            new QVariant(2)));
  // One assertion for each of the four calls above, the availability query included.
  EXPECT_EQ(messages.count(QStringLiteral("ASSERT: \"myImpl->myCameraCollection != NULL\"")), 4);
  EXPECT_TRUE(received().empty());
}

} // namespace
