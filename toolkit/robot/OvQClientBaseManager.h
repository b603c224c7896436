#ifndef OVQCLIENTBASEMANAGER_H
#define OVQCLIENTBASEMANAGER_H

/// The one client loop shared by the robot connections that do not run
/// their own.
class OvQClientBaseManager
{
public:
  /// Stops the shared loop's thread when the manager was ever made; does
  /// nothing otherwise.
  static void stopIt();

private:
  OvQClientBaseManager() = delete;
};

#endif // OVQCLIENTBASEMANAGER_H
