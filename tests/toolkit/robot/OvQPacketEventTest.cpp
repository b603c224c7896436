#include "OvQPacketEvent.h"

#include "OvNetPacket.h"
#include "QtWaitFor.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QObject>

#include <string>

namespace {

/// Reads the text of every packet event it receives.
class PacketReader : public QObject
{
public:
  bool event(QEvent *event) override
  {
    if (event->type() != OvQPacketEvent::eventType())
      return QObject::event(event);
    OvNetPacket *packet = static_cast<OvQPacketEvent *>(event)->getPacket();
    if (packet == nullptr)
    {
      myTexts.push_back("<none>");
      return true;
    }
    char text[64] = {0};
    packet->resetRead();
    packet->bufToStr(text, sizeof(text));
    myTexts.push_back(text);
    return true;
  }
  std::vector<std::string> myTexts;
};

} // namespace

TEST(OvQPacketEvent, CarriesItsOwnCopyToTheGuiThread)
{
  PacketReader reader;
  OvNetPacket packet;
  packet.strToBuf("first");
  packet.finalizePacket();
  QCoreApplication::postEvent(&reader, new OvQPacketEvent(&packet));
  // The receiver's loop thread reuses its packet at once.
  packet.empty();
  packet.strToBuf("second");
  QCoreApplication::postEvent(&reader, new OvQPacketEvent(nullptr));
  processPostedEvents();
  EXPECT_EQ(reader.myTexts, (std::vector<std::string>{"first", "<none>"}));
}

TEST(OvQPacketEvent, UndeliveredEventReleasesItsCopy)
{
  OvNetPacket packet;
  packet.strToBuf("lost");
  {
    QObject target;
    QCoreApplication::postEvent(&target, new OvQPacketEvent(&packet));
  }
  // The target went first: Qt drops the event, and its copy with it (the
  // sanitizer build reports a leak otherwise).
  processPostedEvents();
  OvQPacketEvent event(&packet);
  ASSERT_NE(event.getPacket(), nullptr);
  EXPECT_NE(event.getPacket(), &packet);
}
