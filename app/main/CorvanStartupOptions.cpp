/*
 * Turns the command line into a filled CorvanStartupOptions value, builds the help text and checks
 * the numeric options. parse(), findOption(), the help rows and the text accessors share one
 * table, OPTIONS, where an option's id is its index. parse() walks the arguments once, from left
 * to right, and stores font size, strut and margin values as raw text; fontSize(), strutSize() and
 * listMargin() check their ranges only when asked and answer -1 or false for a missing or bad
 * value. A help request makes parse() return early with helpKind set, the kind that helpText() and
 * showHelp() take.
 */
#include "CorvanStartupOptions.h"

#include "OvQMessageBox.h"
#include "OvQRobotServerInfo.h"

#include <QCoreApplication>

#include <cstdio>

const char *const CorvanStartupOptions::APP_VERSION = "2.2.4";
// Only the title of the help box; the help text spells the program name in its own translatable
// strings, so a change here does not reach them.
const char *const CorvanStartupOptions::HELP_CAPTION = "Tolvane";

namespace {

// One row of the table below. A new option needs a row at the position of its id, a case in
// parse() and a place in the id ranges of isHelpRow().
struct OptionEntry
{
  // Includes the leading dash, as it is typed.
  const char *text;
  /// Null for an option that takes no value.
  const char *argument;
  // Untranslated source text: QT_TRANSLATE_NOOP only marks it for extraction, and description()
  // looks it up at run time. The context name must be the same in both places, or the translation
  // is not found.
  const char *description;
};

// Indexed by CorvanStartupOptions::OptionId.
const OptionEntry OPTIONS[CorvanStartupOptions::OPTION_COUNT] = {
  {"-flymode", nullptr,
   QT_TRANSLATE_NOOP("CorvanStartupOptions",
                     "Enable joystick fly mode, reversing the meanings of forward and back.")},
  {"-noflymode", nullptr, QT_TRANSLATE_NOOP("CorvanStartupOptions", "Disable joystick fly mode.")},
  {"-autoconnect", nullptr,
   QT_TRANSLATE_NOOP("CorvanStartupOptions",
                     "Bypass the splash screen and automatically connect to the given server.")},
  {"-microphoneSwitch", "port",
   QT_TRANSLATE_NOOP("CorvanStartupOptions",
                     "Serial port to monitor for microphone switch signal for audio talk mode.  "
                     "Use device name for port, e.g. /dev/ttyS0.\n")},
  {"-iniName", "fileName",
   QT_TRANSLATE_NOOP("CorvanStartupOptions",
                     "The base name (without .ini extension) of the file for the readIni and "
                     "writeIni options.")},
  {"-readIni", nullptr,
   QT_TRANSLATE_NOOP("CorvanStartupOptions",
                     "For custom installations, read user preferences from specified INI file.")},
  {"-writeIni", nullptr,
   QT_TRANSLATE_NOOP("CorvanStartupOptions",
                     "For custom installations, write user preferences to specified INI file.")},
  {"-fontSize", "integer",
   QT_TRANSLATE_NOOP("CorvanStartupOptions", "Sets the application font to be the specified point size.")},
  {"-strutWidth", "integer",
   QT_TRANSLATE_NOOP("CorvanStartupOptions",
                     "Sets the minimum width in pixels of UI control elements. -strutHeight must "
                     "also be specified.")},
  {"-strutHeight", "integer",
   QT_TRANSLATE_NOOP("CorvanStartupOptions",
                     "Sets the minimum height in pixels of UI control elements. -strutWidth must "
                     "also be specified.")},
  {"-singleClickMode", nullptr,
   QT_TRANSLATE_NOOP("CorvanStartupOptions",
                     "Overrides the default behavior of the route list to patrol on single click.")},
  {"-hide", "item",
   QT_TRANSLATE_NOOP("CorvanStartupOptions",
                     "Repeatable option that hides the specified item.  Valid choices are MenuBar, "
                     "StatusBar, Goals, Audio, RobotStatus, and RobotMode.")},
  {"-add", "item",
   QT_TRANSLATE_NOOP("CorvanStartupOptions",
                     "Repeatable option that adds or repositions the specified item. Valid choices "
                     "are StopBelow, StopAbove, VideoBelow, and VideoAbove (relative to route "
                     "list).")},
  {"-touchscreen", nullptr,
   QT_TRANSLATE_NOOP("CorvanStartupOptions",
                     "Installs special drawing style for touchscreens;  requires -strutWidth and "
                     "-strutHeight.")},
  {"-listMargin", "integer",
   QT_TRANSLATE_NOOP("CorvanStartupOptions", "Number of pixels to pad around route list item text.")},
  {"-listLines", nullptr,
   QT_TRANSLATE_NOOP("CorvanStartupOptions", "Draws separator lines between route list items.")},
  {"-routesLabel", "text",
   QT_TRANSLATE_NOOP("CorvanStartupOptions",
                     "Overrides Routes label.  Multiple words must be enclosed in quotes.")},
};

// Returns the option's id, or -1 when no row matches. The comparison is exact and case-sensitive,
// so "-FlyMode" is not "-flymode".
int findOption(const QString &argument)
{
  for (int id = 0; id < CorvanStartupOptions::OPTION_COUNT; ++id)
  {
    if (argument == QLatin1String(OPTIONS[id].text))
      return id;
  }
  return -1;
}

// The help options are kept out of OPTIONS, so they have no id and no row in the help table. Each
// is accepted with one dash or two, unlike the options in the table.
CorvanStartupOptions::HelpKind findHelp(const QString &argument)
{
  if (argument == QLatin1String("-help") || argument == QLatin1String("--help"))
    return CorvanStartupOptions::HELP_BASIC;
  if (argument == QLatin1String("-helpInstall") || argument == QLatin1String("--helpInstall"))
    return CorvanStartupOptions::HELP_INSTALL;
  if (argument == QLatin1String("-helpTouchscreen") ||
      argument == QLatin1String("--helpTouchscreen"))
    return CorvanStartupOptions::HELP_TOUCHSCREEN;
  return CorvanStartupOptions::HELP_NONE;
}

/// A whole decimal number from min to max, else -1 (every range here is
/// non-negative).
int wholeNumberIn(const QString &text, int min, int max)
{
  if (text.isEmpty())
    return -1;
  // toInt() alone would also accept a sign or surrounding blanks, such as "+12"; checking for
  // digits first refuses them.
  for (QChar c : text)
  {
    if (c < QLatin1Char('0') || c > QLatin1Char('9'))
      return -1;
  }
  bool isOk = false;
  const int value = text.toInt(&isOk, 10);
  // isOk is false when the digits overflow an int. With the range 9 to 49, "12" gives 12, while
  // "8", "50" and "99999999999" give -1.
  if (!isOk || value < min || value > max)
    return -1;
  return value;
}

// Works on the order of the ids: those up to OPT_MICROPHONE_SWITCH are in each kind of help, the
// next up to OPT_WRITE_INI only in the install help, the rest only in the touchscreen help. So
// -readIni shows for HELP_INSTALL but not for HELP_TOUCHSCREEN. Moving an id across a boundary
// moves its help row.
bool isHelpRow(CorvanStartupOptions::HelpKind kind, int id)
{
  if (id <= CorvanStartupOptions::OPT_MICROPHONE_SWITCH)
    return true;
  if (id <= CorvanStartupOptions::OPT_WRITE_INI)
    return kind == CorvanStartupOptions::HELP_INSTALL;
  return kind == CorvanStartupOptions::HELP_TOUCHSCREEN;
}

} // namespace

