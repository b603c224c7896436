#ifndef OVMAPFILELINEGROUP_H
#define OVMAPFILELINEGROUP_H

#include <list>

#include "OvMapFileLine.h"

/// A parent line of a map file with the child lines that belong to it (for
/// instance a route info line and the task lines under it).
class OvMapFileLineGroup
{
public:
  explicit OvMapFileLineGroup(const OvMapFileLine &parentLine)
      : myParentLine(parentLine)
  {
  }
  OvMapFileLineGroup(const OvMapFileLineGroup &) = default;
  OvMapFileLineGroup &operator=(const OvMapFileLineGroup &) = default;
  ~OvMapFileLineGroup() = default;

  OvMapFileLine *getParentLine() { return &myParentLine; }
  const OvMapFileLine *getParentLine() const { return &myParentLine; }
  std::list<OvMapFileLine> *getChildLines() { return &myChildLines; }
  const std::list<OvMapFileLine> *getChildLines() const { return &myChildLines; }

  /// Logs (Normal) the parent as "#%-3i : %s" and each child indented by five
  /// blanks.
  void log() const;

protected:
  OvMapFileLine myParentLine;
  std::list<OvMapFileLine> myChildLines;
};

/// Orders groups by parent text (strcmp).
struct OvMapFileLineGroupCompare
{
  bool operator()(const OvMapFileLineGroup &a, const OvMapFileLineGroup &b) const;
};

/// Orders groups by parent line number.
struct OvMapFileLineGroupLineNumCompare
{
  bool operator()(const OvMapFileLineGroup &a, const OvMapFileLineGroup &b) const;
};

#endif // OVMAPFILELINEGROUP_H
