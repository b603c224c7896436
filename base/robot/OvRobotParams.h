#ifndef OVROBOTPARAMS_H
#define OVROBOTPARAMS_H

#include <list>
#include <map>
#include <vector>

#include "OvArgumentBuilder.h"
#include "OvConfig.h"
#include "OvFunctor.h"

/// The parameter set of one robot model: shape, absolute speed limits,
/// conversion factors between controller units and millimetres, degrees and
/// radians, accessories, movement limits for the controller, and the position
/// of every sonar, IR and ranging-IR unit.
///
/// The set is a configuration: the constructor fills in the generic defaults,
/// a model class overrides some of them and enters its units, and parameter
/// files read on top replace single values. A unit line in a file ("SonarUnit
/// 0 69 136 90") replaces only the unit it names; the counts (SonarNum,
/// IRNum, RangingIRNum) are plain values, not derived from the unit tables.
///
///   OvRobotParams params;
///   params.parseFile("params/mymodel.p");
///   for (int i = 0; i < params.getSonarNum(); ++i)
///     table.setSonar(i, params.getSonarX(i), params.getSonarY(i), params.getSonarTh(i));
///
/// No lock: the set is filled while the robot connects and only read after.
/// Its functors are bound to the object, so it cannot be copied.
class OvRobotParams : public OvConfig
{
public:
  /// Size of every text parameter's buffer; a text is at most one less.
  static constexpr size_t TEXT_SIZE = 1024;
  OvRobotParams();
  ~OvRobotParams() override;
  OvRobotParams(const OvRobotParams &) = delete;
  OvRobotParams &operator=(const OvRobotParams &) = delete;

  /// True when stem can name a file of the parameter directory and nothing
  /// else: not empty, no separator ('/' or '\'), no leading dot (".", ".."
  /// and hidden names) and no control character. Blanks, dots inside and
  /// any other character are fine.
  static bool isSafeFileStem(const char *stem);
  /// Why isSafeFileStem refuses stem, for a log line; empty when it does not.
  static const char *whyNotFileStem(const char *stem);

  // General settings
  const char *getClass() const { return myClass; }
  const char *getSubclass() const { return mySubclass; }
  double getRobotRadius() const { return myRobotRadius; }
  double getRobotDiagonal() const { return myRobotDiagonal; }
  double getRobotWidth() const { return myRobotWidth; }
  double getRobotLength() const { return myRobotLength; }
  double getRobotLengthFront() const { return myRobotLengthFront; }
  double getRobotLengthRear() const { return myRobotLengthRear; }
  bool getHolonomic() const { return myHolonomic; }
  int getMaxRVelocity() const { return myAbsoluteMaxRVelocity; }
  int getMaxVelocity() const { return myAbsoluteMaxVelocity; }
  int getMaxLatVelocity() const { return myAbsoluteMaxLatVelocity; }
  bool getHasMoveCommand() const { return myHaveMoveCommand; }
  bool getRequestIOPackets() const { return myRequestIOPackets; }
  bool getRequestEncoderPackets() const { return myRequestEncoderPackets; }
  int getSwitchToBaudRate() const { return mySwitchToBaudRate; }

  // Conversion factors
  double getAngleConvFactor() const { return myAngleConvFactor; }
  double getDistConvFactor() const { return myDistConvFactor; }
  double getVelConvFactor() const { return myVelConvFactor; }
  double getRangeConvFactor() const { return myRangeConvFactor; }
  double getDiffConvFactor() const { return myDiffConvFactor; }
  double getVel2Divisor() const { return myVel2Divisor; }
  double getGyroScaler() const { return myGyroScaler; }

  // Accessories
  bool getTableSensingIR() const { return myTableSensingIR; }
  bool getNewTableSensingIR() const { return myNewTableSensingIR; }
  bool getFrontBumpers() const { return myFrontBumpers; }
  int getNumFrontBumpers() const { return myNumFrontBumpers; }
  bool getRearBumpers() const { return myRearBumpers; }
  int getNumRearBumpers() const { return myNumRearBumpers; }

  // Sonar, IR and ranging-IR counts
  int getSonarNum() const { return mySonarNum; }
  int getIRNum() const { return myIRNum; }
  int getRangingIRNum() const { return myRangingIRNum; }

