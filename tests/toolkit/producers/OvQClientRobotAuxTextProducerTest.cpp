/*
 * Drives the producer of auxiliary robot texts against a test server and checks what reaches the
 * text data. A description reply sets the count, the labels and the size of the value buffer, and
 * later value replies are read by position against that description. The fixture offers the
 * requests, connects, and then attaches the data to the producer, which is the step that sends the
 * requests. Replies arrive asynchronously, so the tests wait on a label signal or on an expected
 * text before they look at the result.
 */
#include "OvQClientRobotAuxTextProducer.h"

#include "OvQRobotAuxTextData.h"

#include "LogCapture.h"
#include "ProducerTestSupport.h"
#include "QtMessageCapture.h"

#include <QSignalSpy>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

typedef std::vector<std::pair<std::string, int>> Description;

/// A "getStringsInfo" reply: the count, then each label and maximum length.
WireWriter description(const Description &strings)
{
  WireWriter data;
  data.u16(static_cast<std::uint16_t>(strings.size()));
  for (const auto &s : strings)
    data.str(s.first).u16(static_cast<std::uint16_t>(s.second));
  return data;
}

/// A "getStrings" reply.
WireWriter values(const std::vector<std::string> &texts)
{
  WireWriter data;
  for (const std::string &text : texts)
    data.str(text);
  return data;
}

class AuxTextProducerTest : public ProducerTest
{
protected:
  // The requests and the interval are set up before the connection is made, and setTextData()
  // comes last because it makes the producer send its requests at the interval found then. The spy
  // exists before that call, so no announcement of labels is missed.
  void start(int interval = 1000)
  {
    offer("getStringsInfo");
    offer("getStrings");
    offer("marker");
    setInterval(QStringLiteral("auxTextData"), interval);
    ASSERT_NO_FATAL_FAILURE(connect());
    producer = std::make_unique<OvQClientRobotAuxTextProducer>(&client);
    data = std::make_unique<OvQRobotAuxTextData>(ROBOT_ID, producer.get());
    labelsChanged = std::make_unique<QSignalSpy>(data.get(), SIGNAL(labelsChanged()));
    producer->setTextData(data.get());
  }

  void TearDown() override
  {
    // A test that builds its own producer never calls start(), so this pointer can be null. The
    // spy goes first because it watches the data, and the producer goes before the data it was
    // given.
    if (producer)
      producer->stopProduction();
    labelsChanged.reset();
    producer.reset();
    data.reset();
    ProducerTest::TearDown();
  }

  /// Sends a description and waits until the texts announce new labels.
  bool describe(const Description &strings)
  {
    // The count is taken before sending, so labels announced by an earlier description do not end
    // the wait.
    const int before = labelsChanged->count();
    sendToClient("getStringsInfo", description(strings));
    return waitGui([&] { return labelsChanged->count() > before; });
  }

  /// Sends values, then waits until the value of the last index given
  /// arrived (the texts are initialized by the first values).
  bool send(const std::vector<std::string> &texts, int lastIndex, const std::string &lastValue)
  {
    // The last value has to differ from the text held now. If it is the same, the wait ends at
    // once and proves nothing about the new packet.
    sendToClient("getStrings", values(texts));
    return waitGui([&] { return data->text(lastIndex) == QString::fromStdString(lastValue); });
  }

  std::unique_ptr<OvQClientRobotAuxTextProducer> producer;
  std::unique_ptr<OvQRobotAuxTextData> data;
  std::unique_ptr<QSignalSpy> labelsChanged;
};

