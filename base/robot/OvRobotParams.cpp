/*
 * Fills a robot's parameter set with generic defaults and ties its fields to named configuration
 * entries, so that the base class can read and write them through pointers. Scalars and texts are
 * bound directly to member fields, while sonar, IR and ranging-IR units go through functors. On
 * reading, a parse method checks the words of one line and a setter stores them in a map from unit
 * number to numbered value slots. On writing, a get method turns that map back into lines in the
 * same word order. Setters, getters and line builders share the slot numbers, so these must change
 * together.
 */
#include "OvRobotParams.h"

#include <climits>
#include <cstring>
#include <limits>
#include <string>

#include "Orvo.h"
#include "OvConfigArg.h"
#include "OvLog.h"
#include "OvPriority.h"
#include "OvUtil.h"

namespace {

// The lowest double is minus infinity here because numeric_limits<double>::min() is the smallest
// positive value, which as a lower limit would shut out zero and negatives.
const double NO_MIN = -std::numeric_limits<double>::infinity();
const double NO_MAX = std::numeric_limits<double>::infinity();

// The buffer must hold TEXT_SIZE bytes, since its real size is not passed and strncpy fills the
// unused remainder with zeros. Longer text is cut to 1023 characters.
void setText(char *buffer, const char *text)
{
  strncpy(buffer, text, OvRobotParams::TEXT_SIZE - 1);
  // strncpy writes no terminator when the text has 1023 characters or more, so the last byte is
  // set by hand.
  buffer[OvRobotParams::TEXT_SIZE - 1] = '\0';
}

} // namespace

// The functors are bound to this object in the initialiser list, so they exist before addParams
// hands out their addresses. Values set here are what the getters return until a model class or a
// file replaces them.
OvRobotParams::OvRobotParams()
    // No base directory, no blank lines between parameters, bounds honoured,
    // a bad section does not fail a read, undeclared sections are kept.
    : OvConfig(nullptr, true, false, false, true),
      mySonarUnitGetFunctor(this, &OvRobotParams::getSonarUnits),
      mySonarUnitSetFunctor(this, &OvRobotParams::parseSonarUnit),
      myIRUnitGetFunctor(this, &OvRobotParams::getIRUnits),
      myIRUnitSetFunctor(this, &OvRobotParams::parseIRUnit),
      myRangingIRUnitGetFunctor(this, &OvRobotParams::getRangingIRUnits),
      myRangingIRUnitSetFunctor(this, &OvRobotParams::parseRangingIRUnit)
{
  setText(myClass, "Tarsel");
  setText(mySubclass, "");
  myRobotRadius = 250;
  myRobotDiagonal = 120;
  myRobotWidth = 400;
  myRobotLength = 500;
  // Zero means "not given" for both partial lengths. The getters return it unchanged, so a caller
  // that needs half of RobotLength must allow for 0.
  myRobotLengthFront = 0;
  myRobotLengthRear = 0;
  myHolonomic = true;
  myAbsoluteMaxRVelocity = 0;
  myAbsoluteMaxVelocity = 0;
  myHaveMoveCommand = true;
  myRequestIOPackets = false;
  myRequestEncoderPackets = false;
  mySwitchToBaudRate = 38400;

  // Rounded from 2 * pi / 4096: a full turn of 4096 units times 0.001534 gives about 6.2833
  // radians.
  myAngleConvFactor = 0.001534;
  myDistConvFactor = 1;
  myVelConvFactor = 1;
  myRangeConvFactor = 1;
  // Every model sets its own; the generic set starts from a defined value.
  myDiffConvFactor = 0;
  myVel2Divisor = 20;
  myGyroScaler = 1.626;

  myTableSensingIR = false;
  myNewTableSensingIR = false;
  myFrontBumpers = false;
  // The count is independent of the flag above: it reads 5 even while myFrontBumpers is false, so
  // check the flag first. The rear pair works the same way.
  myNumFrontBumpers = 5;
  myRearBumpers = false;
  myNumRearBumpers = 5;

  myLaserPossessed = false;
  setText(myLaserPort, "COM3");
  myLaserFlipped = false;
  myLaserPowerControlled = true;
  myLaserX = 0;
  myLaserY = 0;
  myLaserTh = 0;
  myLaserZ = 0;
  setText(myLaserIgnore, "");

  myLaser2Possessed = false;
  setText(myLaser2Port, "COM4");
  myLaser2Flipped = false;
  myLaser2PowerControlled = true;
  myLaser2X = 0;
  myLaser2Y = 0;
  myLaser2Th = 0;
  myLaser2Z = 0;
  setText(myLaser2Ignore, "");

  mySettableVelMaxes = true;
  myTransVelMax = 0;
  myRotVelMax = 0;
  mySettableAccsDecs = true;
  myTransAccel = 0;
  myTransDecel = 0;
  myRotAccel = 0;
  myRotDecel = 0;
  myHasLatVel = false;
  myLatVelMax = 0;
  myLatAccel = 0;
  myLatDecel = 0;

  myAbsoluteMaxLatVelocity = 0;
  // Storing units does not raise these counts. After setSonarUnit(0, ...) alone, getSonarNum()
  // still returns 0 and a loop up to it visits nothing, so a model has to set both.
  mySonarNum = 0;
  myIRNum = 0;
  myRangingIRNum = 0;

  myGPSPossessed = false;
  myGPSPX = 0;
  myGPSPY = 0;
  setText(myGPSType, "standard");
  setText(myGPSPort, "COM2");
  myGPSBaud = 9600;

  mySonarUnits.clear();
  myIRUnits.clear();
  myRangingIRUnits.clear();

  // Comes last so that each field whose address is registered already holds a defined value.
  addParams();
}

