// The decisions of the program's start-up, each on its own: the program
// name, where settings and icons come from, which translations load, the
// run-only options, the joystick modes and the robot the window opens on.

#include "CorvanStartupSteps.h"

#include "CorvanMainWindowUserPrefs.h"
#include "CorvanStartupOptions.h"
#include "OvJoyHandler.h"
#include "OvQApplication.h"
#include "OvQCameraCollectionData.h"
#include "OvQHasCameraName.h"
#include "OvQEnv.h"
#include "OvQJoystickUserPrefs.h"
#include "OvQListBox.h"
#include "OvQModalJoystick.h"
#include "OvQRobotCommands.h"
#include "OvQRobotData.h"
#include "OvQRobotServerUserPrefs.h"
#include "OvQSubRobotListData.h"
#include "OvQUserPrefs.h"
#include "ScriptedJoyEventSource.h"
#include "TempDir.h"
#include "TestCommandedRobot.h"
#include "TestJoystick.h"
#include "ToolkitTestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTranslator>

#include <memory>

namespace {

using C = OvQRobotCommands;

// Program name first, as in a real command line, then the options in the given order:
// args({"-writeIni"}) is "Tolvane", "-writeIni", and args({}) is a start without options.
QStringList args(std::initializer_list<const char *> list)
{
  QStringList result{QStringLiteral("Tolvane")};
  for (const char *arg : list)
    result << QString::fromLatin1(arg);
  return result;
}

} // namespace

