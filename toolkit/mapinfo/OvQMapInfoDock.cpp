/*
 * Gives the pose parser the look a dock type falls back on and builds its prototype dock, which
 * the base class asks for while it handles a line.
 */
#include "OvQMapInfoDock.h"

#include "OvQAssert.h"
#include "OvQPoseData.h"

#include <QColor>

OvQMapInfoDock::OvQMapInfoDock(OvQMapData *mapData, const QString &keyword,
                               const QString &infoName)
  : OvQMapInfoPose(QStringLiteral("Dock"), mapData, keyword, infoName)
{
  // The base constructor has already set the common pose defaults, so these values take their
  // place: a line without Size gives 500 here, not 400.
  setParamDefaultColor(QStringLiteral("Color0"), QColor(Qt::yellow));
  setParamDefaultColor(QStringLiteral("Color1"), QColor(Qt::black));
  setParamDefaultColor(QStringLiteral("Color2"), QColor(Qt::black));
  setParamDefault(QStringLiteral("Shape"), QStringLiteral("Plain"));
  setParamDefault(QStringLiteral("Size"), 500);
  setParamDefault(QStringLiteral("FtFix"), 0);
  setParamDefault(QStringLiteral("FtSize"), 300);
}

OvQMapInfoDock::~OvQMapInfoDock() = default;

OvQPoseData *OvQMapInfoDock::createPoseData()
{
  // A dock always has a heading, whatever the line says.
  OvQPoseData *dock = new OvQPoseData(0, HEADING_REQUIRED, true);
  OVQ_CHECK_PTR(dock);
  dock->setName(OvQPoseData::tr("New Dock"));
  setTaskListInfo(dock, false);
  return dock;
}
