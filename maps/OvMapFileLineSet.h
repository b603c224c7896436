#ifndef OVMAPFILELINESET_H
#define OVMAPFILELINESET_H

#include <list>

#include "OvMapFileLineGroup.h"

/// The line groups of (part of) a map file's text, in the order they were
/// written. Filled through OvMapFileLineSetWriter; two sets of the same part
/// before and after a change give the change's deleted and added lines.
class OvMapFileLineSet : public std::list<OvMapFileLineGroup>
{
public:
  OvMapFileLineSet() = default;
  OvMapFileLineSet(const OvMapFileLineSet &) = default;
  OvMapFileLineSet &operator=(const OvMapFileLineSet &) = default;
  ~OvMapFileLineSet() = default;

  /// Logs (Normal) the prefix on its own line when not null, then the first
  /// 100 groups; a longer set ends with "..... (cont.)" and its size.
  void log(const char *prefix) const;

  /// The first group whose parent line number equals line's, or end(). A
  /// found group whose text differs from line's is logged as a mismatch.
  iterator findGroup(const OvMapFileLine &line);

  /// Appends to deletedLinesOut the groups of origLines missing from
  /// newLines and to addedLinesOut those of newLines missing from origLines,
  /// compared by parent text; with isCheckChildren, a group present on both
  /// sides whose children differ is listed in both (old in deleted, new in
  /// added). Both outputs end up sorted by parent line number. origLines and
  /// newLines are sorted in place by parent text. False when an output (or
  /// an input) is null.
  static bool computeDifference(OvMapFileLineSet *origLines,
                                OvMapFileLineSet *newLines,
                                OvMapFileLineSet *deletedLinesOut,
                                OvMapFileLineSet *addedLinesOut,
                                bool isCheckChildren = true);
};

#endif // OVMAPFILELINESET_H
