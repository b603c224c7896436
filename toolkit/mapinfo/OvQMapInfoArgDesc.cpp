/*
 * Attaches parameter descriptions to the subject prototypes of registered types, and writes them
 * back as lines. processParams() finds the prototype through the line's parent, leaves the parsing
 * to parseParamDesc() and then enforces names on types with parameters. addArgBuilder() walks the
 * same parameter list and has the helper base class write each entry.
 */
#include "OvQMapInfoArgDesc.h"

#include "OvQAssert.h"
#include "OvQCoordDataSubject.h"
#include "OvQMapData.h"
#include "OvQMapPrototypeMgr.h"

#include <QCoreApplication>

OvQMapInfoArgDesc::OvQMapInfoArgDesc(OvQMapData *mapData, const QString &keyword,
                                     const QString &infoName)
  : OvQArgInfoParamDescHelper(mapData, keyword, infoName)
{
}

OvQMapInfoArgDesc::~OvQMapInfoArgDesc() = default;

bool OvQMapInfoArgDesc::processParams()
{
  if (!OVQ_ASSERT(mapData() != NULL))
    return false;

  bool hasParent = false;
  const QString parent = getParamString(QStringLiteral("Parent"), &hasParent);
  if (!hasParent)
  {
    qWarning("OvQMapInfoArgDesc::processParams() cannot add arg with no parent");
    return false;
  }

  OvQMapPrototypeMgr *mgr = mapData()->getPrototypeMgr();
  // The parent must already be registered, so a type's own line has to be processed before the
  // lines describing its parameters.
  OvQCoordDataSubject *prototype = mgr->subjectPrototype(parent);
  if (!OVQ_ASSERT(prototype != NULL))
    return false;

  const QString type = prototype->type();
  const bool result = parseParamDesc(prototype, type);

  // Objects with parameters are found by name, so they must have one; this
  // holds also when this line failed but earlier ones added parameters.
  const std::list<OvConfigArg> *params = prototype->params();
  if (!prototype->objectFlag() && params != nullptr && !params->empty())
  {
    qDebug("OvQMapInfoArgDesc::processParams() map object type %s has args but name is not "
           "required, overriding",
           qPrintable(type));
    const QString label = mgr->toDisplay(type);
    // Without a display name the prototype keeps its current name, but names are still made
    // compulsory below.
    if (!label.isEmpty())
      prototype->setName(QCoreApplication::translate("OvQCoordDataSubject", "New %1").arg(label));
    prototype->setObjectFlag(true);
  }
  return result;
}

int OvQMapInfoArgDesc::addArgBuilder(std::list<OvArgumentBuilder *> *lines, const QString &type)
{
  if (!OVQ_ASSERT(mapData() != NULL))
    return 2;

  OvQCoordDataSubject *prototype = mapData()->getPrototypeMgr()->subjectPrototype(type);
  if (!OVQ_ASSERT(prototype != NULL))
    return 2;

  const std::list<OvConfigArg> *params = prototype->params();
  // Having no parameters is a success with nothing to write.
  if (params == nullptr || params->empty())
    return 1;

  for (const OvConfigArg &param : *params)
  {
    // When a parameter fails, lines already appended for earlier ones stay in the list.
    const int result = OvQArgInfoParamDescHelper::addArgBuilder(lines, prototype, type, &param);
    if (result != 1)
      return result;
  }
  return 1;
}