// The line lists hold raw pointers, and destroying a std::list does not delete what its pointers
// refer to. Lists obtained from the get methods end here too.
OvRobotParams::~OvRobotParams()
{
  clearLines(&myRangingIRUnitLines);
  clearLines(&myIRUnitLines);
  clearLines(&mySonarUnitLines);
}

// Registers each parameter with its keyword, the address of its field, a help text, a section and
// a priority level. The keyword is what a parameter file uses, so renaming one breaks the match
// with existing files. A new field needs an entry here as well as a default in the constructor,
// which must be set before this runs.
void OvRobotParams::addParams()
{
  const int basic = OvPriority::LEVEL_BASIC;
  const int intermediate = OvPriority::LEVEL_INTERMEDIATE;
  const int advanced = OvPriority::LEVEL_ADVANCED;

  addComment("Robot parameter file", "", intermediate);

  // This variable is reassigned before each group, and an entry goes to the section it names at
  // that moment. Moving an entry across a reassignment therefore moves it to another section.
  const char *section = "General settings";
  // The array decays to a pointer in the call, so its capacity has to be passed along and must
  // equal the declared size of the field.
  addParam(OvConfigArg("Class", myClass, "general type of robot", TEXT_SIZE), section, advanced);
  addParam(OvConfigArg("Subclass", mySubclass, "specific type of robot", TEXT_SIZE), section,
           advanced);
  // Infinite limits leave no finite value out of range, so zero and negative sizes are not
  // filtered by them. The integer entries get the same effect from INT_MIN and INT_MAX.
  addParam(OvConfigArg("RobotRadius", &myRobotRadius, "radius in mm", NO_MIN, NO_MAX), section,
           intermediate);
  addParam(OvConfigArg("RobotDiagonal", &myRobotDiagonal, "half-height to diagonal of octagon",
                       NO_MIN, NO_MAX),
           section, advanced);
  addParam(OvConfigArg("RobotWidth", &myRobotWidth, "width in mm", NO_MIN, NO_MAX), section,
           intermediate);
  addParam(OvConfigArg("RobotLength", &myRobotLength, "length in mm of the whole robot", NO_MIN,
                       NO_MAX),
           section, intermediate);
  addParam(OvConfigArg("RobotLengthFront", &myRobotLengthFront,
                       "length in mm to the front of the robot (if this is 0 (or non existant) "
                       "this value will be set to half of RobotLength)",
                       NO_MIN, NO_MAX),
           section, intermediate);
  addParam(OvConfigArg("RobotLengthRear", &myRobotLengthRear,
                       "length in mm to the rear of the robot (if this is 0 (or non existant) "
                       "this value will be set to half of RobotLength)",
                       NO_MIN, NO_MAX),
           section, intermediate);
  addParam(OvConfigArg("Holonomic", &myHolonomic, "turns in own radius"), section, advanced);
  addParam(OvConfigArg("MaxRVelocity", &myAbsoluteMaxRVelocity, "absolute maximum degrees / sec",
                       INT_MIN, INT_MAX),
           section, advanced);
  addParam(OvConfigArg("MaxVelocity", &myAbsoluteMaxVelocity, "absolute maximum mm / sec",
                       INT_MIN, INT_MAX),
           section, advanced);
  addParam(OvConfigArg("MaxLatVelocity", &myAbsoluteMaxLatVelocity,
                       "absolute lateral maximum mm / sec", INT_MIN, INT_MAX),
           section, advanced);
  addParam(OvConfigArg("HasMoveCommand", &myHaveMoveCommand, "has built in move command"),
           section, advanced);
  addParam(OvConfigArg("RequestIOPackets", &myRequestIOPackets,
                       "automatically request IO packets"),
           section, intermediate);
  addParam(OvConfigArg("RequestEncoderPackets", &myRequestEncoderPackets,
                       "automatically request encoder packets"),
           section, intermediate);
  addParam(OvConfigArg("SwitchToBaudRate", &mySwitchToBaudRate,
                       "switch to this baud if non-0 and supported on robot", INT_MIN, INT_MAX),
           section, basic);

  section = "Conversion factors";
  addParam(OvConfigArg("AngleConvFactor", &myAngleConvFactor,
                       "radians per angular unit (2PI/4096)", NO_MIN, NO_MAX),
           section, advanced);
  addParam(OvConfigArg("DistConvFactor", &myDistConvFactor, "multiplier to mm from robot units",
                       NO_MIN, NO_MAX),
           section, basic);
  addParam(OvConfigArg("VelConvFactor", &myVelConvFactor,
                       "multiplier to mm/sec from robot units", NO_MIN, NO_MAX),
           section, intermediate);
  addParam(OvConfigArg("RangeConvFactor", &myRangeConvFactor,
                       "multiplier to mm from sonar units", NO_MIN, NO_MAX),
           section, advanced);
  addParam(OvConfigArg("DiffConvFactor", &myDiffConvFactor,
                       "ratio of angular velocity to wheel velocity (unused in newer firmware "
                       "that calculates and returns this)",
                       NO_MIN, NO_MAX),
           section, advanced);
  addParam(OvConfigArg("Vel2Divisor", &myVel2Divisor, "divisor for VEL2 commands", NO_MIN,
                       NO_MAX),
           section, advanced);
  addParam(OvConfigArg("GyroScaler", &myGyroScaler, "Scaling factor for gyro readings", NO_MIN,
                       NO_MAX),
           section, basic);

  section = "Accessories the robot has";
  addParam(OvConfigArg("TableSensingIR", &myTableSensingIR,
                       "if robot has upwards facing table sensing IR"),
           section, advanced);
  addParam(OvConfigArg("NewTableSensingIR", &myNewTableSensingIR,
                       "if table sensing IR are sent in IO packet"),
           section, advanced);
  addParam(OvConfigArg("FrontBumpers", &myFrontBumpers, "if robot has a front bump ring"),
           section, basic);
  addParam(OvConfigArg("NumFrontBumpers", &myNumFrontBumpers,
                       "number of front bumpers on the robot", INT_MIN, INT_MAX),
           section, advanced);
  addParam(OvConfigArg("RearBumpers", &myRearBumpers, "if the robot has a rear bump ring"),
           section, basic);
  addParam(OvConfigArg("NumRearBumpers", &myNumRearBumpers,
                       "number of rear bumpers on the robot", INT_MIN, INT_MAX),
           section, advanced);

  section = "Sonar parameters";
  addParam(OvConfigArg("SonarNum", &mySonarNum, "number of sonar on the robot", INT_MIN,
                       INT_MAX),
           section, intermediate);
  // Units have no single field to point at, so the entry carries two functors: one takes the words
  // of a line and stores a unit, the other supplies the lines for all stored units. The keyword
  // can thus occur once per unit.
  addParam(OvConfigArg("SonarUnit", &mySonarUnitSetFunctor, &mySonarUnitGetFunctor,
                       "SonarUnit <sonarNumber> <x position, mm> <y position, mm> <heading of "
                       "disc, degrees>"),
           section, advanced);

  section = "IR parameters";
  addParam(OvConfigArg("IRNum", &myIRNum, "number of IRs on the robot", INT_MIN, INT_MAX),
           section, intermediate);
  addParam(OvConfigArg("IRUnit", &myIRUnitSetFunctor, &myIRUnitGetFunctor,
                       "IRUnit <IR Number> <IR Type> <Persistance, cycles> <x position, mm> <y "
                       "position, mm>"),
           section, advanced);

  section = "Ranging IR parameters";
  addParam(OvConfigArg("RangingIRNum", &myRangingIRNum, "number of Ranging IRs on the robot",
                       INT_MIN, INT_MAX),
           section, intermediate);
  addParam(OvConfigArg("RangingIRUnit", &myRangingIRUnitSetFunctor, &myRangingIRUnitGetFunctor,
                       "RangingIRUnit <Ranging IR Number> <x position, mm> <y position, mm> "
                       "<th> <tilt>"),
           section, advanced);

  section = "Laser parameters";
  addParam(OvConfigArg("LaserPossessed", &myLaserPossessed, "if there is a laser on the robot"),
           section, basic);
  addParam(OvConfigArg("LaserPort", myLaserPort, "port the laser is on", TEXT_SIZE), section,
           intermediate);
  addParam(OvConfigArg("LaserFlipped", &myLaserFlipped, "if the laser is upside-down or not"),
           section, intermediate);
  addParam(OvConfigArg("LaserPowerControlled", &myLaserPowerControlled,
                       "if the power to the laser is controlled by serial"),
           section, advanced);
  addParam(OvConfigArg("LaserX", &myLaserX, "x location of laser, mm", INT_MIN, INT_MAX),
           section, intermediate);
  addParam(OvConfigArg("LaserY", &myLaserY, "y location of laser, mm", INT_MIN, INT_MAX),
           section, intermediate);
  addParam(OvConfigArg("LaserTh", &myLaserTh, "rotation of laser, deg", NO_MIN, NO_MAX), section,
           intermediate);
  addParam(OvConfigArg("LaserZ", &myLaserZ,
                       "height of the laser off the ground, mm (0 means unknown)", INT_MIN,
                       INT_MAX),
           section, intermediate);
  // Kept as one text, such as "90 180", and returned unparsed by getLaserIgnore(); splitting it
  // into degrees is left to the caller. The whole list has to fit in 1023 characters.
  addParam(OvConfigArg("LaserIgnore", myLaserIgnore,
                       "Readings within a degree of the listed degrees (separated by a space) "
                       "will be ignored",
                       TEXT_SIZE),
           section, intermediate);

  section = "Second laser parameters";
  addParam(OvConfigArg("Laser2Possessed", &myLaser2Possessed, "if there is a laser on the robot"),
           section, basic);
  addParam(OvConfigArg("Laser2Port", myLaser2Port, "port the laser is on", TEXT_SIZE), section,
           intermediate);
  addParam(OvConfigArg("Laser2Flipped", &myLaser2Flipped, "if the laser is upside-down or not"),
           section, intermediate);
  addParam(OvConfigArg("Laser2PowerControlled", &myLaser2PowerControlled,
                       "if the power to the laser is controlled by serial"),
           section, advanced);
  addParam(OvConfigArg("Laser2X", &myLaser2X, "x location of laser, mm", INT_MIN, INT_MAX),
           section, intermediate);
  addParam(OvConfigArg("Laser2Y", &myLaser2Y, "y location of laser, mm", INT_MIN, INT_MAX),
           section, intermediate);
  addParam(OvConfigArg("Laser2Th", &myLaser2Th, "rotation of laser, deg", NO_MIN, NO_MAX),
           section, intermediate);
  addParam(OvConfigArg("Laser2Z", &myLaser2Z,
                       "height of the laser off the ground, in mm (0 means uknown)", INT_MIN,
                       INT_MAX),
           section, intermediate);
  addParam(OvConfigArg("Laser2Ignore", myLaser2Ignore,
                       "Readings within a degree of the listed degrees (separated by a space) "
                       "will be ignored",
                       TEXT_SIZE),
           section, intermediate);

  section = "Movement control parameters";
  // The limits and accelerations below default to 0 in the constructor, so a set that nobody
  // overrides leaves these choices to the robot's flash.
  setSectionComment(section, "if these are 0 the parameters from robot flash will be used, "
                             "otherwise these values will be used");
  addParam(OvConfigArg("SettableVelMaxes", &mySettableVelMaxes,
                       "if TransVelMax and RotVelMax can be set"),
           section, advanced);
  addParam(OvConfigArg("TransVelMax", &myTransVelMax,
                       "maximum desired translational velocity for the robot", INT_MIN, INT_MAX),
           section, basic);
  addParam(OvConfigArg("RotVelMax", &myRotVelMax,
                       "maximum desired rotational velocity for the robot", INT_MIN, INT_MAX),
           section, basic);
  addParam(OvConfigArg("SettableAccsDecs", &mySettableAccsDecs,
                       "if the accel and decel parameters can be set"),
           section, advanced);
  addParam(OvConfigArg("TransAccel", &myTransAccel, "translational acceleration", INT_MIN,
                       INT_MAX),
           section, basic);
  addParam(OvConfigArg("TransDecel", &myTransDecel, "translational deceleration", INT_MIN,
                       INT_MAX),
           section, basic);
  addParam(OvConfigArg("RotAccel", &myRotAccel, "rotational acceleration", INT_MIN, INT_MAX),
           section, intermediate);
  addParam(OvConfigArg("RotDecel", &myRotDecel, "rotational deceleration", INT_MIN, INT_MAX),
           section, basic);
  addParam(OvConfigArg("HasLatVel", &myHasLatVel, "if the robot has lateral velocity"), section,
           advanced);
  addParam(OvConfigArg("LatVelMax", &myLatVelMax,
                       "maximum desired lateral velocity for the robot", INT_MIN, INT_MAX),
           section, basic);
  addParam(OvConfigArg("LatAccel", &myLatAccel, "lateral acceleration", INT_MIN, INT_MAX),
           section, basic);
  addParam(OvConfigArg("LatDecel", &myLatDecel, "lateral deceleration", INT_MIN, INT_MAX),
           section, basic);

  section = "GPS parameters";
  addParam(OvConfigArg("GPSPossessed", &myGPSPossessed, "if the robot has a gps"), section,
           advanced);
  addParam(OvConfigArg("GPSPX", &myGPSPX, "x location of gps receiver antenna on robot, mm",
                       INT_MIN, INT_MAX),
           section, intermediate);
  addParam(OvConfigArg("GPSPY", &myGPSPY, "y location of gps receiver antenna on robot, mm",
                       INT_MIN, INT_MAX),
           section, intermediate);
  addParam(OvConfigArg("GPSType", myGPSType, "type of gps receiver (trimble, novatel, standard)",
                       TEXT_SIZE),
           section, intermediate);
  addParam(OvConfigArg("GPSPort", myGPSPort, "port the gps is on", TEXT_SIZE), section,
           intermediate);
  addParam(OvConfigArg("GPSBaud", &myGPSBaud, "gps baud rate (9600, 19200, 38400, etc.)",
                       INT_MIN, INT_MAX),
           section, intermediate);
}

