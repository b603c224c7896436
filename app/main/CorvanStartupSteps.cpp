/*
 * Turns the command line, the saved settings and the installation folders into the state the
 * program starts with. The steps keep nothing between calls: results travel as return values,
 * through the Look that makeMainWindowPrefs fills and applyLook later reads, or into the
 * environment and toolkit-wide settings. Order matters for the preferences: migrateSettings and
 * applySettingsMode decide where they are read from, so both come before makeMainWindowPrefs,
 * which reads them at once. The robot steps look toolkits and commanders up by robot id, so they
 * need robots that have been started.
 */
#include "CorvanStartupSteps.h"

#include "CorvanMainWindowUserPrefs.h"
#include "CorvanStartupOptions.h"
#include "OvLog.h"
#include "OvQCameraCollectionData.h"
#include "OvQCameraJoystick.h"
#include "OvQDirDialog.h"
#include "OvQEnv.h"
#include "OvQGlobalStrutStyle.h"
#include "OvQJoystick.h"
#include "OvQJoystickUserPrefs.h"
#include "OvQListBox.h"
#include "OvQRobotCommander.h"
#include "OvQRobotCommands.h"
#include "OvQRobotFileEditBox.h"
#include "OvQRobotJoystick.h"
#include "OvQRobotLateralRatioJoystick.h"
#include "OvQRobotRatioJoystick.h"
#include "OvQRobotServerInfo.h"
#include "OvQRobotServerUserPrefs.h"
#include "OvQRobotToolkit.h"
#include "OvQUserPrefs.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QSettings>
#include <QTranslator>

#include <memory>

const char *const CorvanStartupSteps::DEFAULT_APP_NAME = "Tolvane";
const char *const CorvanStartupSteps::SETTINGS_DOMAIN = "tolvane.org";
const char *const CorvanStartupSteps::FORMER_SETTINGS_DOMAIN = "orvo.com";

namespace {

// Where the main window keeps its position: present once the program has
// run and closed under a domain.
const char *const WINDOW_POSITION_KEY = "/MainWindow/Dimensions/x";

// A factory that returned no settings object counts as a domain without a saved position, so
// callers need no null check of their own.
bool hasWindowPosition(QSettings *settings)
{
  return settings != nullptr && settings->contains(QLatin1String(WINDOW_POSITION_KEY));
}

} // namespace

QString CorvanStartupSteps::appNameFromPath(const QString &programPath)
{
  // Without a slash lastIndexOf gives -1, so mid(0) keeps the whole text.
  QString name = programPath.mid(programPath.lastIndexOf(QLatin1Char('/')) + 1);
  if (name.endsWith(QLatin1String(".exe")))
    name.chop(4);
  // Tested after ".exe" is gone, since the suffix stands before it: "/opt/bin/TolvaneDebug.exe"
  // becomes "TolvaneDebug", then "Tolvane". Both tests are case-sensitive. A file named just
  // "Debug.exe" ends up empty and gets the default name.
  if (name.endsWith(QLatin1String("Debug")))
    name.chop(5);
  return name.isEmpty() ? QString::fromLatin1(DEFAULT_APP_NAME) : name;
}

CorvanStartupSteps::IniChoice CorvanStartupSteps::migrateSettings(const QString &formerDomain)
{
  IniChoice choice;
  OvQEnv *env = OvQEnv::getIt();
  std::unique_ptr<QSettings> settings(env->createSettings());
  // A position in the current domain means its settings are in use already: the former domain is
  // not looked at, and the caller gets the default choice, no INI file and no name.
  if (settings == nullptr || hasWindowPosition(settings.get()))
    return choice;

  settings->beginGroup(QStringLiteral("/Install"));
  // Both keys must be there; a flag without a name, or a name without a flag, leaves the choice at
  // its defaults.
  if (settings->contains(QStringLiteral("/readIni")) && settings->contains(QStringLiteral("/iniName")))
  {
    choice.isReadIni = settings->value(QStringLiteral("/readIni"), false).toBool();
    choice.iniName = settings->value(QStringLiteral("/iniName")).toString();
  }
  settings->endGroup();
  // Ends work on the current domain before the factory is pointed at the other one.
  settings.reset();

  // The factory is pointed at the former domain for this one object.
  const QString currentDomain = env->getDomain();
  env->setDomain(formerDomain);
  std::unique_ptr<QSettings> former(env->createSettings());
  // Put back before the result is examined, so settings objects created later do not land in the
  // former domain by accident. Only the setDomain call below redirects the preferences.
  env->setDomain(currentDomain);
  if (hasWindowPosition(former.get()))
    OvQUserPrefs::setDomain(formerDomain);
  return choice;
}

QString CorvanStartupSteps::findIconDir(const QString &appDir, const QString &appName)
{
  const QStringList candidates = {
      appDir + QStringLiteral("/../icons/default"),
      appDir + QStringLiteral("/icons/defaut"),
      appDir + QStringLiteral("/../share/") + appName + QStringLiteral("/icons/defaut"),
  };
  for (const QString &candidate : candidates)
  {
    // A plain file of that name does not count. The ".." parts are resolved in the returned path
    // only, after the folder was found.
    if (QFileInfo(candidate).isDir())
      return QDir::cleanPath(candidate);
  }
  return QString();
}

