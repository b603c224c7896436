#ifndef TOLVANE_TESTS_PROTOTYPETESTSUPPORT_H
#define TOLVANE_TESTS_PROTOTYPETESTSUPPORT_H

#include "OvQ.h"
#include "OvQMapCoordItem.h"
#include "OvQMapPrototypeMgr.h"

#include <QString>

/// Whether the registry holds a record of the type, active or not: every
/// record has a prototype.
inline bool isRegisteredType(OvQMapPrototypeMgr *mgr, const QString &type)
{
  return mgr != nullptr &&
         (mgr->itemPrototype(type) != nullptr || mgr->subjectPrototype(type) != nullptr);
}

/// The layer of the type's item prototype; OvQ::NULL_LAYER_ID for a type
/// without one.
inline int prototypeLayer(OvQMapPrototypeMgr *mgr, const QString &type)
{
  OvQMapCoordItem *item = (mgr != nullptr) ? mgr->itemPrototype(type) : nullptr;
  return (item != nullptr) ? item->layer() : OvQ::NULL_LAYER_ID;
}

#endif // TOLVANE_TESTS_PROTOTYPETESTSUPPORT_H