// Derived from the reason text, so the verdict and the logged explanation cannot disagree: an
// empty reason means the stem is accepted.
bool OvRobotParams::isSafeFileStem(const char *stem)
{
  return whyNotFileStem(stem)[0] == '\0';
}

// Returns the first reason that applies, so "../x" is reported for its leading dot and not for its
// separator. The results are string literals: the caller must not free them, and they stay valid
// for the whole run.
const char *OvRobotParams::whyNotFileStem(const char *stem)
{
  // The null test has to come first, because the later checks read through the pointer.
  if (stem == nullptr || stem[0] == '\0')
    return "it is empty";
  if (stem[0] == '.')
    return "it starts with a dot";
  for (const char *at = stem; *at != '\0'; ++at)
  {
    // Plain char may be signed. Byte 0xE9 would then be -23, fall below 0x20 and be refused as a
    // control character; as unsigned it is 233 and passes.
    const unsigned char c = static_cast<unsigned char>(*at);
    // Both separators are refused on every platform, so a name's acceptance does not depend on
    // where the program runs.
    if (c == '/' || c == '\\')
      return "it holds a path separator";
    if (c < 0x20 || c == 0x7F)
      return "it holds a control character";
  }
  return "";
}

// Uses find because operator[] cannot be called on a const map and would insert missing keys. A
// result of 0 can mean either a stored zero or a missing slot.
int OvRobotParams::valueOf(const std::map<int, int> &unit, int index)
{
  auto value = unit.find(index);
  return value == unit.end() ? 0 : value->second;
}

