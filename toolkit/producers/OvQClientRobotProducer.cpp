/*
 * Fills one robot's data object from the packets its server sends and steers the requests behind
 * them. setRobotData() comes first: it attaches the data, enters handlers for what the server
 * lists, raises myIsInit and then sends the first requests. From there a handler takes the
 * producer's lock, reads the packet, drops it if it is incomplete, stores the values and lets
 * checkInitialized() decide whether the data is complete. Pausing and resuming stop and renew the
 * requests but leave the handlers attached; stopProduction() takes them off before the data is
 * released.
 */
#include "OvQClientRobotProducer.h"

#include "OvClientBase.h"
#include "OvLog.h"
#include "OvNetPacket.h"
#include "OvQAssert.h"
#include "OvQClientRobotToolkit.h"
#include "OvQRobotData.h"

#include <QString>

namespace
{
const char *const UPDATE = "update";
const char *const UPDATE_NUMBERS = "updateNumbers";
const char *const UPDATE_STRINGS = "updateStrings";
const char *const PHYSICAL_INFO = "physicalInfo";
const char *const BATTERY_INFO = "batteryInfo";
const char *const TEMPERATURE_INFO = "temperatureInfo";
// Not a packet name: it is the key under which readInterval() looks up the request interval.
const char *const DATA_TYPE = "robotData";

/// Temperature passed on when the robot reports none.
const int NO_TEMPERATURE = -128;

/// The information requests, in the order they are asked for.
struct InfoRequest
{
  const char *name;
  void (OvQClientRobotProducer::*handler)(OvNetPacket *);
};
} // namespace

const char *OvQClientRobotProducer::getPacketName()
{
  return UPDATE;
}

OvQClientRobotProducer::OvQClientRobotProducer(OvClientBase *client) : myClient(client)
{
  OVQ_ASSERT(client != NULL);
  myStatus[0] = '\0';
  myMode[0] = '\0';
}

OvQClientRobotProducer::~OvQClientRobotProducer()
{
  // The handlers go with myHandlers; stopProduction() has taken them off
  // the client base.
  OVQ_ASSERT(myClient != NULL);
}

bool OvQClientRobotProducer::isPausable() const
{
  return true;
}

// Reads the choice back from the handler table instead of keeping a flag. setRobotData() enters
// UPDATE_NUMBERS only together with UPDATE_STRINGS, so finding one proves both; before
// setRobotData() has run the answer is false.
bool OvQClientRobotProducer::isSplitMode() const
{
  return myHandlers.find(UPDATE_NUMBERS) != nullptr;
}

int OvQClientRobotProducer::readInterval() const
{
  return OvQClientRobotToolkit::getRequestInterval(QString::fromLatin1(DATA_TYPE),
                                                   myRobotData->robotId());
}

