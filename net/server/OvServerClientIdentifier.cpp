/*
 * Keeps what a client tells about itself and compares two such descriptions. The setters store
 * their value and then call rebuildIDString, so the display text follows the three fields it is
 * derived from; copying carries the text along instead of building it again. The comparison in
 * matches works on the raw fields and does not read that text.
 */
#include "OvServerClientIdentifier.h"

#include <cstdio>

#include "OvUtil.h"

OvServerClientIdentifier::OvServerClientIdentifier() : myConnectionID(0)
{
  rebuildIDString();
}

OvServerClientIdentifier::OvServerClientIdentifier(
    const OvServerClientIdentifier &other)
    : myConnectionID(other.myConnectionID),
      mySelfIdentifier(other.mySelfIdentifier),
      myHereGoal(other.myHereGoal),
      myIDString(other.myIDString)
{
}

OvServerClientIdentifier &OvServerClientIdentifier::operator=(
    const OvServerClientIdentifier &other)
{
  if (this != &other)
  {
    myConnectionID = other.myConnectionID;
    mySelfIdentifier = other.mySelfIdentifier;
    myHereGoal = other.myHereGoal;
    myIDString = other.myIDString;
  }
  return *this;
}

OvServerClientIdentifier::~OvServerClientIdentifier()
{
}

void OvServerClientIdentifier::setConnectionID(std::uint32_t connectionID)
{
  myConnectionID = connectionID;
  rebuildIDString();
}

void OvServerClientIdentifier::setSelfIdentifier(const char *selfIdentifier)
{
  mySelfIdentifier = (selfIdentifier != nullptr) ? selfIdentifier : "";
  rebuildIDString();
}

void OvServerClientIdentifier::setHereGoal(const char *hereGoal)
{
  myHereGoal = (hereGoal != nullptr) ? hereGoal : "";
  rebuildIDString();
}

void OvServerClientIdentifier::rebuildIDString()
{
  // Cleared before the early return, so that an identifier with nothing set gives an empty text
  // and not "()".
  myIDString.clear();
  if (myConnectionID == 0 && mySelfIdentifier.empty() && myHereGoal.empty())
    return;

  std::string parts;
  if (myConnectionID != 0)
  {
    // The label takes 13 characters and a 32-bit id at most 10 digits, so 64 bytes hold both and
    // the terminator.
    char buf[64];
    snprintf(buf, sizeof(buf), "connectionID %u", myConnectionID);
    parts += buf;
  }
  if (!mySelfIdentifier.empty())
  {
    if (!parts.empty())
      parts += ' ';
    parts += "selfID ";
    parts += mySelfIdentifier;
  }
  if (!myHereGoal.empty())
  {
    if (!parts.empty())
      parts += ' ';
    parts += "hereGoal ";
    parts += myHereGoal;
  }
  myIDString = "(" + parts + ")";
}

bool OvServerClientIdentifier::matches(
    const OvServerClientIdentifier &identifier, bool matchConnectionID) const
{
  if (matchConnectionID)
    return myConnectionID == identifier.myConnectionID;

  // Only equal self identifiers settle the result here; differing ones fall through to the goals,
  // so "kiosk" against "lobby" with goals "dock" and "Dock" still gives true.
  if (!mySelfIdentifier.empty() && !identifier.mySelfIdentifier.empty() &&
      OvUtil::strcasecmp(mySelfIdentifier, identifier.mySelfIdentifier) == 0)
    return true;

  if (!myHereGoal.empty() && !identifier.myHereGoal.empty() &&
      OvUtil::strcasecmp(myHereGoal, identifier.myHereGoal) != 0)
    return false;

  return true;
}