// isReadIni and iniName are starting values: -readIni can switch reading on but nothing here
// switches it off, and -iniName replaces the name. When an option with a single value is repeated,
// the last one wins; -hide and -add collect their values instead.
CorvanStartupOptions CorvanStartupOptions::parse(const QStringList &arguments, bool isReadIni,
                                                 const QString &iniName, const QString &appName)
{
  CorvanStartupOptions options;
  options.isReadIni = isReadIni;
  options.iniName = iniName;

  const int count = arguments.size();
  // Entry 0 is the program name. The server and the help options are recognized only at index 1:
  // in "-flymode host1" the host is reported as unrecognized.
  int i = 1;
  while (i < count)
  {
    const QString &argument = arguments.at(i);
    qDebug("... %s", qPrintable(argument));

    const int id = findOption(argument);
    if (id < 0)
    {
      // An argument that looks like an option is never a server, wherever it
      // stands: it would otherwise be connected to and saved as one.
      const bool isOptionLike = argument.startsWith(QLatin1Char('-'));
      if (i == 1 && isOptionLike)
      {
        const HelpKind help = findHelp(argument);
        if (help != HELP_NONE)
        {
          // Later arguments are not looked at, so the result holds just the starting values and
          // the help kind.
          options.helpKind = help;
          return options;
        }
      }
      // Tested before the comma check, so a list of servers is passed to it whole. The result
      // stays null for any other kind of argument, which sends it on to the branches below.
      const QString refused = (i == 1 && !isOptionLike) ? OvQRobotServerInfo::findPortOutOfRange(argument)
                                                         : QString();
      if (!refused.isNull())
      {
        // A port that is no TCP port would reach another server: the
        // argument is no server of this run, and is reported.
        const QString report =
            QStringLiteral("%1: %2").arg(appName, OvQRobotServerInfo::portOutOfRangeMessage(refused));
        // The report goes through "%s" because it contains typed text, where a percent sign would
        // otherwise be read as a format.
        std::printf("%s\n", report.toLocal8Bit().constData());
        std::fflush(stdout);
        qDebug("%s", qPrintable(report));
        // serverHost and serverPort are left as they were, so the refused text is found only here.
        // Parsing goes on with the next argument.
        options.refusedServer = refused;
      }
      else if (i == 1 && !isOptionLike)
      {
        if (argument.contains(QLatin1Char(',')))
        {
          // A list of servers passes whole, hosts and ports: the splash's
          // server field splits it as it does a list typed there.
          options.serverHost = argument;
        }
        else
        {
          options.serverHost = OvQRobotServerInfo::parseHost(argument);
          options.serverPort = OvQRobotServerInfo::parsePort(argument);
        }
      }
      else
      {
        const QString report = QStringLiteral("%1: unrecognized command line option %2").arg(appName, argument);
        // A line of its own: what is written next must not run on after it.
        std::printf("%s\n", report.toLocal8Bit().constData());
        // Output to a pipe or file is buffered; flushing makes the line appear at once, in order
        // with what others write.
        std::fflush(stdout);
        qDebug("%s", qPrintable(report));
        options.unrecognized.append(argument);
      }
      ++i;
      continue;
    }

    // True only when the option is the last argument, since whatever follows is taken as the
    // value, even if it starts with a dash.
    if (OPTIONS[id].argument != nullptr && i + 1 >= count)
    {
      // The value is missing: the option is ignored.
      ++i;
      continue;
    }
    const QString value = OPTIONS[id].argument != nullptr ? arguments.at(i + 1) : QString();
    // Steps past the option and its value before the switch, so i already points at the next
    // unread argument; the joining of the -routesLabel words relies on this.
    i += OPTIONS[id].argument != nullptr ? 2 : 1;

    switch (id)
    {
    case OPT_FLY_MODE:
    case OPT_NO_FLY_MODE:
      options.isFlyModeGiven = true;
      // Both options share this case: after "-flymode -noflymode" the mode is given and off.
      // isFlyModeGiven tells an explicit -noflymode from no option at all.
      options.isFlyMode = id == OPT_FLY_MODE;
      break;
    case OPT_AUTO_CONNECT: options.isAutoConnect = true; break;
    case OPT_MICROPHONE_SWITCH: options.microphoneSwitchPort = value; break;
    case OPT_INI_NAME: options.iniName = value; break;
    case OPT_READ_INI: options.isReadIni = true; break;
    case OPT_WRITE_INI: options.isWriteIni = true; break;
    case OPT_FONT_SIZE: options.fontSizeText = value; break;
    case OPT_STRUT_WIDTH: options.strutWidthText = value; break;
    case OPT_STRUT_HEIGHT: options.strutHeightText = value; break;
    case OPT_SINGLE_CLICK_MODE: options.isSingleClickMode = true; break;
    case OPT_HIDE: options.hiddenItems.append(value); break;
    case OPT_ADD: options.addedItems.append(value); break;
    case OPT_TOUCHSCREEN: options.isTouchscreen = true; break;
    case OPT_LIST_MARGIN: options.listMarginText = value; break;
    case OPT_LIST_LINES: options.isListLines = true; break;
    case OPT_ROUTES_LABEL:
    {
      // Words in quotes arrive as separate entries: they are joined again up
      // to the one that closes the quote, the quotes kept.
      QString label = value;
      const QChar quote = QLatin1Char('"');
      // For the entries "My and routes" (one opening, the other closing the quote), the label
      // starts as the first, the loop appends a blank and the second, and stops there. A value
      // without an opening quote is used as it is, one word.
      if (label.startsWith(quote) && !label.endsWith(quote))
      {
        while (i < count)
        {
          const QString &word = arguments.at(i);
          ++i;
          label += QLatin1Char(' ') + word;
          if (word.endsWith(quote))
            break;
        }
      }
      options.routesLabel = label;
      break;
    }
    default: break;
    }
  }
  return options;
}

