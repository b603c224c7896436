/*
 * Builds one-word meta lines for derived kinds, which supply the parameter name; the base itself
 * writes nothing.
 */
#include "OvQMetaInfo.h"

#include "OvArgumentBuilder.h"
#include "OvQAssert.h"

OvQMetaInfo::OvQMetaInfo(OvQMapData *mapData, const QString &keyword, const QString &infoName)
    : OvQArgInfo(mapData, keyword, infoName)
{
}

OvQMetaInfo::~OvQMetaInfo() = default;

int OvQMetaInfo::addArgBuilder(std::list<OvArgumentBuilder *> *, const QString &)
{
  return 0;
}

int OvQMetaInfo::addSingleParamLine(std::list<OvArgumentBuilder *> *lines,
                                    const QString &paramName, const QString &data)
{
  if (!OVQ_ASSERT((!data.isNull()) && (!data.isEmpty())))
    return 0;
  if (!OVQ_ASSERT(lines != NULL))
    return 0;

  // Allocated only after both checks, so a refused text leaks nothing; the builder then belongs to
  // whoever holds the list.
  OvArgumentBuilder *line = new OvArgumentBuilder(512);
  addKeyword(line);
  addParam(line, paramName, data);
  lines->push_back(line);
  return 1;
}
