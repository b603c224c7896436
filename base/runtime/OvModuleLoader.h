#ifndef OVMODULELOADER_H
#define OVMODULELOADER_H

#include <map>
#include <string>

class OvRobot;

/// Loads plug-in modules: shared libraries exporting an initialiser
/// "orvoInitModule" (bool (OvRobot *robot, void *argument)) and, optionally,
/// an exit function "orvoExitModule" (bool ()).
///
/// Result codes: 0 success; 1 already loaded; 2 the library failed to open;
/// 4 the module's initialiser or exit function reported failure; 6 no such
/// module loaded (close).
///
/// The map of loaded modules has no lock: modules are loaded and closed from
/// the thread that runs the library's start-up and shut-down.
class OvModuleLoader
{
public:
  enum Status
  {
    STATUS_SUCCESS = 0,
    STATUS_ALREADY_LOADED = 1,
    STATUS_FAILED_OPEN = 2,
    STATUS_MODULE_FAILED = 4,
    STATUS_NOT_FOUND = 6
  };

  typedef bool (*InitFunc)(OvRobot *robot, void *argument);
  typedef bool (*ExitFunc)();

  /// Opens the module (".so" is appended to a name that holds none) and
  /// calls its initialiser with robot and argument.
  static int load(const char *name, OvRobot *robot, void *argument = nullptr,
                  bool quiet = false);
  /// close, then load.
  static int reload(const char *name, OvRobot *robot, void *argument = nullptr,
                    bool quiet = false);
  /// Calls the module's exit function and closes it.
  static int close(const char *name, bool quiet = false);
  /// Closes every loaded module.
  static void closeAll();

  /// Whether a module of that name is loaded (same naming as load).
  static bool isLoaded(const char *name);

protected:
  /// The file name of a module: name with ".so" appended unless it holds
  /// ".so" somewhere.
  static std::string fileNameOf(const char *name);

  static std::map<std::string, void *> ourModMap;
};

#endif // OVMODULELOADER_H
