/*
 * Checks the two-way mapping between the toolkit's own event numbers and Qt's user event types,
 * and the event that carries a signal id with up to two QVariant parameters. The mapping tests go
 * from number to type and back, with unmapped values and simultaneous first requests as the edge
 * cases. The event tests build on that mapping: an event's Qt type is the one mapped from its
 * number, and cast() uses the difference to turn away Qt's own events and other mapped ones.
 */
#include "OvQEmitSignalEvent.h"
#include "OvQEventTypes.h"

#include <QEvent>
#include <QObject>
#include <QVariant>

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <thread>
#include <vector>

TEST(OvQEventTypes, GivesEachSystemNumberOneUserTypeThatMapsBack)
{
  const int numbers[] = {OvQEventTypes::EMIT_SIGNAL_EVENT, OvQEventTypes::PACKET_EVENT,
                         OvQEventTypes::MAP_PROTOTYPE_EVENT, OvQEventTypes::CONNECT_EVENT};
  std::set<int> types;
  for (int number : numbers)
  {
    SCOPED_TRACE(number);
    QEvent::Type type = OvQEventTypes::type(number);
    // Qt leaves the range from QEvent::User (1000) to QEvent::MaxUser (65535) to applications; a
    // value below it could collide with a built-in type.
    EXPECT_GE(static_cast<int>(type), 1000);
    EXPECT_LE(static_cast<int>(type), 65535);
    EXPECT_EQ(OvQEventTypes::type(number), type);
    EXPECT_EQ(OvQEventTypes::systemNumber(type), number);
    types.insert(type);
  }
  // A set drops duplicates, so a size of 4 proves that no two numbers share a type.
  EXPECT_EQ(types.size(), 4u);
}

TEST(OvQEventTypes, UnknownTypesAndNumbersBelowOneMapToNothing)
{
  EXPECT_EQ(OvQEventTypes::systemNumber(QEvent::Show), 0);
  EXPECT_EQ(OvQEventTypes::systemNumber(QEvent::None), 0);
  EXPECT_EQ(OvQEventTypes::type(0), QEvent::None);
  EXPECT_EQ(OvQEventTypes::type(-89234), QEvent::None);
  // A type registered with Qt by someone else is not one of ours.
  EXPECT_EQ(OvQEventTypes::systemNumber(static_cast<QEvent::Type>(QEvent::registerEventType())), 0);
}

TEST(OvQEventTypes, ThreadsAskingAtOnceGetTheSameType)
{
  // A number no other test asks for, so the first request happens here.
  const int number = 123457;
  // One slot per thread: each thread writes just its own element and the vector is not resized
  // meanwhile, so the test adds no data race of its own. The results are read after the joins.
  std::vector<int> results(8, 0);
  std::vector<std::thread> threads;
  for (size_t i = 0; i < results.size(); ++i)
    threads.emplace_back([&results, i] { results[i] = OvQEventTypes::type(number); });
  for (std::thread &thread : threads)
    thread.join();
  for (int result : results)
    EXPECT_EQ(result, results[0]);
  EXPECT_EQ(OvQEventTypes::systemNumber(static_cast<QEvent::Type>(results[0])), number);
}

TEST(OvQEmitSignalEvent, CarriesItsIdAndOwnsItsParameters)
{
  OvQEmitSignalEvent bare(79344);
  EXPECT_EQ(bare.type(), OvQEventTypes::type(OvQEmitSignalEvent::EMIT_SIGNAL_EVENT_TYPE));
  EXPECT_EQ(OvQEmitSignalEvent::EMIT_SIGNAL_EVENT_TYPE, 89234);
  EXPECT_EQ(bare.getSignalId(), 79344);
  EXPECT_EQ(bare.getSignalParam(), nullptr);
  EXPECT_EQ(bare.getSignalParam2(), nullptr);

  // The parameters are freed with the event (the leak checker watches).
  auto full = std::make_unique<OvQEmitSignalEvent>(7, new QVariant(42), new QVariant(QStringLiteral("goal")));
  ASSERT_NE(full->getSignalParam(), nullptr);
  ASSERT_NE(full->getSignalParam2(), nullptr);
  EXPECT_EQ(full->getSignalParam()->toInt(), 42);
  EXPECT_EQ(full->getSignalParam2()->toString(), QStringLiteral("goal"));
  full.reset();

  // A null first parameter must not shift the second one into its place.
  OvQEmitSignalEvent secondOnly(8, nullptr, new QVariant(3.5));
  EXPECT_EQ(secondOnly.getSignalParam(), nullptr);
  EXPECT_DOUBLE_EQ(secondOnly.getSignalParam2()->toDouble(), 3.5);
}

TEST(OvQEmitSignalEvent, CastAcceptsOnlyEmitSignalEvents)
{
  OvQEmitSignalEvent signalEvent(1);
  QEvent show(QEvent::Show);
  QEvent packet(OvQEventTypes::type(OvQEventTypes::PACKET_EVENT));
  EXPECT_EQ(OvQEmitSignalEvent::cast(&signalEvent), &signalEvent);
  EXPECT_EQ(OvQEmitSignalEvent::cast(&show), nullptr);
  EXPECT_EQ(OvQEmitSignalEvent::cast(&packet), nullptr);
  EXPECT_EQ(OvQEmitSignalEvent::cast(nullptr), nullptr);
}
