/*
 * Reads sector type lines by giving the rect parser two default colours and a subject factory
 * whose result varies with the line's NameRequired flag.
 */
#include "OvQMapInfoSector.h"

#include "OvQAssert.h"
#include "OvQRectData.h"

#include <QColor>

OvQMapInfoSector::OvQMapInfoSector(OvQMapData *mapData, const QString &keyword,
                                   const QString &infoName)
  : OvQMapInfoRect(QStringLiteral("Sector"), mapData, keyword, infoName)
{
  setParamDefaultColor(QStringLiteral("Color0"), QColor(152, 129, 167));
  setParamDefaultColor(QStringLiteral("Color1"), QColor(190, 164, 206));
}

OvQMapInfoSector::~OvQMapInfoSector() = default;

OvQRectData *OvQMapInfoSector::createRectData()
{
  const bool isNameRequired = getParamBool(QStringLiteral("NameRequired"));
  OvQRectData *subject = new OvQRectData(0, isNameRequired);
  OVQ_CHECK_PTR(subject);
  // A line whose Name is "Dock" gives "New Dock"; without a required name, none is set here.
  if (isNameRequired)
    subject->setName(OvQRectData::tr("New %1").arg(getParamString(QStringLiteral("Name"))));
  setTaskListInfo(subject, false);
  return subject;
}
