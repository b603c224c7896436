/*
 * Holds what goal, dock and location types share: reading a line into a registered type, and
 * writing a type back as the parameters that differ from the defaults. Reading collects the names,
 * colours, size, font and shape, asks the kind for a subject through createPoseData(), and
 * registers the result with a shape item picked by name. Writing takes the same values from the
 * item's preferences, its real item and its subject. The defaults are the common ground: a value
 * left out on writing is found again through them on reading. The two static font methods also
 * serve the line parser.
 */
#include "OvQMapInfoPose.h"

#include "OvArgumentBuilder.h"
#include "OvQAssert.h"
#include "OvQMapData.h"
#include "OvQMapItemUserPrefs.h"
#include "OvQMapPose.h"
#include "OvQMapPoseCross.h"
#include "OvQMapPoseHBars.h"
#include "OvQMapPoseT.h"
#include "OvQMapPoseTriangle.h"
#include "OvQMapPoseU.h"
#include "OvQMapPoseVBars.h"
#include "OvQMapPoseX.h"
#include "OvQMapPrototypeMgr.h"
#include "OvQMapTextLabel.h"
#include "OvQPoseData.h"

#include <QColor>
#include <QFont>
#include <QStringList>

namespace {

// Higher than the layers of lines (-10) and registered areas (-90), so poses draw on top of both.
const int POSE_LAYER = 10;

} // namespace

// These defaults apply unless a kind sets its own, which works because a derived constructor runs
// after this one. Changing a default also changes the meaning of saved lines that left the
// parameter out: without Size, a goal is 400 and a dock 500.
OvQMapInfoPose::OvQMapInfoPose(const QString &type, OvQMapData *mapData, const QString &keyword,
                               const QString &infoName)
  : OvQMapInfo(type, mapData, keyword, infoName)
{
  setParamDefault(QStringLiteral("Heading"), headingText(HEADING_OPTIONAL));
  setParamDefaultColor(QStringLiteral("Color0"), QColor(Qt::black));
  setParamDefaultColor(QStringLiteral("Color1"), QColor(Qt::white));
  setParamDefaultColor(QStringLiteral("Color2"), QColor(Qt::black));
  setParamDefault(QStringLiteral("Shape"), QStringLiteral("Plain"));
  setParamDefault(QStringLiteral("Size"), 400);
  setParamDefault(QStringLiteral("FtFix"), 0);
  setParamDefault(QStringLiteral("FtSize"), 300);

  // The order is that of Color0, Color1 and Color2, the same as in processParams().
  const QColor colors[OvQMapItemUserPrefs::COLOR_COUNT] = {QColor(Qt::black), QColor(Qt::white),
                                                           QColor(Qt::black)};
  myTemplatePrefs = new OvQMapItemUserPrefs(QString(), colors, 400, false, mapData);
  OVQ_CHECK_PTR(myTemplatePrefs.data());

  OvQMapItemUserPrefs *prefs = myTemplatePrefs.data();
  // Each item is made with a null subject because it serves all types of the parser. A new shape
  // must join this list to be found by name; the goal parser also looks in the resulting table to
  // tell known shapes from unknown ones.
  keepShapes<OvQMapPose>(myShapes, {
      new OvQMapPoseCross(nullptr, prefs, nullptr, POSE_LAYER),
      new OvQMapPoseHBars(nullptr, prefs, nullptr, POSE_LAYER),
      new OvQMapPose(nullptr, prefs, nullptr, POSE_LAYER, false),
      new OvQMapPoseT(nullptr, prefs, nullptr, POSE_LAYER),
      new OvQMapPoseTriangle(nullptr, prefs, nullptr, POSE_LAYER),
      new OvQMapPoseU(nullptr, prefs, nullptr, POSE_LAYER),
      new OvQMapPoseVBars(nullptr, prefs, nullptr, POSE_LAYER),
      new OvQMapPoseX(nullptr, prefs, nullptr, POSE_LAYER),
      new OvQMapTextLabel(nullptr, prefs, nullptr, POSE_LAYER)
  });
}

