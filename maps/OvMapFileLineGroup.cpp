/*
 * Prints a group to the log and supplies two orderings, one by parent text for matching groups and
 * one by parent number for restoring file order.
 */
#include "OvMapFileLineGroup.h"

#include <cstring>

#include "OvLog.h"

void OvMapFileLineGroup::log() const
{
  OvLog::log(OvLog::Normal, "#%-3i : %s", myParentLine.getLineNum(),
             myParentLine.getLineText());
  for (const OvMapFileLine &child : myChildLines)
    OvLog::log(OvLog::Normal, "     #%-3i : %s", child.getLineNum(),
               child.getLineText());
}

bool OvMapFileLineGroupCompare::operator()(const OvMapFileLineGroup &a,
                                           const OvMapFileLineGroup &b) const
{
  // Numbers and children play no part, so groups with equal parent text are equivalent wherever
  // they stand.
  return strcmp(a.getParentLine()->getLineText(),
                b.getParentLine()->getLineText()) < 0;
}

bool OvMapFileLineGroupLineNumCompare::operator()(
    const OvMapFileLineGroup &a, const OvMapFileLineGroup &b) const
{
  return a.getParentLine()->getLineNum() < b.getParentLine()->getLineNum();
}
