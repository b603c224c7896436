#ifndef OVQMAPINFOGOAL_H
#define OVQMAPINFOGOAL_H

#include "OvQMapInfoPose.h"

/// The GoalType lines: goal types, whose goals always need a name ("New Goal"
/// by default) and take only the task classes of the line; the goal's own
/// task lists stay as they are. A plain goal line without a third colour
/// draws it in the first colour.
class OvQMapInfoGoal : public OvQMapInfoPose
{
public:
  OvQMapInfoGoal(OvQMapData *mapData, const QString &keyword, const QString &infoName);
  ~OvQMapInfoGoal() override;

  bool processParams() override;
  /// The pose parameters; a plain goal also writes a black third colour
  /// that differs from its first (see addColorParams).
  void addTypeParams(OvArgumentBuilder *builder, const QString &type,
                     OvQMapPrototypeMgr *prototypeMgr, OvQMapCoordItem *item,
                     OvQCoordDataSubject *subject) override;
  /// The colours by the common rule. A plain goal's line without "Color2"
  /// reads as the first colour, so a third colour equal to the default that
  /// differs from the first is written too: the line reads back the same.
  void addColorParams(OvArgumentBuilder *builder, OvQMapItemUserPrefs *userPrefs,
                      const QStringList &colorParamNames) override;
  /// Goal types keep the goal's own task lists: nothing is written.
  void addTaskListParams(OvArgumentBuilder *builder, const QString &type,
                         OvQMapPrototypeMgr *prototypeMgr, OvQMapCoordItem *item,
                         OvQCoordDataSubject *subject) override;

  OvQPoseData *createPoseData() override;

private:
  /// Set while the line of a goal type drawn with the plain shape is written.
  bool myIsWritingPlainGoal = false;
};

#endif // OVQMAPINFOGOAL_H
