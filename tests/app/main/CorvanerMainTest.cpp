// The built program, run as its own process against the scripted robot
// server program, with a scripted operator at the splash.

#include "ClientProgramRun.h"
#include "LoopbackListener.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>

TEST(ProgramTest, LoggingInOpensTheMainWindowOnTheRobotAndClosingItExitsZero)
{
  ClientProgramRun run(ClientProgramRun::builtPaths());
  ASSERT_TRUE(run.startServers(1, "operator", "secret"));
  run.setScript("login:operator:secret");

  ASSERT_EQ(run.run({run.serverText(0)}), 0) << run.explain();

  // The server of the command line was the splash's choice.
  EXPECT_EQ(run.reportValue("connect: "), run.serverText(0)) << run.explain();
  const QString caption = run.reportValue("window: ");
  ASSERT_TRUE(caption.startsWith("Tolvane - ")) << run.explain();
  EXPECT_GT(caption.size(), QString("Tolvane - ").size()) << "the caption names the current robot";
  EXPECT_EQ(run.reportValue("splash: "), "closed");
  const QStringList serverLines = run.stopServers();
  EXPECT_TRUE(serverLines.contains("login 0 accepted operator")) << serverLines.join('|').toStdString();

  // The user name is kept for the next start; the password never is.
  const QString settingsText = [&] {
    QFile file(run.settingsFile("tolvane.org"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
  }();
  EXPECT_TRUE(settingsText.contains("operator")) << settingsText.toStdString();
  EXPECT_FALSE(settingsText.contains("secret"));
}

TEST(ProgramTest, AWrongPasswordShowsTheServersErrorAndClearsThePassword)
{
  ClientProgramRun run(ClientProgramRun::builtPaths());
  ASSERT_TRUE(run.startServers(1, "operator", "secret"));
  run.setScript("wrongpass:operator:guess");

  ASSERT_EQ(run.run({run.serverText(0)}), 0) << run.explain();

  EXPECT_TRUE(run.reportValue("window: ").isNull()) << run.explain();
  EXPECT_EQ(run.reportValue("password: "), "empty") << run.explain();
  const QString status = run.reportValue("status: ");
  EXPECT_FALSE(status.isEmpty()) << run.explain();
  EXPECT_FALSE(status.contains("guess"));
  EXPECT_TRUE(run.stopServers().contains("login 0 rejected operator"));
}

TEST(ProgramTest, QuittingAtTheSplashExitsZeroWithoutAWindow)
{
  ClientProgramRun run(ClientProgramRun::builtPaths());
  ASSERT_TRUE(run.startServers(1));
  run.setScript("quit");

  ASSERT_EQ(run.run({run.serverText(0), "-nosuchoption"}), 0) << run.explain();

  EXPECT_TRUE(run.reportValue("window: ").isNull()) << run.explain();
  EXPECT_EQ(run.reportValue("splash server: "), run.serverText(0)) << run.explain();
  // An unknown option is reported and the start-up goes on.
  EXPECT_TRUE(run.output().contains("-nosuchoption")) << run.explain();
  EXPECT_TRUE(run.stopServers().contains("login 0 none"));
}

// An unknown option given first ("--bogus", alone or before a server) is
// reported on a line of its own and is never a server: the splash offers the
// saved list, and leaving saves that list again, the history as it was.
TEST(ProgramTest, AnUnknownOptionFirstIsReportedAndTheSavedServersStay)
{
  ClientProgramRun run(ClientProgramRun::builtPaths());
  ASSERT_TRUE(run.startServers(2));
  const QString saved = run.allServersText();
  for (const QStringList &arguments : {QStringList{"--bogus"}, QStringList{"--bogus", run.serverText(0)}})
  {
    SCOPED_TRACE(arguments.join(' ').toStdString());
    const QString settingsPath = run.settingsFile("tolvane.org");
    QDir().mkpath(QFileInfo(settingsPath).absolutePath());
    {
      QSettings settings(settingsPath, QSettings::IniFormat);
      settings.clear();
      settings.setValue("Robots/isAutoConnect", false);
      settings.setValue("Robots/current", saved);
      settings.setValue("Robots/History/count", 1);
      settings.setValue("Robots/History/maxCount", 5);
      settings.setValue("Robots/History/history_0", "robot9");
    }
    run.setScript("quit");

    ASSERT_EQ(run.run(arguments), 0) << run.explain();

    EXPECT_EQ(run.reportValue("splash server: ").toStdString(), saved.toStdString()) << run.explain();
    const QStringList lines = run.output().split(QLatin1Char('\n'));
    for (const QString &argument : arguments)
      EXPECT_TRUE(lines.contains("Tolvane: unrecognized command line option " + argument)) << run.explain();
    QSettings settings(settingsPath, QSettings::IniFormat);
    EXPECT_EQ(settings.value("Robots/current").toString().toStdString(), saved.toStdString());
    EXPECT_EQ(settings.value("Robots/History/count").toInt(), 1);
    EXPECT_EQ(settings.value("Robots/History/history_0").toString().toStdString(), "robot9");
  }
}

// A server argument whose port is no TCP port is reported, naming it, and
// is no server of the run: kept to 16 bits, 65536 above a listener's port
// would reach that listener, which gets no connection, also when the run
// was to connect by itself. The splash's server field holds the refused
// text for correcting; the operator corrects it to the saved server and
// logs in, and the saved server stays for the next start.
TEST(ProgramTest, AServerArgumentWhosePortIsNoTcpPortIsRefusedAndConnectsNothing)
{
  ClientProgramRun run(ClientProgramRun::builtPaths());
  ASSERT_TRUE(run.startServers(1, "operator", "secret"));
  for (const bool isAutoConnect : {false, true})
  {
    SCOPED_TRACE(isAutoConnect ? "-autoconnect" : "");
    LoopbackListener listener;
    ASSERT_NE(listener.port(), 0);
    const QString refused = QStringLiteral("127.0.0.1:%1").arg(listener.port() + 65536);
    const QString settingsPath = run.settingsFile("tolvane.org");
    QDir().mkpath(QFileInfo(settingsPath).absolutePath());
    {
      QSettings settings(settingsPath, QSettings::IniFormat);
      settings.clear();
      settings.setValue("Robots/isAutoConnect", false);
      settings.setValue("Robots/current", run.serverText(0));
    }
    QStringList arguments{refused};
    if (isAutoConnect)
      arguments << QStringLiteral("-autoconnect");
    run.setScript("quit");
    ASSERT_EQ(run.run(arguments), 0) << run.explain();
    EXPECT_EQ(run.reportValue("splash server: ").toStdString(), refused.toStdString()) << run.explain();

    run.setScript("login:operator:secret");
    run.setTypedServers(run.serverText(0));
    const int exitCode = run.run(arguments);
    run.setTypedServers(QString());

    EXPECT_FALSE(listener.hasConnection()) << run.explain();
    ASSERT_EQ(exitCode, 0) << run.explain();
    const QStringList lines = run.output().split(QLatin1Char('\n'));
    EXPECT_TRUE(lines.contains("Tolvane: Robot server \"" + refused + "\": the port must be a number from 1 to 65535."))
        << run.explain();
    EXPECT_EQ(run.reportValue("connect: "), run.serverText(0)) << run.explain();
    EXPECT_FALSE(run.reportValue("window: ").isNull()) << run.explain();
    QSettings settings(settingsPath, QSettings::IniFormat);
    EXPECT_EQ(settings.value("Robots/current").toString(), run.serverText(0));
    QFile file(settingsPath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_FALSE(QString::fromUtf8(file.readAll()).contains(refused));
  }
}

// The server argument reaches the splash's server field as the operator
// would type it there: a host alone, a host and port, and a list of servers
// each with its port, whole. Connecting to that list logs in to every one
// of its servers.
TEST(ProgramTest, TheServerArgumentReachesTheSplashsServerFieldWhole)
{
  ClientProgramRun run(ClientProgramRun::builtPaths());
  ASSERT_TRUE(run.startServers(3));
  for (const QString &argument : {run.allServersText(), run.serverText(1), QStringLiteral("127.0.0.1")})
  {
    SCOPED_TRACE(argument.toStdString());
    run.setScript("quit");
    ASSERT_EQ(run.run({argument}), 0) << run.explain();
    EXPECT_EQ(run.reportValue("splash server: ").toStdString(), argument.toStdString()) << run.explain();
  }

  run.setScript("login:operator:any");
  ASSERT_EQ(run.run({run.allServersText()}), 0) << run.explain();
  EXPECT_EQ(run.reportValue("robots: "), "3") << run.explain();
  const QStringList serverLines = run.stopServers();
  for (int i = 0; i < 3; ++i)
    EXPECT_TRUE(serverLines.contains(QStringLiteral("login %1 accepted operator").arg(i)))
        << serverLines.join('|').toStdString();
}

// The scripted robot server program, whatever robots it plays, ends clean
// once its input closes: status 0 and its closing lines. Built with the
// sanitizers (as CI runs the suite), its exit is where the leak check
// reports a server not destroyed whole, and the report makes the status
// other than 0.
TEST(RobotServerProgramTest, EndsCleanWhateverRobotsItPlays)
{
  const struct
  {
    const char *what;
    QStringList options;
  } cases[] = {
      {"plain robots", {}},
      {"one of two serving its configuration", {QStringLiteral("--config"), QStringLiteral("1")}},
      {"configurations on moving robots with every feature",
       {QStringLiteral("--config"), QStringLiteral("2"), QStringLiteral("--full"), QStringLiteral("--map"),
        QStringLiteral("--move")}},
  };
  for (const auto &c : cases)
  {
    SCOPED_TRACE(c.what);
    ClientProgramRun run(ClientProgramRun::builtPaths());
    run.setServerOptions(c.options);
    ASSERT_TRUE(run.startServers(2));
    const QStringList lines = run.stopServers();
    EXPECT_EQ(run.serverExitCode(), 0) << lines.join('|').toStdString();
    EXPECT_EQ(lines, QStringList({"login 0 none", "login 1 none"}));
  }
}

// A sanitizer's report from a thread that still runs as main returns may
// never reach the exit status: main's exit can end the process first. A
// run whose output holds the start of such a report fails whatever its
// status; other output, a sanitizer's name in it included, does not.
TEST(ClientProgramRunTest, ARunWhoseOutputHoldsASanitizersReportFailsWhateverItsStatus)
{
  const struct
  {
    const char *output;
    int expected;
  } cases[] = {
      {"==4242==ERROR: AddressSanitizer: stack-overflow on address 0x7f00", -1},
      {"==4242==ERROR: LeakSanitizer: detected memory leaks", -1},
      {"base/runtime/OvMutex.cpp:24:3: runtime error: member call on null pointer", -1},
      {"WARNING: ThreadSanitizer: data race (pid=4242)", -1},
      {"OvQEnv::dtor() timer EnvToolkitTimer, id = -1", 0},
      {"the AddressSanitizer build", 0},
  };
  for (const auto &c : cases)
  {
    SCOPED_TRACE(c.output);
    // The shell stands for the program; it preloads nothing.
    ClientProgramRun run({QStringLiteral("/bin/sh"), QString(), QString()});
    EXPECT_EQ(run.run({QStringLiteral("-c"), QStringLiteral("echo \"$0\" >&2; exit 0"), QString::fromLatin1(c.output)}),
              c.expected)
        << run.output().toStdString();
  }
}

TEST(ProgramTest, FontSizesFromNineToFortyNineAreApplied)
{
  ClientProgramRun run(ClientProgramRun::builtPaths());
  ASSERT_TRUE(run.startServers(1));
  run.setScript("login:operator:any");

  ASSERT_EQ(run.run({run.serverText(0), "-fontSize", "8"}), 0) << run.explain();
  const QString defaultSize = run.reportValue("font: ");
  ASSERT_FALSE(defaultSize.isEmpty()) << run.explain();
  EXPECT_NE(defaultSize, "8");

  ClientProgramRun second(ClientProgramRun::builtPaths());
  ASSERT_TRUE(second.startServers(1));
  second.setScript("login:operator:any");
  ASSERT_EQ(second.run({second.serverText(0), "-fontSize", "49"}), 0) << second.explain();
  EXPECT_EQ(second.reportValue("font: "), "49");
}

TEST(ProgramTest, TheLogFilesDotsOpenTheDirectoryDialogTheStartUpInstalled)
{
  ClientProgramRun run(ClientProgramRun::builtPaths());
  ASSERT_TRUE(run.startServers(1));
  run.setScript("logfile:operator:any");

  ASSERT_EQ(run.run({run.serverText(0)}), 0) << run.explain();

  EXPECT_EQ(run.reportValue("log settings: "), "opened") << run.explain();
  EXPECT_EQ(run.reportValue("file chooser: "), "OvQDirDialog Tolvane - Output Log File") << run.explain();
  EXPECT_FALSE(run.output().contains("chooserFactory()")) << run.explain();
}

// The operator leaves the drive palette open and closes the window; the
// program starts again from the same settings with it open. Hidden again,
// it stays hidden.
TEST(ProgramTest, TheDrivePaletteComesBackAsTheOperatorLeftItWhenTheWindowClosed)
{
  ClientProgramRun run(ClientProgramRun::builtPaths());
  run.setServerOptions({QStringLiteral("--full")});
  ASSERT_TRUE(run.startServers(1));
  run.setScript("palettes:operator:any");
  const QString drive = QStringLiteral("ToolBar/RobotDrive ");
  const auto paletteState = [&](const QString &prefix) { return run.reportValue(prefix + drive).toStdString(); };

  run.setEnvironment("TOLVANE_DRIVER_PRESS", "D&rive");
  ASSERT_EQ(run.run({run.serverText(0)}), 0) << run.explain();
  ASSERT_EQ(run.reportValue("pressed: "), "D&rive") << run.explain();
  EXPECT_EQ(paletteState("palette: "), "hidden") << run.explain();
  ASSERT_EQ(paletteState("palette after: "), "shown") << run.explain();

  // Opened as it was left; the operator closes it this time.
  ASSERT_EQ(run.run({run.serverText(0)}), 0) << run.explain();
  EXPECT_EQ(paletteState("palette: "), "shown") << run.explain();
  EXPECT_EQ(paletteState("palette after: "), "hidden") << run.explain();

  run.setEnvironment("TOLVANE_DRIVER_PRESS", QString());
  ASSERT_EQ(run.run({run.serverText(0)}), 0) << run.explain();
  EXPECT_EQ(paletteState("palette: "), "hidden") << run.explain();
}

// The operator presses Escape while a fleet's robots are on their way in,
// and Connect again once the splash asks for it: the splash turns all along
// (the cancelled robots let go without a pause on the GUI thread), and the
// second pass opens the window on every robot.
TEST(ProgramTest, EscapeDuringAFleetsStartUpAndConnectingAgainOpensTheWindowOnEveryRobot)
{
  constexpr int COUNT = 40;
  ClientProgramRun run(ClientProgramRun::builtPaths());
  // The splash is timed for the robots' goodbyes, not for the disk the login
  // is saved to as Connect is pressed.
  run.keepSettingsInMemory();
  ASSERT_TRUE(run.startServers(COUNT, "operator", "secret"));
  run.setScript("cancelreconnect:operator:secret");
  run.setTypedServers(run.allServersText());
  run.setEnvironment("TOLVANE_DRIVER_CANCEL_MS", "100");

  ASSERT_EQ(run.run({}), 0) << run.explain();

  ASSERT_FALSE(run.reportValue("escape: ").isNull()) << run.explain();
  bool isNumber = false;
  const int cancelledMs = run.reportValue("cancelled: ").toInt(&isNumber);
  ASSERT_TRUE(isNumber) << run.explain();
  EXPECT_LT(cancelledMs, 10000) << run.explain();
  run.reportValue("second pass: ").toInt(&isNumber);
  ASSERT_TRUE(isNumber) << "the window showed before the operator connected again\n" << run.explain();
  EXPECT_EQ(run.reportValue("robots: "), QString::number(COUNT)) << run.explain();
  // A robot's goodbye pause taken on the GUI thread stood the splash still
  // for a second: the thread blocked, where a busy machine only keeps it
  // waiting for a processor (the report gives the wall-clock stall too).
  EXPECT_LT(run.reportValue("blocked stall: ").section(' ', 0, 0).toInt(), 900) << run.explain();
  const QStringList serverLines = run.stopServers();
  for (int i = 0; i < COUNT; ++i)
    EXPECT_TRUE(serverLines.contains(QStringLiteral("login %1 accepted operator").arg(i)))
        << serverLines.join('|').toStdString();
}

// Robots on one server that dies are lost at once: one lost-connection box
// each, stacked. Quit on the top one quits the program, whatever the boxes
// below it answer as they go: no login dialog, no reconnect, status 0.
TEST(ProgramTest, QuitOnTheTopBoxOfRobotsLostAtOnceQuitsWithoutReconnecting)
{
  for (int count : {2, 3})
  {
    SCOPED_TRACE(count);
    ClientProgramRun run(ClientProgramRun::builtPaths());
    ASSERT_TRUE(run.startServers(count));
    run.setScript("lostquit:operator:");
    run.setTypedServers(run.allServersText());
    run.setEnvironment("TOLVANE_DRIVER_LOST_BOXES", QString::number(count));
    run.whenReported("window: ", [&run] { run.stopServers(); });

    ASSERT_EQ(run.run({}, 60000), 0) << run.explain();

    EXPECT_EQ(run.reportValue("lost boxes: "), QString::number(count)) << run.explain();
    EXPECT_TRUE(run.reportValue("quit: ").endsWith("disconnected after an error.")) << run.explain();
    EXPECT_TRUE(run.reportValue("login dialog: ").isNull()) << run.explain();
  }
}

// Robots whose servers have their own user table (the operator types the
// password), lost at once while "Always attempt to reconnect" is ticked:
// the login dialog offers each robot in its turn; each one connected is back
// in the robot list, and the one whose dialog the operator cancels (first,
// middle or last offered; or none) is the only one gone.
TEST(ProgramTest, RobotsWithPasswordsLostAtOnceAreEachOfferedAgainAndOnlyACancelledOneGoes)
{
  struct Case
  {
    int count;
    int cancelAt; // the offer cancelled, counted from 1; 0: none
  };
  for (const Case &c : {Case{2, 0}, Case{2, 1}, Case{2, 2}, Case{3, 0}, Case{3, 1}, Case{3, 2}, Case{3, 3}})
  {
    SCOPED_TRACE(::testing::Message() << c.count << " robots, offer " << c.cancelAt << " cancelled");
    ClientProgramRun run(ClientProgramRun::builtPaths());
    ASSERT_TRUE(run.startServers(c.count, "operator", "secret"));
    run.setScript("lostlogin:operator:secret");
    run.setTypedServers(run.allServersText());
    run.setEnvironment("TOLVANE_DRIVER_LOGINS", QString::number(c.count));
    run.setEnvironment("TOLVANE_DRIVER_CANCEL_LOGIN", QString::number(c.cancelAt));
    // The operator ticked "Always attempt to reconnect" in an earlier session.
    const QString settingsPath = run.settingsFile("tolvane.org");
    QDir().mkpath(QFileInfo(settingsPath).absolutePath());
    {
      QFile settings(settingsPath);
      ASSERT_TRUE(settings.open(QIODevice::WriteOnly | QIODevice::Text));
      settings.write("[Messages]\nlostRobotConn=false\n");
    }
    // Every link breaks in one go.
    run.whenReported("lose all", [&run, &c] {
      for (int i = 0; i < c.count; ++i)
        EXPECT_TRUE(run.loseClient(i));
    });

    ASSERT_EQ(run.run({}, 120000), 0) << run.explain();

    ASSERT_FALSE(run.reportValue("lose all").isNull()) << run.explain();
    EXPECT_TRUE(run.reportValue("lost box: ").isNull()) << "the box was asked for\n" << run.explain();
    QStringList offered;
    QString cancelled;
    for (const QString &line : run.report())
    {
      if (!line.startsWith("login dialog: "))
        continue;
      const QStringList parts = line.mid(14).split(QLatin1Char(' '));
      offered << parts.value(1);
      if (parts.value(2) == QLatin1String("cancel"))
        cancelled = parts.value(1);
    }
    QStringList servers;
    for (int i = 0; i < c.count; ++i)
      servers << run.serverText(i);
    servers.sort();
    QStringList offeredSorted = offered;
    offeredSorted.sort();
    EXPECT_EQ(offeredSorted.join(QLatin1Char(' ')).toStdString(), servers.join(QLatin1Char(' ')).toStdString())
        << "each lost robot is offered once\n" << run.explain();
    EXPECT_EQ(cancelled.isEmpty(), c.cancelAt == 0) << run.explain();
    QStringList back = servers;
    back.removeAll(cancelled);
    EXPECT_EQ(run.reportValue("robots after: ").toStdString(), back.join(QLatin1Char(' ')).toStdString())
        << run.explain();
  }
}

// Robots started from the splash's list, lost at once and each connected
// again through the login dialog, as Re-Connect offers them: the next start
// offers the whole list again, and Connect with the fields untouched logs in
// to every robot of it. A robot found at another server (it moved), typed in
// its dialog in place of the one offered, takes its entry's place in the
// list, the dialog saying so; the others stay.
TEST(ProgramTest, RobotsOfTheListReconnectedThroughTheLoginDialogLeaveTheListToTheNextStart)
{
  const struct
  {
    int count;
    int moved; ///< the robot that comes back at another server; -1: none
  } cases[] = {{2, -1}, {3, -1}, {3, 1}};
  for (const auto &c : cases)
  {
    SCOPED_TRACE(testing::Message() << c.count << " robots, moved " << c.moved);
    const int count = c.count;
    ClientProgramRun run(ClientProgramRun::builtPaths());
    // A moved robot's new server is one more.
    ASSERT_TRUE(run.startServers(c.moved >= 0 ? count + 1 : count, "operator", "secret"));
    QStringList fleet;
    QStringList next;
    for (int i = 0; i < count; ++i)
    {
      fleet << run.serverText(i);
      next << run.serverText(i == c.moved ? count : i);
    }
    run.setScript("lostlogin:operator:secret");
    run.setTypedServers(fleet.join(QLatin1Char(',')));
    run.setEnvironment("TOLVANE_DRIVER_LOGINS", QString::number(count));
    run.setEnvironment("TOLVANE_DRIVER_CANCEL_LOGIN", "0");
    if (c.moved >= 0)
      run.setEnvironment("TOLVANE_DRIVER_MOVED", run.serverText(c.moved) + "=" + run.serverText(count));
    const QString settingsPath = run.settingsFile("tolvane.org");
    QDir().mkpath(QFileInfo(settingsPath).absolutePath());
    {
      QFile settings(settingsPath);
      ASSERT_TRUE(settings.open(QIODevice::WriteOnly | QIODevice::Text));
      settings.write("[Messages]\nlostRobotConn=false\n");
    }
    run.whenReported("lose all", [&run, count] {
      for (int i = 0; i < count; ++i)
        EXPECT_TRUE(run.loseClient(i));
    });
    ASSERT_EQ(run.run({}, 120000), 0) << run.explain();
    ASSERT_FALSE(run.reportValue("robots after: ").isNull()) << run.explain();
    if (c.moved >= 0)
    {
      EXPECT_EQ(run.reportValue("login typed: ").toStdString(),
                (run.serverText(count) + " | Replaces saved server " + run.serverText(c.moved))
                    .toStdString())
          << run.explain();
    }

    // The next start: the splash's own servers, Connect pressed as they are.
    run.setTypedServers(QString());
    run.setScript("login:operator:secret");
    ASSERT_EQ(run.run({}), 0) << run.explain();
    EXPECT_EQ(run.reportValue("connect: ").toStdString(), next.join(QLatin1Char(',')).toStdString())
        << run.explain();
    EXPECT_EQ(run.reportValue("robots: "), QString::number(count)) << run.explain();
  }
}

// The operator closes the splash from its title bar (the window system's
// close) as soon as the robots are on their way in, each taking a few
// seconds to be let in: that is Quit. No main window is built, the robots
// are let go and the program ends with status 0, whether the pass was
// waiting for its one robot or still starting a fleet's.
TEST(ProgramTest, ClosingTheSplashFromTheWindowSystemWhileRobotsConnectQuits)
{
  for (const int count : {1, 40})
  {
    SCOPED_TRACE(count);
    ClientProgramRun run(ClientProgramRun::builtPaths());
    run.setServerOptions({QStringLiteral("--login-delay"), QStringLiteral("3000")});
    ASSERT_TRUE(run.startServers(count, "operator", "secret"));
    run.setScript("closesplash:operator:secret");
    run.setTypedServers(run.allServersText());
    run.setEnvironment("TOLVANE_DRIVER_CLOSE_MS", "0");

    ASSERT_EQ(run.run({}), 0) << run.explain();

    ASSERT_FALSE(run.reportValue("closed splash: ").isNull()) << run.explain();
    EXPECT_TRUE(run.reportValue("window: ").isNull()) << run.explain();
  }
}

// An operator's ordinary session with robots on one map: the start-up, every
// pane shown, the units changed, the map legend opened, each robot made
// current in turn (in a fleet, one that offers no status of its own, only
// its pose and map, among them), a custom command the robot lists but does
// not offer sent (its box has no settings key), the configuration editor
// opened on the one robot that has a configuration and left open while
// another robot becomes current, the current robot's link broken and its
// box answered (the legend still open), and the window closed. In a fleet,
// the link of the robot that would take the current one's place breaks
// first, and both boxes are answered at once, as Returns typed ahead reach
// them: both robots go before the window can follow either. None of it
// trips one of the program's own checks.
TEST(ProgramTest, AnOrdinarySessionLogsNoAssertion)
{
  for (int count : {1, 3})
  {
    SCOPED_TRACE(count);
    const int lostCount = count > 1 ? 2 : 1;
    ClientProgramRun run(ClientProgramRun::builtPaths());
    QStringList serverOptions{QStringLiteral("--map"), QStringLiteral("--full"), QStringLiteral("--config"),
                              QStringLiteral("1")};
    if (count > 1)
      serverOptions << QStringLiteral("--plain-from") << QString::number(count - 1);
    run.setServerOptions(serverOptions);
    ASSERT_TRUE(run.startServers(count, "operator", "secret"));
    run.setScript("session:operator:secret");
    run.setTypedServers(run.allServersText());
    run.setEnvironment("TOLVANE_DRIVER_LOSE", QString::number(lostCount));
    // The log on the program's output, Qt's messages (and so the checks) in
    // it.
    const QString settingsPath = run.settingsFile("tolvane.org");
    QDir().mkpath(QFileInfo(settingsPath).absolutePath());
    {
      QFile settings(settingsPath);
      ASSERT_TRUE(settings.open(QIODevice::WriteOnly | QIODevice::Text));
      settings.write("[Logging]\ntype=StdOut\nlevel=Verbose\nisIncludeGui=true\n");
    }
    run.onReport("lose: ",
                 [&run](const QString &server) { EXPECT_TRUE(run.loseClient(run.serverIndex(server))); });

    ASSERT_EQ(run.run({}), 0) << run.explain();

    EXPECT_EQ(run.reportValue("robots: "), count > 1 ? QString::number(count) : QStringLiteral("-1"))
        << run.explain();
    QStringList switched;
    for (const QString &line : run.report())
      if (line.startsWith("switched: "))
        switched << line.mid(10);
    EXPECT_EQ(switched.size(), count) << run.explain();
    EXPECT_EQ(switched.removeDuplicates(), 0) << "each switch shows another robot\n" << run.explain();
    EXPECT_EQ(run.reportValue("units: "), "M&eters") << run.explain();
    EXPECT_EQ(run.reportValue("legend: "), "shown") << run.explain();
    EXPECT_TRUE(run.reportValue("unoffered command: ")
                    .endsWith(" lists the command dockNow but does not offer it. The command was not sent."))
        << run.explain();
    EXPECT_TRUE(run.reportValue("config editor: ").endsWith(" Configuration")) << run.explain();
    if (count > 1)
    {
      const QString switched = run.reportValue("config switched: ");
      EXPECT_TRUE(switched.endsWith(" has no configuration to edit.")) << run.explain();
      EXPECT_EQ(run.reportValue("config after ok: "), "hidden") << run.explain();
    }
    QStringList lost;
    QString lostBoxes;
    for (const QString &line : run.report())
    {
      if (line.startsWith("lose: "))
        lost << line.mid(6);
      else if (line.startsWith("lost box: "))
        lostBoxes += line.mid(10) + '\n';
    }
    ASSERT_EQ(lost.size(), lostCount) << run.explain();
    const QString afterLoss = run.reportValue("after loss: ");
    EXPECT_FALSE(afterLoss.isNull()) << run.explain();
    for (const QString &robot : lost)
    {
      // The robot's name, not the start of another's with a longer port.
      const QRegularExpression name(QRegularExpression::escape(robot) + QStringLiteral("\\b"));
      EXPECT_GE(run.serverIndex(robot), 0) << run.explain();
      EXPECT_TRUE(lostBoxes.contains(name)) << run.explain();
      EXPECT_FALSE(afterLoss.contains(name)) << run.explain();
    }
    EXPECT_TRUE(run.output().contains("OvQEnv::deleteToolkits()")) << "the log reached the output\n"
                                                                  << run.explain();

    QStringList assertions;
    for (const QString &line : run.output().split(QLatin1Char('\n')))
      if (line.contains("ASSERT:"))
        assertions << line;
    EXPECT_TRUE(assertions.isEmpty()) << assertions.join(QLatin1Char('\n')).toStdString();
  }
}

// Three robots, the last of which serves its pose and map only and has no
// link monitoring of its own. The operator clicks each robot's row in turn,
// twice round: the status bar's link indicator follows every click, greyed
// for the map-only robot and green again for each monitored one after it,
// as the robot's own row shows it.
TEST(ProgramTest, TheStatusBarsLinkIndicatorShowsEachRobotMadeCurrentAfterAMapOnlyOne)
{
  constexpr int COUNT = 3;
  constexpr int MAP_ONLY = COUNT - 1;
  ClientProgramRun run(ClientProgramRun::builtPaths());
  run.setServerOptions({QStringLiteral("--full"), QStringLiteral("--plain-from"), QString::number(MAP_ONLY)});
  ASSERT_TRUE(run.startServers(COUNT, "operator", "secret"));
  run.setScript("commlink:operator:secret");
  run.setTypedServers(run.allServersText());
  run.setEnvironment("TOLVANE_DRIVER_ROBOTS", QString::number(COUNT));
  run.setEnvironment("TOLVANE_DRIVER_ICONS", QStringLiteral(TOLVANE_ICON_DIR));

  ASSERT_EQ(run.run({}), 0) << run.explain();

  QStringList links;
  for (const QString &line : run.report())
    if (line.startsWith("link: "))
      links << line.mid(6);
  ASSERT_EQ(links.size(), 2 * COUNT) << run.explain();
  QStringList monitoredAfterMapOnly;
  bool isMapOnlySeen = false;
  for (const QString &link : links)
  {
    SCOPED_TRACE(link.toStdString());
    const QString robot = link.section(QLatin1Char(' '), 0, 0);
    const QString shown = link.section(QLatin1String(" | "), 0, 0).section(QLatin1Char(' '), 1);
    if (run.serverIndex(robot) == MAP_ONLY)
    {
      isMapOnlySeen = true;
      EXPECT_TRUE(shown.startsWith("disabled ")) << run.explain();
      continue;
    }
    EXPECT_GE(run.serverIndex(robot), 0) << run.explain();
    EXPECT_EQ(shown.toStdString(), "enabled good") << run.explain();
    if (isMapOnlySeen && !monitoredAfterMapOnly.contains(robot))
      monitoredAfterMapOnly << robot;
  }
  EXPECT_EQ(monitoredAfterMapOnly.size(), COUNT - 1) << "each monitored robot made current after the map-only one\n"
                                                     << run.explain();
}

namespace {
/// The operator's Escape at the splash while robots connect: the pass is
/// cancelled, the prompt comes back and the program keeps running; one more
/// Escape at the prompt then quits with status 0. The run's report has the
/// prompt and that Escape, and no main window.
void expectEscapeBringsThePromptBack(ClientProgramRun &run)
{
  ASSERT_EQ(run.run({}), 0) << run.explain();
  ASSERT_FALSE(run.reportValue("escape: ").isNull()) << run.explain();
  EXPECT_TRUE(run.reportValue("window: ").isNull()) << "the main window opened\n" << run.explain();
  EXPECT_EQ(run.reportValue("prompt: "),
            "Please enter your user and robot information, and then press Connect.")
      << "the program ended before the prompt came back\n"
      << run.explain();
  EXPECT_FALSE(run.reportValue("escape at prompt").isNull()) << run.explain();
}
} // namespace

// Escape while a robot is connected but still waits for its data (a large
// map, a slow link): the robot alone, or the last of three whose others are
// in. Escape cancels the pass at that stage too: no main window opens on the
// robot, the prompt comes back.
TEST(ProgramTest, EscapeWhileARobotWaitsForItsDataCancelsThePass)
{
  struct Case
  {
    int count;
    const char *escapeAt;
    int escapeMs; // the quick robots are in by then
  };
  for (const Case &c : {Case{1, "waiting for data", 0}, Case{3, "", 2000}})
  {
    SCOPED_TRACE(c.count);
    ClientProgramRun run(ClientProgramRun::builtPaths());
    // Only the last robot is slow to send its data.
    run.setServerOptions({QStringLiteral("--data-delay"), QStringLiteral("8000"), QStringLiteral("--delay-from"),
                          QString::number(c.count - 1)});
    ASSERT_TRUE(run.startServers(c.count, "operator", "secret"));
    run.setScript("escape:operator:secret");
    run.setTypedServers(run.allServersText());
    run.setEnvironment("TOLVANE_DRIVER_ESCAPE_AT", QString::fromLatin1(c.escapeAt));
    run.setEnvironment("TOLVANE_DRIVER_ESCAPE_MS", QString::number(c.escapeMs));

    expectEscapeBringsThePromptBack(run);
  }
}

// Escape tapped twice (presses 40 ms apart) or held down (the keyboard's
// repeats, marked or unmarked) while one or three robots are on their way
// in: the keys after the first may arrive once the prompt is back, and none
// of them quits.
TEST(ProgramTest, EscapeTappedTwiceOrHeldWhileConnectingNeverQuits)
{
  for (const char *keys : {"double", "held", "held-unmarked"})
  {
    for (const int count : {1, 3})
    {
      SCOPED_TRACE(std::string(keys) + " " + std::to_string(count));
      ClientProgramRun run(ClientProgramRun::builtPaths());
      run.setServerOptions({QStringLiteral("--login-delay"), QStringLiteral("3000")});
      ASSERT_TRUE(run.startServers(count, "operator", "secret"));
      run.setScript("escape:operator:secret");
      run.setTypedServers(run.allServersText());
      run.setEnvironment("TOLVANE_DRIVER_ESCAPE", QString::fromLatin1(keys));

      expectEscapeBringsThePromptBack(run);
    }
  }
}

// Three robots, of which one turns the operator's login away: first, in the
// middle or last. The window opens on the other two. The refusal, which
// names the robot, is not painted over on the splash by the other robots'
// texts that follow it within milliseconds, for a second or until the
// window shows; the window shows it in its status bar as it opens, and
// still a second later, its own first texts notwithstanding.
TEST(ProgramTest, ARefusedLoginStaysReadableOnTheSplashAndInTheWindowWhereverTheRobotStands)
{
  for (const int refusing : {0, 1, 2})
  {
    SCOPED_TRACE(refusing);
    ClientProgramRun run(ClientProgramRun::builtPaths());
    run.setServerOptions({QStringLiteral("--map"), QStringLiteral("--refuse"), QString::number(refusing)});
    ASSERT_TRUE(run.startServers(3, "operator", "secret"));
    run.setScript("refusal:operator:secret");
    run.setTypedServers(run.allServersText());
    run.setEnvironment(QStringLiteral("TOLVANE_DRIVER_SCREENSHOT"),
                       QStringLiteral(TOLVANE_SCREENSHOT_DIR "/refused-login-%1.png").arg(refusing));

    ASSERT_EQ(run.run({}), 0) << run.explain();

    const QString refusal = QStringLiteral("Invalid user/password for %1").arg(run.serverText(refusing));
    const std::string expected = refusal.toStdString();
    EXPECT_EQ(run.reportValue("refused: ").section(QLatin1Char(' '), 1).toStdString(), expected) << run.explain();
    EXPECT_TRUE(run.reportValue("splash after refusal: ").isNull()) << run.explain();
    EXPECT_EQ(run.reportValue("splash then: ").toStdString(), expected) << run.explain();
    EXPECT_EQ(run.reportValue("robots: "), QStringLiteral("2")) << run.explain();
    EXPECT_EQ(run.reportValue("status bar: ").toStdString(), expected) << run.explain();
    EXPECT_EQ(run.reportValue("status bar after 1 s: ").toStdString(), expected) << run.explain();
    EXPECT_TRUE(run.stopServers().contains(QStringLiteral("login %1 rejected operator").arg(refusing)));
  }
}

namespace {
/// The commands one server's robot received, in order, from the command
/// log of the server program: each its name and its values ("ratioDrive
/// 100 0 50 0").
QStringList commandsOf(const QString &logPath, int serverIndex)
{
  QStringList commands;
  QFile file(logPath);
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
    return commands;
  for (const QString &line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
  {
    const QStringList fields = line.split(QLatin1Char(' '));
    if (fields.size() >= 3 && fields.at(1).toInt() == serverIndex)
      commands << fields.mid(2).join(QLatin1Char(' '));
  }
  return commands;
}

/// The program on one robot, the palette's arrow held while the operator
/// leaves it the way the scripted operator is told (TOLVANE_DRIVER_QUIT).
void expectStopBeforeGoodbyeLeaving(const char *way)
{
  ClientProgramRun run(ClientProgramRun::builtPaths());
  const QString commandLog = run.root() + QStringLiteral("/commands.log");
  run.setServerOptions({QStringLiteral("--full"), QStringLiteral("--log-commands"), commandLog});
  ASSERT_TRUE(run.startServers(1, "operator", "secret"));
  run.setScript("quitdriving:operator:secret");
  run.setEnvironment("TOLVANE_DRIVER_QUIT", QString::fromLatin1(way));
  // The log on the program's output, Qt's messages (and so the checks) in
  // it.
  const QString settingsPath = run.settingsFile("tolvane.org");
  QDir().mkpath(QFileInfo(settingsPath).absolutePath());
  {
    QFile settings(settingsPath);
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly | QIODevice::Text));
    settings.write("[Logging]\ntype=StdOut\nlevel=Verbose\nisIncludeGui=true\n");
  }

  ASSERT_EQ(run.run({run.serverText(0)}), 0) << run.explain();
  run.stopServers();

  ASSERT_EQ(run.reportValue("held: "), "Drive robot forward (Up arrow key)") << run.explain();
  EXPECT_EQ(run.reportValue("quit: "), QString::fromLatin1(way)) << run.explain();
  EXPECT_TRUE(run.reportValue("released: ").endsWith("window closed")) << run.explain();
  const QStringList commands = commandsOf(commandLog, 0);
  const int firstDrive = commands.indexOf("ratioDrive 100 0 50 0");
  ASSERT_GE(firstDrive, 0) << commands.join('|').toStdString();
  // The drives of the hold, then the stop; after it nothing drives, up to
  // the goodbye and beyond.
  int stop = -1;
  for (int i = firstDrive; i < commands.size() && stop < 0; ++i)
    if (commands.at(i).startsWith("ratioDrive") && commands.at(i) != "ratioDrive 100 0 50 0")
      stop = i;
  ASSERT_GE(stop, 0) << "no stop before the goodbye: " << commands.join('|').toStdString();
  EXPECT_EQ(commands.at(stop), "ratioDrive 0 0 0 0") << commands.join('|').toStdString();
  // The client's goodbye (command 1, which the server lists under no
  // name) comes after the stop.
  EXPECT_GT(commands.indexOf("1", stop), stop) << commands.join('|').toStdString();
  EXPECT_EQ(commands.indexOf(QRegularExpression("ratioDrive .*"), stop + 1), -1) << commands.join('|').toStdString();
  QStringList assertions;
  for (const QString &line : run.output().split(QLatin1Char('\n')))
    if (line.contains("ASSERT:"))
      assertions << line;
  EXPECT_TRUE(assertions.isEmpty()) << assertions.join(QLatin1Char('\n')).toStdString();
}
} // namespace

// The operator holds the drive palette's forward arrow down with the mouse
// and leaves the program meanwhile: Robot > Quit from the keyboard, or the
// window system's close. Either way the robot gets its stop before the
// program says goodbye, and nothing after it; the mouse coming up later,
// the window gone, sends nothing and trips none of the program's checks.
TEST(ProgramTest, LeavingTheProgramWhileAPaletteArrowIsHeldStopsTheRobotFirst)
{
  struct Case
  {
    const char *what;
    const char *way;
  };
  for (const Case &c : {Case{"Robot > Quit from the keyboard", "menu"}, Case{"the window system's close", "close"}})
  {
    SCOPED_TRACE(c.what);
    expectStopBeforeGoodbyeLeaving(c.way);
  }
}

namespace {
/// Three robots; while the splash still connects them, one loses its link:
/// after it came in while the splash waits for another, while it waits for
/// its own data, or while it is still being let in (its login waiting for
/// the answer).
struct LostAtStartup
{
  const char *what;
  int lost;
  int delayFrom;        // the robots from this one on are held: for their data, or for their login's answer
  const char *loseWhen; // the lost robot's state when its link breaks: "in", "waiting" (for its data) or "login"
  const char *lostText; // what names the lost robot (%1: its server)
};
const LostAtStartup LOST_AT_STARTUP[] = {
    {"lost after it came in", 0, 2, "in", "Robot %1 disconnected after an error."},
    {"lost while waiting for its data", 2, 1, "waiting", "Robot %1 disconnected after an error."},
    {"lost while it is being let in", 2, 2, "login", "The connection to %1 was lost."},
};
/// The held robots' data waits that long: far past the loss being named.
const char *const LOST_AT_STARTUP_DATA_DELAY_MS = "8000";
/// A held login is answered that late: past the loss, which comes as soon as
/// the login has arrived, and well within the time a reconnect may take.
const char *const LOST_AT_STARTUP_LOGIN_DELAY_MS = "4000";

bool isLoginMoment(const LostAtStartup &c)
{
  return qstrcmp(c.loseWhen, "login") == 0;
}

/// Runs the program against three scripted robots of which one is lost as
/// the case says, the operator watching the splash's status line and the
/// window's status bar ("refusal" script with the robot's text), with the
/// log on the program's output (Qt's messages, and so the checks, in it).
/// With isAlwaysReconnect the operator chose to always reconnect a robot
/// lost; the window then stays until it lists three robots (or 20 s on),
/// else for robotsLaterMs. The servers log what they receive into
/// commandLog.
void runWithARobotLostAtStartup(ClientProgramRun &run, const LostAtStartup &c, const char *password,
                                bool isAlwaysReconnect, const QString &commandLog, int robotsLaterMs)
{
  run.setServerOptions({isLoginMoment(c) ? QStringLiteral("--login-delay") : QStringLiteral("--data-delay"),
                        QString::fromLatin1(isLoginMoment(c) ? LOST_AT_STARTUP_LOGIN_DELAY_MS
                                                             : LOST_AT_STARTUP_DATA_DELAY_MS),
                        QStringLiteral("--delay-from"), QString::number(c.delayFrom), QStringLiteral("--log-commands"),
                        commandLog});
  if (*password != '\0')
    ASSERT_TRUE(run.startServers(3, "operator", password));
  else
    ASSERT_TRUE(run.startServers(3));
  run.setScript(QStringLiteral("refusal:operator:%1").arg(QString::fromLatin1(password)));
  run.setTypedServers(run.allServersText());
  run.setEnvironment(QStringLiteral("TOLVANE_DRIVER_REFUSAL"),
                     QString::fromLatin1(c.lostText).arg(run.serverText(c.lost)));
  run.setEnvironment(QStringLiteral("TOLVANE_DRIVER_PAINTS"), QStringLiteral("1"));
  run.setEnvironment(QStringLiteral("TOLVANE_DRIVER_ROBOTS_LATER"), QStringLiteral("3"));
  run.setEnvironment(QStringLiteral("TOLVANE_DRIVER_ROBOTS_LATER_MS"),
                     QString::number(isAlwaysReconnect ? 20000 : robotsLaterMs));
  const int lost = c.lost;
  if (isLoginMoment(c))
  {
    // Its server has the login (logged as it arrives) and holds the answer.
    run.whenTrue([commandLog, lost] { return commandsOf(commandLog, lost).contains(QStringLiteral("2")); },
                 [&run, lost] { EXPECT_TRUE(run.loseClient(lost)); });
  }
  else
  {
    run.setEnvironment(QStringLiteral("TOLVANE_DRIVER_WATCH_ROBOTS"), run.serverText(c.lost));
    run.whenReported(QStringLiteral("%1: %2").arg(QString::fromLatin1(c.loseWhen), run.serverText(c.lost)),
                     [&run, lost] { EXPECT_TRUE(run.loseClient(lost)); });
  }
  const QString settingsPath = run.settingsFile("tolvane.org");
  QDir().mkpath(QFileInfo(settingsPath).absolutePath());
  {
    QFile settings(settingsPath);
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly | QIODevice::Text));
    settings.write("[Logging]\ntype=StdOut\nlevel=Verbose\nisIncludeGui=true\n");
    // "Always attempt to reconnect" ticked in a lost-connection box
    // answered Re-Connect: the box is not shown again.
    if (isAlwaysReconnect)
      settings.write("[Messages]\nlostRobotConn=false\n");
  }

  ASSERT_EQ(run.run({}, 90000), 0) << run.explain();
}

QStringList assertionsIn(const QString &output)
{
  QStringList assertions;
  for (const QString &line : output.split(QLatin1Char('\n')))
    if (line.contains("ASSERT:"))
      assertions << line;
  return assertions;
}
} // namespace

