#ifndef CORVANSTARTUPSTEPS_H
#define CORVANSTARTUPSTEPS_H

#include <QFont>
#include <QList>
#include <QSize>
#include <QString>

class CorvanMainWindowUserPrefs;
class OvQJoystick;
class OvQRobotServerUserPrefs;
class QCoreApplication;
struct CorvanStartupOptions;

/// The steps of the program's start-up that decide something, kept apart
/// from main() so that each can be run and checked on its own. main() calls
/// them in order:
///
///   appNameFromPath          the name the program was started as
///   migrateSettings          where the user's settings are read from
///   findIconDir              the installed icon folder
///   installTranslations      the installed translations
///   installChoosers          the toolkit's file choosers
///   applySettingsMode        INI or native settings, from the command line
///   applyLoginOptions        the server and automatic connect of the splash
///   makeMainWindowPrefs      the run-only look options
///   applyLook                font and minimum control size
///   setUpJoystick            the joystick modes the start-up robot serves
///   chooseCurrentRobot       the robot the main window opens on
///
/// GUI thread only.
class CorvanStartupSteps
{
public:
  /// The name of the program when its file name gives none.
  static const char *const DEFAULT_APP_NAME;
  /// The settings domain of the program, and the one its settings were kept
  /// under before; settings saved under the former move over as they are
  /// saved again.
  static const char *const SETTINGS_DOMAIN;
  static const char *const FORMER_SETTINGS_DOMAIN;

  /// What the user's settings say about reading an INI file at start-up.
  struct IniChoice
  {
    bool isReadIni = false;
    QString iniName;
  };

  /// The look the command line asked for.
  struct Look
  {
    QFont font;
    bool isFontSizeGiven = false;
    QSize strut;
    bool isStrutGiven = false;
  };

  /// The program file name of the path without folders, a trailing ".exe"
  /// and then a trailing "Debug"; DEFAULT_APP_NAME when nothing is left.
  static QString appNameFromPath(const QString &programPath);

  /// With no saved window position in the current domain, reads the
  /// "/Install" keys there, and makes every preferences object read from the
  /// former domain when that one holds a saved window position. Nothing is
  /// copied: the settings move as they are saved.
  static IniChoice migrateSettings(const QString &formerDomain = QString::fromLatin1(FORMER_SETTINGS_DOMAIN));

  /// The first existing icon folder of the installation around the program's
  /// folder; empty when there is none.
  static QString findIconDir(const QString &appDir, const QString &appName);
  /// The folders that may hold the installed translations, in the order
  /// they are searched.
  static QStringList translationDirs(const QString &appDir, const QString &appName);
  /// Installs the toolkit's ("qt_<locale>") and the program's
  /// ("<appName>_<locale>") translations from the installation. A missing
  /// file leaves its translator empty. The translators belong to the
  /// application.
  static void installTranslations(QCoreApplication *app, const QString &appDir,
                                  const QString &appName, const QString &localeName);

  /// Gives the toolkit its file choosers: the directory dialog opens from
  /// the "..." beside a local file name (the output log file, for one), and
  /// a table cell that names a file on a robot (a "RobotFile" parameter of
  /// the robot's configuration) is edited in the robot file box, whose "..."
  /// browses the robot's files. Without them such a "..." opens nothing and
  /// the cell edits as plain text.
  static void installChoosers();

  /// Chooses INI or native settings as the options ask.
  static void applySettingsMode(const CorvanStartupOptions &options);
  /// Makes the server of the command line the splash's choice, and turns
  /// automatic connection on for this run when asked (not when the server
  /// was refused).
  static void applyLoginOptions(const CorvanStartupOptions &options,
                                OvQRobotServerUserPrefs *serverPrefs);
  /// New main-window preferences (read at once) holding the run-only
  /// options, registered with the environment. Values outside their ranges
  /// are ignored. The look to apply once start-up succeeded is put in look,
  /// which starts from the application font.
  static CorvanMainWindowUserPrefs *makeMainWindowPrefs(const CorvanStartupOptions &options,
                                                        Look *look);
  /// Applies the font and the minimum control size of the look.
  static void applyLook(const Look &look, bool isTouchscreen);

  /// Registers the joystick modes the robot's commander offers and, with a
  /// joystick plugged in, makes current the one that serves the robot best:
  /// lateral ratio driving, else ratio driving, else plain driving, else the
  /// first camera that can be driven. Fly mode from the command line sets
  /// the camera flip.
  static void setUpJoystick(OvQJoystick *joystick, int robotId, const CorvanStartupOptions &options);

  /// The robot the main window opens on.
  /// - listedIds: the robots pane's rows in order (empty without one);
  /// - restoreName: the saved current robot's name when it is to be
  ///   restored, else empty;
  /// - initializedIds: the initialized robots;
  /// - startupId and isTempStartup: what the initializer started with.
  /// isServerOnly is set when the robot chosen without the robots pane is a
  /// central server.
  static int chooseCurrentRobot(const QList<int> &listedIds, const QString &restoreName,
                                const QList<int> &initializedIds, int startupId,
                                bool isTempStartup, bool *isServerOnly);
};

#endif // CORVANSTARTUPSTEPS_H
