/*
 * Compares two sets of line groups and reports what was deleted and what was added. The inputs are
 * first sorted by parent text, because the set algorithms need both ranges in the order of the
 * comparator they are given. Groups found on one side go straight to an output, while those found
 * on both are paired and compared by their children. Finally both outputs are put into parent
 * number order.
 */
#include "OvMapFileLineSet.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <vector>

#include "OvLog.h"

namespace
{
const int MAX_LOGGED_GROUPS = 100;

// Sorted (by number and text) copy of a group's children.
std::vector<OvMapFileLine> sortedChildren(const OvMapFileLineGroup &group)
{
  std::vector<OvMapFileLine> children(group.getChildLines()->begin(),
                                      group.getChildLines()->end());
  std::stable_sort(children.begin(), children.end(), OvMapFileLineCompare());
  return children;
}

// Child numbers take part in the comparison, so a child inserted at the front shifts the rest: 1
// A, 2 B against 1 X, 2 A, 3 B differs in every line. The order in which the children are stored
// does not matter, as both sides are sorted first.
bool childrenDiffer(const OvMapFileLineGroup &origGroup,
                    const OvMapFileLineGroup &newGroup)
{
  std::vector<OvMapFileLine> origChildren = sortedChildren(origGroup);
  std::vector<OvMapFileLine> newChildren = sortedChildren(newGroup);
  std::vector<OvMapFileLine> missing;
  std::set_difference(origChildren.begin(), origChildren.end(),
                      newChildren.begin(), newChildren.end(),
                      std::back_inserter(missing), OvMapFileLineCompare());
  if (!missing.empty())
    return true;
  // One direction misses children that only the new group has, so the ranges are swapped. The
  // vector is still empty here and can be used again.
  std::set_difference(newChildren.begin(), newChildren.end(),
                      origChildren.begin(), origChildren.end(),
                      std::back_inserter(missing), OvMapFileLineCompare());
  return !missing.empty();
}
} // namespace

void OvMapFileLineSet::log(const char *prefix) const
{
  if (prefix != nullptr)
    OvLog::log(OvLog::Normal, "%s", prefix);
  int count = 0;
  for (const_iterator it = begin(); it != end() && count < MAX_LOGGED_GROUPS;
       ++it, ++count)
    it->log();
  // A set of exactly 100 groups was printed whole, so these lines appear from 101 groups on.
  if (size() > static_cast<size_t>(MAX_LOGGED_GROUPS))
  {
    OvLog::log(OvLog::Normal, "..... (cont.)");
    OvLog::log(OvLog::Normal, "Size = %i", static_cast<int>(size()));
  }
}

// Searches from the front in linear time. The number alone decides the match: after a text
// mismatch the group is still returned, so a caller that needs equal text has to compare it.
OvMapFileLineSet::iterator OvMapFileLineSet::findGroup(const OvMapFileLine &line)
{
  iterator it = begin();
  for (; it != end(); ++it)
    if (it->getParentLine()->getLineNum() == line.getLineNum())
      break;
  if (it == end())
    return it;

  if (strcmp(it->getParentLine()->getLineText(), line.getLineText()) != 0)
  {
    OvLog::log(OvLog::Normal, "Line #%i text does not match:",
               line.getLineNum());
    OvLog::log(OvLog::Normal, "\"%s\"", it->getParentLine()->getLineText());
    OvLog::log(OvLog::Normal, "\"%s\"", line.getLineText());
  }
  OvLog::log(OvLog::Normal, "Found #%i : %s", line.getLineNum(),
             line.getLineText());
  return it;
}

bool OvMapFileLineSet::computeDifference(OvMapFileLineSet *origLines,
                                         OvMapFileLineSet *newLines,
                                         OvMapFileLineSet *deletedLinesOut,
                                         OvMapFileLineSet *addedLinesOut,
                                         bool isCheckChildren)
{
  // Tested before the sorts, so a refused call leaves the sets unchanged.
  if (deletedLinesOut == nullptr || addedLinesOut == nullptr ||
      origLines == nullptr || newLines == nullptr)
    return false;

  // list::sort is stable, so groups with equal parent texts keep the order
  // they were written in and pair up in that order below.
  origLines->sort(OvMapFileLineGroupCompare());
  newLines->sort(OvMapFileLineGroupCompare());

  // Equal texts are counted, not merged: three old groups with the same text against one new group
  // put the last two into the deleted output.
  std::set_difference(origLines->begin(), origLines->end(), newLines->begin(),
                      newLines->end(), std::back_inserter(*deletedLinesOut),
                      OvMapFileLineGroupCompare());
  std::set_difference(newLines->begin(), newLines->end(), origLines->begin(),
                      origLines->end(), std::back_inserter(*addedLinesOut),
                      OvMapFileLineGroupCompare());

  if (isCheckChildren)
  {
    // The groups whose parent text is present on both sides, each from its
    // own side, in parent-text order.
    OvMapFileLineSet origCommon;
    OvMapFileLineSet newCommon;
    std::set_intersection(origLines->begin(), origLines->end(),
                          newLines->begin(), newLines->end(),
                          std::back_inserter(origCommon),
                          OvMapFileLineGroupCompare());
    std::set_intersection(newLines->begin(), newLines->end(),
                          origLines->begin(), origLines->end(),
                          std::back_inserter(newCommon),
                          OvMapFileLineGroupCompare());

    // For each text both lists hold the smaller of the two counts, so they have equal length and
    // the same text at each step.
    const_iterator origIt = origCommon.begin();
    const_iterator newIt = newCommon.begin();
    for (; origIt != origCommon.end() && newIt != newCommon.end();
         ++origIt, ++newIt)
    {
      if (childrenDiffer(*origIt, *newIt))
      {
        deletedLinesOut->push_back(*origIt);
        addedLinesOut->push_back(*newIt);
      }
    }
  }

  // The results were appended, so groups already in an output are sorted in with them.
  deletedLinesOut->sort(OvMapFileLineGroupLineNumCompare());
  addedLinesOut->sort(OvMapFileLineGroupLineNumCompare());
  return true;
}