QStringList CorvanStartupSteps::translationDirs(const QString &appDir, const QString &appName)
{
  // Neither folder is checked for existence. With appDir "/usr/bin" and appName "Tolvane" the
  // result is "/usr/share/Tolvane/translations", then "/usr/bin/translations".
  return {QDir::cleanPath(appDir + QStringLiteral("/../share/") + appName + QStringLiteral("/translations")),
          QDir::cleanPath(appDir + QStringLiteral("/translations"))};
}

void CorvanStartupSteps::installTranslations(QCoreApplication *app, const QString &appDir,
                                             const QString &appName, const QString &localeName)
{
  // Only the installation is searched: a translation file in whatever folder
  // the program was started from would change every text the user reads.
  const QStringList dirs = translationDirs(appDir, appName);
  // Stops at the first folder that yields a file. QTranslator::load also tries shortened names
  // within a folder, so "Tolvane_de" in the first folder wins over "Tolvane_de_AT" in the second.
  auto loadFirst = [&dirs](QTranslator *translator, const QString &baseName,
                           const QStringList &extraDirs) {
    for (const QString &dir : dirs + extraDirs)
    {
      if (translator->load(baseName, dir))
        return;
    }
  };

  auto *toolkitTranslator = new QTranslator(app);
  // Qt's own translation folder comes last, so a toolkit translation shipped with the program is
  // preferred.
  loadFirst(toolkitTranslator, QStringLiteral("qt_") + localeName,
            {QLibraryInfo::path(QLibraryInfo::TranslationsPath)});
  app->installTranslator(toolkitTranslator);

  auto *appTranslator = new QTranslator(app);
  loadFirst(appTranslator, QStringLiteral("%1_%2").arg(appName, localeName), {});
  // Qt asks the translator installed last first, so the program's wording wins where both
  // translate the same text.
  app->installTranslator(appTranslator);
}

void CorvanStartupSteps::installChoosers()
{
  OvQDirDialog::installAsFileChooser();
  OvQRobotFileEditBox::installAsTableEditor();
}

void CorvanStartupSteps::applySettingsMode(const CorvanStartupOptions &options)
{
  const int mode = options.settingsMode();
  // The mode is -1 when the options ask for nothing or no INI name is known; the native settings
  // then stay in force.
  if (mode > 0)
    OvQUserPrefs::setSettingsMode(mode, options.iniName);
}

void CorvanStartupSteps::applyLoginOptions(const CorvanStartupOptions &options,
                                           OvQRobotServerUserPrefs *serverPrefs)
{
  if (serverPrefs == nullptr)
    return;
  if (!options.serverHost.isEmpty())
  {
    // A comma-separated list arrives here whole as the host, with the port at its default of 7272.
    OvQRobotServerInfo server(options.serverHost, options.serverPort, QString());
    serverPrefs->setCurrent(QString::fromLatin1(server.hostText()));
  }
  // The server asked for was refused: nothing connects by itself instead.
  if (options.isAutoConnect && options.refusedServer.isNull())
    serverPrefs->setAutoConnectThisSession(true);
}

// Expects a non-null look. The preferences object is both registered with the environment and
// returned, so the two refer to the same object.
CorvanMainWindowUserPrefs *CorvanStartupSteps::makeMainWindowPrefs(const CorvanStartupOptions &options,
                                                                   Look *look)
{
  auto *prefs = new CorvanMainWindowUserPrefs(true);
  prefs->setSingleClickMode(options.isSingleClickMode);
  prefs->setHiddenItems(options.hiddenItems);
  prefs->setAddedItems(options.addedItems);

  // A copy: the size set below changes the look only, and the application font stays as it is
  // until applyLook.
  look->font = QApplication::font();
  const int fontSize = options.fontSize();
  if (fontSize > 0)
  {
    prefs->setFontSize(fontSize);
    look->font.setPointSize(fontSize);
    look->isFontSizeGiven = true;
  }
  int strutWidth = 0;
  int strutHeight = 0;
  // The two sizes count only as a pair: a width of 20 without a valid height changes neither the
  // preferences nor the look.
  if (options.strutSize(&strutWidth, &strutHeight))
  {
    prefs->setStrutWidth(strutWidth);
    prefs->setStrutHeight(strutHeight);
    look->strut = QSize(strutWidth, strutHeight);
    look->isStrutGiven = true;
  }
  const int listMargin = options.listMargin();
  // Zero is a valid margin and -1 means none, hence the test differs from the font size's. Margin
  // and separator lines are set for list boxes at once rather than kept in the look.
  if (listMargin >= 0)
    OvQListBox::setItemMargin(listMargin);
  if (options.isListLines)
    OvQListBox::setSeparatorLines(true);
  if (!options.routesLabel.isEmpty())
    prefs->setRoutesLabel(options.routesLabel);

  // Registered last, so whoever fetches the preferences from the environment finds the run's
  // options already in them.
  OvQEnv::getIt()->setMainWindowUserPrefs(prefs);
  return prefs;
}