// With myRobotData already set, the checks fail and the call changes nothing. The lock is taken
// once for attaching the data and again for publishing the flags, and is free while the client
// base is asked in between.
void OvQClientRobotProducer::setRobotData(OvQRobotData *robotData)
{
  lock();
  if (!OVQ_ASSERT(myClient != NULL) || !OVQ_ASSERT(robotData != NULL) ||
      !OVQ_ASSERT(myRobotData == NULL))
  {
    unlock();
    return;
  }
  myRobotData = robotData;
  const int interval = readInterval();
  unlock();

  const InfoRequest infoRequests[] = {
    {PHYSICAL_INFO, &OvQClientRobotProducer::handlePhysicalInfoPacket},
    {BATTERY_INFO, &OvQClientRobotProducer::handleBatteryInfoPacket},
    {TEMPERATURE_INFO, &OvQClientRobotProducer::handleTemperatureInfoPacket}};
  // Runs parallel to infoRequests: 0 is the physical description, 1 the battery, 2 the
  // temperature. The flags set further down rely on that order.
  bool listed[3];
  for (int i = 0; i < 3; ++i)
  {
    listed[i] = myClient->hasData(infoRequests[i].name);
    if (!listed[i])
      continue;
    myHandlers.add(infoRequests[i].name, this, infoRequests[i].handler);
    myHandlers.attach(myClient, infoRequests[i].name);
  }
  // Both names are needed. If the server listed updateNumbers alone, the texts would have no
  // source and the data would never be complete, so such a server is asked for the combined
  // packet.
  if (myClient->hasData(UPDATE_NUMBERS) && myClient->hasData(UPDATE_STRINGS))
  {
    myHandlers.add(UPDATE_NUMBERS, this, &OvQClientRobotProducer::handleUpdateNumbersPacket);
    myHandlers.add(UPDATE_STRINGS, this, &OvQClientRobotProducer::handleUpdateStringsPacket);
    myHandlers.attach(myClient, UPDATE_NUMBERS);
    myHandlers.attach(myClient, UPDATE_STRINGS);
  }
  else
  {
    myHandlers.add(UPDATE, this, &OvQClientRobotProducer::handleUpdatePacket);
    myHandlers.attach(myClient, UPDATE);
  }

  // Everything the handlers test is in place before the first request: a
  // server may answer before this setter returns, and an information packet
  // dropped then would never come again.
  lock();
  // checkInitialized() waits only for what is flagged here: with listed = {true, false, true} it
  // needs the physical and temperature packets and ignores the battery.
  myHasPhysicalInfo = listed[0];
  myHasBatteryInfo = listed[1];
  myHasTemperatureInfo = listed[2];
  // Raised under the same lock as the flags, so a handler sees either none of them, and drops its
  // packet, or the whole set.
  myIsInit = true;
  unlock();

  for (int i = 0; i < 3; ++i)
    if (listed[i])
      myClient->requestOnce(infoRequests[i].name);

  if (isRequestedInterval(interval))
  {
    requestValues(interval);
  }
  else
  {
    // Nothing will come: the data is complete at once unless it waits for
    // information packets.
    lock();
    myRobotData->setInitialized(!listed[0] && !listed[1] && !listed[2]);
    unlock();
  }
}

void OvQClientRobotProducer::requestInfo(bool noteListed)
{
  const char *const names[] = {PHYSICAL_INFO, BATTERY_INFO, TEMPERATURE_INFO};
  bool *const flags[] = {&myHasPhysicalInfo, &myHasBatteryInfo, &myHasTemperatureInfo};
  for (int i = 0; i < 3; ++i)
  {
    const bool listed = myClient->hasData(names[i]);
    // A restart passes true and takes the server's present list as the new expectation; a resume
    // passes false and leaves the flags from the last start or restart.
    if (noteListed)
    {
      lock();
      *flags[i] = listed;
      unlock();
    }
    if (listed)
      myClient->requestOnce(names[i]);
  }
}

// In split mode the interval applies to the numbers alone: with 100, the numbers are requested at
// 100 while the texts are asked for once and then on change.
void OvQClientRobotProducer::requestValues(int interval)
{
  if (isSplitMode())
  {
    myClient->requestRepeating(UPDATE_NUMBERS, interval);
    // The texts once now, then whenever they change.
    myClient->requestOnce(UPDATE_STRINGS);
    myClient->requestRepeating(UPDATE_STRINGS, -1);
  }
  else
  {
    myClient->requestRepeating(UPDATE, interval);
  }
}

void OvQClientRobotProducer::stopValues()
{
  if (isSplitMode())
  {
    myClient->stopRequesting(UPDATE_NUMBERS);
    myClient->stopRequesting(UPDATE_STRINGS);
  }
  else
  {
    myClient->stopRequesting(UPDATE);
  }
}

void OvQClientRobotProducer::handleUpdatePacket(OvNetPacket *packet)
{
  handleValues(packet, true);
}

void OvQClientRobotProducer::handleUpdateNumbersPacket(OvNetPacket *packet)
{
  handleValues(packet, false);
}

