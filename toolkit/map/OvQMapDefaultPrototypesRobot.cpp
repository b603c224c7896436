/*
 * Registers four kinds by one pattern: make the data subject, make an item on it with a null map
 * and named preferences, set the item's flags, then hand item and subject to the registry through
 * registerKind. The flags come before the hand-over, so the registry receives a finished
 * prototype. A failure only clears the shared ok flag; later kinds are still registered, and one
 * log line reports it at the end.
 */
#include "OvQMapDefaultPrototypesRobot.h"

#include "OvQAssert.h"
#include "OvQCameraData.h"
#include "OvQMapCamera.h"
#include "OvQMapItemUserPrefs.h"
#include "OvQMapPolyLine.h"
#include "OvQMapPolyPoints.h"
#include "OvQMapPrototypeMgr.h"
#include "OvQMapRobot.h"
#include "OvQRobotAuxPolyData.h"
#include "OvQRobotData.h"
#include "OvLog.h"

#include <QColor>

namespace {

const int ROBOT_LAYER = 50;
const int CAMERA_LAYER = 51;
const int PATH_LAYER = 35;
const int LOCALIZATION_LAYER = 70;

/// Item preferences of the given name, the registry as their parent and no
/// saving at quit: the primary colour, the secondary colour and the primary
/// colour again.
OvQMapItemUserPrefs *newPrefs(OvQMapPrototypeMgr *registry, const char *name,
                              const QColor &color, const QColor &secondaryColor, int dimension)
{
  // The registry is the Qt parent and deletes the preferences with itself.
  OvQMapItemUserPrefs *prefs = new OvQMapItemUserPrefs(QLatin1String(name), color, secondaryColor,
                                                       dimension, false, registry);
  OVQ_CHECK_PTR(prefs);
  return prefs;
}

} // namespace

OvQMapDefaultPrototypesRobot::OvQMapDefaultPrototypesRobot() = default;

OvQMapDefaultPrototypesRobot::~OvQMapDefaultPrototypesRobot() = default;

void OvQMapDefaultPrototypesRobot::registerDefaults(OvQMapPrototypeMgr *prototypeMgr)
{
  if (!OVQ_ASSERT(prototypeMgr != NULL))
    return;

  bool ok = true;
  auto registerKind = [&](const char *type, OvQMapCoordItem *item, OvQCoordDataSubject *subject,
                          const QString &display) {
    // The call stands before ok so that && cannot skip it: after a failed "robot", "camera" is
    // still registered while ok stays false.
    ok = prototypeMgr->registerType(QLatin1String(type), item, subject, display, QString(),
                                    QString(), OvQMapPrototypeMgr::DEFAULT_ON, false, true) &&
         ok;
  };

  const QColor robotColor(204, 0, 0);
  OvQRobotData *robotData = new OvQRobotData(0, nullptr);
  OvQMapRobot *robot =
      new OvQMapRobot(robotData, newPrefs(prototypeMgr, "robot", robotColor, Qt::black, 500),
                      nullptr, ROBOT_LAYER);
  // The robot is the one kind here that can be selected; the other three switch it off explicitly.
  robot->setSelectable(true);
  registerKind("robot", robot, robotData, tr("Robot"));

  const QColor cameraColor(204, 204, 204);
  OvQCameraData *cameraData = new OvQCameraData(0, QString());
  OvQMapCamera *camera =
      new OvQMapCamera(cameraData, newPrefs(prototypeMgr, "camera", cameraColor, cameraColor, 1),
                       nullptr, CAMERA_LAYER);
  camera->setSelectable(false);
  registerKind("camera", camera, cameraData, tr("Camera"));

  // The path is drawn from the robot on.
  const QColor pathColor(0, 153, 255);
  // Path and localization use the same data class but need an object each, as every registration
  // gets its own subject. The item class makes the difference: a poly line here, poly points
  // below.
  OvQRobotAuxPolyData *pathData = new OvQRobotAuxPolyData(0, nullptr);
  OvQMapPolyLine *path =
      new OvQMapPolyLine(pathData, newPrefs(prototypeMgr, "path", pathColor, pathColor, 2),
                         nullptr, PATH_LAYER);
  path->setSelectable(false);
  path->setConnectsToRobot(true);
  registerKind("path", path, pathData, tr("Path"));

  const QColor localizationColor(204, 153, 204);
  OvQRobotAuxPolyData *localizationData = new OvQRobotAuxPolyData(0, nullptr);
  OvQMapPolyPoints *localization = new OvQMapPolyPoints(
      localizationData,
      newPrefs(prototypeMgr, "localization", localizationColor, localizationColor, 1), nullptr,
      LOCALIZATION_LAYER);
  localization->setSelectable(false);
  registerKind("localization", localization, localizationData, tr("Localization"));

  if (!ok)
    OvLog::log(OvLog::Normal, "OvQMapDefaultPrototypesRobot::registerDefaults() error occurred");
}