// The two flags decide, not the values, so a look without options leaves the font and control
// sizes untouched. isTouchscreen selects only the log lines.
void CorvanStartupSteps::applyLook(const Look &look, bool isTouchscreen)
{
  if (look.isFontSizeGiven)
    QApplication::setFont(look.font);
  if (look.isStrutGiven)
    OvQGlobalStrutStyle::install(look.strut);
  if (isTouchscreen)
  {
    OvLog::log(OvLog::Normal, "Touchscreen requested");
    OvLog::log(OvLog::Normal, "CorvanerMain no windows XP style defined");
  }
  else
  {
    OvLog::log(OvLog::Normal, "CorvanerMain no touchscreen");
  }
}

void CorvanStartupSteps::setUpJoystick(OvQJoystick *joystick, int robotId,
                                       const CorvanStartupOptions &options)
{
  if (joystick == nullptr)
    return;
  joystick->setRobotId(robotId);
  // Without a commander no mode is added, but the camera flip at the end is still applied.
  OvQRobotCommander *commander = OvQRobotCommander::getIt(robotId);
  if (commander != nullptr)
  {
    // One robot command stands behind two modes: ratio driving brings the lateral variant with it.
    if (commander->isCommandAvailable(OvQRobotCommands::RATIO_DRIVE))
    {
      joystick->addMode(new OvQRobotRatioJoystick);
      joystick->addMode(new OvQRobotLateralRatioJoystick);
    }
    if (commander->isCommandAvailable(OvQRobotCommands::DRIVE))
      joystick->addMode(new OvQRobotJoystick);

    // Mode ids from most to least wanted, listed whether or not the mode was added above. Cameras
    // follow: with drivable cameras "rear" and "front" the order is lateral, ratio, plain, front,
    // rear.
    QList<int> preferred = {OvQModalJoystick::LATERAL_RATIO_DRIVE_MODE_ID,
                            OvQModalJoystick::RATIO_DRIVE_MODE_ID, OvQModalJoystick::DRIVE_MODE_ID};
    OvQRobotToolkit *toolkit = OvQRobotToolkit::getIt(robotId);
    OvQCameraCollectionData *cameras = toolkit != nullptr ? toolkit->getCameraCollectionData() : nullptr;
    QStringList cameraNames = cameras != nullptr ? cameras->getCameraNames() : QStringList();
    // Sorting makes the preferred camera independent of the order in which the names are
    // delivered.
    cameraNames.sort();
    for (const QString &cameraName : cameraNames)
    {
      if (!commander->isCameraCommandAvailable(OvQRobotCommands::DRIVE_CAMERA, cameraName))
        continue;
      auto *camera = new OvQCameraJoystick(cameraName);
      preferred.append(camera->modeId());
      joystick->addMode(camera);
    }
    // A mode made current must be one the robot can serve now: a robot that
    // moves sideways is driven with the lateral mode, not with the plain one.
    if (joystick->isConnected() && joystick->getCurrentMode() == 0)
      joystick->setFirstServingMode(preferred);
  }
  // With neither fly option given, the flip keeps the value it has.
  if (options.isFlyModeGiven)
    joystick->getPrefs(true)->setCameraFlip(options.isFlyMode);
}

int CorvanStartupSteps::chooseCurrentRobot(const QList<int> &listedIds, const QString &restoreName,
                                           const QList<int> &initializedIds, int startupId,
                                           bool isTempStartup, bool *isServerOnly)
{
  // Cleared first, so a choice made from the robots pane reports false.
  if (isServerOnly != nullptr)
    *isServerOnly = false;
  OvQEnv *env = OvQEnv::getIt();
  if (!listedIds.isEmpty())
  {
    if (!restoreName.isEmpty())
    {
      const int savedId = env->getRobotIdByName(restoreName);
      OvQRobotToolkit *toolkit = savedId != 0 ? env->getToolkit(savedId) : nullptr;
      // A toolkit with a sub-robot list is a central server and is not restored; the first listed
      // robot is taken instead, as for a name that is no longer known.
      if (toolkit != nullptr && toolkit->getSubRobotListData() == nullptr)
        return savedId;
    }
    return listedIds.first();
  }

  int chosen = startupId;
  // A temporary start-up toolkit only stands in for real robots, so the first other initialized
  // one is preferred: startupId 5 with initialized ids 5, 7, 8 gives 7. With only 5 initialized, 5
  // stays.
  if (isTempStartup)
  {
    for (int robotId : initializedIds)
    {
      if (robotId != startupId)
      {
        chosen = robotId;
        break;
      }
    }
  }
  OvQRobotToolkit *toolkit = env->getToolkit(chosen);
  // Judged on the robot finally chosen, which need not be the start-up one.
  if (isServerOnly != nullptr && toolkit != nullptr && toolkit->getSubRobotListData() != nullptr)
    *isServerOnly = true;
  return chosen;
}
