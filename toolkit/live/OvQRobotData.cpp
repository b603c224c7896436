#include "OvQRobotData.h"

#include "OvQAssert.h"
#include "OvQRobotProducer.h"


OvQRobotData::OvQRobotData(int robotId, OvQRobotProducer *producer)
  : OvQPoseData(robotId, HEADING_ALWAYS, false, nullptr, nullptr, nullptr, false),
    myRobotProducer(producer),
    myVoltageType(VOLTAGE),
    myVoltage(0),
    myStateOfCharge(0),
    myVel(0),
    myRotVel(0),
    myLatVel(0),
    myRobotWidth(-1),
    myRobotLengthFront(-1),
    myRobotLengthRear(-1),
    myIsHolonomic(false),
    myLowVoltage(11.5),
    myShutdownVoltage(11.0),
    myLowStateOfCharge(32.0),
    myShutdownStateOfCharge(22.0),
    myHasTemperature(false),
    myTemperature(NO_TEMPERATURE),
    myShutdownTemperature(NO_TEMPERATURE),
    myHighTemperature(NO_TEMPERATURE)
{
  setObjectName(QStringLiteral("Robot Data"));
  setProducer(producer);
  setBlockWhenUnobserved(true);
}

OvQRobotData::~OvQRobotData() = default;

QRecursiveMutex *OvQRobotData::getMutex()
{
  return &myMutex;
}

OvQRobotData *OvQRobotData::clone()
{
  OvQRobotData *copy = new OvQRobotData(robotId(), nullptr);
  OVQ_CHECK_PTR(copy);
  // The copy's notices are dropped while its signals are blocked.
  copy->recursiveBlockSignals(true);
  copyDataTo(static_cast<OvQPoseData *>(copy));
  copy->recursiveBlockSignals(false);
  return copy;
}

void OvQRobotData::copyDataTo(OvQPoseData *target)
{
  OvQRobotData *robotTarget = dynamic_cast<OvQRobotData *>(target);
  if (!OVQ_ASSERT(robotTarget != NULL))
    return;
  lock("OvQRobotData::copyDataTo()");
  robotTarget->lock("OvQRobotData::copyDataTo()");
  OvQPoseData::copyDataTo(target);
  robotTarget->myRobotProducer = nullptr;
  robotTarget->setStatus(myStatus.c_str());
  robotTarget->setMode(myMode.c_str());
  robotTarget->myVoltageType = myVoltageType;
  robotTarget->myVoltage = myVoltage;
  robotTarget->myStateOfCharge = myStateOfCharge;
  robotTarget->myVel = myVel;
  robotTarget->myRotVel = myRotVel;
  robotTarget->myLatVel = myLatVel;
  robotTarget->myRobotType = myRobotType;
  robotTarget->myRobotSubType = myRobotSubType;
  robotTarget->myRobotWidth = myRobotWidth;
  robotTarget->myRobotLengthFront = myRobotLengthFront;
  robotTarget->myRobotLengthRear = myRobotLengthRear;
  robotTarget->myIsHolonomic = myIsHolonomic;
  robotTarget->myLowVoltage = myLowVoltage;
  robotTarget->myShutdownVoltage = myShutdownVoltage;
  robotTarget->myLowStateOfCharge = myLowStateOfCharge;
  robotTarget->myShutdownStateOfCharge = myShutdownStateOfCharge;
  robotTarget->myHasTemperature = myHasTemperature;
  robotTarget->myTemperature = myTemperature;
  robotTarget->myShutdownTemperature = myShutdownTemperature;
  robotTarget->myHighTemperature = myHighTemperature;
  robotTarget->unlock("OvQRobotData::copyDataTo()");
  unlock("OvQRobotData::copyDataTo()");
}

void OvQRobotData::clearProducer()
{
  OvQPoseData::clearProducer();
  lockedStore(&myRobotProducer, nullptr, "OvQRobotData::clearProducer()");
}

