#ifndef OVQROBOTTASKLISTPRODUCER_H
#define OVQROBOTTASKLISTPRODUCER_H

#include "OvQDataProducer.h"

class OvQTaskListData;

/// The producer of a task list that a robot server offers: the tasks the
/// robot can run, or those its schedules may use. The list is fetched once.
class OvQRobotTaskListProducer : public OvQDataProducer
{
public:
  ~OvQRobotTaskListProducer() override = default;

  /// Attaches the task list the producer fills (not owned) and asks for the
  /// tasks; called once, on the GUI thread, by the robot's toolkit. Nothing here.
  virtual void setTaskListData(OvQTaskListData * /*taskListData*/) {}
};

#endif // OVQROBOTTASKLISTPRODUCER_H
