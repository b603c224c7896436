/*
 * Reads and writes goal types on top of the pose parser, with one rule of its own kept in both
 * directions: a plain goal whose line has no Color2 takes Color0 for it. When reading, the gap is
 * filled before the base class looks at the colours. When writing, a flag marks a plain goal while
 * the base class works, so that the colour step knows when leaving out the third colour would
 * change it.
 */
#include "OvQMapInfoGoal.h"

#include "OvQAssert.h"
#include "OvQGoalData.h"
#include "OvQMapItemUserPrefs.h"
#include "OvQMapPose.h"

#include <QColor>
#include <QStringList>

OvQMapInfoGoal::OvQMapInfoGoal(OvQMapData *mapData, const QString &keyword,
                               const QString &infoName)
  : OvQMapInfoPose(QStringLiteral("Goal"), mapData, keyword, infoName)
{
  setParamDefault(QStringLiteral("Heading"), headingText(HEADING_OPTIONAL));
  setParamDefaultColor(QStringLiteral("Color0"), QColor(Qt::darkCyan));
  setParamDefaultColor(QStringLiteral("Color1"), QColor(Qt::cyan));
  setParamDefaultColor(QStringLiteral("Color2"), QColor(Qt::black));
  setParamDefault(QStringLiteral("Shape"), QStringLiteral("Plain"));
  setParamDefault(QStringLiteral("Size"), 400);
  setParamDefault(QStringLiteral("FtFix"), 0);
  setParamDefault(QStringLiteral("FtSize"), 300);
}

OvQMapInfoGoal::~OvQMapInfoGoal() = default;

bool OvQMapInfoGoal::processParams()
{
  // A plain goal without a third colour draws it in its first one. A shape
  // outside the table draws plain too, and is written back as plain: it
  // takes the same colour, so that the written line reads back the same.
  const QString shape = getParamString(QStringLiteral("Shape"));
  const bool isPlain = shape == QLatin1String("Plain") || myShapes.count(shape) == 0;
  // This has to come before the base call, which reads Color2. A plain line with Color0 red and no
  // Color2 gets a red third colour; another known shape keeps the black default.
  if (!hasParam(QStringLiteral("Color2")) && isPlain)
    setParam(QStringLiteral("Color2"), getParamString(QStringLiteral("Color0")));
  return OvQMapInfoPose::processParams();
}

void OvQMapInfoGoal::addTypeParams(OvArgumentBuilder *builder, const QString &type,
                                   OvQMapPrototypeMgr *prototypeMgr, OvQMapCoordItem *item,
                                   OvQCoordDataSubject *subject)
{
  OvQMapPose *pose = item != nullptr ? qobject_cast<OvQMapPose *>(item->realItem()) : nullptr;
  myIsWritingPlainGoal = pose != nullptr && pose->shapeId() == QLatin1String("Plain");
  // The base class calls addColorParams() from here, and that method's arguments do not carry the
  // shape, hence the member flag. It is cleared afterwards so that it cannot affect a later line.
  OvQMapInfoPose::addTypeParams(builder, type, prototypeMgr, item, subject);
  myIsWritingPlainGoal = false;
}

void OvQMapInfoGoal::addColorParams(OvArgumentBuilder *builder, OvQMapItemUserPrefs *userPrefs,
                                    const QStringList &colorParamNames)
{
  OvQMapInfoPose::addColorParams(builder, userPrefs, colorParamNames);
  if (!myIsWritingPlainGoal || builder == nullptr || userPrefs == nullptr ||
      colorParamNames.size() < 3)
    return;
  // The mask drops the alpha byte: opaque black is 0xff000000 as a QRgb, but must compare and
  // print as 0x000000.
  const QRgb first = userPrefs->getColor(OvQMapItemUserPrefs::COLOR).rgb() & 0xffffffu;
  const QRgb third = userPrefs->getColor(OvQMapItemUserPrefs::TERTIARY_COLOR).rgb() & 0xffffffu;
  // With a first colour of 0x008080 and a black third one, the common rule writes no Color2, so it
  // is added here as 0x000000. If both are black nothing is needed, as the missing Color2 reads
  // back as black.
  const QRgb thirdDefault = getParamDefaultColor(colorParamNames[2]).rgb() & 0xffffffu;
  // Written above already when it differs from its default.
  if (third == thirdDefault && third != first)
    addParam(builder, colorParamNames[2], QStringLiteral("0x%1").arg(third, 6, 16, QLatin1Char('0')));
}

void OvQMapInfoGoal::addTaskListParams(OvArgumentBuilder *, const QString &,
                                       OvQMapPrototypeMgr *, OvQMapCoordItem *,
                                       OvQCoordDataSubject *)
{
}

OvQPoseData *OvQMapInfoGoal::createPoseData()
{
  OvQGoalData *goal = new OvQGoalData(getHeadingType());
  OVQ_CHECK_PTR(goal);
  goal->setName(OvQGoalData::tr("New Goal"));
  setTaskListInfo(goal, true);
  return goal;
}
