/*
 * Fills a registry in three steps: the parent types, then the default data line, then six kinds of
 * map object. Each kind gets a new data subject, an item that draws it with preferences from
 * newPrefs(), and one registerType() call that receives both. The items are made with a null map,
 * since they serve as prototypes. Results gather in one flag, which decides on a single log line
 * at the end. registerLineType() can also be called by itself to add a further data-line type.
 */
#include "OvQMapDefaultPrototypesMap.h"

#include "OvQAssert.h"
#include "OvQGoalData.h"
#include "OvQLineData.h"
#include "OvQMapDataLine.h"
#include "OvQMapGoal.h"
#include "OvQMapItemUserPrefs.h"
#include "OvQMapLine.h"
#include "OvQMapPose.h"
#include "OvQMapPrototypeMgr.h"
#include "OvQMapRect.h"
#include "OvQPoseData.h"
#include "OvQRectData.h"
#include "OvLog.h"

#include <QColor>

namespace {

const int OBJECT_LAYER = 10;
const int AREA_LAYER = -80;
const int FORBIDDEN_LINE_LAYER = -10;

const QColor FORBIDDEN_AREA_COLOR(246, 213, 150);
const QColor FORBIDDEN_LINE_COLOR(255, 153, 0);
const QColor HOME_COLOR(187, 238, 187);

/// Item preferences with a null name, the registry as their parent and no
/// saving at quit: the primary colour, the secondary colour and the primary
/// colour again.
OvQMapItemUserPrefs *newPrefs(OvQMapPrototypeMgr *registry, const QColor &color,
                              const QColor &secondaryColor, int dimension,
                              Qt::BrushStyle brushStyle = Qt::SolidPattern)
{
  // As Qt parent, the registry deletes these preferences when it is destroyed, so callers here
  // keep no pointer for cleaning up.
  OvQMapItemUserPrefs *prefs =
      new OvQMapItemUserPrefs(QString(), color, secondaryColor, dimension, false, registry);
  OVQ_CHECK_PTR(prefs);
  if (brushStyle != Qt::SolidPattern)
    prefs->setBrushStyle(brushStyle);
  return prefs;
}

} // namespace

OvQMapDefaultPrototypesMap::OvQMapDefaultPrototypesMap() = default;

OvQMapDefaultPrototypesMap::~OvQMapDefaultPrototypesMap() = default;

