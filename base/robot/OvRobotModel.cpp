// The robot's model: choosing the parameter set for what the controller
// reports, reading parameter files over it and applying the parameters.

#include "OvRobot.h"

#include <string>

#include "Orvo.h"
#include "OvLog.h"
#include "OvUtil.h"

#include "OvRobotChairQ.h"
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
#include "OvRobotSonarGroups.h"
#include "OvRobotSurv.h"
#include "OvRobotTovi.h"
#include "OvRobotToviPlus.h"
#include "OvRobotTrekker.h"
#include "OvSonarTable.h"

namespace
{
// Pairs a subtype with the function that builds its parameter set, so that only the matching model
// is ever constructed.
struct Model
{
  const char *subtype;
  OvRobotParams *(*make)();
};

// Gives each constructor the same plain function type, so it can sit in the table; the caller owns
// the new object.
template <typename T>
OvRobotParams *make()
{
  return new T();
}

// The subtypes the controller reports, in the order they are tried.
const Model ourModels[] = {
    {"m2ra", make<OvRobotM2RA>},         {"m2rb", make<OvRobotM2RB>},
    {"m2rc", make<OvRobotM2RAe>},        {"m2rd", make<OvRobotM2RD>},
    {"m2re", make<OvRobotM2RE>},         {"lumo", make<OvRobotLumo>},
    {"lumo-q", make<OvRobotLumoQ>},      {"m2rf", make<OvRobotM2RF>},
    {"m2rg", make<OvRobotM2RG>},         {"m2rh", make<OvRobotM2RH>},
    {"m2rj", make<OvRobotM2RJ>},         {"m2rk", make<OvRobotM2RK>},
    {"m3rf", make<OvRobotM3RF>},         {"m3ra", make<OvRobotM3RA>},
    {"tovi", make<OvRobotTovi>},         {"m1ta", make<OvRobotM1TA>},
    {"m1tb", make<OvRobotM1TB>},         {"m1tc", make<OvRobotM1TC>},
    {"m4tc", make<OvRobotM4TC>},         {"m1td", make<OvRobotM1TD>},
    {"m1te", make<OvRobotM1TE>},         {"surv", make<OvRobotSurv>},
    {"hauler", make<OvRobotHauler>},     {"m2re+", make<OvRobotM2REPlus>},
    {"m2rg+", make<OvRobotM2RGPlus>},    {"tovi+", make<OvRobotToviPlus>},
    {"m3ra-q", make<OvRobotM3RAQ>},      {"m3rf-q", make<OvRobotM3RFQ>},
    {"m3rfw-q", make<OvRobotM3RFWQ>},    {"guard-q", make<OvRobotGuardQ>},
    {"greeter-q", make<OvRobotGreeterQ>}, {"hauler-q", make<OvRobotHaulerQ>},
    {"chair-q", make<OvRobotChairQ>},    {"trekker", make<OvRobotTrekker>},
    {"hauler-q-fw", make<OvRobotHaulerQFw>},
};
} // namespace

// Reads one parameter file into the current myParams, so a set must be in place before the call.
// False covers both a refused stem and a file that did not load; "what" serves only the warning.
bool OvRobot::parseParamFileNamed(const char *stem, const char *what)
{
  // The stem comes from the controller: it may name a file of the parameter
  // directory, never a path or a hidden file.
  if (!OvRobotParams::isSafeFileStem(stem))
  {
    OvLog::log(OvLog::Normal,
               "Warning: OvRobot::setUpModel: The robot's %s '%s' cannot name a parameter file (%s), "
               "not reading one for it.",
               what, OvUtil::printableText(stem).c_str(), OvRobotParams::whyNotFileStem(stem));
    return false;
  }
  // Nothing is put between the directory and "params/", so getDirectory() must end in a separator.
  // The stem "m2ra" gives params/m2ra.p below it.
  std::string fileName = Orvo::getDirectory();
  fileName += "params/";
  fileName += stem;
  fileName += ".p";
  return myParams->parseFile(fileName.c_str(), true, true);
}

