#ifndef CORVANSTARTUPOPTIONS_H
#define CORVANSTARTUPOPTIONS_H

#include <QString>
#include <QStringList>

/// What the command line asked of this run: the robot server to connect to and
/// the start-up options, read once by the program entry and applied by it.
///
///   CorvanStartupOptions options =
///       CorvanStartupOptions::parse(app.arguments(), isReadIni, iniName, appName);
///   if (options.helpKind != CorvanStartupOptions::HELP_NONE)
///     exit(CorvanStartupOptions::showHelp(options.helpKind));
///
/// Parsing never fails: an argument it does not know, and a server argument
/// whose port is no TCP port, are reported on standard output and as a debug
/// line and skipped, an option whose value is missing is
/// ignored. Numbers stay text here; the getters fontSize(), strutSize() and
/// listMargin() apply the ranges, so a bad value is ignored without a message.
/// The help options count only as the first argument.
struct CorvanStartupOptions
{
  enum HelpKind
  {
    HELP_NONE = 0,
    HELP_BASIC,
    HELP_INSTALL,
    HELP_TOUCHSCREEN
  };

  /// The option ids, which also order the rows of the help box: 0 to 3 are
  /// shown by every help, 4 to 6 by the install help, 7 to 16 by the
  /// touchscreen help.
  enum OptionId
  {
    OPT_FLY_MODE = 0,
    OPT_NO_FLY_MODE,
    OPT_AUTO_CONNECT,
    OPT_MICROPHONE_SWITCH,
    OPT_INI_NAME,
    OPT_READ_INI,
    OPT_WRITE_INI,
    OPT_FONT_SIZE,
    OPT_STRUT_WIDTH,
    OPT_STRUT_HEIGHT,
    OPT_SINGLE_CLICK_MODE,
    OPT_HIDE,
    OPT_ADD,
    OPT_TOUCHSCREEN,
    OPT_LIST_MARGIN,
    OPT_LIST_LINES,
    OPT_ROUTES_LABEL,
    OPTION_COUNT
  };

  /// The version the help box names, and the program's version text.
  static const char *const APP_VERSION;
  /// The caption of the help box, whatever name the program was started as.
  static const char *const HELP_CAPTION;

  /// The server argument: a single server's host, with its port apart; a
  /// list of servers (comma-separated) whole, each with its own port, as the
  /// splash's server field takes it, the port then staying 7272.
  QString serverHost;
  int serverPort = 7272;
  /// The server of a server argument whose port is no TCP port (outside 1
  /// to 65535): reported, and neither connected nor stored. Null when none.
  QString refusedServer;
  bool isFlyModeGiven = false;
  bool isFlyMode = false;
  bool isAutoConnect = false;
  /// Null when the option was not given.
  QString microphoneSwitchPort;
  QString iniName;
  bool isReadIni = false;
  bool isWriteIni = false;
  QString fontSizeText;
  QString strutWidthText;
  QString strutHeightText;
  bool isSingleClickMode = false;
  /// Each -hide item as given, in order.
  QStringList hiddenItems;
  /// Each -add item as given, in order.
  QStringList addedItems;
  bool isTouchscreen = false;
  QString listMarginText;
  bool isListLines = false;
  QString routesLabel;
  HelpKind helpKind = HELP_NONE;
  /// The arguments that were reported as unrecognized, in order.
  QStringList unrecognized;

  /// Reads the argument list (entry 0 is the program and is skipped). The
  /// read-INI flag and INI name found in the user's settings are the defaults
  /// of -readIni and -iniName; appName goes into the unrecognized-option
  /// report.
  static CorvanStartupOptions parse(const QStringList &arguments, bool isReadIni = false,
                                    const QString &iniName = QString(),
                                    const QString &appName = QStringLiteral("Tolvane"));

  /// The option's text ("-hide"); null outside the ids.
  static QString optionText(int id);
  /// The option's argument name ("item"); null for an option without one.
  static QString argumentName(int id);
  /// The option's help description.
  static QString description(int id);
  /// The rich text of the help box of a kind; null for HELP_NONE.
  static QString helpText(HelpKind kind, const QString &version = QString::fromLatin1(APP_VERSION));
  /// Shows the help box (no parent, caption HELP_CAPTION, one "OK" button)
  /// until it is closed; the exit status the program then ends with (0).
  static int showHelp(HelpKind kind, const QString &version = QString::fromLatin1(APP_VERSION));

  /// The -fontSize point size when it is a whole number from 9 to 49, else -1.
  int fontSize() const;
  /// Whether -strutWidth and -strutHeight were both given as whole numbers
  /// from 2 to 99; then the two sizes.
  bool strutSize(int *width, int *height) const;
  /// The -listMargin pixels when a whole number from 0 to 50, else -1.
  int listMargin() const;
  /// The settings mode the INI options ask for: 1 (read and write the INI
  /// file), 2 (read INI, write native) or 3 (read native, write INI); -1 to
  /// leave the native mode, also when no INI name is known.
  int settingsMode() const;
};

#endif // CORVANSTARTUPOPTIONS_H
