#ifndef OVQHASROBOTID_H
#define OVQHASROBOTID_H

/// Implemented by every object bound to one robot: toolkits, data subjects,
/// map managers, video windows. Robot id 0 is no robot.
class OvQHasRobotId
{
public:
  virtual ~OvQHasRobotId() = default;
  virtual int robotId() const = 0;
};

#endif // OVQHASROBOTID_H
