/*
 * Drives OvModuleLoader against shared libraries opened for real, and checks its return codes, its
 * log lines and whether a closed library has left the process. A test can hand load an
 * OvTestModuleControl, in which the module counts its initialiser and exit calls and which sets
 * the results they give. The loader remembers its modules between static calls, so the fixture
 * closes everything after each test. Results are 0 for success, 1 for already loaded, 2 for a
 * failed open, 4 for a failing initialiser or exit function and 6 for an unknown module.
 */
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <string>

#include "LogCapture.h"
#include "OvModuleLoader.h"
#include "modules/TestModule.h"

namespace
{
const std::string FULL_MODULE = OV_TEST_MODULE_PATH;
const std::string NOINIT_MODULE = OV_TEST_MODULE_NOINIT_PATH;
const std::string NOEXIT_MODULE = OV_TEST_MODULE_NOEXIT_PATH;

// The module's path without its ".so" ending.
std::string withoutEnding(const std::string &path)
{
  // The last three characters go unchecked, so "libx.so" gives "libx". A path shorter than three
  // would wrap the unsigned length and come back whole.
  return path.substr(0, path.size() - 3);
}

// Whether the dynamic loader still has the library mapped in the process.
bool isMapped(const std::string &path)
{
  // RTLD_NOLOAD yields a handle only for a library that is already resident, so asking does not
  // itself map it.
  void *handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (handle == nullptr)
    return false;
  // Even with RTLD_NOLOAD a successful dlopen adds a reference. Kept, it would hold the library in
  // the process after the loader's own close.
  dlclose(handle);
  return true;
}

class OvModuleLoaderTest : public ::testing::Test
{
protected:
  // Runs before the fixture's members are destroyed, so exit functions can still write to the
  // controls. It also keeps a module left loaded here from making the next test's load return 1.
  void TearDown() override { OvModuleLoader::closeAll(); }

  // Only compared by address, never used.
  OvRobot *fakeRobot() { return reinterpret_cast<OvRobot *>(&myRobotStandIn); }

  int myRobotStandIn = 0;
  // Modules keep a pointer to their control until closed, which may happen
  // only in TearDown: the fixture outlives that.
  OvTestModuleControl myControl;
  // For a test with two modules loaded at once, so that their calls are counted apart.
  OvTestModuleControl myOtherControl;
};
} // namespace

TEST_F(OvModuleLoaderTest, LoadCallsTheInitialiserAndCloseTheExitFunction)
{
  OvTestModuleControl &control = myControl;
  ASSERT_EQ(0, OvModuleLoader::load(FULL_MODULE.c_str(), fakeRobot(), &control));
  EXPECT_EQ(1, control.initCalls);
  EXPECT_EQ(fakeRobot(), control.robotSeen);
  EXPECT_TRUE(OvModuleLoader::isLoaded(FULL_MODULE.c_str()));

  // A second load neither opens nor initialises again.
  EXPECT_EQ(1, OvModuleLoader::load(FULL_MODULE.c_str(), fakeRobot(), &control));
  EXPECT_EQ(1, control.initCalls);

  EXPECT_EQ(0, OvModuleLoader::close(FULL_MODULE.c_str()));
  EXPECT_EQ(1, control.exitCalls);
  EXPECT_FALSE(OvModuleLoader::isLoaded(FULL_MODULE.c_str()));
  // isLoaded reads only the loader's own record. This asks the dynamic loader, and so notices a
  // library that was forgotten but not unmapped.
  EXPECT_FALSE(isMapped(FULL_MODULE));
}

TEST_F(OvModuleLoaderTest, NameWithoutEndingAndWithItIsOneModule)
{
  OvTestModuleControl &control = myControl;
  std::string bare = withoutEnding(FULL_MODULE);
  EXPECT_EQ(0, OvModuleLoader::load(bare.c_str(), nullptr, &control));
  // Both spellings lead to one entry, so this load returns 1 and the single close below removes it
  // for both; closing by the bare name then finds nothing and returns 6.
  EXPECT_EQ(1, OvModuleLoader::load(FULL_MODULE.c_str(), nullptr, &control));
  EXPECT_EQ(1, control.initCalls);
  EXPECT_EQ(0, OvModuleLoader::close(FULL_MODULE.c_str()));
  EXPECT_EQ(6, OvModuleLoader::close(bare.c_str(), true));
}

TEST_F(OvModuleLoaderTest, ReloadClosesThenLoadsAgain)
{
  OvTestModuleControl &control = myControl;
  ASSERT_EQ(0, OvModuleLoader::load(FULL_MODULE.c_str(), nullptr, &control));
  EXPECT_EQ(0, OvModuleLoader::reload(FULL_MODULE.c_str(), nullptr, &control));
  // One initialiser call comes from the load and one from the reload. The single exit call is the
  // reload's closing; the second follows only in TearDown.
  EXPECT_EQ(2, control.initCalls);
  EXPECT_EQ(1, control.exitCalls);
  EXPECT_TRUE(OvModuleLoader::isLoaded(FULL_MODULE.c_str()));
}

