/*
 * Carries a feature name between the map's meta lines and the map data's supported features, with
 * one parameter name for both directions so that a written line can be read back.
 */
#include "OvQMetaInfoFeature.h"

#include "OvQAssert.h"
#include "OvQMapData.h"

#include <QtGlobal>

namespace
{
const char *const NAME_PARAM = "Name";
} // namespace

OvQMetaInfoFeature::OvQMetaInfoFeature(OvQMapData *mapData, const QString &keyword,
                                       const QString &infoName)
    : OvQMetaInfo(mapData, keyword, infoName)
{
}

OvQMetaInfoFeature::~OvQMetaInfoFeature() = default;

int OvQMetaInfoFeature::addArgBuilder(std::list<OvArgumentBuilder *> *lines, const QString &data)
{
  return addSingleParamLine(lines, QString::fromLatin1(NAME_PARAM), data);
}

bool OvQMetaInfoFeature::processParams()
{
  if (!OVQ_ASSERT(mapData() != NULL))
    return false;

  bool found = false;
  const QString name = getParamString(QString::fromLatin1(NAME_PARAM), &found);
  // The flag decides, not the text: it tells a line without the word from one that has it.
  if (!found)
  {
    qWarning("OvQMetaInfoFeature::processParams() cannot add feature with no name");
    return false;
  }
  mapData()->addSupportedFeature(name);
  return true;
}