// Finds the unit first, then the slot within it. With unit 0 stored as 69, 136, 90, index 2 gives
// 90, while any index of an absent unit 7 gives 0. What an index means depends on the table passed
// in.
int OvRobotParams::lookUp(const UnitTable &table, int number, int index)
{
  auto unit = table.find(number);
  return unit == table.end() ? 0 : valueOf(unit->second, index);
}

// Deletes the builders before emptying the list, since clearing first would lose the only pointers
// to them. The list itself can be refilled afterwards.
void OvRobotParams::clearLines(LineList *lines)
{
  for (OvArgumentBuilder *line : *lines)
    delete line;
  lines->clear();
}

// Runs before a parse method stores anything, so a rejected line leaves the tables untouched. The
// count must match exactly: surplus words are refused just like missing ones. The name serves only
// the log message.
bool OvRobotParams::checkUnitLine(OvArgumentBuilder *builder, unsigned int words,
                                  const char *name)
{
  // The short circuit keeps a null builder from being dereferenced.
  bool isOk = builder != nullptr && builder->getArgc() == words;
  // Having isOk in the condition skips the loop when the count is wrong and stops it at the first
  // word that is not an integer.
  for (unsigned int i = 0; isOk && i < words; ++i)
    isOk = builder->isArgInt(i);
  if (!isOk)
    OvLog::log(OvLog::Terse, "OvRobotParams: %s parameters invalid", name);
  return isOk;
}