OvQRobotProducer *OvQRobotData::getRobotProducer()
{
  lock("OvQRobotData::getRobotProducer()");
  OvQRobotProducer *result = myRobotProducer;
  unlock("OvQRobotData::getRobotProducer()");
  return result;
}

bool OvQRobotData::storeText(std::string &stored, const char *text)
{
  const char *value = text != nullptr ? text : "";
  if (stored == value)
    return false;
  stored = value;
  return true;
}

// ---- getters ----------------------------------------------------------------

QString OvQRobotData::getStatus()
{
  return QString::fromLatin1(lockedCopy(myStatus, "OvQRobotData::getStatus()").c_str());
}

QString OvQRobotData::getMode()
{
  return QString::fromLatin1(lockedCopy(myMode, "OvQRobotData::getMode()").c_str());
}

void OvQRobotData::getPose(int *x, int *y, double *th)
{
  lock("OvQRobotData::getPose()");
  if (x != nullptr)
    *x = myPoints[0].x();
  if (y != nullptr)
    *y = myPoints[0].y();
  if (th != nullptr)
    *th = myTh;
  unlock("OvQRobotData::getPose()");
}

OvQRobotData::VoltageType OvQRobotData::getVoltageType()
{
  return lockedCopy(myVoltageType, "OvQRobotData::getVoltageType()");
}

double OvQRobotData::getVoltage()
{
  return lockedCopy(myVoltage, "OvQRobotData::getVoltage()");
}

double OvQRobotData::getStateOfCharge()
{
  return lockedCopy(myStateOfCharge, "OvQRobotData::getStateOfCharge()");
}

int OvQRobotData::getVel()
{
  return lockedCopy(myVel, "OvQRobotData::getVel()");
}

int OvQRobotData::getRotVel()
{
  return lockedCopy(myRotVel, "OvQRobotData::getRotVel()");
}

int OvQRobotData::getLatVel()
{
  return lockedCopy(myLatVel, "OvQRobotData::getLatVel()");
}

bool OvQRobotData::hasTemperature()
{
  return lockedCopy(myHasTemperature, "OvQRobotData::hasTemperature()");
}

int OvQRobotData::getTemperature()
{
  lock("OvQRobotData::getTemperature()");
  int result = myHasTemperature ? myTemperature : NO_TEMPERATURE;
  unlock("OvQRobotData::getTemperature()");
  return result;
}

QString OvQRobotData::getRobotType()
{
  return QString::fromLatin1(lockedCopy(myRobotType, "OvQRobotData::getRobotType()").c_str());
}

QString OvQRobotData::getRobotSubType()
{
  return QString::fromLatin1(lockedCopy(myRobotSubType, "OvQRobotData::getRobotSubType()").c_str());
}

int OvQRobotData::getRobotWidth()
{
  return lockedCopy(myRobotWidth, "OvQRobotData::getRobotWidth()");
}

int OvQRobotData::getRobotLength()
{
  lock("OvQRobotData::getRobotLength()");
  int result = -1;
  if (myRobotLengthFront >= 0 && myRobotLengthRear >= 0)
    result = myRobotLengthFront + myRobotLengthRear;
  unlock("OvQRobotData::getRobotLength()");
  return result;
}

int OvQRobotData::getRobotLengthFront()
{
  return lockedCopy(myRobotLengthFront, "OvQRobotData::getRobotLengthFront()");
}

int OvQRobotData::getRobotLengthRear()
{
  return lockedCopy(myRobotLengthRear, "OvQRobotData::getRobotLengthRear()");
}

bool OvQRobotData::isHolonomic()
{
  return lockedCopy(myIsHolonomic, "OvQRobotData::isHolonomic()");
}

bool OvQRobotData::hasLatVelocity()
{
  return OvQRobotData::isHolonomic();
}

