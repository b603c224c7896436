#ifndef OVQHASROBOTSERVERINFO_H
#define OVQHASROBOTSERVERINFO_H

#include "OvQRobotServerInfo.h"

/// Implemented by objects that offer a list of servers to connect to, such as
/// the login box's server field or a central server's list of sub-robots.
class OvQHasRobotServerInfo
{
public:
  virtual ~OvQHasRobotServerInfo() = default;
  virtual int getRobotServerInfoCount() = 0;
  /// The server at an index from 0; lists answer an index they do not hold
  /// with OvQRobotServerInfo::NULL_SERVER_INFO.
  virtual OvQRobotServerInfo getRobotServerInfo(int index) = 0;
};

#endif // OVQHASROBOTSERVERINFO_H