  // Lasers
  bool getLaserPossessed() const { return myLaserPossessed; }
  const char *getLaserPort() const { return myLaserPort; }
  bool getLaserFlipped() const { return myLaserFlipped; }
  bool getLaserPowerControlled() const { return myLaserPowerControlled; }
  int getLaserX() const { return myLaserX; }
  int getLaserY() const { return myLaserY; }
  double getLaserTh() const { return myLaserTh; }
  int getLaserZ() const { return myLaserZ; }
  const char *getLaserIgnore() const { return myLaserIgnore; }
  bool getLaser2Possessed() const { return myLaser2Possessed; }
  const char *getLaser2Port() const { return myLaser2Port; }
  bool getLaser2Flipped() const { return myLaser2Flipped; }
  bool getLaser2PowerControlled() const { return myLaser2PowerControlled; }
  int getLaser2X() const { return myLaser2X; }
  int getLaser2Y() const { return myLaser2Y; }
  double getLaser2Th() const { return myLaser2Th; }
  int getLaser2Z() const { return myLaser2Z; }
  const char *getLaser2Ignore() const { return myLaser2Ignore; }

  // Movement control
  bool getSettableVelMaxes() const { return mySettableVelMaxes; }
  int getTransVelMax() const { return myTransVelMax; }
  int getRotVelMax() const { return myRotVelMax; }
  bool getSettableAccsDecs() const { return mySettableAccsDecs; }
  int getTransAccel() const { return myTransAccel; }
  int getTransDecel() const { return myTransDecel; }
  int getRotAccel() const { return myRotAccel; }
  int getRotDecel() const { return myRotDecel; }
  bool getHasLatVel() const { return myHasLatVel; }
  int getLatVelMax() const { return myLatVelMax; }
  int getLatAccel() const { return myLatAccel; }
  int getLatDecel() const { return myLatDecel; }

  // GPS
  bool getGPSPossessed() const { return myGPSPossessed; }
  int getGPSPX() const { return myGPSPX; }
  int getGPSPY() const { return myGPSPY; }
  const char *getGPSType() const { return myGPSType; }
  const char *getGPSPort() const { return myGPSPort; }
  int getGPSBaud() const { return myGPSBaud; }

  /// x, y and disc heading of a sonar unit; 0 when the unit or value is not
  /// in the table. Never adds an entry.
  int getSonarX(int number) const { return lookUp(mySonarUnits, number, 0); }
  int getSonarY(int number) const { return lookUp(mySonarUnits, number, 1); }
  int getSonarTh(int number) const { return lookUp(mySonarUnits, number, 2); }

  /// Reads the words after "SonarUnit": number, x, y, heading. A line that
  /// is not exactly those four integers is logged and changes nothing.
  bool parseSonarUnit(OvArgumentBuilder *builder);
  /// Reads the words after "IRUnit": number, type, persistence, x, y.
  bool parseIRUnit(OvArgumentBuilder *builder);
  /// Reads the words after "RangingIRUnit": number, x, y, th, tilt.
  bool parseRangingIRUnit(OvArgumentBuilder *builder);
  /// One line per unit, in ascending unit number, in the word order of the
  /// matching parse call. Each call rebuilds the list, so it holds the
  /// current units exactly once; the list and its lines stay owned by the
  /// set and are valid until the next call or the set's destruction.
  const std::list<OvArgumentBuilder *> *getSonarUnits();
  const std::list<OvArgumentBuilder *> *getIRUnits();
  const std::list<OvArgumentBuilder *> *getRangingIRUnits();

  /// One sonar's mounting: x and y (mm) and heading (degrees).
  struct SonarPosition
  {
    int x;
    int y;
    int th;
  };
  /// Sonar units in rising unit number.
  typedef std::vector<SonarPosition> SonarGroup;

  /// Store a unit's values, replacing earlier values of that number.
  void setSonarUnit(int number, int x, int y, int th);
  /// Stores the group's units as units firstUnit, firstUnit + 1, ...; only
  /// the first count of them when count is not negative.
  void setSonarGroup(int firstUnit, const SonarGroup &group, int count = -1);
  void setIRUnit(int number, int type, int cycles, int x, int y);
  void setRangingIRUnit(int number, int x, int y, int th, int tilt);

