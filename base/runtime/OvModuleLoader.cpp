/*
 * Opens plug-in libraries with dlopen, runs their initialiser and keeps the handles in ourModMap
 * until they are closed. The key is the name that fileNameOf builds, so load, close and isLoaded
 * agree on it. A library enters the map only after its initialiser has succeeded or was found to
 * be absent. reload and closeAll are built on load and close.
 */
#include "OvModuleLoader.h"

#include <dlfcn.h>

#include <cstring>

#include "OvLog.h"

std::map<std::string, void *> OvModuleLoader::ourModMap;

namespace
{
const char *const INIT_SYMBOL = "orvoInitModule";
const char *const EXIT_SYMBOL = "orvoExitModule";

// A symbol of the library as a function pointer. dlsym hands back an object
// pointer; going through memcpy keeps the conversion well defined.
template <typename Func>
Func findFunction(void *handle, const char *symbol)
{
  // A symbol the library does not export comes back as null, which callers take as "no such
  // function".
  void *address = dlsym(handle, symbol);
  Func func = nullptr;
  static_assert(sizeof(func) == sizeof(address), "function pointer size");
  memcpy(&func, &address, sizeof(func));
  return func;
}
} // namespace

std::string OvModuleLoader::fileNameOf(const char *name)
{
  std::string fileName = (name != nullptr) ? name : "";
  // The test finds ".so" anywhere: "foo" becomes "foo.so", while "foo.so.1" stays as it is.
  if (fileName.find(".so") == std::string::npos)
    fileName += ".so";
  return fileName;
}

bool OvModuleLoader::isLoaded(const char *name)
{
  return ourModMap.find(fileNameOf(name)) != ourModMap.end();
}

int OvModuleLoader::load(const char *name, OvRobot *robot, void *argument,
                         bool quiet)
{
  const char *givenName = (name != nullptr) ? name : "";
  std::string fileName = fileNameOf(name);
  // Names are compared as text, so "foo.so" and "./foo.so" count as two modules.
  if (ourModMap.find(fileName) != ourModMap.end())
    return STATUS_ALREADY_LOADED;

  // Clear any error left over, so that only this open's error is seen.
  dlerror();
  // RTLD_NOW makes an unresolved function fail here instead of at its first call; RTLD_GLOBAL
  // offers the module's symbols to libraries opened later.
  void *handle = dlopen(fileName.c_str(), RTLD_NOW | RTLD_GLOBAL);
  const char *error = dlerror();
  if (handle == nullptr || error != nullptr)
  {
    if (!quiet)
      OvLog::log(OvLog::Terse, "Failure to load module '%s': %s",
                 fileName.c_str(), error != nullptr ? error : "");
    if (handle != nullptr)
      dlclose(handle);
    return STATUS_FAILED_OPEN;
  }

  InitFunc init = findFunction<InitFunc>(handle, INIT_SYMBOL);
  if (init == nullptr)
  {
    if (!quiet)
      OvLog::log(OvLog::Terse, "No module initializer for %s.", givenName);
    ourModMap[fileName] = handle;
    return STATUS_SUCCESS;
  }

  if (!init(robot, argument))
  {
    if (!quiet)
      OvLog::log(OvLog::Terse, "Module '%s' failed its init sequence",
                 fileName.c_str());
    // The module is not in the map yet, so dropping the handle is all the cleanup; its exit
    // function is not called.
    dlclose(handle);
    return STATUS_MODULE_FAILED;
  }

  ourModMap[fileName] = handle;
  return STATUS_SUCCESS;
}

int OvModuleLoader::reload(const char *name, OvRobot *robot, void *argument,
                           bool quiet)
{
  // The result is ignored, so a module that was not loaded is simply loaded.
  close(name, quiet);
  return load(name, robot, argument, quiet);
}

int OvModuleLoader::close(const char *name, bool quiet)
{
  const char *givenName = (name != nullptr) ? name : "";
  std::string fileName = fileNameOf(name);
  std::map<std::string, void *>::iterator it = ourModMap.find(fileName);
  if (it == ourModMap.end())
  {
    OvLog::log(OvLog::Terse, "Module '%s' could not be found to be closed.",
               givenName);
    return STATUS_NOT_FOUND;
  }

  void *handle = it->second;
  ExitFunc exitFunc = findFunction<ExitFunc>(handle, EXIT_SYMBOL);
  if (exitFunc == nullptr)
  {
    // Without an exit function the module cannot be told to let go of what
    // it set up, so its code has to stay mapped.
    if (!quiet)
      OvLog::log(OvLog::Verbose,
                 "Failure to find module exit function for '%s'",
                 fileName.c_str());
    ourModMap.erase(it);
    return STATUS_SUCCESS;
  }

  int ret = STATUS_SUCCESS;
  if (!exitFunc())
  {
    ret = STATUS_MODULE_FAILED;
    if (!quiet)
      OvLog::log(OvLog::Terse, "Module '%s' failed its exit sequence",
                 givenName);
  }
  // Comes after the exit function, whose code lies in the library. A failed exit still unloads the
  // module; only the result tells.
  dlclose(handle);
  ourModMap.erase(it);
  return ret;
}

void OvModuleLoader::closeAll()
{
  // Each close erases its entry, which ends the loop. Modules go in name order, not in reverse
  // order of loading. The name passed points into the map's own key, so close must not use it
  // after the erase.
  while (!ourModMap.empty())
    close(ourModMap.begin()->first.c_str(), false);
}