double OvQRobotData::getLowVoltage()
{
  return lockedCopy(myLowVoltage, "OvQRobotData::getLowVoltage()");
}

double OvQRobotData::getShutdownVoltage()
{
  return lockedCopy(myShutdownVoltage, "OvQRobotData::getShutdownVoltage()");
}

double OvQRobotData::getLowStateOfCharge()
{
  return lockedCopy(myLowStateOfCharge, "OvQRobotData::getLowStateOfCharge()");
}

double OvQRobotData::getShutdownStateOfCharge()
{
  return lockedCopy(myShutdownStateOfCharge, "OvQRobotData::getShutdownStateOfCharge()");
}

int OvQRobotData::getHighTemperature()
{
  lock("OvQRobotData::getHighTemperature()");
  int result = myHasTemperature ? myHighTemperature : NO_TEMPERATURE;
  unlock("OvQRobotData::getHighTemperature()");
  return result;
}

int OvQRobotData::getShutdownTemperature()
{
  lock("OvQRobotData::getShutdownTemperature()");
  int result = myHasTemperature ? myShutdownTemperature : NO_TEMPERATURE;
  unlock("OvQRobotData::getShutdownTemperature()");
  return result;
}

// ---- setters ----------------------------------------------------------------

void OvQRobotData::setStatus(const char *status)
{
  lock("OvQRobotData::setStatus()");
  storeText(myStatus, status);
  unlock("OvQRobotData::setStatus()");
  internalNotifyDataChanged();
}

void OvQRobotData::setMode(const char *mode)
{
  lock("OvQRobotData::setMode()");
  storeText(myMode, mode);
  unlock("OvQRobotData::setMode()");
  internalNotifyDataChanged();
}

void OvQRobotData::setVoltage(double voltage)
{
  lockedStore(&myVoltage, voltage, "OvQRobotData::setVoltage()");
  internalNotifyDataChanged();
}

void OvQRobotData::setStateOfCharge(double stateOfCharge)
{
  lockedStore(&myStateOfCharge, stateOfCharge, "OvQRobotData::setStateOfCharge()");
  internalNotifyDataChanged();
}

void OvQRobotData::setVel(int vel)
{
  lockedStore(&myVel, vel, "OvQRobotData::setVel()");
  internalNotifyDataChanged();
}

void OvQRobotData::setRotVel(int rotVel)
{
  lockedStore(&myRotVel, rotVel, "OvQRobotData::setRotVel()");
  internalNotifyDataChanged();
}

void OvQRobotData::setLatVel(int latVel)
{
  lockedStore(&myLatVel, latVel, "OvQRobotData::setLatVel()");
  internalNotifyDataChanged();
}

namespace {

/// Stores the value when it is not equal to the stored one (a NaN never is);
/// whether it did.
template <class T> bool storeNumber(T &stored, T value)
{
  if (stored == value)
    return false;
  stored = value;
  return true;
}

} // namespace

void OvQRobotData::setUpdateData(const char *status, const char *mode, int x, int y, double th,
                                 double voltage, double stateOfCharge, int vel, int rotVel,
                                 int latVel, int temperature)
{
  lock("OvQRobotData::setUpdateData()");
  bool changed = false;
  if (myPoints[0].x() != x || myPoints[0].y() != y) {
    myPoints[0] = QPoint(x, y);
    changed = true;
  }
  changed |= storeNumber(myTh, th);
  changed |= storeText(myStatus, status);
  changed |= storeText(myMode, mode);
  changed |= storeNumber(myVoltage, voltage);
  changed |= storeNumber(myStateOfCharge, stateOfCharge);
  changed |= storeNumber(myVel, vel);
  changed |= storeNumber(myRotVel, rotVel);
  changed |= storeNumber(myLatVel, latVel);
  changed |= storeNumber(myTemperature, temperature);
  unlock("OvQRobotData::setUpdateData()");
  if (changed)
    internalNotifyDataChanged();
}