  /// Writes the whole set as "<Subclass>.p" in the "params/" directory under
  /// the library directory. A subclass that is not a safe file stem (see
  /// isSafeFileStem) is refused with a log line, writing nothing.
  bool writeParamFile();

protected:
  typedef std::map<int, std::map<int, int>> UnitTable;
  typedef std::list<OvArgumentBuilder *> LineList;

  static int lookUp(const UnitTable &table, int number, int index);
  static int valueOf(const std::map<int, int> &unit, int index);
  static void clearLines(LineList *lines);
  /// Checks the word count and that every word is an integer; logs and
  /// returns false otherwise.
  static bool checkUnitLine(OvArgumentBuilder *builder, unsigned int words,
                            const char *name);
  void addParams();

  char myClass[TEXT_SIZE];
  char mySubclass[TEXT_SIZE];
  double myRobotRadius;
  double myRobotDiagonal;
  double myRobotWidth;
  double myRobotLength;
  double myRobotLengthFront;
  double myRobotLengthRear;
  bool myHolonomic;
  int myAbsoluteMaxRVelocity;
  int myAbsoluteMaxVelocity;
  bool myHaveMoveCommand;
  bool myRequestIOPackets;
  bool myRequestEncoderPackets;
  int mySwitchToBaudRate;

  double myAngleConvFactor;
  double myDistConvFactor;
  double myVelConvFactor;
  double myRangeConvFactor;
  double myDiffConvFactor;
  double myVel2Divisor;
  double myGyroScaler;

  bool myTableSensingIR;
  bool myNewTableSensingIR;
  bool myFrontBumpers;
  int myNumFrontBumpers;
  bool myRearBumpers;
  int myNumRearBumpers;

  bool myLaserPossessed;
  char myLaserPort[TEXT_SIZE];
  bool myLaserFlipped;
  bool myLaserPowerControlled;
  int myLaserX;
  int myLaserY;
  double myLaserTh;
  int myLaserZ;
  char myLaserIgnore[TEXT_SIZE];

  bool myLaser2Possessed;
  char myLaser2Port[TEXT_SIZE];
  bool myLaser2Flipped;
  bool myLaser2PowerControlled;
  int myLaser2X;
  int myLaser2Y;
  double myLaser2Th;
  int myLaser2Z;
  char myLaser2Ignore[TEXT_SIZE];

  bool mySettableVelMaxes;
  int myTransVelMax;
  int myRotVelMax;
  bool mySettableAccsDecs;
  int myTransAccel;
  int myTransDecel;
  int myRotAccel;
  int myRotDecel;
  bool myHasLatVel;
  int myLatVelMax;
  int myLatAccel;
  int myLatDecel;

  int myAbsoluteMaxLatVelocity;

  int mySonarNum;
  UnitTable mySonarUnits;
  LineList mySonarUnitLines;
  OvRetFunctorC<const LineList *, OvRobotParams> mySonarUnitGetFunctor;
  OvRetFunctor1C<bool, OvRobotParams, OvArgumentBuilder *> mySonarUnitSetFunctor;

  int myIRNum;
  UnitTable myIRUnits;
  LineList myIRUnitLines;
  OvRetFunctorC<const LineList *, OvRobotParams> myIRUnitGetFunctor;
  OvRetFunctor1C<bool, OvRobotParams, OvArgumentBuilder *> myIRUnitSetFunctor;

  bool myGPSPossessed;
  int myGPSPX;
  int myGPSPY;
  char myGPSPort[TEXT_SIZE];
  char myGPSType[TEXT_SIZE];
  int myGPSBaud;

  int myRangingIRNum;
  UnitTable myRangingIRUnits;
  LineList myRangingIRUnitLines;
  OvRetFunctorC<const LineList *, OvRobotParams> myRangingIRUnitGetFunctor;
  OvRetFunctor1C<bool, OvRobotParams, OvArgumentBuilder *> myRangingIRUnitSetFunctor;
};

#endif // OVROBOTPARAMS_H
