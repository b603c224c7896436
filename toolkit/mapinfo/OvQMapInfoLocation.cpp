/*
 * Supplies the defaults of location types and builds the prototype location for the line being
 * read, whose heading and name rule come from that line.
 */
#include "OvQMapInfoLocation.h"

#include "OvQAssert.h"
#include "OvQPoseData.h"

#include <QColor>

OvQMapInfoLocation::OvQMapInfoLocation(OvQMapData *mapData, const QString &keyword,
                                       const QString &infoName)
  : OvQMapInfoPose(QStringLiteral("Location"), mapData, keyword, infoName)
{
  // Color0 and Color2 share this purple, unlike the common pose defaults, where both are black.
  const QColor purple(100, 38, 118);
  setParamDefault(QStringLiteral("Heading"), headingText(HEADING_OPTIONAL));
  setParamDefaultColor(QStringLiteral("Color0"), purple);
  setParamDefaultColor(QStringLiteral("Color1"), QColor(Qt::white));
  setParamDefaultColor(QStringLiteral("Color2"), purple);
  setParamDefault(QStringLiteral("Shape"), QStringLiteral("Plain"));
  setParamDefault(QStringLiteral("Size"), 500);
  setParamDefault(QStringLiteral("FtFix"), 0);
  setParamDefault(QStringLiteral("FtSize"), 300);
  setParamDefault(QStringLiteral("NameRequired"), 1);
}

OvQMapInfoLocation::~OvQMapInfoLocation() = default;

OvQPoseData *OvQMapInfoLocation::createPoseData()
{
  // One value decides two things: the flag handed to the subject and whether it gets a default
  // name. A line with Name Shelf and no NameRequired gives "New Shelf"; with NameRequired 0 no
  // name is set here.
  const bool isNameRequired = getParamBool(QStringLiteral("NameRequired"));
  OvQPoseData *location = new OvQPoseData(0, getHeadingType(), isNameRequired);
  OVQ_CHECK_PTR(location);
  if (isNameRequired)
    location->setName(OvQPoseData::tr("New %1").arg(getParamString(QStringLiteral("Name"))));
  setTaskListInfo(location, false);
  return location;
}