void OvQRobotData::setUpdateNumbers(int x, int y, double th, double voltage,
                                    double stateOfCharge, int vel, int rotVel, int latVel,
                                    int temperature)
{
  lock("OvQRobotData::setUpdateNumbers()");
  bool changed = false;
  if (myPoints[0].x() != x || myPoints[0].y() != y) {
    myPoints[0] = QPoint(x, y);
    changed = true;
  }
  changed |= storeNumber(myTh, th);
  changed |= storeNumber(myVoltage, voltage);
  changed |= storeNumber(myStateOfCharge, stateOfCharge);
  changed |= storeNumber(myVel, vel);
  changed |= storeNumber(myRotVel, rotVel);
  changed |= storeNumber(myLatVel, latVel);
  changed |= storeNumber(myTemperature, temperature);
  unlock("OvQRobotData::setUpdateNumbers()");
  if (changed)
    internalNotifyDataChanged();
}

void OvQRobotData::setStatusAndMode(const char *status, const char *mode)
{
  lock("OvQRobotData::setStatusAndMode()");
  storeText(myStatus, status);
  storeText(myMode, mode);
  unlock("OvQRobotData::setStatusAndMode()");
  internalNotifyDataChanged();
}

void OvQRobotData::setPhysicalInfo(const char *robotType, const char *robotSubType, int width,
                                   int lengthFront, int lengthRear, bool isHolonomic)
{
  lock("OvQRobotData::setPhysicalInfo()");
  storeText(myRobotType, robotType);
  storeText(myRobotSubType, robotSubType);
  myRobotWidth = width;
  myRobotLengthFront = lengthFront;
  myRobotLengthRear = lengthRear;
  myIsHolonomic = isHolonomic;
  unlock("OvQRobotData::setPhysicalInfo()");
  internalNotifyDataChanged();
}

void OvQRobotData::setVoltageThresholds(double lowVoltage, double shutdownVoltage)
{
  // Written so that a NaN fails the test as well.
  if (!OVQ_ASSERT((lowVoltage >= 0) && (shutdownVoltage >= 0)))
    return;
  lock("OvQRobotData::setVoltageThresholds()");
  myLowVoltage = lowVoltage;
  myShutdownVoltage = shutdownVoltage;
  unlock("OvQRobotData::setVoltageThresholds()");
  internalNotifyDataChanged();
}

void OvQRobotData::setStateOfChargeThresholds(double lowStateOfCharge,
                                              double shutdownStateOfCharge)
{
  if (!OVQ_ASSERT((lowStateOfCharge >= 0) && (shutdownStateOfCharge >= 0)))
    return;
  lock("OvQRobotData::setStateOfChargeThresholds()");
  myLowStateOfCharge = lowStateOfCharge;
  myShutdownStateOfCharge = shutdownStateOfCharge;
  unlock("OvQRobotData::setStateOfChargeThresholds()");
  internalNotifyDataChanged();
}

void OvQRobotData::setHasTemperature(bool hasTemperature)
{
  lockedStore(&myHasTemperature, hasTemperature, "OvQRobotData::setHasTemperature()");
  internalNotifyDataChanged();
}

void OvQRobotData::setTemperatureThresholds(int highTemperature, int shutdownTemperature)
{
  lock("OvQRobotData::setTemperatureThresholds()");
  myHighTemperature = highTemperature;
  myShutdownTemperature = shutdownTemperature;
  unlock("OvQRobotData::setTemperatureThresholds()");
  internalNotifyDataChanged();
}

void OvQRobotData::setUsesStateOfCharge(bool usesStateOfCharge)
{
  lock("OvQRobotData::setUsesStateOfCharge()");
  myVoltageType = usesStateOfCharge ? STATE_OF_CHARGE : VOLTAGE;
  unlock("OvQRobotData::setUsesStateOfCharge()");
  internalNotifyDataChanged();
}
