/*
 * Keeps the state shared by concrete updaters, storing the target as a plain QObject and narrowing
 * it to a map item only when asked.
 */
#include "OvQMapCoordItemUpdater.h"

#include "OvQAssert.h"
#include "OvQMapCoordItem.h"

OvQMapCoordItemUpdater::OvQMapCoordItemUpdater() : myHeadingThreshold(DEFAULT_HEADING_THRESHOLD)
{
}

OvQMapCoordItemUpdater::~OvQMapCoordItemUpdater() = default;

void OvQMapCoordItemUpdater::finishEdit()
{
}

void OvQMapCoordItemUpdater::setMapItem(QObject *mapItem)
{
  myMapItem = mapItem;
}

QObject *OvQMapCoordItemUpdater::mapItem()
{
  return myMapItem.data();
}

OvQMapCoordItem *OvQMapCoordItemUpdater::editedItem()
{
  // The cast gives null for a null pointer and for another class alike, so one test covers an
  // unset, destroyed or unsuitable item.
  OvQMapCoordItem *item = qobject_cast<OvQMapCoordItem *>(myMapItem.data());
  return item != nullptr ? item->realItem() : nullptr;
}

void OvQMapCoordItemUpdater::setEditorPrefs(QObject *editorPrefs)
{
  myEditorPrefs = editorPrefs;
}

QObject *OvQMapCoordItemUpdater::editorPrefs()
{
  return myEditorPrefs.data();
}

int OvQMapCoordItemUpdater::headingThreshold()
{
  return myHeadingThreshold;
}

void OvQMapCoordItemUpdater::setHeadingThreshold(int d)
{
  // The assertion's result selects the value: 5 stays 5, -2 becomes 0.
  myHeadingThreshold = OVQ_ASSERT(d >= 0) ? d : 0;
}
