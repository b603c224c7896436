#ifndef OVQROBOTDOWNLOADINFO_H
#define OVQROBOTDOWNLOADINFO_H

#include <QString>

/// Lines of a robot's download history (its toolkit's download status
/// data), for the data that a robot downloads from its server.
class OvQRobotDownloadInfo
{
public:
  /// Adds the line to the robot's history; nothing when the robot has no
  /// toolkit or no history. addType is an OvQDownloadStatusData::AddType.
  static void addToRobot(int robotId, const QString &text, int addType);
  /// Adds the line to the robot's history and, when the robot is a central
  /// server, the central server's line to each robot behind it (a line that
  /// asks for an acknowledgement is a plain update there).
  static void addToRobotAndSubRobots(int robotId, const QString &text, const QString &centralServerText,
                                     int addType);
};

#endif // OVQROBOTDOWNLOADINFO_H
