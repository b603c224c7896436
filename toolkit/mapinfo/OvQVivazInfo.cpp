/*
 * Carries the parameter values of one map object between the map data and a single text line that
 * starts with a keyword and the object's quoted name. process() finds the object by that name and
 * addArgBuilder() writes the line for an object it is given; both leave the values themselves to
 * the same helper.
 */
#include "OvQVivazInfo.h"

#include "OvArgumentBuilder.h"
#include "OvQ.h"
#include "OvQArgInfoHasParamsHelper.h"
#include "OvQAssert.h"
#include "OvQCoordDataSubject.h"
#include "OvQMapData.h"

#include <QtGlobal>

OvQVivazInfo::OvQVivazInfo(OvQMapData *mapData, const QString &keyword, const QString &infoName)
    : OvQArgInfo(mapData, keyword, infoName),
      myHasParamsHelper(new OvQArgInfoHasParamsHelper())
{
}

OvQVivazInfo::~OvQVivazInfo() = default;

int OvQVivazInfo::process(OvArgumentBuilder *args)
{
  // The name is argument 1 and the values start at argument 2, so a line with a name and no values
  // passes here and is left to the helper.
  if (!OVQ_ASSERT((args != NULL) && (args->getArgc() >= 2)))
    return 2;

  const QString mapObjectName = stripEnclosing(QString::fromLatin1(args->getArg(1)), '"');
  if (!OVQ_ASSERT(!OvQ::isStringEmpty(mapObjectName)))
    return 2;
  if (!OVQ_ASSERT(mapData() != NULL))
    return 2;

  OvQCoordDataSubject *coordSubject = mapData()->findObject(mapObjectName, true);
  if (coordSubject == nullptr)
    coordSubject = mapData()->findObject(mapObjectName, false);
  if (!OVQ_ASSERT(coordSubject != NULL))
    return 2;

  return myHasParamsHelper->parseParams(coordSubject, coordSubject->name(), args, 2) ? 1 : 2;
}

bool OvQVivazInfo::processParams()
{
  return false;
}

int OvQVivazInfo::addArgBuilder(std::list<OvArgumentBuilder *> *lines,
                                OvQCoordDataSubject *coordData)
{
  if (!OVQ_ASSERT(coordData != NULL))
    return 0;
  if (!OVQ_ASSERT(mapData() != NULL))
    return 0;
  if (!OVQ_ASSERT(lines != NULL))
    return 0;

  // The model stores names in their carriable form already; a name set
  // around it is written in that form too, with a warning.
  const QString name = carriableText(coordData->name(), "Name");

  OvArgumentBuilder *line = new OvArgumentBuilder(512);
  addKeyword(line);
  std::string quotedName;
  // process() strips these quotes again before it looks the object up.
  OvQ::toText(&quotedName, QString::fromLatin1("\"%1\"").arg(name));
  line->addPlain(quotedName.c_str());
  // The line belongs to this method until it is in the list, so a failure has to delete it here.
  // Appending it last keeps half-written lines out of the list.
  if (!myHasParamsHelper->addParamValues(coordData, nullptr, line))
  {
    qWarning("OvQVivazInfo::addArgBuilder() error saving map object %s",
             name.toLatin1().constData());
    delete line;
    return 2;
  }
  lines->push_back(line);
  return 1;
}