void OvQClientRobotProducer::handleValues(OvNetPacket *packet, bool withTexts)
{
  lock();
  if (!myIsInit)
  {
    OvLog::log(OvLog::Terse, "OvQClientRobotProducer: handleUpdatePacket called before initialized");
    unlock();
    return;
  }
  if (!OVQ_ASSERT((myRobotData != NULL) && (packet != NULL)))
  {
    unlock();
    return;
  }
  if (withTexts)
  {
    myStatus[0] = '\0';
    myMode[0] = '\0';
    packet->bufToStr(myStatus, TEXT_LENGTH);
    packet->bufToStr(myMode, TEXT_LENGTH);
  }
  // The data's lock is held for the whole packet, so that its getters and
  // setters below only count up a lock their thread holds already: this
  // packet comes many times a second for every robot.
  myRobotData->lock("OvQClientRobotProducer::handleUpdatePacket()");
  const bool usesStateOfCharge = myRobotData->getVoltageType() == OvQRobotData::STATE_OF_CHARGE;
  // One field carries the battery in tenths, and the data's voltage type says what it measures. A
  // raw 245 becomes 24.5 and is passed on as the voltage with a charge of 0.0; a raw 805 under
  // STATE_OF_CHARGE becomes 80.5 with a voltage of 0.0.
  const double battery = packet->bufToByte2() / 10.0;
  const double voltage = usesStateOfCharge ? 0.0 : battery;
  const double stateOfCharge = usesStateOfCharge ? battery : 0.0;
  const int x = packet->bufToByte4();
  const int y = packet->bufToByte4();
  const double th = packet->bufToByte2();
  const int vel = packet->bufToByte2();
  const int rotVel = packet->bufToByte2();
  const int latVel = packet->bufToByte2();
  // The byte is read only when the data says the robot has a temperature; otherwise the fields are
  // taken to end with latVel.
  const int temperature = myRobotData->hasTemperature() ? packet->bufToByte() : NO_TEMPERATURE;
  // A packet cut short would put the robot at (0, 0) with 0 V.
  if (!OvQPacketHandlers::isWhole(packet, myRobotData->robotId(),
                                  withTexts ? "OvQClientRobotProducer::handleUpdatePacket()"
                                            : "OvQClientRobotProducer::handleUpdateNumbersPacket()"))
  {
    myRobotData->unlock("OvQClientRobotProducer::handleUpdatePacket()");
    unlock();
    return;
  }
  if (withTexts)
    myRobotData->setUpdateData(myStatus, myMode, x, y, th, voltage, stateOfCharge, vel, rotVel, latVel,
                               temperature);
  else
    myRobotData->setUpdateNumbers(x, y, th, voltage, stateOfCharge, vel, rotVel, latVel, temperature);
  myGotNumbers = true;
  if (withTexts)
    myGotStrings = true;
  checkInitialized();
  myRobotData->unlock("OvQClientRobotProducer::handleUpdatePacket()");
  unlock();
}

void OvQClientRobotProducer::handleUpdateStringsPacket(OvNetPacket *packet)
{
  lock();
  if (!myIsInit)
  {
    OvLog::log(OvLog::Terse,
               "OvQClientRobotProducer: handleUpdateStringsPacket called before initialized");
    unlock();
    return;
  }
  if (!OVQ_ASSERT((myRobotData != NULL) && (packet != NULL)))
  {
    unlock();
    return;
  }
  myStatus[0] = '\0';
  myMode[0] = '\0';
  packet->bufToStr(myStatus, TEXT_LENGTH);
  packet->bufToStr(myMode, TEXT_LENGTH);
  // Checked before anything is stored: texts from a cut packet stay in the two buffers, which the
  // next packet with texts overwrites, and never reach the data.
  if (!OvQPacketHandlers::isWhole(packet, myRobotData->robotId(), "OvQClientRobotProducer::handleUpdateStringsPacket()"))
  {
    unlock();
    return;
  }
  myRobotData->setStatusAndMode(myStatus, myMode);
  myGotStrings = true;
  checkInitialized();
  unlock();
}