// For "0 69 136 90" this stores 69, 136 and 90 under unit 0, and getSonarX(0) then returns 69. The
// number is not compared with SonarNum, and a repeated number overwrites the earlier unit.
bool OvRobotParams::parseSonarUnit(OvArgumentBuilder *builder)
{
  if (!checkUnitLine(builder, 4, "SonarUnit"))
    return false;
  setSonarUnit(builder->getArgInt(0), builder->getArgInt(1), builder->getArgInt(2),
               builder->getArgInt(3));
  return true;
}

// Type and persistence come before the position here, unlike in the other two unit lines.
bool OvRobotParams::parseIRUnit(OvArgumentBuilder *builder)
{
  if (!checkUnitLine(builder, 5, "IRUnit"))
    return false;
  setIRUnit(builder->getArgInt(0), builder->getArgInt(1), builder->getArgInt(2),
            builder->getArgInt(3), builder->getArgInt(4));
  return true;
}

// Has as many words as an IRUnit line but in another order. The check cannot tell them apart, so
// swapped keywords would put values in the wrong slots without a log line.
bool OvRobotParams::parseRangingIRUnit(OvArgumentBuilder *builder)
{
  if (!checkUnitLine(builder, 5, "RangingIRUnit"))
    return false;
  setRangingIRUnit(builder->getArgInt(0), builder->getArgInt(1), builder->getArgInt(2),
                   builder->getArgInt(3), builder->getArgInt(4));
  return true;
}