// Three robots; one loses its link while the splash still connects them:
// after it came in while the splash waits for another's data, while it waits
// for its own data, or while it is still being let in (its login not yet
// answered). The splash names it and why, and nothing paints over that for a
// second or until the window shows; the window that opens with the other two
// names it in its status bar, as it opens and a second later; and none of
// the program's checks trips over the robot that went.
TEST(ProgramTest, ARobotLostWhileTheSplashConnectsTheOthersIsNamedOnTheSplashAndInTheWindow)
{
  for (const LostAtStartup &c : LOST_AT_STARTUP)
  {
    SCOPED_TRACE(c.what);
    ClientProgramRun run(ClientProgramRun::builtPaths());
    const QString commandLog = run.root() + QStringLiteral("/commands.log");
    runWithARobotLostAtStartup(run, c, "secret", false, commandLog, 0);
    if (::testing::Test::HasFatalFailure())
      return;

    const std::string expected = QString::fromLatin1(c.lostText).arg(run.serverText(c.lost)).toStdString();
    EXPECT_EQ(run.reportValue("refused: ").section(QLatin1Char(' '), 1).toStdString(), expected) << run.explain();
    EXPECT_TRUE(run.reportValue("splash after refusal: ").isNull()) << run.explain();
    EXPECT_EQ(run.reportValue("splash then: ").toStdString(), expected) << run.explain();
    EXPECT_EQ(run.reportValue("robots: "), QStringLiteral("2")) << run.explain();
    EXPECT_EQ(run.reportValue("status bar: ").toStdString(), expected) << run.explain();
    EXPECT_EQ(run.reportValue("status bar after 1 s: ").toStdString(), expected) << run.explain();
    const QStringList assertions = assertionsIn(run.output());
    EXPECT_TRUE(assertions.isEmpty()) << assertions.join(QLatin1Char('\n')).toStdString();
  }
}