OvQMapInfoPose::~OvQMapInfoPose()
{
  // The shape items go first: they are the template preferences' only users.
  myShapes.clear();
  // The map data, as parent, may have deleted the preferences first. The QPointer has then become
  // null and the delete does nothing.
  delete myTemplatePrefs.data();
}

// The inverse of getHeadingType() for the three heading constants. Any other number gives
// "Optional", matching how an unknown text is read.
QString OvQMapInfoPose::headingText(int headingType)
{
  if (headingType == HEADING_REQUIRED)
    return QStringLiteral("Required");
  if (headingType == HEADING_NONE)
    return QStringLiteral("None");
  return QStringLiteral("Optional");
}

int OvQMapInfoPose::getHeadingType()
{
  const QString heading = getParamString(QStringLiteral("Heading"));
  if (heading == QLatin1String("Required"))
    return HEADING_REQUIRED;
  if (heading == QLatin1String("None"))
    return HEADING_NONE;
  return HEADING_OPTIONAL;
}

void OvQMapInfoPose::applyFontParams(OvQMapInfo *info, OvQMapItemUserPrefs *prefs)
{
  if (!OVQ_ASSERT((info != NULL) && (prefs != NULL)))
    return;
  // Any value but 0 means a fixed font, so FtFix 2 acts like 1 and is later written as 1.
  const int fontFixed = info->getParamInt(QStringLiteral("FtFix"));
  const int fontSize = info->getParamInt(QStringLiteral("FtSize"));
  // Starting from the font the preferences already have keeps its family and style; only the size
  // is replaced.
  QFont font = prefs->getFont();
  // A size of 0 or below names no font size: the preferences' size stays.
  if (fontSize > 0)
    font.setPointSize(fontSize);
  prefs->setFont(font, fontFixed == 0, false);
}

void OvQMapInfoPose::addFontParams(OvQMapInfo *info, OvArgumentBuilder *builder,
                                   OvQMapItemUserPrefs *prefs)
{
  if (!OVQ_ASSERT((info != NULL) && (builder != NULL) && (prefs != NULL)))
    return;
  // Both defaults must parse as decimal whole numbers. If either does not, there is nothing to
  // compare with and neither parameter is written.
  bool isFixedDefaultOk = false;
  bool isSizeDefaultOk = false;
  const int fixedDefault =
      info->getParamDefault(QStringLiteral("FtFix")).toInt(&isFixedDefaultOk, 10);
  const int sizeDefault =
      info->getParamDefault(QStringLiteral("FtSize")).toInt(&isSizeDefaultOk, 10);
  if (!isFixedDefaultOk || !isSizeDefaultOk)
    return;
  // FtFix has the opposite sense of the scalable flag, hence the negation; applyFontParams() turns
  // it round in the same way.
  const bool isFixed = !prefs->isRequestedScalable();
  const int pointSize = prefs->getRequestedFont().pointSize();
  // With the defaults 0 and 300, a scalable font of 300 writes nothing, a fixed one of 300 writes
  // FtFix 1 and FtSize 300, and a scalable one of 250 writes FtFix 0 and FtSize 250.
  if ((fixedDefault != 0) == isFixed && sizeDefault == pointSize)
    return;
  info->addParam(builder, QStringLiteral("FtFix"), QLatin1String(isFixed ? "1" : "0"));
  info->addParam(builder, QStringLiteral("FtSize"), QString::number(pointSize));
}