TEST_F(OvModuleLoaderTest, MissingLibraryFailsToOpen)
{
  LogCapture cap(OvLog::Verbose);
  EXPECT_EQ(2, OvModuleLoader::load("/nonexistent-dir/libnothing", nullptr));
  // The name was given without its ending, so the ".so" in the message shows that the loader added
  // it before opening.
  EXPECT_TRUE(cap.contains("Failure to load module '/nonexistent-dir/libnothing.so': "))
      << cap.text();
  EXPECT_FALSE(OvModuleLoader::isLoaded("/nonexistent-dir/libnothing"));

  cap.clear();
  // The fourth argument asks for quiet: the result stays 2, but no line at all is logged.
  EXPECT_EQ(2, OvModuleLoader::load("/nonexistent-dir/libnothing", nullptr, nullptr, true));
  EXPECT_EQ(0u, cap.lines().size()) << cap.text();
}

TEST_F(OvModuleLoaderTest, ModuleWithoutInitialiserStaysLoaded)
{
  LogCapture cap(OvLog::Verbose);
  // A missing initialiser is logged but is no failure: the result is 0 and the module has to be
  // closed like any other.
  EXPECT_EQ(0, OvModuleLoader::load(NOINIT_MODULE.c_str(), nullptr));
  EXPECT_TRUE(cap.contains("No module initializer for " + NOINIT_MODULE + "."))
      << cap.text();
  EXPECT_TRUE(OvModuleLoader::isLoaded(NOINIT_MODULE.c_str()));
  EXPECT_EQ(0, OvModuleLoader::close(NOINIT_MODULE.c_str()));
}

TEST_F(OvModuleLoaderTest, FailingInitialiserLeavesNothingLoaded)
{
  LogCapture cap(OvLog::Verbose);
  OvTestModuleControl &control = myControl;
  control.initResult = false;
  EXPECT_EQ(4, OvModuleLoader::load(FULL_MODULE.c_str(), nullptr, &control));
  EXPECT_EQ(1, control.initCalls);
  EXPECT_TRUE(cap.contains("Module '" + FULL_MODULE + "' failed its init sequence"))
      << cap.text();
  EXPECT_FALSE(OvModuleLoader::isLoaded(FULL_MODULE.c_str()));
  EXPECT_FALSE(isMapped(FULL_MODULE));

  // Quiet: the same result without the line.
  cap.clear();
  EXPECT_EQ(4, OvModuleLoader::load(FULL_MODULE.c_str(), nullptr, &control, true));
  EXPECT_FALSE(cap.contains("failed its init sequence"));
}

TEST_F(OvModuleLoaderTest, FailingExitFunctionStillClosesTheModule)
{
  OvTestModuleControl &control = myControl;
  control.exitResult = false;
  std::string bare = withoutEnding(FULL_MODULE);
  ASSERT_EQ(0, OvModuleLoader::load(bare.c_str(), nullptr, &control));

  LogCapture cap(OvLog::Verbose);
  // The 4 reports the exit function's failure, not a module left behind: it is already forgotten
  // and unmapped, so a second close would return 6.
  EXPECT_EQ(4, OvModuleLoader::close(bare.c_str()));
  EXPECT_EQ(1, control.exitCalls);
  // The line names the module as the caller gave it.
  EXPECT_TRUE(cap.contains("Module '" + bare + "' failed its exit sequence")) << cap.text();
  EXPECT_FALSE(OvModuleLoader::isLoaded(bare.c_str()));
  EXPECT_FALSE(isMapped(FULL_MODULE));
}

TEST_F(OvModuleLoaderTest, ClosingAnUnknownModuleLogsEvenWhenQuiet)
{
  LogCapture cap(OvLog::Verbose);
  EXPECT_EQ(6, OvModuleLoader::close("never-loaded", true));
  EXPECT_TRUE(cap.contains("Module 'never-loaded' could not be found to be closed."))
      << cap.text();
}

TEST_F(OvModuleLoaderTest, ModuleWithoutExitFunctionIsForgottenButStaysMapped)
{
  OvTestModuleControl &control = myControl;
  ASSERT_EQ(0, OvModuleLoader::load(NOEXIT_MODULE.c_str(), nullptr, &control));

  LogCapture cap(OvLog::Verbose);
  EXPECT_EQ(0, OvModuleLoader::close(NOEXIT_MODULE.c_str()));
  EXPECT_TRUE(cap.contains("Failure to find module exit function for '" + NOEXIT_MODULE + "'"))
      << cap.text();
  EXPECT_FALSE(OvModuleLoader::isLoaded(NOEXIT_MODULE.c_str()));
  // The library stays in the process from here on, so no later test in the same run can expect
  // NOEXIT_MODULE to be unmapped.
  EXPECT_TRUE(isMapped(NOEXIT_MODULE));
}

TEST_F(OvModuleLoaderTest, CloseAllEmptiesTheMap)
{
  OvTestModuleControl &full = myControl;
  OvTestModuleControl &noExit = myOtherControl;
  ASSERT_EQ(0, OvModuleLoader::load(FULL_MODULE.c_str(), nullptr, &full));
  ASSERT_EQ(0, OvModuleLoader::load(NOINIT_MODULE.c_str(), nullptr, nullptr, true));
  ASSERT_EQ(0, OvModuleLoader::load(NOEXIT_MODULE.c_str(), nullptr, &noExit));

  OvModuleLoader::closeAll();
  EXPECT_EQ(1, full.exitCalls);
  for (const std::string &path : {FULL_MODULE, NOINIT_MODULE, NOEXIT_MODULE})
    EXPECT_FALSE(OvModuleLoader::isLoaded(path.c_str())) << path;
  EXPECT_FALSE(isMapped(FULL_MODULE));
  EXPECT_FALSE(isMapped(NOINIT_MODULE));
  EXPECT_TRUE(isMapped(NOEXIT_MODULE));
}
