/*
 * Supplies what sets boundary types apart from other line types: their default colour, and a
 * subject prototype built from the current line's name and task settings.
 */
#include "OvQMapInfoBoundary.h"

#include "OvQAssert.h"
#include "OvQLineData.h"

#include <QColor>

OvQMapInfoBoundary::OvQMapInfoBoundary(OvQMapData *mapData, const QString &keyword,
                                       const QString &infoName)
  : OvQMapInfoLine(QStringLiteral("Boundary"), mapData, keyword, infoName)
{
  // The plain number, without the top byte that a colour made from
  // components carries.
  setParamDefaultColor(QStringLiteral("Color0"), QColor::fromRgba(0x00AD34D0u));
}

OvQMapInfoBoundary::~OvQMapInfoBoundary() = default;

OvQLineData *OvQMapInfoBoundary::createLineData()
{
  const bool isNameRequired = getParamBool(QStringLiteral("NameRequired"));
  OvQLineData *subject = new OvQLineData(0, isNameRequired);
  OVQ_CHECK_PTR(subject);
  if (isNameRequired)
    subject->setName(OvQLineData::tr("New %1").arg(getParamString(QStringLiteral("Name"))));
  // Passing false applies the whole task list, not just the classes; if it is rejected, the
  // subject is still returned, without those settings.
  setTaskListInfo(subject, false);
  return subject;
}