// Builds the set in layers: the built-in defaults for the subtype, then the subtype's file, then
// the file for this robot's own name. It returns false only when no model matched and neither file
// loaded; nothing is applied to the robot then.
bool OvRobot::setUpModel()
{
  myParams.reset();
  bool matched = false;
  for (const Model &model : ourModels)
  {
    // The whole string is compared without regard to case, so "M2RE" selects "m2re" but "m2re+"
    // does not.
    if (OvUtil::strcasecmp(myRobotSubType, model.subtype) == 0)
    {
      myParams.reset(model.make());
      matched = true;
      break;
    }
  }
  // An unknown subtype still gets a set, because a parameter file may supply the real values.
  if (!matched)
    myParams.reset(new OvRobotGeneric());

  const bool subtypeLoaded = parseParamFileNamed(myRobotSubType.c_str(), "subtype");
  if (subtypeLoaded)
    OvLog::log(OvLog::Normal, "Loaded robot parameters from %s.p", myRobotSubType.c_str());
  // This must come after the subtype file, since both write to the same set and the robot's own
  // values have to win.
  const bool nameLoaded = parseParamFileNamed(myRobotName.c_str(), "name");
  if (nameLoaded)
  {
    if (subtypeLoaded)
      OvLog::log(OvLog::Normal, "Loaded robot parameters from %s.p on top of %s.p robot parameters",
                 myRobotName.c_str(), myRobotSubType.c_str());
    else
      OvLog::log(OvLog::Normal, "Loaded robot parameters from %s.p", myRobotName.c_str());
  }
  if (!subtypeLoaded && !nameLoaded)
  {
    if (!matched)
    {
      OvLog::log(OvLog::Terse,
                 "Error: Have no parameters for this robot, bad configuration or out of date Orvo");
      return false;
    }
    OvLog::log(OvLog::Normal, "Using default parameters for a %s robot", myRobotSubType.c_str());
  }

  // The files have been read by now, so the robot takes over their values and not just the
  // built-in ones.
  processParamFile();

  // The flag keeps a request made through startIOPackets() before the model was set up, so the
  // command goes out again here. The encoder packets below work the same way.
  if (myParams->getRequestIOPackets() || myRequestedIOPackets)
    comInt(40, 2);
  if (myParams->getRequestEncoderPackets() || myRequestedEncoderPackets)
    comInt(19, 2);
  return true;
}

// Copies the values that the robot keeps for itself out of myParams. Run it after each change of
// the set, or the sonar table, the limits and the lengths stay with the old one.
void OvRobot::processParamFile()
{
  OvSonarTable *sonar = getSonarTable();
  for (int i = 0; i < myParams->getSonarNum(); ++i)
  {
    sonar->setSonar(i, myParams->getSonarX(i), myParams->getSonarY(i), myParams->getSonarTh(i));
    // The count is only raised here: with 8 in the table, unit 8 makes it 9, while units 0 to 7
    // leave it alone.
    if (sonar->getNumSonar() < i + 1)
      sonar->setNumSonar(i + 1);
  }

  // These setters also pull down a current maximum that lies above the new limit; a negative value
  // is refused and the old limit stays.
  setAbsoluteMaxTransVel(myParams->getMaxVelocity());
  setAbsoluteMaxRotVel(myParams->getMaxRVelocity());
  setAbsoluteMaxLatVel(myParams->getMaxLatVelocity());

  // Zero means no separate front length was given, so half the length is used: 513 gives 256.5.
  if (myParams->getRobotLengthFront() == 0)
    myRobotLengthFront = myParams->getRobotLength() / 2.0;
  else
    myRobotLengthFront = myParams->getRobotLengthFront();
  if (myParams->getRobotLengthRear() == 0)
    myRobotLengthRear = myParams->getRobotLength() / 2.0;
  else
    myRobotLengthRear = myParams->getRobotLengthRear();
}

bool OvRobot::loadParamFile(const char *fileName)
{
  // The former set is released before the file is read, so after a false return the robot holds a
  // set that began as generic, and processParamFile() has not run.
  myParams.reset(new OvRobotGeneric());
  if (fileName == nullptr || !myParams->parseFile(fileName, false, true))
  {
    OvLog::log(OvLog::Normal, "OvRobot::loadParamFile: Could not find file '%s' to load.",
               (fileName != nullptr) ? fileName : "");
    return false;
  }
  processParamFile();
  OvLog::log(OvLog::Normal, "Loaded robot parameters from %s.", fileName);
  return true;
}

// The robot takes ownership of params, so the caller must pass a heap object and not delete it.
void OvRobot::setRobotParams(OvRobotParams *params)
{
  // The robot always holds a parameter set; none given is a fresh generic.
  myParams.reset((params != nullptr) ? params : new OvRobotGeneric());
  processParamFile();
  OvLog::log(OvLog::Normal, "Took new passed in robot params.");
}

void OvRobot::startEncoderPackets()
{
  comInt(19, 2);
  // Remembered so that setUpModel() can repeat the request.
  myRequestedEncoderPackets = true;
}

void OvRobot::stopEncoderPackets()
{
  comInt(19, 0);
  myRequestedEncoderPackets = false;
}

void OvRobot::startIOPackets()
{
  comInt(40, 2);
  myRequestedIOPackets = true;
}

// Clears only the program's own request; a parameter set that asks for IO packets turns them on
// again at the next setUpModel().
void OvRobot::stopIOPackets()
{
  comInt(40, 0);
  myRequestedIOPackets = false;
}