TEST_F(AuxTextProducerTest, TheDescriptionComesOnChangeAndTheValuesAtTheInterval)
{
  ASSERT_NO_FATAL_FAILURE(start(700));
  ASSERT_TRUE(waitForRepeating("getStringsInfo"));
  ASSERT_TRUE(waitForRepeating("getStrings"));
  // The description is requested with -1, which has it sent when it changes, while the values
  // repeat at the configured 700 ms.
  EXPECT_EQ(repeatingIntervals("getStringsInfo"), std::vector<int>{-1});
  EXPECT_EQ(repeatingIntervals("getStrings"), std::vector<int>{700});
  EXPECT_TRUE(producer->isPausable());

  ASSERT_TRUE(describe({{"Battery", 8}, {"Mode", 12}}));
  EXPECT_EQ(data->label(0), QStringLiteral("Battery"));
  EXPECT_EQ(data->label(1), QStringLiteral("Mode"));
  // Labels alone do not initialize the data; that takes the first values.
  EXPECT_FALSE(data->isInitialized());

  QSignalSpy changed(data.get(), SIGNAL(dataChanged()));
  ASSERT_TRUE(send({"12.5 V", "Docked"}, 1, "Docked"));
  EXPECT_EQ(data->text(0), QStringLiteral("12.5 V"));
  ASSERT_TRUE(waitGui([&] { return data->isInitialized() && changed.count() > 0; }));

  ASSERT_TRUE(send({"12.4 V", "Driving"}, 1, "Driving"));
  EXPECT_EQ(data->text(0), QStringLiteral("12.4 V"));

  // A new description replaces the count and the labels.
  ASSERT_TRUE(describe({{"Speed", 6}}));
  EXPECT_EQ(data->numItems(), 1);
  EXPECT_EQ(data->label(0), QStringLiteral("Speed"));
  ASSERT_TRUE(send({"300"}, 0, "300"));
}

TEST_F(AuxTextProducerTest, RepliesThatComeBeforeTheSetterReturnsAreApplied)
{
  // The description is sent when it changes: one dropped while the setter
  // is still sending its requests would never come again, and without it
  // every value is dropped.
  offer("getStringsInfo");
  offer("getStrings");
  offer("marker");
  // The replies are prepared before connecting, so the server can answer as soon as the producer's
  // requests come in.
  server.replyTo("getStringsInfo", description({{"Battery", 8}}));
  server.replyTo("getStrings", values({"12.5 V"}));
  setInterval(QStringLiteral("auxTextData"), 1000);
  ASSERT_NO_FATAL_FAILURE(connect());

  RepliesFirstProducer<OvQClientRobotAuxTextProducer> eager(&client);
  OvQRobotAuxTextData eagerData(ROBOT_ID, &eager);
  // The hook runs while setTextData() is still at work and settles the client there, which puts
  // both replies ahead of the setter's return. It is cleared afterwards so that later calls run
  // without it.
  eager.repliesFirst = [this] { EXPECT_TRUE(settle("marker")); };
  eager.setTextData(&eagerData);
  eager.repliesFirst = nullptr;
  EXPECT_TRUE(waitGui([&] { return eagerData.isInitialized(); }));
  EXPECT_EQ(eagerData.label(0), QStringLiteral("Battery"));
  EXPECT_EQ(eagerData.text(0), QStringLiteral("12.5 V"));
  eager.stopProduction();
}

TEST_F(AuxTextProducerTest, ValuesBeforeAnyDescriptionAreDroppedWithoutAWord)
{
  ASSERT_NO_FATAL_FAILURE(start());
  QtMessageCapture messages;
  sendToClient("getStrings", values({"lost"}));
  // The description is sent after the values, so once its labels are announced the values have had
  // their turn. Text 0 must still be empty then, because values are not kept for a later
  // description.
  ASSERT_TRUE(describe({{"Label", 10}}));
  EXPECT_FALSE(data->isInitialized());
  EXPECT_TRUE(data->text(0).isEmpty());
  EXPECT_TRUE(messages.messages().filter(QStringLiteral("OvQClientRobotAuxTextProducer")).isEmpty());
  EXPECT_EQ(producer->getValueBufferSize(), 20);
}

TEST_F(AuxTextProducerTest, TheValueBufferFollowsTheLongestAnnouncedValue)
{
  ASSERT_NO_FATAL_FAILURE(start());
  EXPECT_EQ(producer->getValueBufferSize(), 0);
  ASSERT_TRUE(describe({{"short", 5}, {"long", 20}}));
  // The buffer is the longest announced length plus ten: the lengths 5 and 20 give 30. Before any
  // description it is 0.
  EXPECT_EQ(producer->getValueBufferSize(), 30);

  QtMessageCapture messages;
  const std::string twentyFive(25, 'a');
  const std::string forty(40, 'b');
  // A buffer of 30 holds 29 characters and the terminator, so the 40 characters arrive as 29. The
  // 25 characters fit and are kept whole, although they exceed the announced 5.
  ASSERT_TRUE(send({twentyFive, forty}, 1, std::string(29, 'b')));
  EXPECT_EQ(data->text(0), QString::fromStdString(twentyFive));
  EXPECT_TRUE(messages.contains(QString::fromStdString(
      "OvQClientRobotAuxTextProducer string received from server is too long: index = 0 "
      "label = short value = " + twentyFive)));
  // Both values are reported, since the check is against the announced length and not the buffer:
  // 25 is over 5, and the second is over 20 even after the cut to 29.
  EXPECT_EQ(messages.count(QStringLiteral("too long")), 2);

  // A smaller description keeps the larger buffer.
  ASSERT_TRUE(describe({{"tiny", 2}}));
  EXPECT_EQ(producer->getValueBufferSize(), 30);
  ASSERT_TRUE(send({std::string(11, 'c')}, 0, std::string(11, 'c')));
  ASSERT_TRUE(describe({{"middle", 15}}));
  // A length of 15 would need 25, which is less than the 30 already there, so the buffer does not
  // change.
  EXPECT_EQ(producer->getValueBufferSize(), 30);
}

