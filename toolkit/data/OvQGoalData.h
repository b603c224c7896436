#ifndef OVQGOALDATA_H
#define OVQGOALDATA_H

#include "OvQPoseData.h"

/// A goal of the map: a named pose with two task lists, the tasks to do
/// before driving to the goal ("GoalBefore") and those to do after reaching
/// it ("GoalAfter"). Both lists accept any task.
class OvQGoalData : public OvQPoseData
{
  Q_OBJECT

public:
  static constexpr int TASK_LIST_COUNT = 2;

  /// An unnamed goal at (0, 0), not yet initialized.
  explicit OvQGoalData(int headingMode = HEADING_OPTIONAL);
  /// A goal with its name and pose, marked initialized.
  OvQGoalData(const QString &name, int x, int y, bool hasHeading, double th,
              int headingMode = HEADING_OPTIONAL);

  OvQGoalData *clone() override;
  /// The goal's name as the user sees it.
  QString displayName() override;
  using OvQPoseData::copyDataTo;
  /// The target must be a goal.
  void copyDataTo(OvQPoseData *target) override;

  virtual QString goalName();
  virtual void setGoalName(const QString &goalName);

private:
  /// Declares the two task lists.
  void setUpTaskLists();
};

#endif // OVQGOALDATA_H
