/*
 * Keeps a map's geographic origin as a flag, a pose and an altitude, and moves it between memory,
 * map text and change details. A parser set up by addToFileParser() hands the origin line to
 * handleOriginLatLongAlt(), which fills the three fields, and writeSupplementToFunctor() turns
 * them back into a line of the same form. Edits come in through setOriginLatLongAlt(), which can
 * note the line before and after. The three fields belong together: a method that changes one sets
 * them all.
 */
#include "OvMapSupplement.h"

#include <cmath>

#include "OvArgumentBuilder.h"
#include "OvFileParser.h"
#include "OvLog.h"
#include "OvMapChangeDetails.h"
#include "OvMapFileFormat.h"
#include "OvMapFileLineSetWriter.h"
#include "OvMath.h"
#include "OvUtil.h"

const char *OvMapSupplement::EOL_CHARS = "";

OvMapSupplement::OvMapSupplement()
    : myTimeChanged(),
      myHasOriginLatLongAlt(false),
      myOriginLatLong(0, 0, 0),
      myOriginAltitude(0),
      myOriginCB(this, &OvMapSupplement::handleOriginLatLongAlt)
{
}

// The functor is bound to this object rather than copied, since a copy of other's would run the
// handler on other.
OvMapSupplement::OvMapSupplement(const OvMapSupplement &other)
    : OvMapSupplementInterface(),
      myTimeChanged(other.myTimeChanged),
      myHasOriginLatLongAlt(other.myHasOriginLatLongAlt),
      myOriginLatLong(other.myOriginLatLong),
      myOriginAltitude(other.myOriginAltitude),
      myOriginCB(this, &OvMapSupplement::handleOriginLatLongAlt)
{
}

OvMapSupplement &OvMapSupplement::operator=(const OvMapSupplement &other)
{
  // myOriginCB is left out below because it has to stay bound to this object.
  if (this != &other)
  {
    myTimeChanged = other.myTimeChanged;
    myHasOriginLatLongAlt = other.myHasOriginLatLongAlt;
    myOriginLatLong = other.myOriginLatLong;
    myOriginAltitude = other.myOriginAltitude;
  }
  return *this;
}

OvMapSupplement::~OvMapSupplement() {}

bool OvMapSupplement::hasOriginLatLongAlt()
{
  return myHasOriginLatLongAlt;
}

OvPose OvMapSupplement::getOriginLatLong()
{
  return myOriginLatLong;
}

double OvMapSupplement::getOriginAltitude()
{
  return myOriginAltitude;
}

// Formats whatever the fields hold at the moment of the call, so the caller picks the old or the
// new line by calling before or after the assignment. changeDetails must not be null.
void OvMapSupplement::recordOrigin(OvMapChangeDetails *changeDetails,
                                   int changeType)
{
  OvMapFileLineSetWriter writer(changeDetails->getChangedSupplementLines(
      static_cast<OvMapChangeDetails::MapLineChangeType>(changeType)));
  // Without an origin the bare keyword is recorded, the form that handleOriginLatLongAlt() reads
  // as "no origin".
  if (myHasOriginLatLongAlt)
    OvUtil::functorPrintf(&writer, "OriginLatLongAlt: %f %f %f%s",
                          myOriginLatLong.getX(), myOriginLatLong.getY(),
                          myOriginAltitude, EOL_CHARS);
  else
    OvUtil::functorPrintf(&writer, "OriginLatLongAlt:%s", EOL_CHARS);
}

void OvMapSupplement::setOriginLatLongAlt(bool hasOriginLatLong,
                                          const OvPose &originLatLong,
                                          double altitude,
                                          OvMapChangeDetails *changeDetails)
{
  // An altitude closer than epsilon counts as equal and the stored one stays. Pose and altitude
  // are compared, and stored below, even when the flag is false.
  if (hasOriginLatLong == myHasOriginLatLongAlt &&
      originLatLong == myOriginLatLong &&
      std::fabs(altitude - myOriginAltitude) < OvMath::epsilon())
    return;

  // Must come before the assignments, while the fields still describe the line being replaced.
  if (changeDetails != nullptr)
    recordOrigin(changeDetails, OvMapChangeDetails::DELETED_LINES);
  myHasOriginLatLongAlt = hasOriginLatLong;
  myOriginLatLong = originLatLong;
  myOriginAltitude = altitude;
  if (changeDetails != nullptr)
    recordOrigin(changeDetails, OvMapChangeDetails::ADDED_LINES);
}

void OvMapSupplement::writeSupplementToFunctor(
    OvFunctor1<const char *> *functor, const char *endOfLineChars)
{
  if (functor == nullptr || !myHasOriginLatLongAlt)
    return;
  // A null line end becomes an empty text, as null is not a valid argument for %s.
  OvUtil::functorPrintf(functor, "OriginLatLongAlt: %f %f %f%s",
                        myOriginLatLong.getX(), myOriginLatLong.getY(),
                        myOriginAltitude,
                        endOfLineChars != nullptr ? endOfLineChars : "");
}

void OvMapSupplement::clear()
{
  myTimeChanged.setToNow();
  myHasOriginLatLongAlt = false;
  myOriginLatLong.setPose(0, 0, 0);
  myOriginAltitude = 0;
}

bool OvMapSupplement::addToFileParser(OvFileParser *fileParser)
{
  if (fileParser == nullptr)
    return false;
  if (!fileParser->addHandler(OvMapFileFormat::ORIGIN_KEYWORD, &myOriginCB))
  {
    OvLog::log(OvLog::Terse,
               "OvMapSupplement::addToFileParser: could not add handlers");
    return false;
  }
  OvLog::log(OvLog::Verbose,
             "OvMapSupplement::addToFileParser() successfully added handlers");
  return true;
}

bool OvMapSupplement::remFromFileParser(OvFileParser *fileParser)
{
  if (fileParser == nullptr)
    return false;
  // Removal goes by the address of the same member functor that addToFileParser() registered.
  fileParser->remHandler(&myOriginCB);
  return true;
}

OvTime OvMapSupplement::getTimeChanged() const
{
  return myTimeChanged;
}

// Returns false for a null argument, for one or two values and for values that are not numbers,
// and then leaves the stored origin as it was. Values after the third are ignored.
bool OvMapSupplement::handleOriginLatLongAlt(OvArgumentBuilder *arg)
{
  if (arg == nullptr)
    return false;
  if (arg->getArgc() == 0)
  {
    myHasOriginLatLongAlt = false;
    myOriginLatLong.setPose(0, 0, 0);
    myOriginAltitude = 0;
    return true;
  }

  bool isLatOk = false;
  bool isLongOk = false;
  bool isAltOk = false;
  if (arg->getArgc() >= 3)
  {
    // All three values are parsed before any is stored, so a bad one cannot leave a mixed origin.
    // "OriginLatLongAlt: 42.5 -71.25 30" gives x 42.5, y -71.25 and altitude 30.
    const double latitude = arg->getArgDouble(0, &isLatOk);
    const double longitude = arg->getArgDouble(1, &isLongOk);
    const double altitude = arg->getArgDouble(2, &isAltOk);
    if (isLatOk && isLongOk && isAltOk)
    {
      myHasOriginLatLongAlt = true;
      myOriginLatLong.setPose(latitude, longitude, 0);
      myOriginAltitude = altitude;
      return true;
    }
  }
  OvLog::log(OvLog::Verbose,
             "OvMap::handleOriginLatLongAlt: line wrong, should be x, y, "
             "altitude point (in lat long altitude) as doulbles but is %s",
             arg->getFullString());
  return false;
}
