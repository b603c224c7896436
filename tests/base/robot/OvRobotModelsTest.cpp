/*
 * Checks the built-in parameter sets of the robot models against one table that lists, per model,
 * just the values in which it departs from a default OvRobotParams. valuesOf flattens a set into a
 * map of texts, and the main test lays a model's overrides over the default map and compares the
 * two. Sonar and IR units are not in that map; they are compared as ordered text lines built from
 * shared ring constants. The remaining tests pin unit numbering at ring boundaries, values that
 * are easily mistaken, and a file read over a model. A getter must be listed in valuesOf before an
 * override can name it.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "OvArgumentBuilder.h"
#include "OvRobotParams.h"
#include "TempDir.h"

#include "OvRobotChairQ.h"
#include "OvRobotGeneric.h"
#include "OvRobotGreeterQ.h"
#include "OvRobotGuardQ.h"
#include "OvRobotHauler.h"
#include "OvRobotHaulerQ.h"
#include "OvRobotHaulerQFw.h"
#include "OvRobotLumo.h"
#include "OvRobotLumoQ.h"
#include "OvRobotM1TA.h"
#include "OvRobotM1TB.h"
#include "OvRobotM1TC.h"
#include "OvRobotM1TD.h"
#include "OvRobotM1TE.h"
#include "OvRobotM2RA.h"
#include "OvRobotM2RAe.h"
#include "OvRobotM2RB.h"
#include "OvRobotM2RD.h"
#include "OvRobotM2RE.h"
#include "OvRobotM2REPlus.h"
#include "OvRobotM2RF.h"
#include "OvRobotM2RG.h"
#include "OvRobotM2RGPlus.h"
#include "OvRobotM2RH.h"
#include "OvRobotM2RJ.h"
#include "OvRobotM2RK.h"
#include "OvRobotM3RA.h"
#include "OvRobotM3RAQ.h"
#include "OvRobotM3RF.h"
#include "OvRobotM3RFQ.h"
#include "OvRobotM3RFWQ.h"
#include "OvRobotM4TC.h"
#include "OvRobotSurv.h"
#include "OvRobotTovi.h"
#include "OvRobotToviPlus.h"
#include "OvRobotTrekker.h"

namespace
{
/// Every value of a set, formatted so that numbers, flags and texts compare
/// alike: "RobotRadius" -> "250", "LaserPort" -> "'COM3'".
typedef std::map<std::string, std::string> Values;

// Seventeen significant digits are enough to tell any two different doubles apart, so equal texts
// mean equal values and no tolerance is involved. Whole numbers print without a fraction and flags
// as 0 or 1. The longest such text is far shorter than the buffer.
std::string number(double value)
{
  char text[64];
  snprintf(text, sizeof(text), "%.17g", value);
  return text;
}

// The quotes keep a text from comparing equal to a number: the text 0 becomes '0', the number 0
// stays 0. The pointer must not be null, as it is appended to a std::string.
std::string quoted(const char *text) { return std::string("'") + text + "'"; }

// Gathers the scalar and text settings of a set under the keys that the override table uses. The
// lists of sonar, IR and ranging IR units are left out, so a test that cares about them has to
// compare them separately through linesOf.
Values valuesOf(const OvRobotParams &p)
{
  // Integers and flags are widened to double on the way into number, which loses nothing for
  // 32-bit values. Keys must be unique: the map keeps a single entry per key, so a repeated one
  // would drop a value without any error.
  return {
      {"Class", quoted(p.getClass())},
      {"Subclass", quoted(p.getSubclass())},
      {"RobotRadius", number(p.getRobotRadius())},
      {"RobotDiagonal", number(p.getRobotDiagonal())},
      {"RobotWidth", number(p.getRobotWidth())},
      {"RobotLength", number(p.getRobotLength())},
      {"RobotLengthFront", number(p.getRobotLengthFront())},
      {"RobotLengthRear", number(p.getRobotLengthRear())},
      {"Holonomic", number(p.getHolonomic())},
      {"MaxRVelocity", number(p.getMaxRVelocity())},
      {"MaxVelocity", number(p.getMaxVelocity())},
      {"MaxLatVelocity", number(p.getMaxLatVelocity())},
      {"HasMoveCommand", number(p.getHasMoveCommand())},
      {"RequestIOPackets", number(p.getRequestIOPackets())},
      {"RequestEncoderPackets", number(p.getRequestEncoderPackets())},
      {"SwitchToBaudRate", number(p.getSwitchToBaudRate())},
      {"AngleConvFactor", number(p.getAngleConvFactor())},
      {"DistConvFactor", number(p.getDistConvFactor())},
      {"VelConvFactor", number(p.getVelConvFactor())},
      {"RangeConvFactor", number(p.getRangeConvFactor())},
      {"DiffConvFactor", number(p.getDiffConvFactor())},
      {"Vel2Divisor", number(p.getVel2Divisor())},
      {"GyroScaler", number(p.getGyroScaler())},
      {"TableSensingIR", number(p.getTableSensingIR())},
      {"NewTableSensingIR", number(p.getNewTableSensingIR())},
      {"FrontBumpers", number(p.getFrontBumpers())},
      {"NumFrontBumpers", number(p.getNumFrontBumpers())},
      {"RearBumpers", number(p.getRearBumpers())},
      {"NumRearBumpers", number(p.getNumRearBumpers())},
      {"SonarNum", number(p.getSonarNum())},
      {"IRNum", number(p.getIRNum())},
      {"RangingIRNum", number(p.getRangingIRNum())},
      {"LaserPossessed", number(p.getLaserPossessed())},
      {"LaserPort", quoted(p.getLaserPort())},
      {"LaserFlipped", number(p.getLaserFlipped())},
      {"LaserPowerControlled", number(p.getLaserPowerControlled())},
      {"LaserX", number(p.getLaserX())},
      {"LaserY", number(p.getLaserY())},
      {"LaserTh", number(p.getLaserTh())},
      {"LaserZ", number(p.getLaserZ())},
      {"LaserIgnore", quoted(p.getLaserIgnore())},
      {"Laser2Possessed", number(p.getLaser2Possessed())},
      {"Laser2Port", quoted(p.getLaser2Port())},
      {"Laser2Flipped", number(p.getLaser2Flipped())},
      {"Laser2PowerControlled", number(p.getLaser2PowerControlled())},
      {"Laser2X", number(p.getLaser2X())},
      {"Laser2Y", number(p.getLaser2Y())},
      {"Laser2Th", number(p.getLaser2Th())},
      {"Laser2Z", number(p.getLaser2Z())},
      {"Laser2Ignore", quoted(p.getLaser2Ignore())},
      {"SettableVelMaxes", number(p.getSettableVelMaxes())},
      {"TransVelMax", number(p.getTransVelMax())},
      {"RotVelMax", number(p.getRotVelMax())},
      {"SettableAccsDecs", number(p.getSettableAccsDecs())},
      {"TransAccel", number(p.getTransAccel())},
      {"TransDecel", number(p.getTransDecel())},
      {"RotAccel", number(p.getRotAccel())},
      {"RotDecel", number(p.getRotDecel())},
      {"HasLatVel", number(p.getHasLatVel())},
      {"LatVelMax", number(p.getLatVelMax())},
      {"LatAccel", number(p.getLatAccel())},
      {"LatDecel", number(p.getLatDecel())},
      {"GPSPossessed", number(p.getGPSPossessed())},
      {"GPSPX", number(p.getGPSPX())},
      {"GPSPY", number(p.getGPSPY())},
      {"GPSType", quoted(p.getGPSType())},
      {"GPSPort", quoted(p.getGPSPort())},
      {"GPSBaud", number(p.getGPSBaud())},
  };
}

/// One value a model sets differently from the generic set.
struct Override
{
  // Integers pass through the same double formatting as valuesOf, so 250 here and 250 read from a
  // model give the same text. A literal 0 matches this constructor exactly and is not taken for a
  // null text pointer.
  Override(const char *aKey, int aValue) : key(aKey), value(number(aValue)) {}
  // Keeps fractions such as 0.5083 intact; without this overload they would be narrowed to int or
  // rejected in a braced list. The literal and the model's value must be the same double, since
  // the text shows every significant digit.
  Override(const char *aKey, double aValue) : key(aKey), value(number(aValue)) {}
  // Adds the quotes at this point, so rows in the table give the plain text, for instance COM2,
  // and still match what valuesOf produces.
  Override(const char *aKey, const char *aText) : key(aKey), value(quoted(aText)) {}
  // Has to be spelled exactly like a key in valuesOf; the comparison test stops on an unknown one.
  std::string key;
  // Already formatted, so it can replace a default in the expected map without knowing whether it
  // began as a number or a text.
  std::string value;
};

// An aggregate, so the rings below depend on the member order: {76, 100, 90} is x 76, y 100,
// heading 90. Reordering the members would silently change every ring.
struct SonarUnit
{
  int x;
  int y;
  int th;
};
// Units in numbering order. A group fills one block of eight unit numbers, though it may hold
// fewer, as S9 does with seven.
typedef std::vector<SonarUnit> SonarGroup;

// Sonar rings as mounted, each unit x, y (mm) and heading (degrees).
const SonarGroup S1 = {{76, 100, 90}, {125, 75, 41}, {150, 30, 15}, {150, -30, -15}, {125, -75, -41}, {76, -100, -90}, {-140, -58, -145}, {-140, 58, 145}};
// Close to S1 but not interchangeable with it: the first unit sits at x 70 instead of 76 and the
// last two at -146 instead of -140, while the headings agree.
const SonarGroup S2 = {{70, 100, 90}, {125, 75, 41}, {144, 30, 15}, {144, -30, -15}, {120, -75, -41}, {70, -100, -90}, {-146, -58, -145}, {-146, 58, 145}};
// Front ring, running from heading 90 at positive y through straight ahead to heading -90 at
// negative y. S4 takes up from there and goes round the back, so the two together number a full
// turn as units 0 to 15.
const SonarGroup S3 = {{147, 136, 90}, {193, 119, 50}, {227, 79, 30}, {245, 27, 10}, {245, -27, -10}, {227, -79, -30}, {193, -119, -50}, {147, -136, -90}};
const SonarGroup S4 = {{-144, -136, -90}, {-189, -119, -130}, {-223, -79, -150}, {-241, -27, -170}, {-241, 27, 170}, {-223, 79, 150}, {-189, 119, 130}, {-144, 136, 90}};
// The headings equal those of S3, but the positions are further back, so the two rings are not
// interchangeable.
const SonarGroup S5 = {{69, 136, 90}, {114, 119, 50}, {148, 78, 30}, {166, 27, 10}, {166, -27, -10}, {148, -78, -30}, {114, -119, -50}, {69, -136, -90}};
// Rear counterpart of S5. Which unit numbers it receives depends on the model: 8 to 15 when it
// follows S5 directly, 16 to 23 when S7 comes between them.
const SonarGroup S6 = {{-157, -136, -90}, {-203, -119, -130}, {-237, -78, -150}, {-255, -27, -170}, {-255, 27, 170}, {-237, 78, 150}, {-203, 119, 130}, {-157, 136, 90}};
// Has the y values and headings of S5 with x moved back by 89 or 90, for example 69 to -20 and 166
// to 77. Only x can tell the two rings apart.
const SonarGroup S7 = {{-20, 136, 90}, {24, 119, 50}, {58, 78, 30}, {77, 27, 10}, {77, -27, -10}, {58, -78, -30}, {24, -119, -50}, {-20, -136, -90}};
// S6 moved back by 34 or 35 in x, for example -157 to -191 and -255 to -290, with y and heading
// unchanged.
const SonarGroup S8 = {{-191, -136, -90}, {-237, -119, -130}, {-271, -78, -150}, {-290, -27, -170}, {-290, 27, 170}, {-271, 78, 150}, {-237, 119, 130}, {-191, 136, 90}};
// Seven units, the middle one facing straight ahead. With no eighth entry, a model that uses this
// ring alone has units 0 to 6.
const SonarGroup S9 = {{100, 100, 90}, {120, 80, 30}, {130, 40, 15}, {130, 0, 0}, {130, -40, -15}, {120, -80, -30}, {100, -100, -90}};
// Seven placed units and a closing entry at the origin with heading -180. The closing entry takes
// the eighth number of the block, as it also does in S11, S12 and S13.
const SonarGroup S10 = {{152, 278, 90}, {200, 267, 65}, {241, 238, 45}, {274, 200, 35}, {300, 153, 25}, {320, 96, 15}, {332, 33, 5}, {0, 0, -180}};
// Mirrors S10 in reverse order: S10 ends its placed units at (332, 33) heading 5, and this one
// starts at (332, -33) heading -5.
const SonarGroup S11 = {{332, -33, -5}, {320, -96, -15}, {300, -153, -25}, {274, -200, -35}, {241, -238, -45}, {200, -267, -65}, {152, -278, -90}, {0, 0, -180}};
// Rear half on the negative y side, from heading -90 to -175. S13 continues on the positive y
// side, from 175 to 90.
const SonarGroup S12 = {{-298, -278, -90}, {-347, -267, -115}, {-388, -238, -135}, {-420, -200, -145}, {-447, -153, -155}, {-467, -96, -165}, {-478, -33, -175}, {0, 0, -180}};
// In a model that uses S10 to S13 in order, this ring holds units 24 to 31, and its closing entry
// is unit 31. That is the unit in which the OvRobotHauler and OvRobotHaulerQ rows differ.
const SonarGroup S13 = {{-478, 33, 175}, {-467, 96, 165}, {-447, 153, 155}, {-420, 200, 145}, {-388, 238, 135}, {-347, 267, 115}, {-298, 278, 90}, {0, 0, -180}};
const SonarGroup S14 = {{83, 229, 90}, {169, 202, 55}, {232, 134, 30}, {263, 46, 10}, {263, -46, -10}, {232, -134, -30}, {169, -202, -55}, {83, -229, -90}};
// S14 turned by half a circle: x and y change sign and the heading moves by 180 degrees, so (169,
// 202) heading 55 becomes (-169, -202) heading -125.
const SonarGroup S15 = {{-83, -229, -90}, {-169, -202, -125}, {-232, -134, -150}, {-263, -46, -170}, {-263, 46, 170}, {-232, 134, 150}, {-169, 202, 125}, {-83, 229, 90}};

// One row of the expectation table. It combines a way to build the real set with everything the
// tests expect of it, so the tests can loop over models without naming their classes.
struct Model
{
  // Serves as the lookup key for modelNamed and hasTableIR and as the trace label in failures. It
  // is plain text that the compiler does not check against the factory beside it.
  const char *className;
  // Builds a new set on every call, so a test never sees one that another test has changed.
  std::function<std::unique_ptr<OvRobotParams>()> make;
  // Kept apart from the overrides because every row must state it. It need not follow the class
  // name: OvRobotM2RAe reports m2rc.
  const char *subclass;
  // A key missing here is an expectation too: the model must then hold the generic value.
  std::vector<Override> overrides;
  /// Groups entered at units 0-7, 8-15, ... in that order.
  std::vector<const SonarGroup *> sonarGroups;
  /// How many units of the groups are entered; -1 for all of them.
  int sonarUnitsEntered = -1;
};

// Gives all factories one signature, whatever the model class. The set is later deleted through
// the base pointer, which needs a virtual destructor in OvRobotParams.
template <class T> std::unique_ptr<OvRobotParams> make() { return std::make_unique<T>(); }

// Hands out a reference to a single table, built on the first call and kept until the program
// ends, so references to its rows stay valid. The rows hold addresses of the ring constants above
// rather than copies.
const std::vector<Model> &models()
{
  // A row gives class name, factory, subclass, overrides, rings and, if needed, a limit on the
  // units entered. The order of the rings matters, since it decides the unit numbers: OvRobotTovi
  // lists S7 before S6, OvRobotGreeterQ the other way round. SonarNum is a separate override and
  // is not derived from the rings, so OvRobotHauler can state 32 units and still enter only 31.
  static const std::vector<Model> table = {
    {"OvRobotLumo", make<OvRobotLumo>, "lumo",
     {{"RobotRadius", 180},
      {"RobotWidth", 279},
      {"RobotLength", 330},
      {"RobotLengthFront", 160},
      {"RobotLengthRear", 170},
      {"MaxRVelocity", 300},
      {"MaxVelocity", 1000},
      {"DistConvFactor", 0.5083},
      {"VelConvFactor", 0.6154},
      {"DiffConvFactor", 0.011},
      {"LaserPort", ""},
      {"SonarNum", 8}},
     {&S1}},
    {"OvRobotLumoQ", make<OvRobotLumoQ>, "lumo-q",
     {{"RobotRadius", 180},
      {"RobotWidth", 279},
      {"RobotLength", 330},
      {"RobotLengthFront", 160},
      {"RobotLengthRear", 170},
      {"MaxRVelocity", 300},
      {"MaxVelocity", 1000},
      {"DiffConvFactor", 0.011},
      {"LaserPort", ""},
      {"SonarNum", 8}},
     {&S2}},
    {"OvRobotM2RF", make<OvRobotM2RF>, "m2rf",
     {{"RobotRadius", 500},
      {"RobotWidth", 505},
      {"RobotLength", 626},
      {"RobotLengthFront", 313},
      {"RobotLengthRear", 313},
      {"MaxRVelocity", 300},
      {"MaxVelocity", 1200},
      {"DistConvFactor", 1.32},
      {"RangeConvFactor", 0.268},
      {"DiffConvFactor", 0.0034},
      {"LaserX", 160},
      {"LaserY", 7},
      {"SonarNum", 16}},
     {&S3, &S4}},
    {"OvRobotM2RG", make<OvRobotM2RG>, "m2rg",
     {{"RobotRadius", 500},
      {"RobotWidth", 505},
      {"RobotLength", 626},
      {"RobotLengthFront", 313},
      {"RobotLengthRear", 313},
      {"MaxRVelocity", 300},
      {"MaxVelocity", 1200},
      {"DistConvFactor", 1.32},
      {"DiffConvFactor", 0.0034},
      {"LaserX", 160},
      {"LaserY", 7},
      {"SonarNum", 16}},
     {&S3, &S4}},
    {"OvRobotM2RH", make<OvRobotM2RH>, "m2rh",
     {{"RobotRadius", 500},
      {"RobotWidth", 505},
      {"RobotLength", 626},
      {"RobotLengthFront", 313},
      {"RobotLengthRear", 313},
      {"MaxRVelocity", 300},
      {"MaxVelocity", 1200},
      {"DistConvFactor", 1.136},
      {"RangeConvFactor", 0.268},
      {"DiffConvFactor", 0.0032},
      {"LaserX", 160},
      {"LaserY", 7},
      {"SonarNum", 16}},
     {&S3, &S4}},
    {"OvRobotM2RA", make<OvRobotM2RA>, "m2ra",
     {{"RobotWidth", 425},
      {"RobotLength", 511},
      {"RobotLengthFront", 210},
      {"RobotLengthRear", 301},
      {"MaxRVelocity", 500},
      {"MaxVelocity", 2200},
      {"DistConvFactor", 0.84},
      {"RangeConvFactor", 0.268},
      {"DiffConvFactor", 0.0056},
      {"LaserX", 17},
      {"LaserY", 8},
      {"SonarNum", 16}},
     {&S5, &S6}},
    {"OvRobotM2RAe", make<OvRobotM2RAe>, "m2rc",
     {{"RobotWidth", 425},
      {"RobotLength", 511},
      {"RobotLengthFront", 210},
      {"RobotLengthRear", 301},
      {"MaxRVelocity", 500},
      {"MaxVelocity", 2200},
      {"DistConvFactor", 0.969},
      {"RangeConvFactor", 0.268},
      {"DiffConvFactor", 0.0056},
      {"LaserX", 17},
      {"LaserY", 8},
      {"SonarNum", 16}},
     {&S5, &S6}},
    {"OvRobotM2RD", make<OvRobotM2RD>, "m2rd",
     {{"RobotWidth", 425},
      {"RobotLength", 511},
      {"RobotLengthFront", 210},
      {"RobotLengthRear", 301},
      {"MaxRVelocity", 500},
      {"MaxVelocity", 2200},
      {"DistConvFactor", 0.485},
      {"RangeConvFactor", 0.268},
      {"DiffConvFactor", 0.006},
      {"LaserX", 17},
      {"LaserY", 8},
      {"SonarNum", 16}},
     {&S5, &S6}},
    {"OvRobotM2RE", make<OvRobotM2RE>, "m2re",
     {{"RobotWidth", 425},
      {"RobotLength", 511},
      {"RobotLengthFront", 210},
      {"RobotLengthRear", 301},
      {"MaxRVelocity", 500},
      {"MaxVelocity", 2200},
      {"DistConvFactor", 0.485},
      {"DiffConvFactor", 0.0056},
      {"LaserX", 18},
      {"SonarNum", 16}},
     {&S5, &S6}},
    {"OvRobotM2RB", make<OvRobotM2RB>, "m2rb",
     {{"RobotWidth", 425},
      {"RobotLength", 511},
      {"RobotLengthFront", 210},
      {"RobotLengthRear", 301},
      {"MaxRVelocity", 500},
      {"MaxVelocity", 2200},
      {"DistConvFactor", 0.826},
      {"RangeConvFactor", 0.268},
      {"DiffConvFactor", 0.0057},
      {"LaserPort", ""},
      {"SonarNum", 16}},
     {&S5, &S6}},
    {"OvRobotM2RK", make<OvRobotM2RK>, "m2rk",
     {{"RobotRadius", 300},
      {"RobotWidth", 425},
      {"RobotLength", 513},
      {"MaxRVelocity", 500},
      {"MaxVelocity", 2200},
      {"DistConvFactor", 0.485},
      {"RangeConvFactor", 0.268},
      {"DiffConvFactor", 0.006},
      {"TableSensingIR", 1},
      {"FrontBumpers", 1},
      {"RearBumpers", 1},
      {"LaserX", 16},
      {"LaserY", 1},
      {"SonarNum", 24}},
     {&S5, &S7, &S6}},
    {"OvRobotM2RJ", make<OvRobotM2RJ>, "m2rj",
     {{"RobotRadius", 300},
      {"RobotWidth", 425},
      {"RobotLength", 513},
      {"MaxRVelocity", 500},
      {"MaxVelocity", 2200},
      {"DistConvFactor", 0.424},
      {"RangeConvFactor", 0.268},
      {"DiffConvFactor", 0.0056},
      {"FrontBumpers", 1},
      {"RearBumpers", 1},
      {"LaserX", 17},
      {"LaserY", 8},
      {"SonarNum", 24}},
     {&S5, &S7, &S6}},
    {"OvRobotTovi", make<OvRobotTovi>, "tovi",
     {{"RobotRadius", 340},
      {"RobotWidth", 425},
      {"RobotLength", 513},
      {"MaxRVelocity", 500},
      {"MaxVelocity", 2200},
      {"DistConvFactor", 0.485},
      {"DiffConvFactor", 0.006},
      {"RequestIOPackets", 1},
      {"TableSensingIR", 1},
      {"NewTableSensingIR", 1},
      {"FrontBumpers", 1},
      {"RearBumpers", 1},
      {"LaserX", 21},
      {"SonarNum", 32},
      {"IRNum", 4}},
     {&S5, &S7, &S6, &S8}},
    {"OvRobotM1TA", make<OvRobotM1TA>, "m1ta",
     {{"RobotRadius", 220},
      {"RobotDiagonal", 90},
      {"MaxRVelocity", 100},
      {"MaxVelocity", 400},
      {"AngleConvFactor", 0.0061359},
      {"DistConvFactor", 0.05066},
      {"VelConvFactor", 2.5332},
      {"RangeConvFactor", 0.1734},
      {"DiffConvFactor", 1.0 / 300},
      {"Vel2Divisor", 4},
      {"HasMoveCommand", 0},
      {"SwitchToBaudRate", 0},
      {"NumFrontBumpers", 0},
      {"NumRearBumpers", 0},
      {"LaserPort", ""},
      {"TransVelMax", 400},
      {"RotVelMax", 100},
      {"SettableAccsDecs", 0},
      {"SonarNum", 7}},
     {&S9}},
    {"OvRobotM1TC", make<OvRobotM1TC>, "m1tc",
     {{"RobotRadius", 220},
      {"RobotDiagonal", 90},
      {"MaxRVelocity", 100},
      {"MaxVelocity", 400},
      {"AngleConvFactor", 0.0061359},
      {"DistConvFactor", 0.05066},
      {"VelConvFactor", 2.5332},
      {"RangeConvFactor", 0.1734},
      {"DiffConvFactor", 1.0 / 300},
      {"Vel2Divisor", 4},
      {"HasMoveCommand", 0},
      {"SwitchToBaudRate", 0},
      {"NumFrontBumpers", 0},
      {"NumRearBumpers", 0},
      {"LaserPort", ""},
      {"TransVelMax", 400},
      {"RotVelMax", 100},
      {"SettableAccsDecs", 0},
      {"SonarNum", 7}},
     {&S9}},
    {"OvRobotM4TC", make<OvRobotM4TC>, "m4tc",
     {{"RobotRadius", 220},
      {"RobotDiagonal", 90},
      {"MaxRVelocity", 100},
      {"MaxVelocity", 400},
      {"AngleConvFactor", 0.0061359},
      {"DistConvFactor", 0.05066},
      {"VelConvFactor", 2.5332},
      {"RangeConvFactor", 0.1734},
      {"DiffConvFactor", 1.0 / 300},
      {"Vel2Divisor", 4},
      {"HasMoveCommand", 0},
      {"SwitchToBaudRate", 0},
      {"NumFrontBumpers", 0},
      {"NumRearBumpers", 0},
      {"LaserPort", ""},
      {"TransVelMax", 400},
      {"RotVelMax", 100},
      {"SettableAccsDecs", 0},
      {"SonarNum", 7}},
     {&S9}},
    {"OvRobotM1TE", make<OvRobotM1TE>, "m1te",
     {{"RobotRadius", 330},
      {"MaxRVelocity", 100},
      {"MaxVelocity", 500},
      {"AngleConvFactor", 0.0061359},
      {"DistConvFactor", 0.07},
      {"VelConvFactor", 2.5332},
      {"RangeConvFactor", 0.1734},
      {"DiffConvFactor", 1.0 / 300},
      {"Vel2Divisor", 4},
      {"HasMoveCommand", 0},
      {"SwitchToBaudRate", 0},
      {"NumFrontBumpers", 0},
      {"NumRearBumpers", 0},
      {"LaserPort", ""},
      {"TransVelMax", 400},
      {"RotVelMax", 100},
      {"SettableAccsDecs", 0},
      {"SonarNum", 7}},
     {&S9}},
    {"OvRobotM1TB", make<OvRobotM1TB>, "m1tb",
     {{"RobotRadius", 220},
      {"RobotDiagonal", 90},
      {"MaxRVelocity", 100},
      {"MaxVelocity", 400},
      {"AngleConvFactor", 0.0061359},
      {"DistConvFactor", 0.05066},
      {"VelConvFactor", 2.5332},
      {"RangeConvFactor", 0.1734},
      {"DiffConvFactor", 1.0 / 300},
      {"Vel2Divisor", 4},
      {"HasMoveCommand", 0},
      {"SwitchToBaudRate", 0},
      {"NumFrontBumpers", 0},
      {"NumRearBumpers", 0},
      {"LaserPort", ""},
      {"TransVelMax", 400},
      {"RotVelMax", 100},
      {"SettableAccsDecs", 0},
      {"SonarNum", 7}},
     {&S9}},
    {"OvRobotM1TD", make<OvRobotM1TD>, "m1td",
     {{"RobotRadius", 220},
      {"RobotDiagonal", 90},
      {"MaxRVelocity", 100},
      {"MaxVelocity", 400},
      {"AngleConvFactor", 0.0061359},
      {"DistConvFactor", 0.05066},
      {"VelConvFactor", 2.5332},
      {"RangeConvFactor", 0.1734},
      {"DiffConvFactor", 1.0 / 300},
      {"Vel2Divisor", 4},
      {"HasMoveCommand", 0},
      {"SwitchToBaudRate", 0},
      {"NumFrontBumpers", 0},
      {"NumRearBumpers", 0},
      {"LaserPort", ""},
      {"TransVelMax", 400},
      {"RotVelMax", 100},
      {"SettableAccsDecs", 0},
      {"SonarNum", 7}},
     {&S9}},
    {"OvRobotSurv", make<OvRobotSurv>, "surv",
     {{"RobotRadius", 180},
      {"VelConvFactor", 0.6154},
      {"DiffConvFactor", 0.011},
      {"HasMoveCommand", 0},
      {"SwitchToBaudRate", 0},
      {"NumFrontBumpers", 0},
      {"NumRearBumpers", 0},
      {"LaserPossessed", 1},
      {"LaserPowerControlled", 0},
      {"LaserX", 312},
      {"SettableVelMaxes", 0},
      {"SettableAccsDecs", 0}},
     {}},
    {"OvRobotHauler", make<OvRobotHauler>, "hauler",
     {{"RobotRadius", 550},
      {"RobotDiagonal", 240},
      {"RobotWidth", 680},
      {"RobotLength", 911},
      {"RobotLengthFront", 369},
      {"RobotLengthRear", 542},
      {"MaxRVelocity", 360},
      {"MaxVelocity", 2000},
      {"DistConvFactor", 0.5813},
      {"DiffConvFactor", 0.00373},
      {"FrontBumpers", 1},
      {"NumFrontBumpers", 7},
      {"RearBumpers", 1},
      {"LaserPort", "COM2"},
      {"LaserFlipped", 1},
      {"LaserX", 251},
      {"SonarNum", 32},
      {"GPSPort", "COM3"}},
     {&S10, &S11, &S12, &S13}, 31},
    {"OvRobotM2REPlus", make<OvRobotM2REPlus>, "m2re+",
     {{"RobotWidth", 425},
      {"RobotLength", 511},
      {"RobotLengthFront", 210},
      {"RobotLengthRear", 301},
      {"MaxRVelocity", 500},
      {"MaxVelocity", 2200},
      {"DistConvFactor", 0.485},
      {"DiffConvFactor", 0.0056},
      {"LaserX", 18},
      {"SonarNum", 16}},
     {&S5, &S6}},
    {"OvRobotM2RGPlus", make<OvRobotM2RGPlus>, "m2rg+",
     {{"RobotRadius", 500},
      {"RobotWidth", 505},
      {"RobotLength", 626},
      {"RobotLengthFront", 313},
      {"RobotLengthRear", 313},
      {"MaxRVelocity", 300},
      {"MaxVelocity", 1200},
      {"DistConvFactor", 0.465},
      {"DiffConvFactor", 0.0034},
      {"LaserX", 160},
      {"LaserY", 7},
      {"SonarNum", 16}},
     {&S3, &S4}},
    {"OvRobotM3RF", make<OvRobotM3RF>, "m3rf",
     {{"RobotRadius", 500},
      {"RobotWidth", 505},
      {"RobotLength", 626},
      {"RobotLengthFront", 313},
      {"RobotLengthRear", 313},
      {"MaxRVelocity", 300},
      {"MaxVelocity", 1200},
      {"DistConvFactor", 0.465},
      {"DiffConvFactor", 0.0034},
      {"LaserX", 160},
      {"SonarNum", 16},
      {"GPSPX", -160},
      {"GPSPY", 120},
      {"GPSType", "novatel"}},
     {&S3, &S4}},
    {"OvRobotM3RA", make<OvRobotM3RA>, "m3ra",
     {{"RobotWidth", 425},
      {"RobotLength", 511},
      {"RobotLengthFront", 210},
      {"RobotLengthRear", 301},
      {"MaxRVelocity", 500},
      {"MaxVelocity", 2200},
      {"DistConvFactor", 0.485},
      {"DiffConvFactor", 0.0056},
      {"LaserX", 18},
      {"SonarNum", 16}},
     {&S5, &S6}},
    {"OvRobotToviPlus", make<OvRobotToviPlus>, "tovi+",
     {{"RobotRadius", 340},
      {"RobotWidth", 425},
      {"RobotLength", 511},
      {"RobotLengthFront", 210},
      {"RobotLengthRear", 301},
      {"MaxRVelocity", 500},
      {"MaxVelocity", 2200},
      {"DistConvFactor", 0.485},
      {"DiffConvFactor", 0.006},
      {"RequestIOPackets", 1},
      {"TableSensingIR", 1},
      {"NewTableSensingIR", 1},
      {"FrontBumpers", 1},
      {"RearBumpers", 1},
      {"LaserX", 21},
      {"SonarNum", 32},
      {"IRNum", 4}},
     {&S5, &S7, &S6, &S8}},
    {"OvRobotM3RAQ", make<OvRobotM3RAQ>, "m3ra-q",
     {{"RobotWidth", 425},
      {"RobotLength", 511},
      {"RobotLengthFront", 210},
      {"RobotLengthRear", 301},
      {"MaxRVelocity", 500},
      {"MaxVelocity", 2200},
      {"DiffConvFactor", 0.0056},
      {"LaserX", 18},
      {"SonarNum", 16},
      {"GPSPX", -160},
      {"GPSPY", 120},
      {"GPSType", "novatel"}},
     {&S5, &S6}},
    {"OvRobotM3RFQ", make<OvRobotM3RFQ>, "m3rf-q",
     {{"RobotRadius", 500},
      {"RobotWidth", 505},
      {"RobotLength", 626},
      {"RobotLengthFront", 313},
      {"RobotLengthRear", 313},
      {"MaxRVelocity", 300},
      {"MaxVelocity", 1200},
      {"DiffConvFactor", 0.0034},
      {"LaserX", 125},
      {"SonarNum", 16},
      {"GPSPX", -160},
      {"GPSPY", 120},
      {"GPSType", "novatel"}},
     {&S3, &S4}},
    {"OvRobotM3RFWQ", make<OvRobotM3RFWQ>, "m3rfw-q",
     {{"RobotRadius", 500},
      {"RobotWidth", 490},
      {"RobotLength", 626},
      {"RobotLengthFront", 313},
      {"RobotLengthRear", 313},
      {"MaxRVelocity", 300},
      {"MaxVelocity", 1200},
      {"DiffConvFactor", 0.0034},
      {"LaserX", 125},
      {"SonarNum", 16},
      {"GPSPX", -160},
      {"GPSPY", 120},
      {"GPSType", "novatel"}},
     {&S3, &S4}},
    {"OvRobotGuardQ", make<OvRobotGuardQ>, "guard-q",
     {{"RobotWidth", 425},
      {"RobotLength", 510},
      {"RobotLengthFront", 255},
      {"RobotLengthRear", 255},
      {"MaxRVelocity", 500},
      {"MaxVelocity", 2200},
      {"DiffConvFactor", 0.0056},
      {"RequestIOPackets", 1},
      {"FrontBumpers", 1},
      {"NumFrontBumpers", 6},
      {"RearBumpers", 1},
      {"NumRearBumpers", 6},
      {"LaserFlipped", 1},
      {"LaserX", 37},
      {"SonarNum", 16},
      {"LaserIgnore", "76 75 74 73 72 -72 -73 -74 -75 -76"}},
     {&S14, &S15}},
    {"OvRobotGreeterQ", make<OvRobotGreeterQ>, "greeter-q",
     {{"RobotRadius", 340},
      {"RobotWidth", 425},
      {"RobotLength", 513},
      {"MaxRVelocity", 500},
      {"MaxVelocity", 2200},
      {"DiffConvFactor", 0.006},
      {"RequestIOPackets", 1},
      {"TableSensingIR", 1},
      {"NewTableSensingIR", 1},
      {"FrontBumpers", 1},
      {"RearBumpers", 1},
      {"LaserX", 21},
      {"SonarNum", 32},
      {"IRNum", 4}},
     {&S5, &S6, &S7, &S8}},
    {"OvRobotHaulerQ", make<OvRobotHaulerQ>, "hauler-q",
     {{"RobotRadius", 550},
      {"RobotDiagonal", 240},
      {"RobotWidth", 680},
      {"RobotLength", 911},
      {"RobotLengthFront", 369},
      {"RobotLengthRear", 542},
      {"MaxRVelocity", 360},
      {"MaxVelocity", 2000},
      {"DiffConvFactor", 0.00373},
      {"FrontBumpers", 1},
      {"NumFrontBumpers", 7},
      {"RearBumpers", 1},
      {"LaserPort", "COM2"},
      {"LaserFlipped", 1},
      {"LaserX", 251},
      {"SonarNum", 32},
      {"GPSPort", "COM3"}},
     {&S10, &S11, &S12, &S13}},
    {"OvRobotHaulerQFw", make<OvRobotHaulerQFw>, "hauler-q-fw",
     {{"RobotRadius", 550},
      {"RobotDiagonal", 240},
      {"RobotWidth", 680},
      {"RobotLength", 911},
      {"RobotLengthFront", 369},
      {"RobotLengthRear", 542},
      {"MaxRVelocity", 360},
      {"MaxVelocity", 2000},
      {"DiffConvFactor", 0.00373},
      {"FrontBumpers", 1},
      {"NumFrontBumpers", 7},
      {"RearBumpers", 1},
      {"LaserPort", "COM2"},
      {"LaserFlipped", 1},
      {"LaserX", 251},
      {"SonarNum", 16},
      {"GPSPort", "COM3"}},
     {&S12, &S13}},
    {"OvRobotChairQ", make<OvRobotChairQ>, "chair-q",
     {{"RobotRadius", 550},
      {"RobotDiagonal", 300},
      {"RobotWidth", 680},
      {"RobotLength", 1340},
      {"MaxRVelocity", 360},
      {"MaxVelocity", 2000},
      {"DiffConvFactor", 0.00373},
      {"FrontBumpers", 1},
      {"NumFrontBumpers", 4},
      {"RearBumpers", 1},
      {"NumRearBumpers", 3},
      {"LaserPossessed", 1},
      {"LaserPort", "COM2"},
      {"LaserFlipped", 1},
      {"LaserX", -418},
      {"SettableVelMaxes", 0},
      {"GPSPort", "COM3"}},
     {}},
    {"OvRobotTrekker", make<OvRobotTrekker>, "trekker",
     {{"RobotRadius", 833},
      {"RobotDiagonal", 400},
      {"RobotWidth", 1270},
      {"RobotLength", 1410},
      {"MaxRVelocity", 190},
      {"MaxVelocity", 2200},
      {"DiffConvFactor", 0.0056},
      {"HasMoveCommand", 0},
      {"FrontBumpers", 1},
      {"RearBumpers", 1},
      {"NumRearBumpers", 3},
      {"LaserPossessed", 1},
      {"LaserX", 690},
      {"HasLatVel", 1},
      {"MaxLatVelocity", 2200},
      {"GPSPX", -200},
      {"GPSType", "trimble"},
      {"GPSBaud", 38400}},
     {}},
  };
  return table;
}

// Turns the builders of a unit list into their texts, in list order, so that a mismatch prints
// readable lines instead of pointers. The list and its builders are only read and stay with their
// owner; neither may be null.
std::vector<std::string> linesOf(const std::list<OvArgumentBuilder *> *list)
{
  std::vector<std::string> lines;
  for (const OvArgumentBuilder *builder : *list)
    lines.push_back(builder->getFullString());
  return lines;
}

// Produces the lines a model's sonar list should hold, in the same "unit x y heading" form that
// linesOf reads back. A row without rings gives an empty result.
std::vector<std::string> expectedSonarLines(const Model &model)
{
  std::vector<std::string> lines;
  int unit = 0;
  for (size_t group = 0; group < model.sonarGroups.size(); ++group)
  {
    // Numbering restarts at a multiple of eight for every ring, so a ring with fewer than eight
    // units would leave a gap rather than shift the rings after it.
    unit = static_cast<int>(group) * 8;
    for (const SonarUnit &sonar : *model.sonarGroups[group])
    {
      // For OvRobotHauler the limit is 31: the fourth ring starts at 24, units 24 to 30 are added,
      // and the loop stops at 31. The break leaves only the inner loop, but any later ring starts
      // at a higher number and would stop at once.
      if (model.sonarUnitsEntered >= 0 && unit >= model.sonarUnitsEntered)
        break;
      // Single spaces and no padding matter, since the lines are compared as whole strings. The
      // first unit of S1 becomes "0 76 100 90".
      lines.push_back(std::to_string(unit) + " " + std::to_string(sonar.x) + " " +
                      std::to_string(sonar.y) + " " + std::to_string(sonar.th));
      ++unit;
    }
  }
  return lines;
}

// Names the classes that enter IR units. These are the rows whose overrides set IRNum to 4, so a
// new model with such units has to be added both here and in the table.
bool hasTableIR(const std::string &className)
{
  return className == "OvRobotTovi" || className == "OvRobotToviPlus" ||
         className == "OvRobotGreeterQ";
}

// Finds a row by comparing the text of the class name. The reference points into the static table
// and remains valid after the call.
const Model &modelNamed(const std::string &className)
{
  for (const Model &model : models())
    if (className == model.className)
      return model;
  // A misspelled name ends the calling test with a clear message instead of returning a reference
  // to nothing.
  throw std::runtime_error("no model " + className);
}
} // namespace

TEST(OvRobotModelsTest, GenericSetChangesNothing)
{
  OvRobotParams params;
  OvRobotGeneric generic;
  // Compares the complete maps, so any setting listed in valuesOf that the generic class altered
  // would show up here.
  EXPECT_EQ(valuesOf(generic), valuesOf(params));
  EXPECT_STREQ(generic.getClass(), "Tarsel");
  // The unit lists are not part of the maps and need checks of their own.
  EXPECT_TRUE(linesOf(generic.getSonarUnits()).empty());
  EXPECT_TRUE(linesOf(generic.getIRUnits()).empty());
  EXPECT_TRUE(linesOf(generic.getRangingIRUnits()).empty());
}

TEST(OvRobotModelsTest, EachModelDiffersFromTheGenericSetInExactlyItsValues)
{
  OvRobotParams generic;
  // The defaults are read from a live object rather than written down, so the table states
  // differences only. A changed default therefore moves the expectation of every model that does
  // not override it.
  const Values defaults = valuesOf(generic);
  for (const Model &model : models())
  {
    SCOPED_TRACE(model.className);
    // A fresh copy for each model, so one model's overrides cannot leak into the next.
    Values expected = defaults;
    expected["Subclass"] = quoted(model.subclass);
    for (const Override &value : model.overrides)
    {
      // Guards the assignment below: operator[] would quietly add a misspelled key, and the lookup
      // in the actual values would then throw. As a fatal assertion it ends the whole test,
      // including the models still to come.
      ASSERT_EQ(expected.count(value.key), 1u) << value.key;
      expected[value.key] = value.value;
    }
    std::unique_ptr<OvRobotParams> params = model.make();
    const Values actual = valuesOf(*params);
    // The expected map started from all the defaults, so this catches a value that differs without
    // being listed as well as an override the model does not apply. Checking entry by entry names
    // the setting that is wrong.
    for (const auto &entry : expected)
      EXPECT_EQ(actual.at(entry.first), entry.second) << entry.first;
    // No model changes the class.
    EXPECT_STREQ(params->getClass(), "Tarsel");
  }
}

TEST(OvRobotModelsTest, EachModelEntersExactlyItsSonarAndIRUnits)
{
  // The first number runs from 0 to 3, and the last two values form pairs mirrored about the
  // centre line: 333 with -233 and 233, then -2 with -116 and 116.
  const std::vector<std::string> tableIR = {"0 1 2 333 -233", "1 1 2 333 233",
                                            "2 1 2 -2 -116", "3 1 2 -2 116"};
  for (const Model &model : models())
  {
    SCOPED_TRACE(model.className);
    std::unique_ptr<OvRobotParams> params = model.make();
    // Order and count matter as well as content: an extra, missing or swapped unit makes the
    // vectors differ.
    EXPECT_EQ(linesOf(params->getSonarUnits()), expectedSonarLines(model));
    if (hasTableIR(model.className))
    {
      EXPECT_EQ(linesOf(params->getIRUnits()), tableIR);
      EXPECT_EQ(params->getIRNum(), 4);
    }
    else
    {
      // Models outside the three named classes must enter no IR units at all, so a list inherited
      // or copied by mistake would be noticed.
      EXPECT_TRUE(linesOf(params->getIRUnits()).empty());
    }
    EXPECT_TRUE(linesOf(params->getRangingIRUnits()).empty());
  }
}

TEST(OvRobotModelsTest, SonarCountsAndUnitsOfTheLargeAndBareModels)
{
  // The hauler declares 32 units but positions only 31: the last one reads
  // as zeros and the table gains no entry for it.
  OvRobotHauler hauler;
  EXPECT_EQ(hauler.getSonarNum(), 32);
  // Unit 30 is the seventh entry of the fourth ring, 24 + 6, which is the last one positioned.
  EXPECT_EQ(hauler.getSonarX(30), -298);
  EXPECT_EQ(hauler.getSonarY(30), 278);
  EXPECT_EQ(hauler.getSonarTh(30), 90);
  // Asking for a unit that was declared but never entered gives zeros instead of failing.
  EXPECT_EQ(hauler.getSonarX(31), 0);
  EXPECT_EQ(hauler.getSonarY(31), 0);
  EXPECT_EQ(hauler.getSonarTh(31), 0);
  EXPECT_EQ(hauler.getSonarUnits()->size(), 31u);

  OvRobotHaulerQ haulerQ;
  EXPECT_EQ(haulerQ.getSonarNum(), 32);
  EXPECT_EQ(haulerQ.getSonarUnits()->size(), 32u);
  // Only the heading shows that this model did enter unit 31: the closing entry of S13 lies at the
  // origin, so its x and y would read 0 either way.
  EXPECT_EQ(haulerQ.getSonarTh(31), -180);

  // The forward-only hauler takes its 16 units from the rear rings.
  OvRobotHaulerQFw haulerFw;
  EXPECT_EQ(haulerFw.getSonarNum(), 16);
  EXPECT_EQ(haulerFw.getSonarX(0), -298);
  // Unit 8 is the first entry of the second ring, S13 at (-478, 33), just as unit 0 is the first
  // entry of S12.
  EXPECT_EQ(haulerFw.getSonarX(8), -478);
  EXPECT_EQ(haulerFw.getSonarY(8), 33);

  // The greeter's second ring is the rear one; the tovi's is the middle one.
  OvRobotGreeterQ greeter;
  OvRobotTovi tovi;
  // The two models use the same four rings and differ only in the order of the second and third.
  // Looking at the first unit of each block, 8 and 16, is enough to catch a swap.
  EXPECT_EQ(greeter.getSonarX(8), -157);
  EXPECT_EQ(tovi.getSonarX(8), -20);
  EXPECT_EQ(greeter.getSonarX(16), -20);
  EXPECT_EQ(tovi.getSonarX(16), -157);

  for (const char *bare : {"OvRobotSurv", "OvRobotChairQ", "OvRobotTrekker"})
  {
    SCOPED_TRACE(bare);
    // The set is held in a local pointer because getSonarUnits returns a pointer to a list that
    // must not outlive it.
    std::unique_ptr<OvRobotParams> params = modelNamed(bare).make();
    // These rows have no SonarNum override, so the zero is the generic default showing through.
    EXPECT_EQ(params->getSonarNum(), 0);
    EXPECT_TRUE(params->getSonarUnits()->empty());
  }
}

TEST(OvRobotModelsTest, TextsAndFactorsThatAreEasyToGetWrong)
{
  // The subclass does not follow from the class name here. The temporary object lives until the
  // whole check has run, so the text it returns can still be read.
  EXPECT_STREQ(OvRobotM2RAe().getSubclass(), "m2rc");
  // Ten angles in one text, five positive and the same five negative. The text is compared
  // character by character, so order and spacing count.
  EXPECT_STREQ(OvRobotGuardQ().getLaserIgnore(), "76 75 74 73 72 -72 -73 -74 -75 -76");
  for (const char *noLaserPort : {"OvRobotLumo", "OvRobotLumoQ", "OvRobotM2RB", "OvRobotM1TA",
                                  "OvRobotM1TB", "OvRobotM1TC", "OvRobotM1TD", "OvRobotM1TE",
                                  "OvRobotM4TC"})
  {
    SCOPED_TRACE(noLaserPort);
    EXPECT_STREQ(modelNamed(noLaserPort).make()->getLaserPort(), "");
  }
  for (const char *small : {"OvRobotM1TA", "OvRobotM1TB", "OvRobotM1TC", "OvRobotM1TD",
                            "OvRobotM1TE", "OvRobotM4TC"})
  {
    SCOPED_TRACE(small);
    // An exact comparison, so the model has to hold the quotient itself; a rounded 0.0033 would
    // fail, and an integer division 1 / 300 would give 0.
    EXPECT_EQ(modelNamed(small).make()->getDiffConvFactor(), 1.0 / 300);
  }
  // The generic factor has a value, never left unset.
  EXPECT_EQ(OvRobotGeneric().getDiffConvFactor(), 0);
}

TEST(OvRobotModelsTest, FileReadOnTopOfAModelReplacesOnlyWhatItNames)
{
  TempDir dir("robotmodels");
  // Names one general value and one sonar unit, so the rest of the set has to come from the model.
  const std::string file = dir.write("m3ra.p", "Section General settings\n"
                                               "RobotRadius 333\n"
                                               "Section Sonar parameters\n"
                                               "SonarUnit 9 1 2 3\n");
  // Constructed first, so its built-in values are already in place when the file is read into the
  // same object.
  OvRobotM3RA params;
  ASSERT_TRUE(params.parseFile(file.c_str(), true));

  const Model &model = modelNamed("OvRobotM3RA");
  std::vector<std::string> expected = expectedSonarLines(model);
  // Position 9 is unit 9 only because this model's two full rings leave no gap in the numbering.
  // The line there was "9 -203 -119 -130", the second entry of S6.
  expected[9] = "9 1 2 3";
  // Equality with the edited list shows that the repeated unit replaced the old entry in its
  // place; had it been appended, there would be 17 lines instead of 16.
  EXPECT_EQ(linesOf(params.getSonarUnits()), expected);
  EXPECT_EQ(params.getRobotRadius(), 333);
  // The file does not mention the width, so the model's own 425 must still be there.
  EXPECT_EQ(params.getRobotWidth(), 425);
  EXPECT_STREQ(params.getSubclass(), "m3ra");
}
