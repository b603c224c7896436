/*
 * Converts the default rotation between its text in a meta line and the number given to the map
 * data. Writing passes a non-empty text on as it stands; checking the number is left to reading.
 */
#include "OvQMetaInfoRotation.h"

#include "OvQAssert.h"
#include "OvQMapData.h"

#include <QtGlobal>

#include <cmath>

const char *const OvQMetaInfoRotation::VALUE_PARAM = "Value";

OvQMetaInfoRotation::OvQMetaInfoRotation(OvQMapData *mapData, const QString &keyword,
                                         const QString &infoName)
    : OvQMetaInfo(mapData, keyword, infoName)
{
}

OvQMetaInfoRotation::~OvQMetaInfoRotation() = default;

int OvQMetaInfoRotation::addArgBuilder(std::list<OvArgumentBuilder *> *lines, const QString &data)
{
  return addSingleParamLine(lines, QString::fromLatin1(VALUE_PARAM), data);
}

bool OvQMetaInfoRotation::processParams()
{
  if (!OVQ_ASSERT(mapData() != NULL))
    return false;

  bool found = false;
  const QString text = getParamString(QString::fromLatin1(VALUE_PARAM), &found);
  if (!found)
  {
    qWarning("OvQMetaInfoRotation::processParams() rotation value not found");
    return false;
  }
  bool converted = false;
  const double rotation = text.toDouble(&converted);
  // "nan" and "inf" convert, but no view can be turned by them.
  if (!converted || !std::isfinite(rotation))
  {
    qWarning("OvQMetaInfoRotation::processParams() error converting text to rotation");
    return false;
  }
  // Reached only with a finite value, so a refused line leaves the earlier rotation in place.
  mapData()->setDefaultRotation(rotation);
  return true;
}