// A robot lost while the splash still connects the others comes back once
// the window is up when the operator chose to always reconnect a robot lost
// (its server is logged in to again, and the robot list shows it), as a
// robot lost later does; without that choice it stays gone, named in the
// status bar.
TEST(ProgramTest, ARobotLostWhileTheSplashConnectsTheOthersComesBackOnlyWhenTheOperatorAlwaysReconnects)
{
  for (const LostAtStartup &c : LOST_AT_STARTUP)
  {
    for (const bool isAlwaysReconnect : {true, false})
    {
      SCOPED_TRACE(std::string(c.what) + (isAlwaysReconnect ? ", always reconnect" : ", ask"));
      ClientProgramRun run(ClientProgramRun::builtPaths());
      const QString commandLog = run.root() + QStringLiteral("/commands.log");
      // Without the choice the window stays 4 s more: long past the few
      // hundred milliseconds a reconnect takes.
      runWithARobotLostAtStartup(run, c, "", isAlwaysReconnect, commandLog, 4000);
      if (::testing::Test::HasFatalFailure())
        return;
      run.stopServers();

      const QString lostServer = run.serverText(c.lost);
      EXPECT_EQ(run.reportValue("refused: ").section(QLatin1Char(' '), 1),
                QString::fromLatin1(c.lostText).arg(lostServer))
          << run.explain();
      EXPECT_EQ(run.reportValue("robots: "), QStringLiteral("2")) << run.explain();
      QStringList listed{run.serverText(0), run.serverText(1), run.serverText(2)};
      if (!isAlwaysReconnect)
        listed.removeAll(lostServer);
      listed.sort();
      EXPECT_EQ(run.reportValue("robots later: ").toStdString(), listed.join(QLatin1Char(' ')).toStdString())
          << run.explain();
      const int logins = commandsOf(commandLog, c.lost).count(QStringLiteral("2"));
      EXPECT_EQ(logins, isAlwaysReconnect ? 2 : 1) << commandsOf(commandLog, c.lost).join('|').toStdString();
      const QStringList assertions = assertionsIn(run.output());
      EXPECT_TRUE(assertions.isEmpty()) << assertions.join(QLatin1Char('\n')).toStdString();
    }
  }
}