// Null for an id outside the table, as with argumentName() and description(), so callers may pass
// an unchecked id.
QString CorvanStartupOptions::optionText(int id)
{
  if (id < 0 || id >= OPTION_COUNT)
    return QString();
  return QString::fromLatin1(OPTIONS[id].text);
}

QString CorvanStartupOptions::argumentName(int id)
{
  if (id < 0 || id >= OPTION_COUNT || OPTIONS[id].argument == nullptr)
    return QString();
  return QString::fromLatin1(OPTIONS[id].argument);
}

// Translated at each call, so a translator installed after start-up still takes effect.
QString CorvanStartupOptions::description(int id)
{
  if (id < 0 || id >= OPTION_COUNT)
    return QString();
  return QCoreApplication::translate("CorvanStartupOptions", OPTIONS[id].description);
}

// The result is rich text, so literal angle brackets are written as entities, and it needs a
// display set to Qt::RichText, as in showHelp(). HELP_NONE gives a null string.
QString CorvanStartupOptions::helpText(HelpKind kind, const QString &version)
{
  if (kind == HELP_NONE)
    return QString();
  QString text;
  text += QCoreApplication::translate(
              "CorvanStartupOptions",
              "<nobr>Tolvane %1 provides information display and controls for remote mobile robots.</nobr>")
              .arg(version);
  text += QLatin1String("<br><br>");
  text += QCoreApplication::translate(
      "CorvanStartupOptions",
      "<nobr>   usage: Tolvane [&lt;Server&gt;[:&lt;Port&gt;]] [&lt;StartupOptions&gt; ]*</nobr>");
  text += QLatin1String("<br><hr><br>");
  text += QLatin1String("<table>");
  text += QLatin1String("<tr>");
  // The cell tags are part of the translated string, so a translation has to keep them for the
  // table to hold together.
  text += QCoreApplication::translate("CorvanStartupOptions",
                                      "<td>&lt;Server&gt;</td><td>Robot server host name or IP address. Several "
                                      "servers go in this one argument, separated by commas: "
                                      "<nobr>host1:7272,host2:7273</nobr></td>");
  text += QLatin1String("</tr>");
  text += QLatin1String("<tr>");
  text += QCoreApplication::translate(
      "CorvanStartupOptions",
      "<td>&lt;Port&gt;</td><td><nobr>Optional server port number. The default port is 7272.</nobr></td>");
  text += QLatin1String("</tr>");
  for (int id = 0; id < OPTION_COUNT; ++id)
  {
    if (!isHelpRow(kind, id))
      continue;
    // The values go into one arg() call, which replaces the markers in a single pass: a "%1"
    // inside a description would stay as text.
    if (OPTIONS[id].argument == nullptr)
      text += QStringLiteral("<tr><td>%1</td><td>%2</td></tr>").arg(optionText(id), description(id));
    else
      // A narrow table squeezes its cells' text whatever <nobr> says; a
      // cell that does not wrap keeps the option with its argument.
      text += QStringLiteral("<tr><td style=\"white-space:nowrap\"><nobr>%1 &lt;%2&gt;</nobr></td><td>%3</td></tr>")
                  .arg(optionText(id), argumentName(id), description(id));
  }
  text += QLatin1String("</table>");
  return text;
}