void OvQClientRobotProducer::handlePhysicalInfoPacket(OvNetPacket *packet)
{
  lock();
  if (!myIsInit)
  {
    OvLog::log(OvLog::Terse,
               "OvQClientRobotProducer: handlePhysicalInfoPacket called before initialized");
    unlock();
    return;
  }
  if (!OVQ_ASSERT((myRobotData != NULL) && (packet != NULL)))
  {
    unlock();
    return;
  }
  char robotType[TEXT_LENGTH];
  char robotSubType[TEXT_LENGTH];
  robotType[0] = '\0';
  robotSubType[0] = '\0';
  packet->bufToStr(robotType, TEXT_LENGTH);
  if (!OVQ_ASSERT(packet->isValid()))
  {
    unlock();
    return;
  }
  packet->bufToStr(robotSubType, TEXT_LENGTH);
  if (!OVQ_ASSERT(packet->isValid()))
  {
    unlock();
    return;
  }
  const int width = packet->bufToByte2();
  const int lengthFront = packet->bufToByte2();
  const int lengthRear = packet->bufToByte2();
  // Only the value 1 means holonomic; 0 and 2 alike give false.
  const bool isHolonomic = packet->bufToByte() == 1;
  // A packet that ends within the numbers would store zeros as the size.
  if (!OVQ_ASSERT(packet->isValid()))
  {
    unlock();
    return;
  }
  myRobotData->setPhysicalInfo(robotType, robotSubType, width, lengthFront, lengthRear, isHolonomic);
  myGotPhysicalInfo = true;
  checkInitialized();
  unlock();
}

void OvQClientRobotProducer::handleBatteryInfoPacket(OvNetPacket *packet)
{
  lock();
  if (!myIsInit)
  {
    OvLog::log(OvLog::Terse,
               "OvQClientRobotProducer: handleBatteryInfoPacket called before initialized");
    unlock();
    return;
  }
  if (!OVQ_ASSERT((myRobotData != NULL) && (packet != NULL)))
  {
    unlock();
    return;
  }
  // What the two numbers measure is not known yet: the flag behind them decides between volts and
  // state of charge.
  const double low = packet->bufToDouble();
  const double shutdown = packet->bufToDouble();
  int flag = 0;
  // The flag is optional. If the two doubles use up the packet, the read length equals the data
  // length, flag stays 0 and the thresholds count as voltages.
  if (packet->getDataReadLength() < packet->getDataLength())
    flag = packet->bufToUByte();
  if (!OvQPacketHandlers::isWhole(packet, myRobotData->robotId(), "OvQClientRobotProducer::handleBatteryInfoPacket()"))
  {
    unlock();
    return;
  }
  const bool usesStateOfCharge = (flag == 1);
  myRobotData->setUsesStateOfCharge(usesStateOfCharge);
  if (usesStateOfCharge)
  {
    qDebug("OvQClientRobotProducer::handleBatteryInfoPacket() lowStateOfCharge = %f, "
           "shutdownStateOfCharge = %f",
           low, shutdown);
    myRobotData->setStateOfChargeThresholds(low, shutdown);
  }
  else
  {
    qDebug("OvQClientRobotProducer::handleBatteryInfoPacket() lowVoltage = %f, shutdownVoltage = %f",
           low, shutdown);
    myRobotData->setVoltageThresholds(low, shutdown);
  }
  myGotBatteryInfo = true;
  checkInitialized();
  unlock();
}

