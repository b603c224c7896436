#include "OvQMapDefaultPrototypesMap.h"

#include "OvQAssert.h"
#include "OvQGoalData.h"
#include "OvQLineData.h"
#include "OvQMapPrototypeMgr.h"
#include "OvQPoseData.h"
#include "OvQRectData.h"
#include "OvLog.h"

OvQMapDefaultPrototypesMap::OvQMapDefaultPrototypesMap() : QObject(nullptr)
{
}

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

  bool ok = registerLineType("DataLine", -40, prototypeMgr, QString(), QString());

  // The drawing items of these kinds belong to the map view, which supplies
  // them when it registers its own prototypes; the map data needs only the
  // model subjects.
  OvQPoseData *dock = new OvQPoseData(0, OvQPoseData::HEADING_OPTIONAL, true);
  dock->setName(QStringLiteral("New Dock"));
  ok = prototypeMgr->registerType(QStringLiteral("Dock"), nullptr, dock, tr("Dock"), QString(),
                                  QString(), OvQMapPrototypeMgr::DEFAULT_ON, false, true) &&
       ok;
  ok = prototypeMgr->registerType(QStringLiteral("ForbiddenArea"), nullptr, new OvQRectData(),
                                  tr("Forbidden Area"), QString(), QString(),
                                  OvQMapPrototypeMgr::DEFAULT_ON, false, true) &&
       ok;
  ok = prototypeMgr->registerType(QStringLiteral("ForbiddenLine"), nullptr, new OvQLineData(),
                                  tr("Forbidden Line"), QString(), QString(),
                                  OvQMapPrototypeMgr::DEFAULT_ON, false, true) &&
       ok;
  OvQGoalData *goal = new OvQGoalData();
  goal->setName(QStringLiteral("New Goal"));
  ok = prototypeMgr->registerType(QStringLiteral("Goal"), nullptr, goal, tr("Goal"), QString(),
                                  QString(), OvQMapPrototypeMgr::DEFAULT_ON, false, true) &&
       ok;
  ok = prototypeMgr->registerType(QStringLiteral("HomeArea"), nullptr, new OvQRectData(),
                                  tr("Home Area"), QString(), QString(),
                                  OvQMapPrototypeMgr::DEFAULT_ON, false, true) &&
       ok;
  ok = prototypeMgr->registerType(QStringLiteral("HomePoint"), nullptr,
                                  new OvQPoseData(0, OvQPoseData::HEADING_OPTIONAL, false),
                                  tr("Home Point"), QString(), QString(),
                                  OvQMapPrototypeMgr::DEFAULT_ON, false, true) &&
       ok;
  if (!ok)
    OvLog::log(OvLog::Normal, "OvQMapDefaultPrototypesMap::registerDefaults() error occurred");
}

bool OvQMapDefaultPrototypesMap::registerLineType(const char *type, int layer,
                                                  OvQMapPrototypeMgr *prototypeMgr,
                                                  const QString &parentType,
                                                  const QString &display)
{
  // The layer belongs to the data-line item, which comes with the map's
  // line drawing; until then the type has its model subject only.
  Q_UNUSED(layer);
  if (type == nullptr)
    return false;
  if (!OVQ_ASSERT(prototypeMgr != NULL))
    return false;
  QString displayText = display;
  if (parentType.isNull() && display.isNull())
    displayText = tr("Line");
  else if (displayText.isNull())
    displayText = QLatin1String(type);
  prototypeMgr->registerParentType(QStringLiteral("DataLine"), tr("Line"), tr("Lines"));
  return prototypeMgr->registerType(QLatin1String(type), nullptr, new OvQLineData(), displayText,
                                    parentType, QStringLiteral("Line"),
                                    OvQMapPrototypeMgr::DEFAULT_ON, true, true);
}