// Blocks until the box is closed and returns 0 whatever was pressed.
int CorvanStartupOptions::showHelp(HelpKind kind, const QString &version)
{
  OvQMessageBox box(nullptr, "helpBox");
  box.setWindowTitle(QString::fromLatin1(HELP_CAPTION));
  box.setIcon(1);
  box.setTextFormat(Qt::RichText);
  box.setText(helpText(kind, version));
  box.setButtonText(0, QCoreApplication::translate("CorvanStartupOptions", "OK"));
  box.setDefaultButton(0);
  // Button 0 is the only one, so it serves as both the default and the escape button.
  box.setEscapeButton(0);
  box.exec();
  return 0;
}

// Point size from 9 to 49, or -1 when the option is absent or its value is refused.
int CorvanStartupOptions::fontSize() const
{
  return wholeNumberIn(fontSizeText, 9, 49);
}

// Both sizes must be given and lie within 2 to 99 pixels: width "48" with height "1" returns
// false. On false neither output is written; on true a null pointer is skipped.
bool CorvanStartupOptions::strutSize(int *width, int *height) const
{
  const int strutWidth = wholeNumberIn(strutWidthText, 2, 99);
  const int strutHeight = wholeNumberIn(strutHeightText, 2, 99);
  if (strutWidth < 0 || strutHeight < 0)
    return false;
  if (width != nullptr)
    *width = strutWidth;
  if (height != nullptr)
    *height = strutHeight;
  return true;
}

// From 0 to 50 pixels. 0 is a valid margin, so callers must test for a negative result, not for
// zero.
int CorvanStartupOptions::listMargin() const
{
  return wholeNumberIn(listMarginText, 0, 50);
}

// Returns -1 without a file name or without either INI option, 1 for reading and writing together,
// 2 for reading only and 3 for writing only. The name alone is not enough: -iniName by itself
// gives -1.
int CorvanStartupOptions::settingsMode() const
{
  if ((!isReadIni && !isWriteIni) || iniName.isEmpty())
    return -1;
  if (isReadIni && isWriteIni)
    return 1;
  return isReadIni ? 2 : 3;
}
