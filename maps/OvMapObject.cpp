/*
 * Holds one map object and turns it into the text of its map line. The constructor fills the
 * fields, then derives either a base type or, for an object with an extent, the four sides.
 * toString() builds the text on the first call and caches it for later calls and for log(), until
 * setDescription() drops it. The cache is filled inside a const method without a lock, so even
 * concurrent readers need outside serialisation.
 */
#include "OvMapObject.h"

#include <cstdio>
#include <cstring>

#include "OvLog.h"
#include "OvMath.h"

namespace
{
const char *const WITH_HEADING = "WithHeading";

std::string textOrEmpty(const char *text) { return text != nullptr ? text : ""; }
} // namespace

OvMapObject::OvMapObject(const char *type, OvPose pose, const char *description,
                         const char *iconName, const char *name,
                         bool hasFromTo, OvPose fromPose, OvPose toPose)
    : myType(textOrEmpty(type)), myName(textOrEmpty(name)),
      myDescription(textOrEmpty(description)), myPose(pose),
      myIconName(textOrEmpty(iconName)), myHasFromTo(hasFromTo),
      myFromPose(fromPose), myToPose(toPose)
{
  // With an extent no base type is derived, so getBaseType() returns the full type even if it ends
  // in "WithHeading".
  if (!myHasFromTo)
    computeBaseType();
  else
    buildExtentSegments();
}

OvMapObject::OvMapObject(const OvMapObject &other) = default;

OvMapObject &OvMapObject::operator=(const OvMapObject &other) = default;

OvMapObject::~OvMapObject() {}

void OvMapObject::computeBaseType()
{
  // Only a trailing "WithHeading" after a non-empty stem names an oriented
  // form of a base type.
  std::string::size_type pos = myType.rfind(WITH_HEADING);
  if (pos == std::string::npos || pos == 0)
    return;
  // "GoalWithHeading" is found at 4, and 4 + 11 equals its size of 15, giving "Goal";
  // "GoalWithHeading2" has size 16 and keeps no base type.
  if (pos + strlen(WITH_HEADING) == myType.size())
    myBaseType = myType.substr(0, pos);
}

void OvMapObject::buildExtentSegments()
{
  // The corners are turned about the map origin only: the extent is given in
  // the object's orientation, not at its position.
  const double th = myPose.getTh();
  const double s = OvMath::sinDeg(th);
  const double c = OvMath::cosDeg(th);
  const double px[4] = {myFromPose.getX(), myToPose.getX(), myToPose.getX(),
                        myFromPose.getX()};
  const double py[4] = {myFromPose.getY(), myFromPose.getY(), myToPose.getY(),
                        myToPose.getY()};
  OvPose corners[4];
  // At heading 90, s is 1 and c is 0, so corner (1000, 200) turns to (-200, 1000).
  for (int i = 0; i < 4; i++)
    corners[i] = OvPose(px[i] * c - py[i] * s, px[i] * s + py[i] * c);
  // The modulo joins corner 3 back to corner 0, which closes the rectangle.
  for (int i = 0; i < 4; i++)
    myFromToSegments.push_back(OvLineSegment(corners[i], corners[(i + 1) % 4]));
}

const char *OvMapObject::getBaseType() const
{
  return myBaseType.empty() ? myType.c_str() : myBaseType.c_str();
}

double OvMapObject::getFromToRotation() const
{
  return myHasFromTo ? myPose.getTh() : 0;
}

OvPose OvMapObject::computeCenter() const
{
  if (!myHasFromTo)
    return myPose;
  const double mx = (myFromPose.getX() + myToPose.getX()) / 2.0;
  const double my = (myFromPose.getY() + myToPose.getY()) / 2.0;
  const double c = OvMath::cosDeg(myPose.getTh());
  const double s = OvMath::sinDeg(myPose.getTh());
  // This must stay the same turn as in buildExtentSegments(), or the centre would leave the
  // rectangle. From (0, 0) to (1000, 200) at heading 90 gives (-100, 500).
  return OvPose(mx * c - my * s, mx * s + my * c, 0);
}

void OvMapObject::setDescription(const char *description)
{
  myDescription = textOrEmpty(description);
  myStringRepresentation.clear();
}

const char *OvMapObject::toString() const
{
  if (!myStringRepresentation.empty())
    return myStringRepresentation.c_str();

  char buf[1024];
  std::string text = myType;
  text += " ";
  // Coordinates are rounded to whole numbers, so an x of 1234.6 is written as 1235 and its
  // fraction is lost on reading back.
  snprintf(buf, sizeof(buf), "%.0f %.0f %f", myPose.getX(), myPose.getY(),
           myPose.getTh());
  text += buf;
  text += " \"";
  text += myDescription;
  text += "\" ";
  text += myIconName;
  text += " \"";
  text += myName;
  text += "\"";
  if (myHasFromTo)
  {
    // The extent follows the name because createMapObject() reads it from arguments 7 to 10.
    snprintf(buf, sizeof(buf), " %.0f %.0f %.0f %.0f", myFromPose.getX(),
             myFromPose.getY(), myToPose.getX(), myToPose.getY());
    text += buf;
  }
  myStringRepresentation = text;
  return myStringRepresentation.c_str();
}

void OvMapObject::log(const char *intro) const
{
  std::string introText;
  if (intro != nullptr && intro[0] != '\0')
  {
    introText = intro;
    introText += " ";
  }
  introText += "Vivaz:";
  OvLog::log(OvLog::Terse, "%s%s", introText.c_str(), toString());
}

bool OvMapObject::operator<(const OvMapObject &other) const
{
  // The from pose is compared as stored, without the heading's rotation.
  const OvPose &mine = myHasFromTo ? myFromPose : myPose;
  const OvPose &theirs = other.myHasFromTo ? other.myFromPose : other.myPose;
  return mine < theirs;
}