void OvQClientRobotProducer::handleTemperatureInfoPacket(OvNetPacket *packet)
{
  lock();
  if (!myIsInit)
  {
    OvLog::log(OvLog::Terse,
               "OvQClientRobotProducer: handleTemperatureInfoPacket called before initialized");
    unlock();
    return;
  }
  if (!OVQ_ASSERT((myRobotData != NULL) && (packet != NULL)))
  {
    unlock();
    return;
  }
  const int high = packet->bufToByte();
  const int shutdown = packet->bufToByte();
  if (!OvQPacketHandlers::isWhole(packet, myRobotData->robotId(),
                                  "OvQClientRobotProducer::handleTemperatureInfoPacket()"))
  {
    unlock();
    return;
  }
  // handleValues() asks the data's hasTemperature() whether to read a temperature byte, so this is
  // set only after the packet has proved whole.
  myRobotData->setHasTemperature(true);
  myRobotData->setTemperatureThresholds(high, shutdown);
  myGotTemperatureInfo = true;
  checkInitialized();
  unlock();
}

void OvQClientRobotProducer::checkInitialized()
{
  if (myRobotData == nullptr)
    return;
  // A packet the server does not list satisfies its own clause: if only the battery is listed, the
  // numbers, the texts and the battery packet suffice.
  const bool isComplete = myGotNumbers && myGotStrings && (!myHasPhysicalInfo || myGotPhysicalInfo) &&
                          (!myHasBatteryInfo || myGotBatteryInfo) &&
                          (!myHasTemperatureInfo || myGotTemperatureInfo);
  // Data that is initialized already is told so again, whatever arrived.
  myRobotData->setInitialized(isComplete || myRobotData->isInitialized());
}

// The choice between the combined packet and the pair is not made again; the handlers entered by
// setRobotData() stay and isSplitMode() keeps its answer. The interval and the list of information
// packets are read afresh.
void OvQClientRobotProducer::restartProduction()
{
  lock();
  if (!OVQ_ASSERT((myClient != NULL) && (myRobotData != NULL)))
  {
    unlock();
    return;
  }
  const int interval = readInterval();
  unlock();

  requestInfo(true);
  // Each repeating request is stopped and asked again; a new interval of 0
  // only stops it, so the server is never asked for the data every 0 ms.
  const bool request = isRequestedInterval(interval);
  if (isSplitMode())
  {
    myClient->stopRequesting(UPDATE_NUMBERS);
    if (request)
      myClient->requestRepeating(UPDATE_NUMBERS, interval);
    myClient->stopRequesting(UPDATE_STRINGS);
    if (request)
    {
      myClient->requestOnce(UPDATE_STRINGS);
      myClient->requestRepeating(UPDATE_STRINGS, -1);
    }
  }
  else
  {
    myClient->stopRequesting(UPDATE);
    if (request)
      myClient->requestRepeating(UPDATE, interval);
  }
}

void OvQClientRobotProducer::pauseProduction()
{
  // A true result comes with the lock held, which is why both ways out below unlock. A false one
  // has to leave the lock free, since nothing here would release it.
  if (!lockAndSwitchPaused(&myIsPaused, true))
    return;
  if (!OVQ_ASSERT(myClient != NULL))
  {
    unlock();
    return;
  }
  unlock();
  // A packet already on its way is still stored, since the handlers remain attached and do not
  // test myIsPaused.
  stopValues();
}

void OvQClientRobotProducer::resumeProduction()
{
  if (!lockAndSwitchPaused(&myIsPaused, false))
    return;
  if (!OVQ_ASSERT((myClient != NULL) && (myRobotData != NULL)))
  {
    unlock();
    return;
  }
  const int interval = readInterval();
  unlock();

  requestInfo(false);
  if (isRequestedInterval(interval))
    requestValues(interval);
}

bool OvQClientRobotProducer::isPaused() const
{
  return lockedRead(myIsPaused);
}

// Detaches without holding the producer's lock: a running handler may itself be waiting for that
// lock, and waiting for the handler with the lock held would block both. The data is released
// last, because a handler can use myRobotData until detach() returns.
void OvQClientRobotProducer::stopProduction()
{
  // The client base waits for a handler that is running, so none runs once
  // this returns.
  if (myClient != nullptr)
    myHandlers.detach(myClient);
  releaseSubject(&myRobotData);
}
