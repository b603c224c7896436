/*
 * Runs named packet handlers against a connected client: names are offered to the server before
 * connect(), handlers are registered under those names, and attach() hooks the whole set onto the
 * client. Packets then sent by name raise the counts in a Recorder until detach().
 */
#include "OvQPacketHandlers.h"

#include "OvNetPacket.h"
#include "ProducerTestSupport.h"

#include <atomic>
#include <string>
#include <vector>

namespace
{
/// Records the payload text of each packet it handles, per name.
class Recorder
{
public:
  void handleAlpha(OvNetPacket *packet) { record(alpha, packet); }
  void handleBeta(OvNetPacket *packet) { record(beta, packet); }

  // Atomic, so a count can be raised and polled from different threads.
  std::atomic<int> alpha{0};
  std::atomic<int> beta{0};

private:
  static void record(std::atomic<int> &count, OvNetPacket *packet)
  {
    // A null packet leaves the count alone, so a count of 1 stands for one real packet.
    if (packet != nullptr)
      ++count;
  }
};

class OvQPacketHandlersTest : public ProducerTest
{
};

TEST_F(OvQPacketHandlersTest, AttachedHandlersReceiveTheirPacketsUntilDetached)
{
  offer("alpha");
  offer("beta");
  offer("marker");
  ASSERT_NO_FATAL_FAILURE(connect());

  Recorder recorder;
  OvQPacketHandlers handlers;
  OvQPacketHandlers::Handler *alpha = handlers.add("alpha", &recorder, &Recorder::handleAlpha);
  handlers.add("beta", &recorder, &Recorder::handleBeta);
  // A second add under a taken name hands back the first handler, and handleBeta is not wired to
  // "alpha": the later alpha packets leave beta at 2.
  EXPECT_EQ(handlers.add("alpha", &recorder, &Recorder::handleBeta), alpha);
  EXPECT_EQ(handlers.find("alpha"), alpha);
  EXPECT_EQ(handlers.find("gamma"), nullptr);

  EXPECT_TRUE(handlers.attach(&client));
  EXPECT_TRUE(handlers.isAttached("alpha"));
  sendToClient("alpha");
  sendToClient("beta");
  sendToClient("beta");
  // Unequal counts, 1 and 2, would expose handlers wired to each other's names.
  ASSERT_TRUE(waitGui([&] { return recorder.alpha == 1 && recorder.beta == 2; }));

  // Attaching again adds nothing twice: one packet, one call.
  EXPECT_TRUE(handlers.attach(&client));
  sendToClient("alpha");
  ASSERT_TRUE(waitGui([&] { return recorder.alpha == 2; }));

  handlers.detach(&client);
  EXPECT_FALSE(handlers.isAttached("beta"));
  sendToClient("alpha");
  sendToClient("beta");
  // A packet the client handles after those proves they arrived unhandled.
  Recorder markerRecorder;
  OvQPacketHandlers markerHandlers;
  markerHandlers.add("marker", &markerRecorder, &Recorder::handleAlpha);
  ASSERT_TRUE(markerHandlers.attach(&client));
  sendToClient("marker");
  ASSERT_TRUE(waitGui([&] { return markerRecorder.alpha == 1; }));
  EXPECT_EQ(recorder.alpha, 2);
  EXPECT_EQ(recorder.beta, 2);
  // The client outlives this test body but markerRecorder does not, so the handler comes off
  // first.
  markerHandlers.detach(&client);
}

TEST_F(OvQPacketHandlersTest, OfferedOnlySkipsNamesTheServerDidNotList)
{
  offer("alpha");
  ASSERT_NO_FATAL_FAILURE(connect());

  Recorder recorder;
  OvQPacketHandlers handlers;
  handlers.add("alpha", &recorder, &Recorder::handleAlpha);
  handlers.add("missing", &recorder, &Recorder::handleBeta);

  // A name skipped by the filter does not count as a failure.
  EXPECT_TRUE(handlers.attach(&client, true));
  EXPECT_TRUE(handlers.isAttached("alpha"));
  EXPECT_FALSE(handlers.isAttached("missing"));

  // Without the filter the unlisted name is refused by the client base.
  EXPECT_FALSE(handlers.attach(&client));
  EXPECT_FALSE(handlers.isAttached("missing"));
  // A null client is refused by attach and ignored by detach.
  EXPECT_FALSE(handlers.attach(nullptr));
  handlers.detach(&client);
  handlers.detach(nullptr);
}
} // namespace
