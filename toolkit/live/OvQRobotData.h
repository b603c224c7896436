#ifndef OVQROBOTDATA_H
#define OVQROBOTDATA_H

#include "OvQPoseData.h"

#include <QRecursiveMutex>
#include <QString>

#include <string>

class OvQRobotProducer;

/// The live state of one robot as its server reports it: the pose on the
/// map (that of the pose base), status and mode texts, the battery as a
/// voltage or a state of charge, the three velocities, the temperature, the
/// robot's size and kind, and the battery and temperature thresholds.
///
/// The robot producer writes it from a connection's loop thread at the
/// update rate of the robot, so it has a lock of its own; readers copy under
/// that lock on the GUI thread. While nobody is connected to dataChanged()
/// its signals are blocked and its notices dropped.
class OvQRobotData : public OvQPoseData
{
  Q_OBJECT

public:
  /// Which battery value the server reports.
  enum VoltageType
  {
    /// A voltage in volts.
    VOLTAGE = 0,
    /// A state of charge in percent.
    STATE_OF_CHARGE = 1
  };

  /// Temperature answer of a robot that does not report one.
  static constexpr int NO_TEMPERATURE = -128;

  /// The producer is not owned.
  OvQRobotData(int robotId, OvQRobotProducer *producer);
  ~OvQRobotData() override;

  QRecursiveMutex *getMutex() override;
  /// A copy without a producer, filled while its signals are blocked.
  OvQRobotData *clone() override;
  using OvQPoseData::copyDataTo;
  /// The pose and every robot value; the target must be a robot data.
  void copyDataTo(OvQPoseData *target) override;
  /// Forgets the typed producer too, so that getRobotProducer() never
  /// answers a producer that has stopped.
  void clearProducer() override;

  OvQRobotProducer *getRobotProducer();

  virtual QString getStatus();
  virtual QString getMode();
  /// Any of the pointers may be null; the three are read under one lock.
  virtual void getPose(int *x, int *y, double *th);
  virtual VoltageType getVoltageType();
  virtual double getVoltage();
  virtual double getStateOfCharge();
  virtual int getVel();
  virtual int getRotVel();
  virtual int getLatVel();
  virtual bool hasTemperature();
  /// NO_TEMPERATURE while the robot reports none.
  virtual int getTemperature();
  virtual QString getRobotType();
  virtual QString getRobotSubType();
  /// Millimetres; -1 when unknown.
  virtual int getRobotWidth();
  /// Front and rear length together; -1 when either is unknown.
  virtual int getRobotLength();
  virtual int getRobotLengthFront();
  virtual int getRobotLengthRear();
  /// Whether the robot can move sideways.
  virtual bool isHolonomic();
  /// The same flag, as the drive modes ask for it.
  virtual bool hasLatVelocity();
  virtual double getLowVoltage();
  virtual double getShutdownVoltage();
  virtual double getLowStateOfCharge();
  virtual double getShutdownStateOfCharge();
  /// NO_TEMPERATURE while the robot reports none.
  virtual int getHighTemperature();
  /// NO_TEMPERATURE while the robot reports none.
  virtual int getShutdownTemperature();

  // These setters notify whether or not the value changed. A null text is
  // stored as the empty text.
  virtual void setStatus(const char *status);
  virtual void setMode(const char *mode);
  virtual void setVoltage(double voltage);
  virtual void setStateOfCharge(double stateOfCharge);
  virtual void setVel(int vel);
  virtual void setRotVel(int rotVel);
  virtual void setLatVel(int latVel);

  /// The values of one update packet: one lock, and a notice only when
  /// something changed. The voltage type, physical information and
  /// thresholds stay as they are.
  virtual void setUpdateData(const char *status, const char *mode, int x, int y, double th,
                             double voltage, double stateOfCharge, int vel, int rotVel, int latVel,
                             int temperature);
  /// The same without the two texts.
  virtual void setUpdateNumbers(int x, int y, double th, double voltage, double stateOfCharge,
                                int vel, int rotVel, int latVel, int temperature);
  virtual void setStatusAndMode(const char *status, const char *mode);
  virtual void setPhysicalInfo(const char *robotType, const char *robotSubType, int width,
                               int lengthFront, int lengthRear, bool isHolonomic);
  /// Refused when either is negative or not a number.
  virtual void setVoltageThresholds(double lowVoltage, double shutdownVoltage);
  /// Refused when either is negative or not a number.
  virtual void setStateOfChargeThresholds(double lowStateOfCharge,
                                          double shutdownStateOfCharge);
  virtual void setHasTemperature(bool hasTemperature);
  virtual void setTemperatureThresholds(int highTemperature, int shutdownTemperature);
  virtual void setUsesStateOfCharge(bool usesStateOfCharge);

protected:
  /// Stores a text that may be null; whether it differed. Under the lock.
  static bool storeText(std::string &stored, const char *text);

  OvQRobotProducer *myRobotProducer;
  // Everything below is guarded by myMutex.
  std::string myStatus;
  std::string myMode;
  VoltageType myVoltageType;
  double myVoltage;
  double myStateOfCharge;
  int myVel;
  int myRotVel;
  int myLatVel;
  std::string myRobotType;
  std::string myRobotSubType;
  int myRobotWidth;
  int myRobotLengthFront;
  int myRobotLengthRear;
  bool myIsHolonomic;
  double myLowVoltage;
  double myShutdownVoltage;
  double myLowStateOfCharge;
  double myShutdownStateOfCharge;
  bool myHasTemperature;
  int myTemperature;
  int myShutdownTemperature;
  int myHighTemperature;
  QRecursiveMutex myMutex;
};

#endif // OVQROBOTDATA_H
