#include "OvQMapItem.h"

OvQMapItem::OvQMapItem(OvQMap *map, int layer)
  : QObject(nullptr), myMap(map), myLayer(layer), myState(STATE_ACTIVE)
{
}

OvQMapItem::~OvQMapItem() = default;

OvQMap *OvQMapItem::map() const
{
  return myMap;
}

int OvQMapItem::layer() const
{
  return myLayer;
}

bool OvQMapItem::isActive() const
{
  return (myState & STATE_ACTIVE) != 0;
}

void OvQMapItem::setActive(bool isActive)
{
  if (isActive)
    myState = static_cast<unsigned char>(myState | STATE_ACTIVE);
  else
    myState = static_cast<unsigned char>(myState & ~STATE_ACTIVE);
}