// Whichever way the operator leaves the program, every thread it started
// has ended when main ends, before the program's static objects go: a
// thread that ran on (the connect of a robot whose login answer was still
// to come when the connecting was cancelled, say) found the thread registry
// and the log gone, and failed. Each way out runs against robots that
// connect, and the program ends with status 0, no sanitizer report, and no
// thread of its own left once main has returned.
TEST(ProgramTest, NoThreadOutlivesMainWhicheverWayTheProgramIsLeft)
{
  struct Way
  {
    const char *what;
    const char *script;
    QStringList serverOptions;
    QMap<QString, QString> environment;
  };
  // Logins answered well after the operator has left, cancelling the
  // connecting 1.3 s in: the robots' connects are still waiting then.
  const QStringList slowLogins{QStringLiteral("--map"), QStringLiteral("--full"), QStringLiteral("--login-delay"),
                               QStringLiteral("6000")};
  const Way ways[] = {
      {"Escape while connecting, then Escape at the prompt", "escape:operator:secret", slowLogins,
       {{QStringLiteral("TOLVANE_DRIVER_ESCAPE_MS"), QStringLiteral("1300")}}},
      {"the splash closed while connecting", "closesplash:operator:secret", slowLogins,
       {{QStringLiteral("TOLVANE_DRIVER_CLOSE_MS"), QStringLiteral("1300")}}},
      {"Quit at the splash", "quit", {}, {}},
      {"the main window closed", "login:operator:secret", {QStringLiteral("--map"), QStringLiteral("--full")}, {}},
      {"Quit in a lost robot's box", "lostquit:operator:secret", {}, {{QStringLiteral("TOLVANE_DRIVER_LOST_BOXES"), QStringLiteral("2")}}},
  };
  for (const Way &way : ways)
  {
    SCOPED_TRACE(way.what);
    ClientProgramRun run(ClientProgramRun::builtPaths());
    run.setServerOptions(way.serverOptions);
    ASSERT_TRUE(run.startServers(2, "operator", "secret"));
    run.setScript(QString::fromLatin1(way.script));
    run.setTypedServers(run.allServersText());
    for (auto it = way.environment.constBegin(); it != way.environment.constEnd(); ++it)
      run.setEnvironment(it.key(), it.value());
    if (QString::fromLatin1(way.script).startsWith(QLatin1String("lostquit")))
      run.whenReported("window: ", [&run] { run.stopServers(); });

    EXPECT_EQ(run.run({}, 60000), 0) << run.explain();

    // Qt's own image thread pool may keep an idle thread until its statics
    // go (the splash's pictures are drawn through it); nothing else stays.
    ASSERT_FALSE(run.reportValue("threads at exit: ").isNull()) << run.explain();
    QStringList others;
    for (const QString &line : run.report())
      if (line.startsWith(QLatin1String("thread at exit: ")) && !line.endsWith(QLatin1String(" Thread (pooled)")))
        others << line;
    EXPECT_TRUE(others.isEmpty()) << others.join(QLatin1Char('\n')).toStdString() << "\n" << run.explain();
  }
}

