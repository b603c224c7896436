/*
 * Runs a robot's audio data object over a real client and server connection and checks both
 * directions. Calls on the object must arrive at the server as requests, and packets sent to the
 * client must come back as levels and change signals. Each connected test first connects, then
 * makes the data on that client, then acts. Because packets cross threads, results are polled for,
 * and the absence of a further packet or signal is checked only after a marker has gone through.
 */
#include "OvQClientAudioData.h"

#include "OvNetAudioClient.h"
#include "OvSerialConnection.h"

#include "FakeCarrierDetect.h"
#include "LogCapture.h"
#include "ProducerTestSupport.h"
#include "QtMessageCapture.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSignalSpy>
#include <QThread>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace
{
/// The serial connection a network audio client watches for its button,
/// which the client keeps to itself.
struct MicSwitchReader : OvNetAudioClient
{
  // The member pointer is named through the derived struct to reach a protected field, but its
  // type belongs to OvNetAudioClient, so it works on a client that is not a MicSwitchReader. The
  // result is null when the client watches no button.
  static OvSerialConnection *of(OvNetAudioClient *client)
  {
    OvSerialConnection *OvNetAudioClient::*micSwitch = &MicSwitchReader::myMicSwitch;
    return client->*micSwitch;
  }
};

/// A robot server on loopback that offers wideband audio both ways and both
/// levels, a client connected to it with its own loop thread, and the
/// robot's audio data made on that client. Local audio is not opened: the
/// machine may have no sound device.
class ClientAudioDataTest : public ProducerTest
{
protected:
  // The data is made on the fixture's client, so it has to go before the base class takes the
  // connection down.
  void TearDown() override
  {
    releaseData();
    ProducerTest::TearDown();
  }

  /// Offers the robot's audio requests and the fixture's marker, and
  /// connects.
  void connectRobot()
  {
    for (const char *name : {"serveAudioWB", "clientAudioWB", "endClientAudio", "AudioVol", "setAudioVol",
                             "AudioRecLev", "setAudioRecLev", "marker"})
      offer(name);
    // A fatal assertion only leaves the function it stands in. This wrapper makes connectRobot()
    // stop as well, and the tests wrap their call to it for the same reason.
    ASSERT_NO_FATAL_FAILURE(connect());
  }

  /// The audio data over the connected client, without a button.
  OvQClientAudioData *makeData(const char *micSwitchPort = nullptr)
  {
    // The fixture remembers one object at a time. Call releaseData() before making another, or the
    // first is no longer reachable for cleanup.
    data = new OvQClientAudioData(ROBOT_ID, &client, micSwitchPort);
    return data;
  }
  OvQClientAudioData *makeData(std::unique_ptr<OvSerialConnection> micSwitch)
  {
    data = new OvQClientAudioData(ROBOT_ID, &client, std::move(micSwitch));
    return data;
  }

  /// Ends the data as its toolkit does, and lets it go.
  void releaseData()
  {
    // Lets a test release the data itself and TearDown() call this again without harm.
    if (data == nullptr)
      return;
    data->destroy();
    data = nullptr;
    processPostedEvents();
    // Deferred deletes normally wait for control to return to an event loop, which a test does not
    // do, so they are delivered here by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  OvQClientAudioData *data = nullptr;
};

} // namespace

// The first call of a getter answers -1 for unknown and starts a repeating request every 4000 ms.
TEST_F(ClientAudioDataTest, AServerLevelIsUnknownUntilReportedAndAskedForOnceEvery4Seconds)
{
  ASSERT_NO_FATAL_FAILURE(connectRobot());
  makeData();
  // The getters are named on the base class; calling them through the data object still reaches
  // its overrides.
  typedef float (OvQAudioData::*Getter)();
  const std::pair<const char *, Getter> levels[] = {{"AudioVol", &OvQAudioData::getServerVolume},
                                                    {"AudioRecLev", &OvQAudioData::getServerRecordLevel}};
  for (const auto &level : levels)
  {
    SCOPED_TRACE(level.first);
    EXPECT_FLOAT_EQ((data->*level.second)(), -1.0f);
    // The second call must not start a second request; the one-element interval list below would
    // then have two entries.
    EXPECT_FLOAT_EQ((data->*level.second)(), -1.0f);
    ASSERT_TRUE(waitForRepeating(level.first));
    // The marker gives a surplus request time to show up before the intervals are counted.
    ASSERT_TRUE(flushClient("marker"));
    EXPECT_EQ(repeatingIntervals(level.first), std::vector<int>{4000});
  }
}

TEST_F(ClientAudioDataTest, AReportedLevelIsAChangeOfTheData)
{
  ASSERT_NO_FATAL_FAILURE(connectRobot());
  makeData();
  QSignalSpy changed(data, &OvQDataSubject::dataChanged);
  data->getServerVolume();
  data->getServerRecordLevel();

  // Levels travel as whole percentages: 65 on the wire becomes 0.65 in the getter.
  sendToClient("AudioVol", WireWriter().i32(65));
  // The packet arrives outside the test's own flow, so both the signal and the new value are
  // polled for. More than one signal is tolerated.
  ASSERT_TRUE(waitGui([&] { return changed.count() >= 1 && data->getServerVolume() == 0.65f; }));
  changed.clear();
  sendToClient("AudioRecLev", WireWriter().i32(30));
  ASSERT_TRUE(waitGui([&] { return changed.count() >= 1 && data->getServerRecordLevel() == 0.30f; }));
  // The report of the record level must leave the volume as it was.
  EXPECT_FLOAT_EQ(data->getServerVolume(), 0.65f);

  // The same level again is no change.
  changed.clear();
  sendToClient("AudioVol", WireWriter().i32(65));
  // Nothing can be waited for when no signal is expected. Once the marker has reached the client
  // and posted events have run, a change signal would have been counted.
  ASSERT_TRUE(flushToClient("marker"));
  processPostedEvents();
  EXPECT_EQ(changed.count(), 0);
}

// Each setter sends its level once as a percentage, 0.5 as 50 and 0.25 as 25, and then makes a
// single request for the level, so that the server's answer and not the wish becomes the known
// value.
TEST_F(ClientAudioDataTest, SettingAServerLevelSendsItAndAsksForTheNewOne)
{
  ASSERT_NO_FATAL_FAILURE(connectRobot());
  makeData();
  data->setServerVolume(0.5f);
  data->setServerRecordLevel(0.25f);
  ASSERT_TRUE(waitForSent("setAudioRecLev"));
  ASSERT_TRUE(flushClient("marker"));
  ASSERT_EQ(sentUnder("setAudioVol").size(), 1u);
  EXPECT_EQ(WireReader(sentUnder("setAudioVol")[0].data).i32(), 50);
  ASSERT_EQ(sentUnder("setAudioRecLev").size(), 1u);
  EXPECT_EQ(WireReader(sentUnder("setAudioRecLev")[0].data).i32(), 25);
  EXPECT_EQ(server.onceCount("AudioVol"), 1u);
  EXPECT_EQ(server.onceCount("AudioRecLev"), 1u);
}

TEST_F(ClientAudioDataTest, ListeningTwiceChangesNothingTheSecondTime)
{
  ASSERT_NO_FATAL_FAILURE(connectRobot());
  makeData();
  QSignalSpy changed(data, &OvQDataSubject::dataChanged);

  data->setListening(true);
  // Listening is a repeating request for audio, checked below to run at 50 ms.
  ASSERT_TRUE(waitForRepeating("serveAudioWB"));
  EXPECT_TRUE(data->isListening());
  ASSERT_TRUE(waitGui([&] { return changed.count() == 1; }));

  QtMessageCapture messages;
  data->setListening(true);
  EXPECT_TRUE(messages.contains(
      QStringLiteral("OvQClientAudioData::setListening: already listening or not listening.")));
  ASSERT_TRUE(flushClient("marker"));
  processPostedEvents();
  // Still one request and one signal: the repeated call neither restarted the stream nor announced
  // a change.
  EXPECT_EQ(repeatingIntervals("serveAudioWB"), std::vector<int>{50});
  EXPECT_EQ(changed.count(), 1);

  // The state before the last call was listening, though that call changed
  // nothing.
  data->restoreListening();
  // The two calls differ in what they remember: before the first the state was off, before the
  // second it was on. Had the second call not updated the remembered state, restoring would have
  // switched listening off.
  EXPECT_TRUE(data->isListening());

  data->setListening(false);
  ASSERT_TRUE(waitForStops("serveAudioWB"));
  EXPECT_FALSE(data->isListening());
  // Two signals in total, one for the start and one for the stop, so restoring the same state sent
  // none.
  ASSERT_TRUE(waitGui([&] { return changed.count() == 2; }));
}

// Talking can be switched on without open local audio. Stopping must tell the server exactly once.
TEST_F(ClientAudioDataTest, TalkingSendsTheEndWhenItStops)
{
  ASSERT_NO_FATAL_FAILURE(connectRobot());
  makeData();
  data->setTalking(true);
  EXPECT_TRUE(data->isTalking());
  data->setTalking(false);
  EXPECT_FALSE(data->isTalking());
  ASSERT_TRUE(waitForSent("endClientAudio"));
  ASSERT_TRUE(flushClient("marker"));
  EXPECT_EQ(sentUnder("endClientAudio").size(), 1u);
}

TEST_F(ClientAudioDataTest, AbilitiesFollowTheServerWhetherOrNotLocalAudioOpens)
{
  ASSERT_NO_FATAL_FAILURE(connectRobot());
  makeData();
  // Support and level control depend on what the server offers, so they hold before local audio is
  // open. Actually listening or talking needs both sides and is still refused here.
  EXPECT_TRUE(data->isServerAudioAvailable());
  EXPECT_TRUE(data->isListeningSupported());
  EXPECT_TRUE(data->isTalkingSupported());
  EXPECT_TRUE(data->canSetVolume());
  EXPECT_TRUE(data->canSetRecordLevel());
  EXPECT_TRUE(data->hasVolumeControl());
  EXPECT_FALSE(data->hasAuxSounds());
  EXPECT_FALSE(data->hasMicrophoneButton());
  EXPECT_FALSE(data->isLocalAudioOpen());
  EXPECT_FALSE(data->canListen());
  EXPECT_FALSE(data->canTalk());

  QSignalSpy opened(data, &OvQClientAudioData::initializedLocalAudioIO);
  // The result depends on the machine, so the checks that follow compare with it instead of
  // expecting success or failure.
  const bool isOpen = data->initLocalAudioIO();
  // A machine without a sound device fails here; one with a device opens it.
  EXPECT_EQ(isOpen, data->isLocalAudioOpen());
  EXPECT_EQ(opened.count(), isOpen ? 1 : 0);
  EXPECT_EQ(data->canListen(), isOpen);
  EXPECT_EQ(data->canTalk(), isOpen);
  EXPECT_EQ(data->canBoostListenLevel(), isOpen);
  EXPECT_EQ(data->canBoostTalkLevel(), isOpen);
  EXPECT_TRUE(data->isListeningSupported());
}

TEST_F(ClientAudioDataTest, WithoutAClientBaseEverythingIsANoOperation)
{
  QtMessageCapture messages;
  // The cast chooses the constructor that takes a port name; a bare nullptr would fit the
  // unique_ptr overload equally well and be ambiguous.
  OvQClientAudioData audio(ROBOT_ID, nullptr, static_cast<const char *>(nullptr));
  EXPECT_TRUE(messages.contains(QStringLiteral("ASSERT: \"clientBase\"")));
  EXPECT_EQ(audio.getAudioClient(), nullptr);
  typedef bool (OvQAudioData::*Query)();
  for (Query query : {&OvQAudioData::canListen, &OvQAudioData::canTalk, &OvQAudioData::canSetVolume,
                      &OvQAudioData::canSetRecordLevel, &OvQAudioData::hasLocalMixer, &OvQAudioData::hasAuxSounds,
                      &OvQAudioData::canBoostListenLevel, &OvQAudioData::canBoostTalkLevel,
                      &OvQAudioData::isListeningSupported, &OvQAudioData::isTalkingSupported,
                      &OvQAudioData::isLocalAudioOpen, &OvQAudioData::hasVolumeControl,
                      &OvQAudioData::hasMicrophoneButton})
    EXPECT_FALSE((audio.*query)());
  typedef float (OvQAudioData::*Level)();
  // Without a client, local and server levels alike give -1, the value for unknown.
  for (Level level : {&OvQAudioData::getLocalVolume, &OvQAudioData::getLocalRecordLevel,
                      &OvQAudioData::getServerVolume, &OvQAudioData::getServerRecordLevel})
    EXPECT_FLOAT_EQ((audio.*level)(), -1.0f);
  EXPECT_FALSE(audio.isServerAudioAvailable());
  EXPECT_FALSE(audio.initLocalAudioIO());

  audio.setListening(true);
  EXPECT_FALSE(audio.isListening());
  // Cleared so that the assertion text found next must come from setTalking().
  messages.clear();
  audio.setTalking(true);
  EXPECT_TRUE(messages.contains(QStringLiteral("ASSERT: \"myAudioClient\"")));
  EXPECT_FALSE(audio.isTalking());
  // These calls have no result to check; they only have to return without a client to act on.
  audio.setServerVolume(0.5f);
  audio.setLocalVolume(0.5f);
  audio.setInputSignalMultiplier(2);
}

TEST_F(ClientAudioDataTest, AButtonThatIsNotOpenIsNoButton)
{
  ASSERT_NO_FATAL_FAILURE(connectRobot());
  {
    LogCapture log(OvLog::Normal);
    // A port that cannot be opened is logged and ignored. The audio client is made all the same
    // and has no button to watch.
    makeData("/nonexistent/tolvane-mic-switch");
    EXPECT_TRUE(log.contains("OvQ Audio: Note: could not open serial connection on port "
                             "\"/nonexistent/tolvane-mic-switch\" for microphone, ignoring."));
  }
  EXPECT_FALSE(data->hasMicrophoneButton());
  ASSERT_NE(data->getAudioClient(), nullptr);
  EXPECT_EQ(MicSwitchReader::of(data->getAudioClient()), nullptr);
  // The next object would overwrite the fixture's pointer, so the first is released now.
  releaseData();

  // A connection handed over unopened is no button either.
  makeData(std::make_unique<OvSerialConnection>());
  EXPECT_FALSE(data->hasMicrophoneButton());
  EXPECT_EQ(MicSwitchReader::of(data->getAudioClient()), nullptr);
}

TEST_F(ClientAudioDataTest, TheButtonTalksAndTellsTheGuiThread)
{
  ASSERT_NO_FATAL_FAILURE(connectRobot());
  auto madeSwitch = std::make_unique<FakeCarrierDetect>();
  // Ownership moves to the data object below. The raw pointer is kept to press and release the
  // button, and is valid only while that object keeps the connection.
  FakeCarrierDetect *micSwitch = madeSwitch.get();
  ASSERT_TRUE(micSwitch->isOpen()) << micSwitch->openResult();
  makeData(std::move(madeSwitch));
  EXPECT_TRUE(data->hasMicrophoneButton());
  EXPECT_EQ(MicSwitchReader::of(data->getAudioClient()), micSwitch);

  std::vector<bool> modes;
  std::vector<QThread *> threads;
  // With data as the context object, a signal from another thread is queued to the thread data
  // lives in. The lambda runs there, so the two vectors need no lock.
  QObject::connect(data, &OvQAudioData::talkModeChanged, data, [&](bool talkMode) {
    modes.push_back(talkMode);
    threads.push_back(QThread::currentThread());
  });
  QSignalSpy changed(data, &OvQDataSubject::dataChanged);

  // Raising the carrier is the button press: it must switch talking on and arrive as a signal on
  // the GUI thread.
  micSwitch->setCarrier(true);
  ASSERT_TRUE(waitGui([&] { return modes.size() == 1; }));
  EXPECT_TRUE(modes[0]);
  EXPECT_TRUE(data->isTalking());
  EXPECT_EQ(threads[0], QCoreApplication::instance()->thread());
  ASSERT_TRUE(waitGui([&] { return changed.count() >= 1; }));

  micSwitch->setCarrier(false);
  ASSERT_TRUE(waitGui([&] { return modes.size() == 2; }));
  EXPECT_FALSE(modes[1]);
  EXPECT_FALSE(data->isTalking());
  EXPECT_EQ(threads[1], QCoreApplication::instance()->thread());
  // Letting the button go ends the talk like setTalking(false), including the message to the
  // server.
  ASSERT_TRUE(waitForSent("endClientAudio"));
}

TEST_F(ClientAudioDataTest, AButtonHeldFromTheStartTalksAtOnce)
{
  ASSERT_NO_FATAL_FAILURE(connectRobot());
  auto madeSwitch = std::make_unique<FakeCarrierDetect>();
  ASSERT_TRUE(madeSwitch->isOpen()) << madeSwitch->openResult();
  // The carrier is raised before the data exists, so no change of the button follows. Its state at
  // the start has to be noticed.
  madeSwitch->setCarrier(true);
  makeData(std::move(madeSwitch));
  // The spy is attached after construction and still sees the signal, so the announcement must
  // come later and not from inside the constructor.
  QSignalSpy talkModes(data, &OvQAudioData::talkModeChanged);
  ASSERT_TRUE(waitGui([&] { return talkModes.count() == 1; }));
  EXPECT_TRUE(talkModes[0][0].toBool());
  EXPECT_TRUE(data->isTalking());
}

TEST_F(ClientAudioDataTest, DestroyLetsGoOfTheConnectionAtOnce)
{
  ASSERT_NO_FATAL_FAILURE(connectRobot());
  makeData();
  // Two repeating requests, the audio stream and the volume, are running when the object is
  // destroyed.
  data->setListening(true);
  ASSERT_TRUE(waitForRepeating("serveAudioWB"));
  data->getServerVolume();
  ASSERT_TRUE(waitForRepeating("AudioVol"));

  // Called directly instead of through releaseData(), which would also deliver the deferred
  // delete; the object is still queried below.
  data->destroy();
  EXPECT_EQ(data->getAudioClient(), nullptr);
  EXPECT_FALSE(data->canSetVolume());
  // The stream must stop at the server without setListening(false) having been called.
  ASSERT_TRUE(waitForStops("serveAudioWB"));
  // The client and its handlers are gone from the connection: a report
  // and a serve packet that still come are handled by nobody.
  sendToClient("AudioVol", WireWriter().i32(40));
  sendToClient("serveAudioWB", WireWriter().u8(0));
  ASSERT_TRUE(flushToClient("marker"));
  processPostedEvents();
  // Keeps TearDown() from destroying the object a second time.
  data = nullptr;
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