void OvQMapDefaultPrototypesMap::registerDefaults(OvQMapPrototypeMgr *prototypeMgr)
{
  if (!OVQ_ASSERT(prototypeMgr != NULL))
    return;

  struct ParentType
  {
    const char *type;
    const char *display;
    const char *pluralDisplay;
  };
  // The table is built once and holds source texts: QT_TR_NOOP only marks them for translation,
  // and tr() in the loop looks them up in the language installed at the time of the call.
  static const ParentType PARENTS[] = {
      {"Goal", QT_TR_NOOP("Goal"), QT_TR_NOOP("Goals")},
      {"Dock", QT_TR_NOOP("Dock"), QT_TR_NOOP("Docks")},
      {"Location", QT_TR_NOOP("Advanced Point"), QT_TR_NOOP("Advanced Points")},
      {"Boundary", QT_TR_NOOP("Advanced Line"), QT_TR_NOOP("Advanced Lines")},
      {"Sector", QT_TR_NOOP("Advanced Area"), QT_TR_NOOP("Advanced Areas")},
      {"DataLine", QT_TR_NOOP("Line"), QT_TR_NOOP("Lines")},
  };
  for (const ParentType &parent : PARENTS)
    prototypeMgr->registerParentType(QLatin1String(parent.type), tr(parent.display),
                                     tr(parent.pluralDisplay));

  // With two null strings the type is shown as "Line" and has no parent type. The result is the
  // starting value of ok, so a failure here also reaches the log line at the end.
  bool ok = registerLineType("DataLine", -40, prototypeMgr, QString(), QString());

  auto registerKind = [&](const char *type, OvQMapCoordItem *item, OvQCoordDataSubject *subject,
                          const QString &display) {
    // registerType() must stay on the left of &&. With ok first, one failure would skip the call
    // for every later kind. As written, if "Dock" fails, ok becomes false, "ForbiddenArea" is
    // still registered, and true && false keeps ok false.
    ok = prototypeMgr->registerType(QLatin1String(type), item, subject, display, QString(),
                                    QString(), OvQMapPrototypeMgr::DEFAULT_ON, false, true) &&
         ok;
  };

  // The dock's pose data is a map object; the home point's is not.
  OvQMapItemUserPrefs *dockPrefs = newPrefs(prototypeMgr, Qt::yellow, Qt::black, 500);
  // newPrefs() takes only two colours, so the third is set on the finished preferences.
  dockPrefs->setColor(OvQMapItemUserPrefs::TERTIARY_COLOR, Qt::black);
  // A dock always has a heading, as every dock type a DockType line declares
  // does; so a map keeps its docks' kind when a save writes the default dock
  // type out as a DockType line.
  OvQPoseData *dock = new OvQPoseData(0, OvQPoseData::HEADING_ALWAYS, true);
  // The name is a fixed text that does not go through tr(), unlike the display text given to
  // registerKind.
  dock->setName(QStringLiteral("New Dock"));
  registerKind("Dock", new OvQMapPose(dock, dockPrefs, nullptr, OBJECT_LAYER, false), dock,
               tr("Dock"));

  OvQRectData *forbiddenArea = new OvQRectData();
  registerKind("ForbiddenArea",
               new OvQMapRect(forbiddenArea,
                              newPrefs(prototypeMgr, FORBIDDEN_AREA_COLOR, FORBIDDEN_AREA_COLOR,
                                       0, Qt::Dense4Pattern),
                              nullptr, AREA_LAYER, false),
               forbiddenArea, tr("Forbidden Area"));

  OvQLineData *forbiddenLine = new OvQLineData();
  registerKind("ForbiddenLine",
               new OvQMapLine(forbiddenLine,
                              newPrefs(prototypeMgr, FORBIDDEN_LINE_COLOR, FORBIDDEN_LINE_COLOR, 2),
                              nullptr, FORBIDDEN_LINE_LAYER, false),
               forbiddenLine, tr("Forbidden Line"));

  // The goal draws through a pose item of its own subject and look; the
  // goal prototype keeps that pose as its child.
  OvQGoalData *goal = new OvQGoalData(OvQPoseData::HEADING_OPTIONAL);
  goal->setName(QStringLiteral("New Goal"));
  OvQMapItemUserPrefs *goalPrefs = newPrefs(prototypeMgr, Qt::darkCyan, Qt::cyan, 400);
  OvQMapPose *goalDrawItem = new OvQMapPose(goal, goalPrefs, nullptr, OBJECT_LAYER, false);
  // The goal item is given no preferences itself; goalPrefs reaches it only through goalDrawItem,
  // so the pose has to be made first.
  OvQMapGoal *goalItem = new OvQMapGoal(goal, goalDrawItem, nullptr, OBJECT_LAYER);
  goalDrawItem->setParent(goalItem);
  registerKind("Goal", goalItem, goal, tr("Goal"));

  OvQRectData *homeArea = new OvQRectData();
  registerKind("HomeArea",
               new OvQMapRect(homeArea,
                              newPrefs(prototypeMgr, HOME_COLOR, HOME_COLOR, 0, Qt::Dense2Pattern),
                              nullptr, AREA_LAYER, false),
               homeArea, tr("Home Area"));

  OvQPoseData *homePoint = new OvQPoseData(0, OvQPoseData::HEADING_OPTIONAL, false);
  registerKind("HomePoint",
               new OvQMapPose(homePoint,
                              newPrefs(prototypeMgr, HOME_COLOR, Qt::black, 400, Qt::Dense2Pattern),
                              nullptr, OBJECT_LAYER, false),
               homePoint, tr("Home Point"));

  if (!ok)
    OvLog::log(OvLog::Normal, "OvQMapDefaultPrototypesMap::registerDefaults() error occurred");
}

bool OvQMapDefaultPrototypesMap::registerLineType(const char *type, int layer,
                                                  OvQMapPrototypeMgr *prototypeMgr,
                                                  const QString &parentType,
                                                  const QString &display)
{
  // Tested before anything is made or registered, so a null type leaves the registry untouched.
  if (type == nullptr)
    return false;
  if (!OVQ_ASSERT(prototypeMgr != NULL))
    return false;
  // The tests ask for null, not empty, so an empty but non-null display text is kept. For type
  // "abc": no parent and no display gives "Line", parent "P" and no display gives "abc", and a
  // display of "X" gives "X" with or without a parent.
  QString displayText = display;
  if (parentType.isNull() && display.isNull())
    displayText = tr("Line");
  else if (displayText.isNull())
    displayText = QLatin1String(type);
  // Repeated on each call with the same texts as in registerDefaults(), so the parent type is also
  // registered when only this method is called.
  prototypeMgr->registerParentType(QStringLiteral("DataLine"), tr("Line"), tr("Lines"));

  // Black is only a filler here, as the item sets the class colour at each paint; the width of 1
  // is what counts.
  OvQMapItemUserPrefs *prefs = newPrefs(prototypeMgr, Qt::black, Qt::black, 1);
  OvQLineData *subject = new OvQLineData();
  OvQMapDataLine *item = new OvQMapDataLine(subject, prefs, nullptr, layer);
  return prototypeMgr->registerType(QLatin1String(type), item, subject, displayText, parentType,
                                    QStringLiteral("Line"), OvQMapPrototypeMgr::DEFAULT_ON, true,
                                    true);
}
