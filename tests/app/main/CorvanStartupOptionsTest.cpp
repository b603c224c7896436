// The command line: the server argument, every option with and without its
// value, repeated options, the help options and where they count, the report
// of unknown arguments, the ranges of the numeric options, the settings mode
// the INI options ask for, and the help box's text and exit status.
#include <gtest/gtest.h>

#include "CorvanStartupOptions.h"
#include "MessageBoxAnswers.h"

#include "QtMessageCapture.h"

#include <QRegularExpression>
#include <QString>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QStringList>

#include <functional>
#include <string>
#include <vector>

namespace {

typedef CorvanStartupOptions Options;

/// The argument list as the application leaves it: the program first.
QStringList commandLine(const QStringList &arguments)
{
  // Options::parse takes the program path as entry 0 and reads arguments from entry 1, so
  // {"robot1"} becomes two entries with the server second. The path does not supply the name used
  // in reports: tests that check a report pass that name to parse separately.
  return QStringList{QStringLiteral("/opt/x/bin/Tolvane")} + arguments;
}

// Parses with the Qt messages and standard output swallowed, for tests that look only at the
// resulting fields. isReadIni and iniName are the values the parse starts from, before the command
// line changes them. Don't call it while a test has its own CaptureStdout open, because gtest
// allows a single stdout capture at a time.
Options parseQuietly(const QStringList &arguments, bool isReadIni = false,
                     const QString &iniName = QString())
{
  QtMessageCapture quiet;
  testing::internal::CaptureStdout();
  Options options = Options::parse(commandLine(arguments), isReadIni, iniName);
  // The text is dropped, but the call is still needed: it ends the capture and gives standard
  // output back. Without it the next CaptureStdout would abort the test program.
  testing::internal::GetCapturedStdout();
  return options;
}

// One command line and the server it should name. A QString() host stands for no server; QString's
// == treats null and empty alike, so these cases do not tell the two apart.
struct ServerCase
{
  QStringList arguments;
  QString host;
  int port;
};

TEST(CorvanStartupOptionsTest, TheFirstArgumentThatIsNoOptionNamesTheServer)
{
  // A single server is split at the colon, so "robot1:8000" gives host "robot1" and port 8000, and
  // "robot1:" falls back to 7272. With a comma the text is left unsplit: the 7300 in
  // "alpha,beta:7300" belongs to beta, so serverPort stays at 7272.
  const std::vector<ServerCase> cases = {
    {{}, QString(), 7272},
    {{"robot1:8000"}, "robot1", 8000},
    // A port that is no number names no server of this run: it is refused
    // (ServerPortEntryTest), never the default port.
    {{"robot1:abc"}, QString(), 7272},
    {{"robot1"}, "robot1", 7272},
    {{"robot1:"}, "robot1", 7272},
    // A list of servers passes whole, each server with its port.
    {{"alpha:7301,beta,gamma:7300"}, "alpha:7301,beta,gamma:7300", 7272},
    {{"alpha,beta:7300"}, "alpha,beta:7300", 7272},
    // An option first is an option, and the server stays unnamed.
    {{"-flymode", "robot1"}, QString(), 7272},
  };
  for (const ServerCase &c : cases)
  {
    SCOPED_TRACE(c.arguments.join(' ').toStdString());
    const Options options = parseQuietly(c.arguments);
    EXPECT_EQ(c.host, options.serverHost);
    EXPECT_EQ(c.port, options.serverPort);
  }
  // ... and the second positional argument is an unknown option.
  EXPECT_EQ(QStringList{"robot1"}, parseQuietly({"-flymode", "robot1"}).unrecognized);
  // A server in first place does not make room for a second one: robot2 is reported like any other
  // unknown argument.
  EXPECT_EQ(QStringList{"robot2"}, parseQuietly({"robot1", "robot2"}).unrecognized);
}

TEST(CorvanStartupOptionsTest, NoArgumentsLeaveEveryOptionAtItsDefault)
{
  // Fixes the defaults that callers can rely on. microphoneSwitchPort and iniName must be null,
  // which is stricter than the emptiness asked of serverHost and routesLabel, and the number
  // readers answer -1 when their option was not given.
  const Options options = parseQuietly({});
  EXPECT_TRUE(options.serverHost.isEmpty());
  EXPECT_FALSE(options.isFlyModeGiven);
  EXPECT_FALSE(options.isAutoConnect);
  EXPECT_TRUE(options.microphoneSwitchPort.isNull());
  EXPECT_TRUE(options.iniName.isNull());
  EXPECT_FALSE(options.isReadIni);
  EXPECT_FALSE(options.isWriteIni);
  EXPECT_FALSE(options.isSingleClickMode);
  EXPECT_TRUE(options.hiddenItems.isEmpty());
  EXPECT_TRUE(options.addedItems.isEmpty());
  EXPECT_FALSE(options.isTouchscreen);
  EXPECT_FALSE(options.isListLines);
  EXPECT_TRUE(options.routesLabel.isEmpty());
  EXPECT_EQ(Options::HELP_NONE, options.helpKind);
  EXPECT_EQ(-1, options.fontSize());
  // Null pointers are accepted here because without a strut there is no size to hand back.
  EXPECT_FALSE(options.strutSize(nullptr, nullptr));
  EXPECT_EQ(-1, options.listMargin());
  EXPECT_EQ(-1, options.settingsMode());
}

TEST(CorvanStartupOptionsTest, EveryOptionSetsItsOwnField)
{
  // All values differ from each other and from the defaults, so a value stored in the wrong field
  // shows up: 14, 30, 40 and 6 for the four numbers, and 7300 rather than 7272 for the port.
  const Options options = parseQuietly(
      {"robot1:7300", "-autoconnect", "-microphoneSwitch", "/dev/ttyS1", "-iniName", "site", "-readIni",
       "-writeIni", "-fontSize", "14", "-strutWidth", "30", "-strutHeight", "40", "-singleClickMode",
       "-hide", "MenuBar", "-add", "StopAbove", "-touchscreen", "-listMargin", "6", "-listLines",
       "-routesLabel", "Tours", "-flymode"});
  EXPECT_EQ(QString("robot1"), options.serverHost);
  EXPECT_EQ(7300, options.serverPort);
  EXPECT_TRUE(options.isAutoConnect);
  EXPECT_EQ(QString("/dev/ttyS1"), options.microphoneSwitchPort);
  EXPECT_EQ(QString("site"), options.iniName);
  EXPECT_TRUE(options.isReadIni);
  EXPECT_TRUE(options.isWriteIni);
  // The numeric options are kept as the text that was typed. Checking and converting happen later,
  // in fontSize(), strutSize() and listMargin(), so an out-of-range value does not show at parse
  // time.
  EXPECT_EQ(QString("14"), options.fontSizeText);
  EXPECT_EQ(QString("30"), options.strutWidthText);
  EXPECT_EQ(QString("40"), options.strutHeightText);
  EXPECT_TRUE(options.isSingleClickMode);
  EXPECT_EQ(QStringList{"MenuBar"}, options.hiddenItems);
  EXPECT_EQ(QStringList{"StopAbove"}, options.addedItems);
  EXPECT_TRUE(options.isTouchscreen);
  EXPECT_EQ(QString("6"), options.listMarginText);
  EXPECT_TRUE(options.isListLines);
  EXPECT_EQ(QString("Tours"), options.routesLabel);
  // Two flags are needed for three states: not given, given as on, and given as off. isFlyMode
  // alone could not tell -noflymode from a command line that says nothing about fly mode.
  EXPECT_TRUE(options.isFlyModeGiven);
  EXPECT_TRUE(options.isFlyMode);
  EXPECT_TRUE(options.unrecognized.isEmpty());
  EXPECT_EQ(Options::HELP_NONE, options.helpKind);
}

TEST(CorvanStartupOptionsTest, RepeatedOptionsKeepTheLastValueButHideAndAddAppend)
{
  // Two rules side by side: -hide and -add collect their values in the order given, while
  // -fontSize and -iniName overwrite, so 12 is replaced by 20 and "a" by "b".
  Options options = parseQuietly({"-hide", "Goals", "-hide", "Audio", "-add", "VideoBelow", "-add",
                                  "StopBelow", "-fontSize", "12", "-fontSize", "20", "-iniName", "a",
                                  "-iniName", "b"});
  // The extra parentheses keep the comma inside the braces from being read as a separator between
  // macro arguments.
  EXPECT_EQ((QStringList{"Goals", "Audio"}), options.hiddenItems);
  EXPECT_EQ((QStringList{"VideoBelow", "StopBelow"}), options.addedItems);
  EXPECT_EQ(QString("20"), options.fontSizeText);
  EXPECT_EQ(QString("b"), options.iniName);

  // The two spellings write the same field, so the later one wins in either order, and both count
  // as giving the option.
  options = parseQuietly({"-flymode", "-noflymode"});
  EXPECT_TRUE(options.isFlyModeGiven);
  EXPECT_FALSE(options.isFlyMode);
  options = parseQuietly({"-noflymode", "-flymode"});
  EXPECT_TRUE(options.isFlyModeGiven);
  EXPECT_TRUE(options.isFlyMode);
}

TEST(CorvanStartupOptionsTest, AnOptionWhoseValueIsMissingIsIgnored)
{
  // -microphoneSwitch is the last entry, so there is no value to take. It leaves its field null,
  // is not reported as unknown, and does not disturb the -flymode read before it.
  Options options = parseQuietly({"-flymode", "-microphoneSwitch"});
  EXPECT_TRUE(options.microphoneSwitchPort.isNull());
  EXPECT_TRUE(options.isFlyMode);
  EXPECT_TRUE(options.unrecognized.isEmpty());

  // The second -hide has no value and must not append an empty item to the list, nor clear what
  // the first one stored.
  options = parseQuietly({"-hide", "Goals", "-hide"});
  EXPECT_EQ(QStringList{"Goals"}, options.hiddenItems);

  // The next entry is the value, even when it looks like an option.
  options = parseQuietly({"-hide", "-flymode"});
  EXPECT_EQ(QStringList{"-flymode"}, options.hiddenItems);
  EXPECT_FALSE(options.isFlyModeGiven);
}

// One command line with a routes label, the label it should produce, and what should be left over.
struct LabelCase
{
  QStringList arguments;
  QString label;
  /// The entries after the label, which are then unknown arguments.
  QStringList afterwards;
};

TEST(CorvanStartupOptionsTest, AQuotedRoutesLabelTakesEveryEntryUpToTheClosingQuote)
{
  // An entry that starts with a quote opens a label, and the following entries are joined to it
  // with single blanks until one ends with a quote. The quotes stay in the label. "\"Tours\""
  // opens and closes in one entry, and so does a lone "\"", which is why Walks" after it is left
  // as an unknown argument.
  const std::vector<LabelCase> cases = {
    {{"-routesLabel", "\"My", "Tours\"", "-listLines"}, "\"My Tours\"", {}},
    {{"-routesLabel", "\"My", "own", "Tours\"", "extra"}, "\"My own Tours\"", {"extra"}},
    // The list ends before a closing quote: every entry collected.
    {{"-routesLabel", "\"My", "own", "-listLines"}, "\"My own -listLines", {}},
    {{"-routesLabel", "Tours", "Walks"}, "Tours", {"Walks"}},
    {{"-routesLabel", "\"Tours\"", "Walks"}, "\"Tours\"", {"Walks"}},
    {{"-routesLabel", "\"", "Walks\""}, "\"", {"Walks\""}},
  };
  for (const LabelCase &c : cases)
  {
    SCOPED_TRACE(c.arguments.join(' ').toStdString());
    const Options options = parseQuietly(QStringList{"robot1"} + c.arguments);
    EXPECT_EQ(c.label, options.routesLabel);
    EXPECT_EQ(c.afterwards, options.unrecognized);
  }
  // Joined entries are not parsed again.
  EXPECT_FALSE(parseQuietly({"-routesLabel", "\"My", "-listLines"}).isListLines);
  // The label closes at Tours", so -listLines lies outside it and is read as an option. In the
  // unclosed label just above, the same entry became part of the text and set nothing.
  EXPECT_TRUE(parseQuietly({"-routesLabel", "\"My", "Tours\"", "-listLines"}).isListLines);
}

// A spelling of a help option and the help text it selects.
struct HelpCase
{
  QString argument;
  Options::HelpKind kind;
};

TEST(CorvanStartupOptionsTest, AHelpOptionCountsOnlyAsTheFirstArgumentAndStopsParsing)
{
  // Each help option is known with one dash and with two. That holds for these three only:
  // elsewhere in these tests a doubled dash, as in --bogus, is an unknown option.
  const std::vector<HelpCase> cases = {
    {"-help", Options::HELP_BASIC},
    {"--help", Options::HELP_BASIC},
    {"-helpInstall", Options::HELP_INSTALL},
    {"--helpInstall", Options::HELP_INSTALL},
    {"-helpTouchscreen", Options::HELP_TOUCHSCREEN},
    {"--helpTouchscreen", Options::HELP_TOUCHSCREEN},
  };
  for (const HelpCase &c : cases)
  {
    SCOPED_TRACE(c.argument.toStdString());
    // The two entries after the help option are probes: -flymode would set a flag and -bogus would
    // be reported if parsing went on. Both must leave no trace.
    Options options = parseQuietly({c.argument, "-flymode", "-bogus"});
    EXPECT_EQ(c.kind, options.helpKind);
    EXPECT_FALSE(options.isFlyModeGiven);
    EXPECT_TRUE(options.serverHost.isEmpty());
    EXPECT_TRUE(options.unrecognized.isEmpty());

    // Second, after a server, it is an unknown option, and the start-up goes
    // on with what follows.
    options = parseQuietly({"robot1", c.argument, "-flymode"});
    EXPECT_EQ(Options::HELP_NONE, options.helpKind);
    EXPECT_EQ(QStringList{c.argument}, options.unrecognized);
    EXPECT_EQ(QString("robot1"), options.serverHost);
    EXPECT_TRUE(options.isFlyMode);
  }
  // Help texts compare exactly: another spelling is an unknown option.
  EXPECT_EQ(Options::HELP_NONE, parseQuietly({"-Help"}).helpKind);
  // "-Help" is in first place but begins with a dash, so it is not taken as a host name even
  // though no option matches it.
  EXPECT_TRUE(parseQuietly({"-Help"}).serverHost.isEmpty());
  EXPECT_EQ(QStringList{"-Help"}, parseQuietly({"-Help"}).unrecognized);
}

// A command line that starts with an unknown option. The report is the exact standard output, one
// line ending in a newline for each entry of unrecognized, in the same order.
struct UnknownFirstCase
{
  QStringList arguments;
  std::string report;
  QStringList unrecognized;
};

TEST(CorvanStartupOptionsTest, AnUnknownOptionGivenFirstIsReportedAndNeverNamesTheServer)
{
  // The leading dash alone decides that an entry is no server, so even a bare "-" is reported. In
  // the fourth case robot1:8000 would be a valid server in first place, but here it comes second,
  // so the host stays empty and the port stays 7272.
  const std::vector<UnknownFirstCase> cases = {
    {{"--bogus"}, "Rover: unrecognized command line option --bogus\n", {"--bogus"}},
    {{"-bogus"}, "Rover: unrecognized command line option -bogus\n", {"-bogus"}},
    {{"-"}, "Rover: unrecognized command line option -\n", {"-"}},
    // Only the first argument can name the server, so one after an unknown
    // option is reported too.
    {{"--bogus", "robot1:8000"},
     "Rover: unrecognized command line option --bogus\n"
     "Rover: unrecognized command line option robot1:8000\n",
     {"--bogus", "robot1:8000"}},
    // Options after it are still read.
    {{"--bogus", "-flymode"}, "Rover: unrecognized command line option --bogus\n", {"--bogus"}},
  };
  for (const UnknownFirstCase &c : cases)
  {
    SCOPED_TRACE(c.arguments.join(' ').toStdString());
    QtMessageCapture messages;
    testing::internal::CaptureStdout();
    // Calls parse directly because parseQuietly throws the output away, and the output is what is
    // checked here. The last argument is the program name that begins each report line.
    const Options options =
        Options::parse(commandLine(c.arguments), false, QString(), QStringLiteral("Rover"));
    EXPECT_EQ(c.report, testing::internal::GetCapturedStdout());
    // section() cuts the expected report down to its first line, without the newline. In the case
    // with two reports, only the one for --bogus is therefore looked for among the Qt messages.
    EXPECT_TRUE(messages.contains(QString::fromStdString(c.report).section('\n', 0, 0)));
    EXPECT_TRUE(options.serverHost.isEmpty());
    EXPECT_EQ(7272, options.serverPort);
    EXPECT_EQ(c.unrecognized, options.unrecognized);
    EXPECT_EQ(Options::HELP_NONE, options.helpKind);
    // The expected flag is worked out from the case itself: it is true just for the command line
    // that holds -flymode, which shows that parsing continues past an unknown option.
    EXPECT_EQ(c.arguments.contains("-flymode"), options.isFlyMode);
  }
}

TEST(CorvanStartupOptionsTest, AnUnknownArgumentIsReportedOnStandardOutputAndAsADebugLine)
{
  QtMessageCapture messages;
  testing::internal::CaptureStdout();
  // Four arguments with two unknown ones between known ones. -FlyMode differs from -flymode only
  // in case and must be reported, since option texts are matched exactly.
  const Options options = Options::parse(commandLine({"robot1", "-bogus", "-FlyMode", "-flymode"}), false,
                                         QString(), QStringLiteral("Rover"));
  const std::string out = testing::internal::GetCapturedStdout();

  // Each report is a line of its own, so that nothing written after it runs
  // on into it.
  EXPECT_EQ("Rover: unrecognized command line option -bogus\n"
            "Rover: unrecognized command line option -FlyMode\n",
            out);
  EXPECT_TRUE(messages.contains("Rover: unrecognized command line option -bogus"));
  EXPECT_TRUE(messages.contains("Rover: unrecognized command line option -FlyMode"));
  // Every argument is traced as it is read.
  EXPECT_EQ(4, messages.count("... "));
  // The trace covers known options as well as unknown ones. The count of four above matches the
  // four arguments, so the program path in entry 0 is not traced.
  EXPECT_TRUE(messages.contains("... -flymode"));
  EXPECT_EQ((QStringList{"-bogus", "-FlyMode"}), options.unrecognized);
  EXPECT_TRUE(options.isFlyMode);
}

TEST(CorvanStartupOptionsTest, TheIniOptionsStartFromWhatTheSettingsSaid)
{
  // With no arguments, the values handed in survive unchanged, and reading with the name "site"
  // gives mode 2.
  Options options = parseQuietly({}, true, QStringLiteral("site"));
  EXPECT_TRUE(options.isReadIni);
  EXPECT_EQ(QString("site"), options.iniName);
  EXPECT_EQ(2, options.settingsMode());

  // The command line replaces the name but only adds to the flags: reading stays on from the
  // settings, -writeIni switches writing on as well, and the two together give mode 1 instead of
  // 2.
  options = parseQuietly({"-iniName", "other", "-writeIni"}, true, QStringLiteral("site"));
  EXPECT_EQ(QString("other"), options.iniName);
  EXPECT_EQ(1, options.settingsMode());
}

// A set of INI options and the mode number they should lead to.
struct ModeCase
{
  QStringList arguments;
  int mode;
};

TEST(CorvanStartupOptionsTest, TheSettingsModeNeedsAnIniName)
{
  // With a name, reading and writing give 1, reading alone 2 and writing alone 3. A name without
  // either flag, or flags without a name, give -1, so a caller must be ready for no mode even when
  // -writeIni was passed.
  const std::vector<ModeCase> cases = {
    {{"-iniName", "site", "-readIni", "-writeIni"}, 1},
    {{"-iniName", "site", "-readIni"}, 2},
    {{"-iniName", "site", "-writeIni"}, 3},
    {{"-iniName", "site"}, -1},
    {{"-writeIni"}, -1},
    {{"-readIni", "-writeIni"}, -1},
    {{"-iniName", "", "-writeIni"}, -1},
  };
  for (const ModeCase &c : cases)
  {
    SCOPED_TRACE(c.arguments.join(' ').toStdString());
    EXPECT_EQ(c.mode, parseQuietly(c.arguments).settingsMode());
  }
}

// One text and what each numeric reader should make of it.
struct NumberCase
{
  QString text;
  int fontSize;    // -1: ignored
  int strut;       // given as both width and height; -1: no strut
  int listMargin;  // -1: ignored
};

TEST(CorvanStartupOptionsTest, NumericOptionsApplyOnlyAsWholeNumbersInTheirRanges)
{
  // The cases sit on both sides of each limit. A font size runs from 9 to 49, a strut from 2 to 99
  // and a list margin from 0 to 50, ends included. Signs, blanks, units, exponents and hex
  // prefixes are refused even where a number could be read out of them, and 99999999999, too large
  // for a 32-bit int, is ignored rather than wrapped round.
  const std::vector<NumberCase> cases = {
    {"0", -1, -1, 0},    {"1", -1, -1, 1},    {"2", -1, 2, 2},     {"8", -1, 8, 8},
    {"9", 9, 9, 9},      {"49", 49, 49, 49},  {"50", -1, 50, 50},  {"51", -1, 51, -1},
    {"99", -1, 99, -1},  {"100", -1, -1, -1}, {"-5", -1, -1, -1},  {"+12", -1, -1, -1},
    {" 12", -1, -1, -1}, {"12px", -1, -1, -1}, {"1e1", -1, -1, -1}, {"0x10", -1, -1, -1},
    {"", -1, -1, -1},    {"99999999999", -1, -1, -1},
  };
  for (const NumberCase &c : cases)
  {
    SCOPED_TRACE(c.text.toStdString());
    // The same text goes to all four options, and each applies its own range: "8" is too small for
    // a font size but is accepted as a strut and as a margin.
    const Options options = parseQuietly({"-fontSize", c.text, "-strutWidth", c.text, "-strutHeight",
                                          c.text, "-listMargin", c.text});
    EXPECT_EQ(c.fontSize, options.fontSize());
    EXPECT_EQ(c.listMargin, options.listMargin());
    // -7 is a marker that no reader returns. When strutSize() answers false, both variables must
    // still hold it, so callers keep whatever they had set before the call.
    int width = -7;
    int height = -7;
    EXPECT_EQ(c.strut >= 0, options.strutSize(&width, &height));
    EXPECT_EQ(c.strut >= 0 ? c.strut : -7, width);
    EXPECT_EQ(c.strut >= 0 ? c.strut : -7, height);
  }
}

TEST(CorvanStartupOptionsTest, AStrutNeedsBothSizesInRange)
{
  int width = 0;
  int height = 0;
  EXPECT_FALSE(parseQuietly({"-strutWidth", "40"}).strutSize(&width, &height));
  EXPECT_FALSE(parseQuietly({"-strutHeight", "40"}).strutSize(&width, &height));
  // A valid width does not count by itself: 100 is just past the upper limit for the height, so
  // the whole strut is refused.
  EXPECT_FALSE(parseQuietly({"-strutWidth", "40", "-strutHeight", "100"}).strutSize(&width, &height));
  // Different sizes are used so that width and height returned in swapped order would be noticed.
  EXPECT_TRUE(parseQuietly({"-strutWidth", "40", "-strutHeight", "30"}).strutSize(&width, &height));
  EXPECT_EQ(40, width);
  EXPECT_EQ(30, height);
}

/// The option texts of the option rows of a help text, in order, joined by
/// blanks (the server and port rows left out).
std::string helpRows(const QString &text)
{
  QStringList rows;
  // The pattern matches a row's first cell with or without a style attribute. The first part is
  // the text before any row, so the loop starts at 1.
  const QStringList parts = text.split(QRegularExpression(QStringLiteral("<tr><td[^>]*>")));
  for (int i = 1; i < parts.size(); ++i)
  {
    QString cell = parts.at(i).section(QStringLiteral("</td>"), 0, 0);
    // Only the opening tag has to go. The closing one follows the argument and is cut off with it
    // at the first blank: "<nobr>-iniName &lt;fileName&gt;</nobr>" ends as "-iniName".
    cell.remove(QStringLiteral("<nobr>"));
    // The server and port rows begin with an escaped angle bracket, while option rows begin with a
    // dash.
    if (!cell.startsWith(QLatin1String("&lt;")))
      rows.append(cell.section(QLatin1Char(' '), 0, 0));
  }
  return rows.join(QLatin1Char(' ')).toStdString();
}

TEST(CorvanStartupOptionsTest, EachHelpListsItsOptionRowsInIdOrder)
{
  // The install and touchscreen helps repeat the basic rows first and then add their own. A new
  // option therefore has to be added here at its place in the order, and one in the basic help
  // changes all three lists.
  const QStringList basic{"-flymode", "-noflymode", "-autoconnect", "-microphoneSwitch"};
  const QStringList install = basic + QStringList{"-iniName", "-readIni", "-writeIni"};
  const QStringList touchscreen =
      basic + QStringList{"-fontSize",    "-strutWidth", "-strutHeight", "-singleClickMode",
                          "-hide",        "-add",        "-touchscreen", "-listMargin",
                          "-listLines",   "-routesLabel"};
  EXPECT_EQ(basic.join(' ').toStdString(), helpRows(Options::helpText(Options::HELP_BASIC)));
  EXPECT_EQ(install.join(' ').toStdString(), helpRows(Options::helpText(Options::HELP_INSTALL)));
  EXPECT_EQ(touchscreen.join(' ').toStdString(), helpRows(Options::helpText(Options::HELP_TOUCHSCREEN)));
  EXPECT_TRUE(Options::helpText(Options::HELP_NONE).isNull());
}

TEST(CorvanStartupOptionsTest, TheHelpTextIsBuiltFromTheOptionTables)
{
  // Checks the whole opening, markup included, up to the first option row. The version in it is
  // the one used when helpText() gets no second argument.
  const QString text = Options::helpText(Options::HELP_INSTALL);
  EXPECT_TRUE(text.startsWith(
      "<nobr>Tolvane 2.2.4 provides information display and controls for remote mobile robots.</nobr>"
      "<br><br>"
      "<nobr>   usage: Tolvane [&lt;Server&gt;[:&lt;Port&gt;]] [&lt;StartupOptions&gt; ]*</nobr>"
      "<br><hr><br>"
      "<table>"
      "<tr><td>&lt;Server&gt;</td><td>Robot server host name or IP address. Several servers go in this one "
      "argument, separated by commas: <nobr>host1:7272,host2:7273</nobr></td></tr>"
      "<tr><td>&lt;Port&gt;</td><td><nobr>Optional server port number. The default port is 7272."
      "</nobr></td></tr>"
      "<tr><td>-flymode</td><td>Enable joystick fly mode, reversing the meanings of forward and back."
      "</td></tr>"));
  // Rows of options that take an argument carry the no-wrap style and the nobr tags, while rows
  // such as -flymode have a plain cell. The line break before the closing tag belongs to the
  // description, so it must be matched too.
  EXPECT_TRUE(text.contains("<tr><td style=\"white-space:nowrap\"><nobr>-microphoneSwitch &lt;port&gt;</nobr>"
                            "</td><td>Serial port to monitor for microphone switch signal for audio talk mode.  "
                            "Use device name for port, e.g. /dev/ttyS0.\n</td></tr>"));
  EXPECT_TRUE(text.contains("<tr><td style=\"white-space:nowrap\"><nobr>-iniName &lt;fileName&gt;</nobr>"
                            "</td><td>The base name (without .ini extension) of the file for the readIni and "
                            "writeIni options.</td></tr>"));
  EXPECT_TRUE(text.endsWith("<tr><td>-writeIni</td><td>For custom installations, write user preferences "
                            "to specified INI file.</td></tr></table>"));
  EXPECT_TRUE(Options::helpText(Options::HELP_BASIC, "9.9").startsWith("<nobr>Tolvane 9.9 provides"));

  // The tables agree with the parser: every option with an argument takes
  // the next entry, every other one takes none.
  for (int id = 0; id < Options::OPTION_COUNT; ++id)
  {
    SCOPED_TRACE(Options::optionText(id).toStdString());
    // "value" is the probe. -fontSize takes it and leaves nothing unknown, while -flymode takes no
    // argument and leaves "value" to be reported. -listLines is a known option, so it adds nothing
    // to the list in either case.
    const Options options = parseQuietly({"robot1", Options::optionText(id), "value", "-listLines"});
    EXPECT_EQ(Options::argumentName(id).isNull() ? QStringList{"value"} : QStringList(),
              options.unrecognized);
    EXPECT_FALSE(Options::description(id).isEmpty());
  }
}

// Laid out as narrow as a help box may be, each option stays on one line
// with its argument.
TEST(CorvanStartupOptionsTest, EachOptionOfTheHelpStaysOnOneLineWithItsArgument)
{
  QTextDocument document;
  document.setHtml(Options::helpText(Options::HELP_TOUCHSCREEN));
  document.setTextWidth(300);
  // The document is laid out lazily. Asking for its size forces the layout at the width just set,
  // without which the line counts below would not be reliable.
  document.size();
  int checked = 0;
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
  {
    for (int id = 0; id < Options::OPTION_COUNT; ++id)
    {
      // Only blocks that begin with an option taking an argument are of interest, since the break
      // to be prevented is the one between the option and its argument.
      if (Options::argumentName(id).isNull() || !block.text().startsWith(Options::optionText(id)))
        continue;
      EXPECT_EQ(block.layout()->lineCount(), 1) << block.text().toStdString();
      ++checked;
    }
  }
  // Guards against an empty pass: if no block matched, the loop would have checked nothing and the
  // test would still succeed.
  EXPECT_GT(checked, 0);
}

TEST(CorvanStartupOptionsTest, TheHelpBoxShowsTheTextUnderTheFixedCaptionAndEndsWithStatusZero)
{
  // Has to exist before showHelp() is called, so that the box is answered in code instead of
  // waiting for a user. Here 0 picks the first button, which is OK.
  MessageBoxAnswers answers(0);
  EXPECT_EQ(0, Options::showHelp(Options::HELP_TOUCHSCREEN));
  // Stops the test if no box appeared, because the checks below read the caption, text and buttons
  // of the last one.
  ASSERT_EQ(1, answers.count());
  EXPECT_EQ(QString("Tolvane"), answers.lastCaption());
  EXPECT_EQ(Options::helpText(Options::HELP_TOUCHSCREEN), answers.lastText());
  EXPECT_EQ(QStringList{"OK"}, answers.lastButtons());

  // Closed without a button, it ends the same way.
  MessageBoxAnswers unanswered(-1);
  EXPECT_EQ(0, Options::showHelp(Options::HELP_BASIC));
  EXPECT_EQ(1, unanswered.count());
}

} // namespace