TEST_F(AuxTextProducerTest, MaximumLengthsOfZeroStillLeaveRoomForNineCharacters)
{
  ASSERT_NO_FATAL_FAILURE(start());
  ASSERT_TRUE(describe({{"a", 0}, {"b", 0}}));
  // With a longest length of 0 the buffer is 0 + 10, which leaves nine characters and the
  // terminator.
  EXPECT_EQ(producer->getValueBufferSize(), 10);
  QtMessageCapture messages;
  // The first value fills the buffer exactly and the second is cut from 13 characters to 9. Both
  // exceed the announced 0, hence two messages.
  ASSERT_TRUE(send({"123456789", "1234567890123"}, 1, "123456789"));
  EXPECT_EQ(data->text(0), QStringLiteral("123456789"));
  EXPECT_EQ(messages.count(QStringLiteral("too long")), 2);
}

TEST_F(AuxTextProducerTest, AValuesPacketCutShortEmptiesTheMissingValues)
{
  ASSERT_NO_FATAL_FAILURE(start());
  ASSERT_TRUE(describe({{"one", 5}, {"two", 5}, {"three", 5}}));
  // All three texts are filled first, so that the wait below can see the third go from "z" to
  // empty.
  ASSERT_TRUE(send({"x", "y", "z"}, 2, "z"));

  LogCapture log(OvLog::Normal);
  ASSERT_TRUE(send({"first"}, 2, ""));
  EXPECT_EQ(data->text(0), QStringLiteral("first"));
  EXPECT_EQ(data->text(1), QStringLiteral(""));
  // One report each for index 1 and index 2, the two values the packet does not hold.
  EXPECT_EQ(log.count("OvQClientRobotAuxTextProducer::handleUpdatePacket() invalid packet detected:"), 2u);
  EXPECT_TRUE(log.contains("     index = 2, numStrings = 3, maxLength = 5, value = "));
}

TEST_F(AuxTextProducerTest, ADescriptionCutShortDescribesTheStringsItHoldsWhole)
{
  ASSERT_NO_FATAL_FAILURE(start());
  // Claims 60000 strings, holds two and half of a third.
  WireWriter cut;
  // The third entry has a label but no length, so it is not counted. The longest length read is
  // 30, which gives a buffer of 40.
  cut.u16(60000).str("one").u16(4).str("two").u16(30).str("thr");
  const int before = labelsChanged->count();
  sendToClient("getStringsInfo", cut);
  ASSERT_TRUE(waitGui([&] { return labelsChanged->count() > before; }));
  EXPECT_EQ(data->numItems(), 2);
  EXPECT_EQ(data->label(1), QStringLiteral("two"));
  EXPECT_EQ(producer->getValueBufferSize(), 40);
  ASSERT_TRUE(send({"v1", "v2"}, 1, "v2"));
}

TEST_F(AuxTextProducerTest, AnIntervalOfZeroRequestsNothingAndInitializesAtOnce)
{
  ASSERT_NO_FATAL_FAILURE(start(0));
  // There is no wait here: with an interval of 0 the data must be initialized by the time the
  // setter returns.
  EXPECT_TRUE(data->isInitialized());
  // The marker is flushed first, so a request sent earlier would have been recorded by now and the
  // empty lists mean that none was sent.
  ASSERT_TRUE(flushClient("marker"));
  EXPECT_TRUE(repeatingIntervals("getStringsInfo").empty());
  EXPECT_TRUE(repeatingIntervals("getStrings").empty());
  // Both handlers are there all the same.
  ASSERT_TRUE(describe({{"Label", 10}}));
  ASSERT_TRUE(send({"value"}, 0, "value"));
}

