#include "OvQMapPolyItem.h"

#include "OvQCoordDataSubject.h"
#include "OvQMapItemUserPrefs.h"

OvQMapPolyItem::OvQMapPolyItem(OvQCoordDataSubject *subject, OvQMapItemUserPrefs *prefs,
                               OvQMap *map, int layer, bool observesOnlyWhenVisible)
  : OvQMapItem(map, layer), mySubject(subject), myPrefs(prefs),
    myObservesOnlyWhenVisible(observesOnlyWhenVisible)
{
}

OvQMapPolyItem::~OvQMapPolyItem() = default;

OvQCoordDataSubject *OvQMapPolyItem::subject() const
{
  return mySubject.data();
}

QObject *OvQMapPolyItem::userPrefs() const
{
  return myPrefs.data();
}

OvQMapItemUserPrefs *OvQMapPolyItem::itemUserPrefs() const
{
  return myPrefs.data();
}

bool OvQMapPolyItem::observesOnlyWhenVisible() const
{
  return myObservesOnlyWhenVisible;
}