// The steps build on each other: the folder goes, then a final ".exe", then a final "Debug", and
// an empty rest becomes "Tolvane". "Debug.exe" thus shrinks to "Debug", then to nothing, and ends
// as "Tolvane". Taking "Debug" off before ".exe" would miss it in "TolvaneDebug.exe", where it is
// not yet at the end.
TEST(StartupAppNameTest, TheProgramFileNameWithoutExeAndDebug)
{
  const struct
  {
    const char *path;
    const char *name;
  } cases[] = {
      {"/usr/local/bin/Tolvane", "Tolvane"},
      {"TolvaneDebug.exe", "Tolvane"},
      {"/opt/x/bin/TolvaneDebug.exe", "Tolvane"},
      {"/opt/x/bin/FleetDesk", "FleetDesk"},
      {"Debug", "Tolvane"},
      {"Debug.exe", "Tolvane"},
      {"", "Tolvane"},
      // Both endings are matched with their case.
      {"/bin/FleetDesk.EXE", "FleetDesk.EXE"},
      {"/bin/Fleetdebug", "Fleetdebug"},
      // Only the last ".exe", then only the last "Debug".
      {"ToolDebugDebug.exe", "ToolDebug"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(CorvanStartupSteps::appNameFromPath(QString::fromLatin1(c.path)), QString::fromLatin1(c.name))
        << c.path;
}

/// Settings of two domains of the test's own, emptied before and after;
/// the preferences' domain and settings mode come back as they were.
class StartupSettingsTest : public ::testing::Test
{
protected:
  static constexpr const char *CURRENT = "startup-current.test";
  static constexpr const char *FORMER = "startup-former.test";

  // The members are initialized before the body runs, so they hold the domain and application name
  // from before the test. The name has to be set before clear(), because settings() builds its
  // store from the name the environment has at that moment.
  StartupSettingsTest() : myDomain(OvQEnv::getIt()->getDomain()), myAppName(OvQEnv::getIt()->getAppName())
  {
    OvQEnv::getIt()->setDomain(QString::fromLatin1(CURRENT));
    OvQEnv::getIt()->setAppName(QStringLiteral("StartupTest"));
    clear(CURRENT);
    clear(FORMER);
  }
  // Clearing comes first, while the environment still has the test's application name; after
  // setAppName(myAppName) the same calls would empty another program's settings. The override and
  // the settings mode are static state of OvQUserPrefs and would otherwise leak into later tests.
  ~StartupSettingsTest() override
  {
    clear(CURRENT);
    clear(FORMER);
    OvQUserPrefs::setDomain(QString());
    OvQUserPrefs::setSettingsMode(0, QString());
    OvQEnv::getIt()->setDomain(myDomain);
    OvQEnv::getIt()->setAppName(myAppName);
  }

  // A new QSettings on each call, with the domain as organization. Objects for the same
  // organization and application share their data within a process, so a value set through one is
  // seen at once through the next, and a temporary writes its changes out when it is destroyed.
  static std::unique_ptr<QSettings> settings(const char *domain)
  {
    return std::make_unique<QSettings>(QString::fromLatin1(domain), OvQEnv::getIt()->getAppName());
  }
  static void clear(const char *domain) { settings(domain)->clear(); }

private:
  QString myDomain;
  QString myAppName;
};

// Follows one value through the whole move: written to the former domain, read from there through
// the override, and stored in the current domain only by saveState().
TEST_F(StartupSettingsTest, SettingsOnlyInTheFormerDomainAreReadThereAndSavedInTheCurrentOne)
{
  {
    // The inner block ends the life of this object, so its values are written out before
    // migrateSettings() looks for them.
    auto former = settings(FORMER);
    former->setValue("MainWindow/Dimensions/x", 40);
    former->setValue("MainWindow/currentRobot", "Alpha");
  }

  const CorvanStartupSteps::IniChoice choice = CorvanStartupSteps::migrateSettings(QString::fromLatin1(FORMER));

  // Neither domain has installation keys, so the choice stays at its defaults: no ini file and a
  // null name.
  EXPECT_FALSE(choice.isReadIni);
  EXPECT_TRUE(choice.iniName.isNull());
  // An assertion, since the preferences made next would otherwise read the wrong domain and every
  // later check would fail for that reason.
  ASSERT_EQ(OvQUserPrefs::getDomainOverride(), QString::fromLatin1(FORMER));
  CorvanMainWindowUserPrefs prefs(true);
  EXPECT_EQ(prefs.currentRobot(), "Alpha");
  EXPECT_FALSE(settings(CURRENT)->contains("MainWindow/currentRobot")) << "nothing is copied at start-up";
  // The override redirects reading alone. Saving goes to the environment's domain, which is how
  // the settings move over.
  prefs.saveState();
  EXPECT_EQ(settings(CURRENT)->value("MainWindow/currentRobot").toString(), "Alpha");
}

// MainWindow/Dimensions/x is the key that marks a domain as used. Both domains have it here, 12 in
// the current and 40 in the former, so the result shows that the current one wins and not just
// that the former was empty.
TEST_F(StartupSettingsTest, AWindowPositionInTheCurrentDomainLeavesTheFormerUnread)
{
  settings(CURRENT)->setValue("MainWindow/Dimensions/x", 12);
  settings(CURRENT)->setValue("Install/readIni", true);
  settings(CURRENT)->setValue("Install/iniName", "site");
  settings(FORMER)->setValue("MainWindow/Dimensions/x", 40);

  const CorvanStartupSteps::IniChoice choice = CorvanStartupSteps::migrateSettings(QString::fromLatin1(FORMER));

  EXPECT_FALSE(OvQUserPrefs::isDomainOverridden());
  // The installation keys count only on a first run under the domain.
  EXPECT_FALSE(choice.isReadIni);
  EXPECT_TRUE(choice.iniName.isNull());
}

// The current domain has installation keys but no window position, so this counts as a first run
// and the keys are honoured. The former domain is empty, so no override is set.
TEST_F(StartupSettingsTest, TheInstallKeysChooseTheIniFileWithoutAnyOption)
{
  settings(CURRENT)->setValue("Install/readIni", true);
  settings(CURRENT)->setValue("Install/iniName", "site");

  const CorvanStartupSteps::IniChoice choice = CorvanStartupSteps::migrateSettings(QString::fromLatin1(FORMER));
  ASSERT_TRUE(choice.isReadIni);
  ASSERT_EQ(choice.iniName, "site");
  // With no options on the command line, the ini choice can come only from the two values handed
  // over from migrateSettings().
  const CorvanStartupOptions options = CorvanStartupOptions::parse(args({}), choice.isReadIni, choice.iniName);
  CorvanStartupSteps::applySettingsMode(options);

  EXPECT_FALSE(OvQUserPrefs::isDomainOverridden());
  // Read from site.ini, written natively.
  EXPECT_EQ(OvQUserPrefs::getSettingsMode(), 2);
  // The key holds the bare name; the extension is added on the way, so "site" becomes "site.ini".
  EXPECT_EQ(OvQUserPrefs::getIniFileName(), "site.ini");
  // The argument tells writing (true) from reading (false), and mode 2 answers differently for the
  // two.
  EXPECT_TRUE(OvQUserPrefs::isIniUsed(false));
  EXPECT_FALSE(OvQUserPrefs::isIniUsed(true));
}

// The flag alone is not enough: without a name to read from, the choice falls back to the same
// result as no keys at all.
TEST_F(StartupSettingsTest, ReadIniWithoutAnIniNameReadsNothing)
{
  settings(CURRENT)->setValue("Install/readIni", true);

  const CorvanStartupSteps::IniChoice choice = CorvanStartupSteps::migrateSettings(QString::fromLatin1(FORMER));
  EXPECT_FALSE(choice.isReadIni);
  EXPECT_TRUE(choice.iniName.isNull());

  // Nor does -writeIni without a name from anywhere.
  CorvanStartupSteps::applySettingsMode(CorvanStartupOptions::parse(args({"-writeIni"})));
  EXPECT_EQ(OvQUserPrefs::getSettingsMode(), 0);
}

// Folders are added from the lowest priority to the highest and none is removed, so each new one
// has to win over those already there. The order is icons/default beside the bin folder, then
// icons/defaut inside it, then share/<program>/icons/defaut.
TEST(StartupIconDirTest, TheFirstInstalledIconFolderThatExists)
{
  TempDir root("startup-icons");
  const QString top = QString::fromStdString(root.path());
  const QString appDir = top + "/bin";
  QDir().mkpath(appDir);

  // Nothing but the bin folder exists yet, and the answer is an empty string, not a path that
  // might be created later.
  EXPECT_TRUE(CorvanStartupSteps::findIconDir(appDir, "Tolvane").isEmpty());

  QDir().mkpath(top + "/share/Tolvane/icons/defaut");
  EXPECT_EQ(CorvanStartupSteps::findIconDir(appDir, "Tolvane"), top + "/share/Tolvane/icons/defaut");
  // The share folder is named after the program.
  EXPECT_TRUE(CorvanStartupSteps::findIconDir(appDir, "Other").isEmpty());

  QDir().mkpath(appDir + "/icons/defaut");
  EXPECT_EQ(CorvanStartupSteps::findIconDir(appDir, "Tolvane"), appDir + "/icons/defaut");

  QDir().mkpath(top + "/icons/default");
  EXPECT_EQ(CorvanStartupSteps::findIconDir(appDir, "Tolvane"), top + "/icons/default");

  // A file of the name is no folder.
  TempDir other("startup-icons-file");
  // A second root, because the first one already has a real icons folder. Opening for writing
  // creates an empty file named "icons" where the folder would be looked for.
  const QString otherTop = QString::fromStdString(other.path());
  QDir().mkpath(otherTop + "/bin");
  QFile(otherTop + "/icons").open(QIODevice::WriteOnly);
  EXPECT_TRUE(CorvanStartupSteps::findIconDir(otherTop + "/bin", "Tolvane").isEmpty());
}

namespace {

/// Writes a translation file that holds no messages but loads.
void writeEmptyTranslation(const QString &path)
{
  static const unsigned char magic[] = {0x3C, 0xB8, 0x64, 0x18, 0xCA, 0xEF, 0x9C, 0x95,
                                        0xCD, 0x21, 0x1C, 0xBF, 0x60, 0xA1, 0xBD, 0xDD};
  QFile file(path);
  // ASSERT_TRUE returns from this helper alone, which is why it has to be void; the calling test
  // goes on. The file is closed, and so complete on disk, when the function ends.
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(reinterpret_cast<const char *>(magic), sizeof magic);
}

/// The files of the translators installed on the application since made.
class InstalledTranslations
{
public:
  // Remembers the translators the application already has. Newcomers are recognized as its direct
  // children, so a translator made with another parent would go unnoticed.
  InstalledTranslations() : myBefore(qApp->findChildren<QTranslator *>(Qt::FindDirectChildrenOnly)) {}
  // Each translator is taken off the application before it is deleted. That leaves the next
  // InstalledTranslations object a clean start, and the loop is safe from the deletions because
  // added() returns a list of its own.
  ~InstalledTranslations()
  {
    for (QTranslator *translator : added())
    {
      QCoreApplication::removeTranslator(translator);
      delete translator;
    }
  }
  // Keeps the order in which the children were added, which the comparisons of files() rely on.
  QList<QTranslator *> added() const
  {
    QList<QTranslator *> result;
    for (QTranslator *translator : qApp->findChildren<QTranslator *>(Qt::FindDirectChildrenOnly))
      if (!myBefore.contains(translator))
        result << translator;
    return result;
  }
  // A translator that has loaded nothing has an empty path, so an empty entry means installed but
  // without a file.
  QStringList files() const
  {
    QStringList result;
    for (QTranslator *translator : added())
      result << translator->filePath();
    return result;
  }

private:
  QList<QTranslator *> myBefore;
};

} // namespace

// The working folder holds files with matching names as bait, since a relative name would be
// looked up there. xx_YY is no real locale, so no translation from a Qt installation can load by
// chance.
TEST(StartupTranslationsTest, OnlyTheInstallationsTranslationsLoad)
{
  TempDir root("startup-translations");
  const QString top = QString::fromStdString(root.path());
  const QString appDir = top + "/bin";
  const QString workDir = top + "/work";
  QDir().mkpath(appDir);
  QDir().mkpath(workDir);
  QDir().mkpath(top + "/share/Tolvane/translations");
  writeEmptyTranslation(workDir + "/Tolvane_xx_YY.qm");
  writeEmptyTranslation(workDir + "/qt_xx_YY.qm");
  // The current folder belongs to the whole process, so it is kept here and put back at the end
  // for the tests that follow.
  const QString previousDir = QDir::currentPath();
  QDir::setCurrent(workDir);

  {
    InstalledTranslations installed;
    CorvanStartupSteps::installTranslations(qApp, appDir, "Tolvane", "xx_YY");
    // Two translators, both empty: the files in the working folder are not
    // the program's.
    ASSERT_EQ(installed.added().size(), 2);
    EXPECT_EQ(installed.files(), QStringList({QString(), QString()}));
  }

  // The same call again, now with one file in the installation's share folder; the bait is still
  // in place.
  writeEmptyTranslation(top + "/share/Tolvane/translations/Tolvane_xx_YY.qm");
  {
    InstalledTranslations installed;
    CorvanStartupSteps::installTranslations(qApp, appDir, "Tolvane", "xx_YY");
    ASSERT_EQ(installed.added().size(), 2);
    // The program's file is the second translator, and the first stays empty. The expected path is
    // cleaned but the loaded one is compared as it is, so a path that still went through "bin/.."
    // would fail.
    EXPECT_EQ(installed.files(),
              QStringList({QString(), QDir::cleanPath(top + "/share/Tolvane/translations/Tolvane_xx_YY.qm")}));
  }
  QDir::setCurrent(previousDir);
}

TEST(StartupLoginOptionsTest, TheServerOfTheCommandLineBecomesTheSplashsChoice)
{
  const struct
  {
    const char *arg;
    const char *current;
  } cases[] = {
      {"10.0.0.5", "10.0.0.5"},
      {"10.0.0.5:7272", "10.0.0.5"},
      {"robot.example:8000", "robot.example:8000"},
      {"10.0.0.5:8000,10.0.0.6,10.0.0.7:8002", "10.0.0.5:8000,10.0.0.6,10.0.0.7:8002"},
  };
  for (const auto &c : cases)
  {
    // New preferences for each case, started on "elsewhere", so a server left unapplied shows up
    // and no case inherits from the one before.
    OvQRobotServerUserPrefs prefs(false);
    prefs.setCurrent("elsewhere");
    CorvanStartupSteps::applyLoginOptions(CorvanStartupOptions::parse(args({c.arg})), &prefs);
    EXPECT_EQ(prefs.getCurrent(), QString::fromLatin1(c.current)) << c.arg;
    EXPECT_FALSE(prefs.isAutoConnect());
  }

  // The options are independent: -autoconnect without a server turns on the flag and keeps the
  // current choice, just as a server alone leaves the flag off above.
  OvQRobotServerUserPrefs prefs(false);
  prefs.setCurrent("elsewhere");
  CorvanStartupSteps::applyLoginOptions(CorvanStartupOptions::parse(args({"-autoconnect"})), &prefs);
  EXPECT_EQ(prefs.getCurrent(), "elsewhere");
  EXPECT_TRUE(prefs.isAutoConnect());
  // Nothing to apply to is no failure.
  CorvanStartupSteps::applyLoginOptions(CorvanStartupOptions::parse(args({"-autoconnect"})), nullptr);
}

/// The main-window preferences the start-up registers go away with the test.
class StartupWindowPrefsTest : public ::testing::Test
{
protected:
  // This body runs before myPrefs is destroyed, so the environment lets go of the pointer while
  // the object still exists. Margin and separator lines are static in OvQListBox and need putting
  // back by hand.
  ~StartupWindowPrefsTest() override
  {
    OvQEnv::getIt()->setMainWindowUserPrefs(nullptr);
    OvQListBox::setItemMargin(myMargin);
    OvQListBox::setSeparatorLines(myIsLines);
  }
  // Takes ownership of the new preferences and deletes those of the previous call, so a pointer
  // returned earlier is invalid after the next make(). The new object is built before the old one
  // is deleted.
  CorvanMainWindowUserPrefs *make(const QStringList &arguments, CorvanStartupSteps::Look *look)
  {
    myPrefs.reset(CorvanStartupSteps::makeMainWindowPrefs(CorvanStartupOptions::parse(arguments), look));
    return myPrefs.get();
  }

  // Read when the fixture is constructed, before any option of the test can change them.
  int myMargin = OvQListBox::getItemMargin();
  bool myIsLines = OvQListBox::getSeparatorLines();
  std::unique_ptr<CorvanMainWindowUserPrefs> myPrefs;
};

// Both limits are included: 9 and 49 apply, 8 and 50 do not. "12pt" is dropped as a whole, not
// read as 12. In the table -1 means ignored, and the look then keeps the application's font size.
TEST_F(StartupWindowPrefsTest, FontSizesOutsideNineToFortyNineAreIgnored)
{
  const int appSize = QApplication::font().pointSize();
  const struct
  {
    const char *size;
    int applied;
  } cases[] = {{"8", -1}, {"9", 9}, {"49", 49}, {"50", -1}, {"12pt", -1}, {"", -1}};
  for (const auto &c : cases)
  {
    CorvanStartupSteps::Look look;
    CorvanMainWindowUserPrefs *prefs = make(args({"-fontSize", c.size}), &look);
    EXPECT_EQ(look.isFontSizeGiven, c.applied > 0) << c.size;
    EXPECT_EQ(look.font.pointSize(), c.applied > 0 ? c.applied : appSize) << c.size;
    if (c.applied > 0)
    {
      EXPECT_EQ(prefs->fontSize(), c.applied) << c.size;
    }
    EXPECT_EQ(OvQEnv::getIt()->getMainWindowUserPrefs(), prefs);
  }
}

// Each side must lie between 2 and 99: 2 by 99 passes at both edges, while 1 by 30 and 40 by 100
// fail on one side. One bad or absent side discards the good one too.
TEST_F(StartupWindowPrefsTest, StrutsNeedBothSidesInRange)
{
  const struct
  {
    std::initializer_list<const char *> arguments;
    bool isGiven;
  } cases[] = {
      {{"-strutWidth", "40"}, false},
      {{"-strutWidth", "40", "-strutHeight", "30"}, true},
      {{"-strutWidth", "1", "-strutHeight", "30"}, false},
      {{"-strutWidth", "2", "-strutHeight", "99"}, true},
      {{"-strutWidth", "40", "-strutHeight", "100"}, false},
  };
  for (const auto &c : cases)
  {
    CorvanStartupSteps::Look look;
    CorvanMainWindowUserPrefs *prefs = make(args(c.arguments), &look);
    EXPECT_EQ(look.isStrutGiven, c.isGiven);
    // When the strut is not given, look.strut and the preferences' size carry no promise, so they
    // are compared only here.
    if (c.isGiven)
    {
      EXPECT_EQ(QSize(prefs->strutWidth(), prefs->strutHeight()), look.strut);
      EXPECT_GE(look.strut.width(), 2);
    }
  }
}

// One command line feeds two owners: the margin and the lines go to OvQListBox's static settings,
// the rest to the preferences. -hide may be repeated, and item names are compared without regard
// to case, so "Map" is found as "map".
TEST_F(StartupWindowPrefsTest, ListAndItemOptionsReachTheirOwners)
{
  CorvanStartupSteps::Look look;
  CorvanMainWindowUserPrefs *prefs =
      make(args({"-listMargin", "7", "-listLines", "-routesLabel", "Tours", "-hide", "Map", "-hide", "Video",
                 "-add", "Extra", "-singleClickMode"}),
           &look);
  EXPECT_EQ(OvQListBox::getItemMargin(), 7);
  EXPECT_TRUE(OvQListBox::getSeparatorLines());
  EXPECT_EQ(prefs->routesLabel(), "Tours");
  EXPECT_TRUE(prefs->isHidden("map"));
  EXPECT_TRUE(prefs->isHidden("VIDEO"));
  EXPECT_TRUE(prefs->isAdded("extra"));
  EXPECT_TRUE(prefs->isSingleClickMode());

  // Out of range: the margin stays.
  make(args({"-listMargin", "51"}), &look);
  // The 7 is left from the first call, because the setting is static and 51 was refused. The prefs
  // pointer above no longer points to a living object here.
  EXPECT_EQ(OvQListBox::getItemMargin(), 7);
}

/// The start-up robot with a commander, and a plugged-in scripted joystick
/// polled by the test.
class StartupJoystickTest : public ::testing::Test
{
protected:
  static constexpr int ROBOT_ID = 4301;

  StartupJoystickTest() : myPreviousMainWidget(OvQApplication::getApp()->mainWidget())
  {
    OvQApplication::getApp()->setMainWidget(&myMainWidget);
  }
  // The joystick goes first, while the main widget it was made under is still in place.
  ~StartupJoystickTest() override
  {
    joystick.reset();
    OvQApplication::getApp()->setMainWidget(myPreviousMainWidget);
  }

  // The device is unplugged before the reader gets it, so the joystick finds nothing connected
  // from the start. Nothing plugs it in again, so a later makeJoystick(true) in the same test
  // would not give a connected one.
  void makeJoystick(bool isPlugged)
  {
    if (!isPlugged)
      device.unplug();
    OvJoyHandler *reader = new OvJoyHandler(true, false);
    reader->setEventSource(&device);
    joystick = std::make_unique<TestJoystick>(reader, false);
  }
  void offer(std::initializer_list<int> commandIds)
  {
    for (int commandId : commandIds)
      robot.commander().setState(commandId, true);
  }
  void stockCameras(const QStringList &names)
  {
    OvQCameraCollectionData *cameras = new OvQCameraCollectionData(ROBOT_ID, nullptr);
    for (const QString &name : names)
      cameras->addCamera(name, "PTZ", name, "PTZ");
    robot.toolkit().stockCameraCollectionData(cameras);
  }
  // Finds the mode whose modal joystick carries this camera name; driving modes fail the cast and
  // are passed over. The result 0 means no such mode, the same value getCurrentMode() gives when
  // none is current.
  int cameraMode(const QString &name)
  {
    for (int id : joystick->getModeIds())
    {
      auto *camera = dynamic_cast<OvQHasCameraName *>(joystick->getModalJoystick(id));
      if (camera != nullptr && camera->cameraName() == name)
        return id;
    }
    return 0;
  }

  ScriptedJoyEventSource device;
  TestCommandedRobot robot{ROBOT_ID};
  std::unique_ptr<TestJoystick> joystick;

private:
  QWidget myMainWidget;
  // Becomes null by itself if that widget is deleted during the test, so the destructor cannot put
  // back a dangling pointer.
  QPointer<QWidget> myPreviousMainWidget;
};

// The commands decide which modes exist, and being able to move sideways decides only which is
// current. RATIO_DRIVE brings both ratio modes even to a robot that cannot go sideways, and a
// sideways robot with plain DRIVE alone still gets DRIVE_MODE_ID.
TEST_F(StartupJoystickTest, TheCurrentModeIsOneTheRobotCanServe)
{
  using M = OvQModalJoystick;
  const struct
  {
    const char *label;
    std::initializer_list<int> commands;
    bool isLateral;
    QList<int> modes;
    int current;
  } cases[] = {
      {"sideways robot", {C::DRIVE, C::RATIO_DRIVE}, true,
       {M::RATIO_DRIVE_MODE_ID, M::LATERAL_RATIO_DRIVE_MODE_ID, M::DRIVE_MODE_ID}, M::LATERAL_RATIO_DRIVE_MODE_ID},
      {"ratio and plain driving", {C::DRIVE, C::RATIO_DRIVE}, false,
       {M::RATIO_DRIVE_MODE_ID, M::LATERAL_RATIO_DRIVE_MODE_ID, M::DRIVE_MODE_ID}, M::RATIO_DRIVE_MODE_ID},
      {"ratio driving only", {C::RATIO_DRIVE}, false,
       {M::RATIO_DRIVE_MODE_ID, M::LATERAL_RATIO_DRIVE_MODE_ID}, M::RATIO_DRIVE_MODE_ID},
      {"plain driving only", {C::DRIVE}, true, {M::DRIVE_MODE_ID}, M::DRIVE_MODE_ID},
      {"no driving", {}, false, {}, 0},
  };
  // Raised before use, so the robots are 4312 to 4316, clear of the fixture's own 4301.
  int robotId = ROBOT_ID + 10;
  for (const auto &c : cases)
  {
    SCOPED_TRACE(c.label);
    // A robot of its own: a command once offered stays offered.
    TestCommandedRobot target(++robotId);
    for (int command : c.commands)
      target.commander().setState(command, true);
    OvQRobotData *data = new OvQRobotData(robotId, nullptr);
    // The last argument says whether the robot can move sideways. It has to be stocked before
    // setUpJoystick(), which picks the current mode from it.
    data->setPhysicalInfo("Lumo", "m2rb", 500, 300, 250, c.isLateral);
    target.toolkit().stockRobotData(data);
    makeJoystick(true);
    // Without a connected joystick no mode becomes current, and the check of the current mode
    // would fail for the wrong reason.
    ASSERT_TRUE(joystick->isConnected());

    CorvanStartupSteps::setUpJoystick(joystick.get(), robotId, CorvanStartupOptions::parse(args({})));

    EXPECT_EQ(joystick->getModeIds(), c.modes);
    EXPECT_EQ(joystick->getCurrentMode(), c.current);
    EXPECT_EQ(joystick->robotId(), robotId);
    // Ends the joystick before target, the robot it was set up for, goes out of scope with this
    // round.
    joystick.reset();
  }
}

// The cameras are stocked as rear, front, side. "side" has no drive command and gets no mode; the
// other two come out sorted by name, front before rear, not in stocking order.
TEST_F(StartupJoystickTest, CamerasThatCanBeDrivenGetModesInNameOrder)
{
  // An empty offer: the robot has no driving command, so camera modes are the only ones possible.
  offer({});
  stockCameras({"rear", "front", "side"});
  robot.commander().setCameraCommand(C::DRIVE_CAMERA, "rear");
  robot.commander().setCameraCommand(C::DRIVE_CAMERA, "front");
  makeJoystick(true);

  CorvanStartupSteps::setUpJoystick(joystick.get(), ROBOT_ID, CorvanStartupOptions::parse(args({})));

  ASSERT_EQ(joystick->getModeIds().size(), 2);
  const int front = cameraMode("front");
  EXPECT_EQ(joystick->getModeIds(), QList<int>({front, cameraMode("rear")}));
  EXPECT_EQ(cameraMode("side"), 0);
  // With no way to drive the robot, the first camera is driven.
  EXPECT_EQ(joystick->getCurrentMode(), front);
}

TEST_F(StartupJoystickTest, WithoutAJoystickPluggedInTheModesWaitAndNoneIsCurrent)
{
  offer({C::DRIVE, C::RATIO_DRIVE});
  makeJoystick(false);
  ASSERT_FALSE(joystick->isConnected());

  CorvanStartupSteps::setUpJoystick(joystick.get(), ROBOT_ID, CorvanStartupOptions::parse(args({})));

  // The same three modes a connected joystick gets for these commands; only the current one is
  // held back.
  EXPECT_EQ(joystick->getModeIds().size(), 3);
  EXPECT_EQ(joystick->getCurrentMode(), 0);
}

// The false leaves this robot without a commander. The flip preference is applied all the same,
// but no modes are made. With both options given, the later one wins.
TEST_F(StartupJoystickTest, TheLastFlyModeOptionSetsTheCameraFlipEvenWithoutACommander)
{
  TestCommandedRobot bare(ROBOT_ID + 1, false);
  const struct
  {
    std::initializer_list<const char *> arguments;
    bool isFlip;
  } cases[] = {
      {{"-flymode"}, true},
      {{"-flymode", "-noflymode"}, false},
      {{"-noflymode", "-flymode"}, true},
  };
  for (const auto &c : cases)
  {
    makeJoystick(true);
    // Set to the opposite first, so the check passes only if the option really changed it.
    joystick->getPrefs(true)->setCameraFlip(!c.isFlip);
    CorvanStartupSteps::setUpJoystick(joystick.get(), ROBOT_ID + 1, CorvanStartupOptions::parse(args(c.arguments)));
    EXPECT_EQ(joystick->getPrefs(true)->isCameraFlip(), c.isFlip);
    EXPECT_TRUE(joystick->getModeIds().isEmpty());
  }
}

/// Robots registered with the environment for the test: plain ones and a
/// central server.
class StartupChoiceTest : public ::testing::Test
{
protected:
  // A non-null sub-robot list is what sets this toolkit apart from the plain ones in the fixture.
  // The list is a member, so the pointer handed out stays valid as long as the toolkit.
  class CentralServer : public TestRobotToolkit
  {
  public:
    CentralServer(int robotId, const QString &name) : TestRobotToolkit(robotId, name), myList(robotId, nullptr) {}
    OvQSubRobotListData *getSubRobotListData() override { return &myList; }

  private:
    OvQSubRobotListData myList;
  };

  StartupChoiceTest()
  {
    for (auto *toolkit : {&alpha, &beta, &startup})
      OvQEnv::getIt()->addToolkit(toolkit);
    // Added on its own because &hub has another pointer type, and the braced list above must hold
    // a single type for the loop to compile.
    OvQEnv::getIt()->addToolkit(&hub);
  }
  ~StartupChoiceTest() override
  {
    // The environment was given pointers to this fixture's members, so they are unregistered here,
    // before the members are destroyed.
    for (int id : {ALPHA, BETA, STARTUP, HUB})
      OvQEnv::getIt()->removeToolkit(id);
  }

  static constexpr int ALPHA = 4401;
  static constexpr int BETA = 4402;
  static constexpr int STARTUP = 4403;
  static constexpr int HUB = 4404;
  TestRobotToolkit alpha{ALPHA, "Alpha"};
  TestRobotToolkit beta{BETA, "Beta"};
  TestRobotToolkit startup{STARTUP, "Start-up"};
  CentralServer hub{HUB, "Hub"};
};

// The pane's own order counts, not the ids: {BETA, ALPHA} with nothing saved opens on BETA. "Hub"
// is registered but is not among the listed robots, so the first row is taken. The start-up robot
// passed along plays no part.
TEST_F(StartupChoiceTest, TheRobotsPaneDecidesWhenItListsRobots)
{
  const struct
  {
    const char *label;
    QList<int> listed;
    const char *restore;
    int chosen;
  } cases[] = {
      {"saved robot restored", {ALPHA, BETA}, "Beta", BETA},
      {"nothing saved: first row", {BETA, ALPHA}, "", BETA},
      {"saved name unknown: first row", {ALPHA, BETA}, "Gamma", ALPHA},
      {"saved name of a central server: first row", {ALPHA, BETA}, "Hub", ALPHA},
  };
  for (const auto &c : cases)
  {
    // Starts out true, so the call itself has to write false.
    bool isServerOnly = true;
    EXPECT_EQ(CorvanStartupSteps::chooseCurrentRobot(c.listed, QString::fromLatin1(c.restore), {ALPHA, BETA},
                                                     STARTUP, true, &isServerOnly),
              c.chosen)
        << c.label;
    EXPECT_FALSE(isServerOnly) << c.label;
  }
}

// The saved name "Alpha" is ignored when the pane lists nothing: {STARTUP, BETA} gives BETA. A
// temporary start-up id is skipped in favour of the first other one and is kept when it stands
// alone. {HUB, ALPHA} gives HUB, as a central server is not passed over for a plain robot.
TEST_F(StartupChoiceTest, WithoutTheRobotsPaneTheStartupRobotOrTheFirstOtherOne)
{
  const struct
  {
    const char *label;
    QList<int> initialized;
    int startupId;
    bool isTemp;
    int chosen;
    bool isServerOnly;
  } cases[] = {
      {"one robot", {ALPHA}, ALPHA, false, ALPHA, false},
      {"temporary start-up toolkit", {ALPHA, BETA}, STARTUP, true, ALPHA, false},
      {"start-up id listed first", {STARTUP, BETA}, STARTUP, true, BETA, false},
      {"no other robot", {STARTUP}, STARTUP, true, STARTUP, false},
      {"a central server", {HUB}, HUB, false, HUB, true},
      {"a central server behind the start-up toolkit", {HUB, ALPHA}, STARTUP, true, HUB, true},
  };
  for (const auto &c : cases)
  {
    // Starts as the opposite of the expected value, so a flag left unwritten fails in either
    // direction.
    bool isServerOnly = !c.isServerOnly;
    EXPECT_EQ(CorvanStartupSteps::chooseCurrentRobot({}, "Alpha", c.initialized, c.startupId, c.isTemp,
                                                     &isServerOnly),
              c.chosen)
        << c.label;
    EXPECT_EQ(isServerOnly, c.isServerOnly) << c.label;
  }
}
