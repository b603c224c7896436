#ifndef TOLVANE_FUZZ_FUZZMAP_H
#define TOLVANE_FUZZ_FUZZMAP_H

// The map the map-change target changes, shared with the seed maker so that
// the seeds' map ids name it.

#include <string>

class OvMapInterface;

namespace fuzz
{
/// The map's file name; both ends compare it.
extern const char *const CHANGE_MAP_FILE;

/// The text of a small map: a grid of points, a few segments, a goal, an
/// area and info lines. The same bytes on every call.
const std::string &changeMapText();

/// Writes changeMapText() as dir/CHANGE_MAP_FILE with a fixed modification
/// time (part of the map id).
bool writeChangeMap(const std::string &dir);

/// Fills map with the content changeMapText() was written from.
void fillChangeMap(OvMapInterface *map);
} // namespace fuzz

#endif // TOLVANE_FUZZ_FUZZMAP_H