// The operator presses Connect on a server that takes the connection and
// never answers, cancels with Escape, and leaves at the prompt with
// Escape, Quit or the window system's close. Leaving gives up the attempt
// under way rather than waiting for it: the splash goes at once and the
// program ends well before the attempt's own time-out, also when there is
// none at all.
TEST(ProgramTest, LeavingAfterACancelledConnectEndsWithoutWaitingForTheAttempt)
{
  struct Case
  {
    const char *leave;
    int connectTimeoutSec; // 0: the attempt never times out by itself
  };
  for (const Case &c : {Case{"escape", 0}, Case{"quit", 0}, Case{"close", 0}, Case{"escape", 60}})
  {
    SCOPED_TRACE(std::string(c.leave) + ", connect time-out " + std::to_string(c.connectTimeoutSec) + " s");
    ClientProgramRun run(ClientProgramRun::builtPaths());
    LoopbackListener silent;
    ASSERT_NE(silent.port(), 0);
    run.setScript("escape:operator:secret");
    run.setTypedServers(QStringLiteral("127.0.0.1:%1").arg(silent.port()));
    run.setEnvironment("TOLVANE_DRIVER_ESCAPE_MS", "500");
    run.setEnvironment("TOLVANE_DRIVER_LEAVE", QString::fromLatin1(c.leave));
    const QString settingsPath = run.settingsFile("tolvane.org");
    QDir().mkpath(QFileInfo(settingsPath).absolutePath());
    {
      QFile settings(settingsPath);
      ASSERT_TRUE(settings.open(QIODevice::WriteOnly | QIODevice::Text));
      settings.write(QStringLiteral("[Client]\nconnectTimeout=%1\n").arg(c.connectTimeoutSec).toLatin1());
    }
    QElapsedTimer sinceLeaving;
    run.onReport(QStringLiteral("%1 at prompt").arg(QString::fromLatin1(c.leave)),
                 [&sinceLeaving](const QString &) { sinceLeaving.start(); });

    ASSERT_EQ(run.run({}, 60000), 0) << run.explain();

    ASSERT_TRUE(sinceLeaving.isValid()) << run.explain();
    const qint64 leftMs = sinceLeaving.elapsed();
    EXPECT_TRUE(silent.hasConnection()) << "the attempt was under way";
    EXPECT_TRUE(run.reportValue("window: ").isNull()) << run.explain();
    EXPECT_EQ(run.reportValue("splash after leaving: "), QStringLiteral("hidden")) << run.explain();
    // A generous bound, for a loaded machine: leaving took a second or two
    // once the attempt was given up, where waiting for it took the rest of
    // its time-out, or for ever.
    EXPECT_LT(leftMs, 15000) << run.explain();
  }
}
