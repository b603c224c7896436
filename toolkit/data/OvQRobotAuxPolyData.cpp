/*
 * Holds a robot's polygon data behind a mutex of its own and ties it to a producer, which copies
 * go without.
 */
#include "OvQRobotAuxPolyData.h"

#include "OvQAssert.h"
#include "OvQRobotAuxPolyProducer.h"

// The producer is kept twice, in the base class and here under its own type, so clearProducer()
// has to drop both.
OvQRobotAuxPolyData::OvQRobotAuxPolyData(int robotId, OvQRobotAuxPolyProducer *producer)
  : OvQPolyData(robotId, nullptr, nullptr, producer, true), myProducer(producer)
{
  setObjectName(QStringLiteral("Robot Poly Data"));
}

OvQRobotAuxPolyData::~OvQRobotAuxPolyData() = default;

QRecursiveMutex *OvQRobotAuxPolyData::getMutex()
{
  return &myMutex;
}

OvQRobotAuxPolyData *OvQRobotAuxPolyData::clone()
{
  OvQRobotAuxPolyData *copy = new OvQRobotAuxPolyData(robotId(), nullptr);
  OVQ_CHECK_PTR(copy);
  // The copy's initialized notice is dropped while its signals are blocked.
  copy->recursiveBlockSignals(true);
  copyDataTo(copy);
  copy->recursiveBlockSignals(false);
  return copy;
}

OvQRobotAuxPolyProducer *OvQRobotAuxPolyData::getAuxProducer()
{
  return myProducer;
}

void OvQRobotAuxPolyData::clearProducer()
{
  OvQPolyData::clearProducer();
  myProducer = nullptr;
}