// Creates the unit if its number is new. Slots 0, 1 and 2 are the indexes that getSonarX,
// getSonarY, getSonarTh and getSonarUnits read.
void OvRobotParams::setSonarUnit(int number, int x, int y, int th)
{
  std::map<int, int> &unit = mySonarUnits[number];
  unit[0] = x;
  unit[1] = y;
  unit[2] = th;
}

// With eight positions and firstUnit 8, a count of 4 fills units 8 to 11, while -1 or 20 fills 8
// to 15 and 0 fills none. Units outside the filled range keep their values, and mySonarNum is not
// changed.
void OvRobotParams::setSonarGroup(int firstUnit, const SonarGroup &group, int count)
{
  // Converted to a signed int so that a negative count compares as negative; against the unsigned
  // size, -1 would turn into a huge number.
  const int size = static_cast<int>(group.size());
  // The conditional binds more loosely than ||, so both tests together choose the full size. This
  // also keeps the index below within the group.
  const int entered = count < 0 || count > size ? size : count;
  for (int i = 0; i < entered; ++i)
    setSonarUnit(firstUnit + i, group[i].x, group[i].y, group[i].th);
}

// Arguments follow the word order of the file, but the slots put the position first: "3 1 10 200
// 50" is stored for unit 3 as 200, 50, 1, 10. getIRUnits reverses this.
void OvRobotParams::setIRUnit(int number, int type, int cycles, int x, int y)
{
  std::map<int, int> &unit = myIRUnits[number];
  unit[0] = x;
  unit[1] = y;
  unit[2] = type;
  unit[3] = cycles;
}