TEST_F(AuxTextProducerTest, PauseResumeAndRestartSendTheirRequests)
{
  ASSERT_NO_FATAL_FAILURE(start(700));
  ASSERT_TRUE(waitForRepeating("getStrings"));

  // The second pause, like the second resume below, must send nothing. The totals at the end of
  // the test would show an extra request or stop.
  producer->pauseProduction();
  producer->pauseProduction();
  EXPECT_TRUE(producer->isPaused());
  ASSERT_TRUE(waitForStops("getStringsInfo"));
  ASSERT_TRUE(waitForStops("getStrings"));

  setInterval(QStringLiteral("auxTextData"), 900);
  producer->resumeProduction();
  producer->resumeProduction();
  EXPECT_FALSE(producer->isPaused());
  ASSERT_TRUE(waitForRepeating("getStrings", 2));

  producer->restartProduction();
  ASSERT_TRUE(waitForStops("getStrings", 2));
  ASSERT_TRUE(waitForRepeating("getStrings", 3));

  setInterval(QStringLiteral("auxTextData"), 0);
  producer->restartProduction();
  ASSERT_TRUE(waitForStops("getStrings", 3));
  ASSERT_TRUE(flushClient("marker"));
  // The three requests come from the start at 700, the resume at 900 and the first restart at 900.
  // The last restart finds an interval of 0, so it stops the requests without sending new ones;
  // with the pause and the first restart that makes three stops.
  EXPECT_EQ(repeatingIntervals("getStringsInfo"), (std::vector<int>{-1, -1, -1}));
  EXPECT_EQ(repeatingIntervals("getStrings"), (std::vector<int>{700, 900, 900}));
  EXPECT_EQ(stopCount("getStringsInfo"), 3u);
}

TEST_F(AuxTextProducerTest, StoppingDetachesTheTextsAndTheHandlers)
{
  ASSERT_NO_FATAL_FAILURE(start());
  ASSERT_TRUE(describe({{"Label", 10}}));
  producer->stopProduction();
  EXPECT_EQ(data->getAuxProducer(), nullptr);
  sendToClient("getStrings", values({"late"}));
  sendToClient("marker");
  // The condition is never true, so this runs for the full 150 ms and gives the late reply time to
  // do harm if a handler were still there.
  waitGui([] { return false; }, 150);
  EXPECT_TRUE(data->text(0).isEmpty());
  EXPECT_FALSE(data->isInitialized());
}

TEST_F(AuxTextProducerTest, MisuseIsReportedAndChangesNothing)
{
  ASSERT_NO_FATAL_FAILURE(start());
  QtMessageCapture messages;
  producer->setTextData(nullptr);
  EXPECT_TRUE(messages.contains(QStringLiteral("ASSERT: \"textData != NULL\"")));
  OvQRobotAuxTextData second(ROBOT_ID, producer.get());
  producer->setTextData(&second);
  EXPECT_TRUE(messages.contains(QStringLiteral("ASSERT: \"myTextData == NULL\"")));
  // The refused second object must not replace the first: describe() watches the first one's
  // signal, and the second one's label stays null.
  ASSERT_TRUE(describe({{"Label", 10}}));
  EXPECT_TRUE(second.label(0).isNull());

  messages.clear();
  producer->handleInfoPacket(nullptr);
  producer->handleUpdatePacket(nullptr);
  EXPECT_EQ(messages.count(QStringLiteral("ASSERT: \"(packet != NULL) && (myTextData != NULL)\"")), 2);

  {
    // The inner scope makes the destructor run inside the test. The messages are cleared as its
    // last step, so what is found after it comes from the destructor alone.
    OvQClientRobotAuxTextProducer orphan(nullptr);
    EXPECT_TRUE(messages.contains(QStringLiteral("ASSERT: \"client != NULL\"")));
    orphan.restartProduction();
    EXPECT_TRUE(messages.contains(QStringLiteral("ASSERT: \"(myClient != NULL) && (myTextData != NULL)\"")));
    messages.clear();
  }
  // The destructor of a producer without a client says so.
  EXPECT_TRUE(messages.contains(QStringLiteral("ASSERT: \"myClient != NULL\"")));
}

} // namespace
