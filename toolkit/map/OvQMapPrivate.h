#ifndef OVQMAPPRIVATE_H
#define OVQMAPPRIVATE_H

#include "OvQMap.h"

#include <map>

/// The layer table of an OvQMap: layer id to the layer's item list, which may
/// be absent. Walking it in ascending key order is the painting order. Only
/// the map's own sources include this header.
class OvQMapPrivate
{
public:
  using LayerTable = std::map<int, OvQMapItemList *>;

  OvQMapPrivate() = default;
  /// Deletes every list; a list that owns its items deletes them too.
  ~OvQMapPrivate()
  {
    for (auto &entry : myLayers)
      delete entry.second;
  }

  OvQMapPrivate(const OvQMapPrivate &) = delete;
  OvQMapPrivate &operator=(const OvQMapPrivate &) = delete;

  /// The layer's list, or null when the layer has no entry or no list.
  OvQMapItemList *list(int layer) const
  {
    auto found = myLayers.find(layer);
    return found == myLayers.end() ? nullptr : found->second;
  }

  LayerTable myLayers;
};

#endif // OVQMAPPRIVATE_H