// Here the slots follow the argument order. Slots 2 and 3 mean heading and tilt, not type and
// cycles as in the IR table.
void OvRobotParams::setRangingIRUnit(int number, int x, int y, int th, int tilt)
{
  std::map<int, int> &unit = myRangingIRUnits[number];
  unit[0] = x;
  unit[1] = y;
  unit[2] = th;
  unit[3] = tilt;
}

// The configuration writer asks for the lines more than once per file, so
// each call starts the list afresh instead of appending to the last one.
const std::list<OvArgumentBuilder *> *OvRobotParams::getSonarUnits()
{
  // Deletes the lines given out by the previous call, so a caller must not keep them across calls.
  clearLines(&mySonarUnitLines);
  for (const auto &unit : mySonarUnits)
  {
    auto *line = new OvArgumentBuilder(512);
    // The map iterates in ascending key order, which gives the lines their order. The unit number
    // is the map key and is not among the slots, so it is written separately.
    line->add("%d %d %d %d", unit.first, valueOf(unit.second, 0), valueOf(unit.second, 1),
              valueOf(unit.second, 2));
    // From here the list owns the line; clearLines frees it on the next call or in the destructor.
    mySonarUnitLines.push_back(line);
  }
  return &mySonarUnitLines;
}

// Works like getSonarUnits on its own list, so rebuilding one kind of unit leaves the lines of the
// others valid.
const std::list<OvArgumentBuilder *> *OvRobotParams::getIRUnits()
{
  clearLines(&myIRUnitLines);
  for (const auto &unit : myIRUnits)
  {
    auto *line = new OvArgumentBuilder(512);
    // Slots 2 and 3 are written before 0 and 1 to restore the order parseIRUnit reads; in slot
    // order, a written file would read back with type and position exchanged.
    line->add("%d %d %d %d %d", unit.first, valueOf(unit.second, 2), valueOf(unit.second, 3),
              valueOf(unit.second, 0), valueOf(unit.second, 1));
    myIRUnitLines.push_back(line);
  }
  return &myIRUnitLines;
}

const std::list<OvArgumentBuilder *> *OvRobotParams::getRangingIRUnits()
{
  clearLines(&myRangingIRUnitLines);
  for (const auto &unit : myRangingIRUnits)
  {
    auto *line = new OvArgumentBuilder(512);
    // Slots go out in plain order because parseRangingIRUnit reads x, y, th and tilt in that
    // sequence.
    line->add("%d %d %d %d %d", unit.first, valueOf(unit.second, 0), valueOf(unit.second, 1),
              valueOf(unit.second, 2), valueOf(unit.second, 3));
    myRangingIRUnitLines.push_back(line);
  }
  return &myRangingIRUnitLines;
}

// Checks the name, points the configuration at the parameter directory and then writes. A false
// result can come from the refused name or from writeFile; only the former is logged here.
bool OvRobotParams::writeParamFile()
{
  // The subclass becomes a file name: a path, a dot name or an empty name
  // would write somewhere other than "<model>.p" in the parameter directory.
  if (!isSafeFileStem(mySubclass))
  {
    // The name may have been refused for its control characters, so it is made printable before
    // logging. The temporary string lives until the call ends, which keeps its c_str() valid.
    OvLog::log(OvLog::Terse, "OvRobotParams: Will not write a parameter file for the subclass '%s': %s",
               OvUtil::printableText(mySubclass).c_str(), whyNotFileStem(mySubclass));
    return false;
  }
  // No separator is inserted, so the library directory must end with one: "/opt/robot/" becomes
  // "/opt/robot/params/".
  std::string directory = std::string(Orvo::getDirectory()) + "params/";
  // Replaces the null base directory from the constructor, and nothing here puts it back after the
  // write.
  setBaseDirectory(directory.c_str());
  std::string fileName = std::string(mySubclass) + ".p";
  return writeFile(fileName.c_str(), false, nullptr, false, nullptr);
}
