/*
 * Keeps one named pose item on the map a view shows and ties it to an updater through which a
 * handler moves and restyles it. The constructor settles where the preferences come from,
 * followMap() finds or places the item when the map changes, and hide() makes it invisible without
 * taking it off. The item is reached through the updater, so it is null until followMap() has
 * found or added one. The destructor decides by that item who keeps the pose data and preferences.
 */
#include "OvQMapViewMark.h"

#include "OvQAssert.h"
#include "OvQMap.h"
#include "OvQMapCoordItem.h"
#include "OvQMapItemEditorUserPrefs.h"
#include "OvQMapItemUserPrefs.h"
#include "OvQMapPoseCircle.h"
#include "OvQMapPoseUpdater.h"
#include "OvQMapPoseX.h"
#include "OvQMapView.h"
#include "OvQPoseData.h"

namespace {
/// The robot id of the pose data made here, by which the mark is found on a
/// map.
const int MARK_ROBOT_ID = 0;
}

OvQMapViewMark::OvQMapViewMark(const QString &name, Shape shape, int headingMode,
                               const QColor &accentColor, OvQMapView *view, int robotId)
  : myName(name), myShape(shape), myIsOwningPrefs(false)
{
  OvQMap *map = view != nullptr ? view->map() : nullptr;
  // An item already on the map lends its preferences, and then no pose data is made, so
  // followMap() can only find a mark and not create one.
  OvQMapCoordItem *found = map != nullptr ? map->findItem(myName, QString(), robotId) : nullptr;
  if (found != nullptr)
  {
    myMapItemPrefs = found->userPrefs();
  }
  else
  {
    const QByteArray latinName = myName.toLatin1();
    myPoseData = new OvQPoseData(MARK_ROBOT_ID, headingMode, false, nullptr, latinName.constData());
    myPoseData->setName(myName);
    myMapItemPrefs = new OvQMapItemUserPrefs(myName, QColor(Qt::black), QColor(Qt::yellow),
                                             MARK_DIMENSION, false);
    myMapItemPrefs->setColor(OvQMapItemUserPrefs::TERTIARY_COLOR, accentColor);
    myIsOwningPrefs = true;
  }
  if (!OVQ_ASSERT(myMapItemPrefs != NULL))
    return;

  myMapItemEditorPrefs = std::make_unique<OvQMapItemEditorUserPrefs>(myMapItemPrefs.data(), false);
  OvQMapItemUserPrefs *placing = myMapItemEditorPrefs->getItemPrefs(1);
  placing->setColor(OvQMapItemUserPrefs::COLOR, QColor(Qt::gray));
  OvQMapItemUserPrefs *outside = myMapItemEditorPrefs->getItemPrefs(2);
  outside->setColor(OvQMapItemUserPrefs::COLOR, QColor(Qt::gray));
  outside->setColor(OvQMapItemUserPrefs::SECONDARY_COLOR, QColor(Qt::gray));
  outside->setColor(OvQMapItemUserPrefs::TERTIARY_COLOR, QColor(Qt::gray));
  outside->setBrushStyle(Qt::NoBrush);

  myUpdater = std::make_unique<OvQMapPoseUpdater>();
  myUpdater->setEditorPrefs(myMapItemEditorPrefs.get());
}

OvQMapViewMark::~OvQMapViewMark()
{
  // A mark made from this object's pose data that is still on a map keeps
  // showing it: the data and the preferences go with the item.
  OvQMapCoordItem *mark = item();
  // The subjects are compared because the updater may hold an item that was found by name and
  // shows other pose data; such an item must not become the parent of this data.
  const bool isMarkOnMap = mark != nullptr && mark->map() != nullptr && myPoseData != nullptr &&
                           mark->subject() == myPoseData.data();
  if (isMarkOnMap)
  {
    myPoseData->setParent(mark);
    if (myIsOwningPrefs && myMapItemPrefs != nullptr)
      myMapItemPrefs->setParent(mark);
  }
  else
  {
    if (myPoseData != nullptr)
      myPoseData->destroy();
    if (myIsOwningPrefs)
      delete myMapItemPrefs.data();
  }
  // The updater was given a raw pointer to the editor preferences, so it goes first.
  myUpdater.reset();
  myMapItemEditorPrefs.reset();
}

bool OvQMapViewMark::isReady() const
{
  return myUpdater != nullptr;
}

const QString &OvQMapViewMark::name() const
{
  return myName;
}

OvQMapPoseUpdater *OvQMapViewMark::updater()
{
  return myUpdater.get();
}

OvQMapCoordItem *OvQMapViewMark::item()
{
  return myUpdater != nullptr ? qobject_cast<OvQMapCoordItem *>(myUpdater->mapItem()) : nullptr;
}

OvQPoseData *OvQMapViewMark::poseData()
{
  return myPoseData.data();
}

OvQMapItemUserPrefs *OvQMapViewMark::itemPrefs()
{
  return myMapItemPrefs.data();
}

OvQMapItemEditorUserPrefs *OvQMapViewMark::editorPrefs()
{
  return myMapItemEditorPrefs.get();
}

OvQMap *OvQMapViewMark::map()
{
  return myMap.data();
}

void OvQMapViewMark::followMap(OvQMapView *view)
{
  if (view == nullptr || myUpdater == nullptr)
    return;
  OvQMap *newMap = view->map();
  if (newMap == myMap.data())
    return;
  // myMap is null on the first call and after the old map was destroyed, and then there is nothing
  // to take out.
  if (myMap != nullptr && myMap->findItem(myName, QString(), MARK_ROBOT_ID) != nullptr)
  {
    OvQMapCoordItem *mark = item();
    if (mark != nullptr)
    {
      mark->setVisible(false);
      mark->update();
      // Only an item of that map is the map's to give back.
      if (myMap->takeItem(mark))
        delete mark;
    }
  }
  // Cleared before the new map is examined, so that the updater is not left with the mark just
  // deleted, even when the new map is null.
  myUpdater->setMapItem(nullptr);
  myMap = newMap;
  if (newMap == nullptr)
    return;

  // An item of that name already on the new map is reused rather than doubled.
  OvQMapCoordItem *mark = newMap->findItem(myName, QString(), MARK_ROBOT_ID);
  if (mark == nullptr && myPoseData != nullptr)
  {
    OvQMapPose *pose = nullptr;
    if (myShape == CIRCLE_SHAPE)
      pose = new OvQMapPoseCircle(myPoseData, myMapItemPrefs, nullptr, MARK_LAYER);
    else
      pose = new OvQMapPoseX(myPoseData, myMapItemPrefs, nullptr, MARK_LAYER);
    pose->setLabelEnabled(false);
    pose->setSelectable(false);
    pose->setVisible(false);
    // A refused pose is deleted and mark stays null, so the updater ends with no item and hide()
    // does nothing.
    if (newMap->addItem(pose, MARK_LAYER))
    {
      pose->update();
      mark = pose;
    }
    else
    {
      delete pose;
    }
  }
  myUpdater->setMapItem(mark);
}

void OvQMapViewMark::hide()
{
  OvQMapCoordItem *mark = item();
  if (mark == nullptr)
    return;
  mark->setVisible(false);
  mark->update();
}