// A kind that adjusts parameters has to do so before calling this method, as goals do with Color2,
// because the values are read here once and go straight into the new preferences.
bool OvQMapInfoPose::processParams()
{
  if (!OVQ_ASSERT(myMapData != NULL))
    return false;

  QString name;
  QString label;
  QString desc;
  if (!readTypeNames("OvQMapInfoPose", "pose", &name, &label, &desc))
    return false;

  const QColor colors[OvQMapItemUserPrefs::COLOR_COUNT] = {
      getParamColor(QStringLiteral("Color0")), getParamColor(QStringLiteral("Color1")),
      getParamColor(QStringLiteral("Color2"))};
  const int size = getParamInt(QStringLiteral("Size"));
  const QString shape = getParamString(QStringLiteral("Shape"));
  const int visibility = getParamVisibility(QStringLiteral("Vis"));
  const bool isData = getParamBool(QStringLiteral("IsData"));

  // Each type gets its own preferences, so its colours, size and font do not affect other types
  // that use the same shape item.
  OvQMapItemUserPrefs *prefs = new OvQMapItemUserPrefs(QString(), colors, size, false, myMapData);
  OVQ_CHECK_PTR(prefs);

  applyFontParams(this, prefs);

  // The kind may read the current line's parameters here, as locations do for Heading and
  // NameRequired.
  OvQPoseData *poseData = createPoseData();
  if (!OVQ_ASSERT(poseData != NULL))
    return false;

  // An unknown shape draws as the plain pose: a template of its own, bound
  // to the subject, that the proxy copies and that then goes.
  std::unique_ptr<OvQMapPose> fallback;
  // The fallback variable stands outside this call because the item has to outlive
  // registerDrawnType(); it is destroyed when the method returns.
  OvQMapPose *item = findShape(myShapes, shape, "OvQMapInfoPose", name, fallback, [&] {
    return new OvQMapPose(poseData, prefs, nullptr, POSE_LAYER, false);
  });
  registerDrawnType(name, poseData, item, prefs, POSE_LAYER, label, desc, visibility, isData);
  return true;
}

void OvQMapInfoPose::addTypeParams(OvArgumentBuilder *builder, const QString &type,
                                   OvQMapPrototypeMgr *prototypeMgr, OvQMapCoordItem *item,
                                   OvQCoordDataSubject *subject)
{
  Q_UNUSED(type);
  Q_UNUSED(prototypeMgr);
  if (!OVQ_ASSERT((builder != NULL) && (item != NULL) && (subject != NULL)))
    return;
  OvQMapItemUserPrefs *userPrefs = item->userPrefs();
  if (!OVQ_ASSERT(userPrefs != NULL))
    return;

  // A virtual call: goals override it to add a third colour that the common rule leaves out.
  addColorParams(builder, userPrefs,
                 {QStringLiteral("Color0"), QStringLiteral("Color1"), QStringLiteral("Color2")});

  // The comparison uses the kind's own default: a size of 500 is left out for a dock, whose
  // default is 500, but written as Size 500 for a goal, whose default is 400.
  bool isSizeDefaultOk = false;
  const int sizeDefault = getParamDefault(QStringLiteral("Size")).toInt(&isSizeDefaultOk, 10);
  if (isSizeDefaultOk && sizeDefault != userPrefs->getDimension())
    addParam(builder, QStringLiteral("Size"), QString::number(userPrefs->getDimension()));

  addFontParams(this, builder, userPrefs);

  // The shape comes from the item that really draws. If that is not a pose, the cast gives null
  // and no Shape is written.
  OvQMapPose *pose = qobject_cast<OvQMapPose *>(item->realItem());
  if (pose != nullptr)
  {
    const QString shapeId = pose->shapeId();
    if (shapeId != getParamDefault(QStringLiteral("Shape")))
      addParam(builder, QStringLiteral("Shape"), shapeId);
  }

  // The heading type is kept by the subject and not by the preferences, so it is written only when
  // the subject is pose data.
  OvQPoseData *poseData = qobject_cast<OvQPoseData *>(subject);
  if (poseData != nullptr)
  {
    const QString heading = headingText(poseData->headingMode());
    if (heading != getParamDefault(QStringLiteral("Heading")))
      addParam(builder, QStringLiteral("Heading"), heading);
  }
}
