/*
 * Fills the combo box item's choices with the names of map objects, selected by a type and its
 * place among the other types. The names are read at construction and again whenever an editor is
 * filled, so the choices and the obsolete mark follow the map data.
 */
#include "OvQTableMapListItem.h"

#include "OvQ.h"
#include "OvQAssert.h"
#include "OvQCoordDataSubject.h"
#include "OvQMapData.h"
#include "OvQMapPrototypeMgr.h"
#include "OvQRobotToolkit.h"

OvQTableMapListItem::OvQTableMapListItem(QTableWidget *table, EditType editType, const QString &text,
                                         int robotId, const QString &type, int typeMode, bool isEmptyAllowed)
  : OvQTableComboBoxItem(table, editType, text, QStringList()),
    myRobotId(robotId),
    myType(type),
    myTypeMode(typeMode),
    myIsEmptyAllowed(isEmptyAllowed),
    myIsSorted(true)
{
  // The base was given an empty list, which marks nothing obsolete, because getObjectNames needs
  // the members set above.
  setChoices(getObjectNames());
}

OvQTableMapListItem::~OvQTableMapListItem() = default;

void OvQTableMapListItem::fillComboBox(OvQComboBox *comboBox)
{
  // Must come first: the base fills the box from the choices and the obsolete mark that this call
  // renews.
  setChoices(getObjectNames());
  OvQTableComboBoxItem::fillComboBox(comboBox);
}

QStringList OvQTableMapListItem::getObjectNames()
{
  QStringList names;
  OvQRobotToolkit *toolkit = OvQRobotToolkit::getIt(myRobotId);
  // The list returned on failure lacks even the empty entry, so setChoices marks nothing obsolete
  // when there is no map data.
  if (!OVQ_ASSERT((toolkit != NULL) && (toolkit->getMapData() != NULL)))
    return names;
  OvQMapData *mapData = toolkit->getMapData();
  mapData->lock("OvQTableMapListItem::getObjectNames");
  QStringList types;
  OvQMapPrototypeMgr *prototypes = mapData->getPrototypeMgr();
  // Mode 0 takes the subtypes without the type itself, mode 2 the type and its parent, and any
  // other value the type alone.
  if (myTypeMode == 0) {
    if (prototypes != nullptr)
      for (const QString &subType : prototypes->subTypes(myType))
        if (subType != myType)
          types << subType;
  } else {
    types << myType;
    if (myTypeMode == 2 && prototypes != nullptr) {
      QString parentType = prototypes->parentType(myType);
      if (!parentType.isNull() && parentType != myType)
        types << parentType;
    }
  }
  for (const QString &type : types) {
    QList<OvQCoordDataSubject *> objects;
    if (mapData->objects(type, objects) <= 0)
      continue;
    for (OvQCoordDataSubject *obj : objects) {
      if (!OVQ_ASSERT(obj != NULL))
        continue;
      QString name = obj->name();
      if (!name.isEmpty())
        names << name;
    }
  }
  // The loops above skip with continue; a return between lock and unlock would leave the map data
  // locked.
  mapData->unlock("OvQTableMapListItem::getObjectNames");
  if (myIsSorted)
    OvQ::sortStringList(&names);
  // Added after sorting to stay first, and the only empty entry, since objects without a name were
  // skipped.
  if (myIsEmptyAllowed)
    names.prepend(QString(""));
  return names;
}
