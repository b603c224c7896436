#ifndef TOLVANE_TESTS_CLIENTPROGRAMRUN_H
#define TOLVANE_TESTS_CLIENTPROGRAMRUN_H

#include "TempDir.h"

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <string>

/// The built client run as a process of its own, headless, with a settings
/// folder and working folder of its own, played by the scripted operator
/// that is preloaded into it; and the scripted robot server program to run
/// it against.
///
///   ClientProgramRun run(paths);
///   run.startServers(1, "operator", "secret");
///   run.setScript("login:operator:secret");
///   EXPECT_EQ(run.run({run.serverText(0)}), 0);
///   EXPECT_TRUE(run.reportHas("window: "));
///
/// By default the program runs on the offscreen platform; setDisplay() puts
/// it on an X display (see XvfbDisplay) instead.
///
/// Every wait has a deadline; a program still running then is killed and
/// counts as failed (-1).
class ClientProgramRun
{
public:
  struct Paths
  {
    QString program; ///< the client
    QString driver;  ///< the scripted operator, a module to preload
    QString server;  ///< the scripted robot server program
  };

#if defined(TOLVANE_PROGRAM_PATH) && defined(TOLVANE_STARTUP_DRIVER_PATH) && defined(TOLVANE_ROBOT_SERVER_PATH)
  /// The paths of the built program, operator and server, for a source the
  /// build gives them to as compile definitions.
  static Paths builtPaths()
  {
    return {QStringLiteral(TOLVANE_PROGRAM_PATH), QStringLiteral(TOLVANE_STARTUP_DRIVER_PATH),
            QStringLiteral(TOLVANE_ROBOT_SERVER_PATH)};
  }
#endif

  explicit ClientProgramRun(const Paths &paths) : myPaths(paths), myRoot("client-run")
  {
    const QString root = QString::fromStdString(myRoot.path());
    for (const char *dir : {"/config", "/home", "/runtime", "/work"})
      QDir().mkpath(root + QLatin1String(dir));
    QFile::setPermissions(root + "/runtime", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  }
  ~ClientProgramRun() { stopServers(); }

  ClientProgramRun(const ClientProgramRun &) = delete;
  ClientProgramRun &operator=(const ClientProgramRun &) = delete;

  /// The run's own folder: settings under "config" (unless they are kept in
  /// memory), the working folder "work".
  QString root() const { return QString::fromStdString(myRoot.path()); }

  /// Keeps the program's settings folder on the memory file system, where
  /// the machine has one, rather than under root(): the program flushes its
  /// settings file to the disk on its GUI thread whenever it saves them (the
  /// login as Connect is pressed, for one), which a busy disk stretches to a
  /// second, so a test that times that thread for something else keeps the
  /// disk out of it. Before the first run; false (the folder left where it
  /// was) without a memory file system.
  bool keepSettingsInMemory()
  {
    auto folder = std::make_unique<TempDir>("client-run-config", "/dev/shm");
    if (!folder->ok())
      return false;
    myMemoryConfig = std::move(folder);
    return true;
  }

  /// Starts count scripted robot servers (one program) that accept only the
  /// user and password when a user is given; false when they do not come up.
  bool startServers(int count, const QString &user = QString(), const QString &password = QString())
  {
    stopServers();
    myPorts.clear();
    myServerLines.clear();
    QStringList arguments{QStringLiteral("--count"), QString::number(count)};
    if (!user.isEmpty())
      arguments << QStringLiteral("--user") << user << QStringLiteral("--password") << password;
    arguments << myServerOptions;
    myServer = std::make_unique<QProcess>();
    myServer->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    myServer->start(myPaths.server, arguments);
    if (!myServer->waitForStarted(10000))
      return false;
    QElapsedTimer clock;
    clock.start();
    QByteArray pending;
    while (clock.elapsed() < 20000)
    {
      if (!myServer->canReadLine() && !myServer->waitForReadyRead(500))
      {
        if (myServer->state() != QProcess::Running)
          return false;
        continue;
      }
      while (myServer->canReadLine())
      {
        const QString line = QString::fromUtf8(myServer->readLine()).trimmed();
        if (line.startsWith(QLatin1String("port ")))
          myPorts << line.mid(5).toInt();
        else if (line == QLatin1String("ready"))
          return myPorts.size() == count;
      }
    }
    return false;
  }

  /// Ends the servers; their closing lines ("login <n> accepted <user>").
  QStringList stopServers()
  {
    if (myServer == nullptr)
      return myServerLines;
    myServer->closeWriteChannel();
    const bool isFinished = myServer->waitForFinished(15000);
    if (!isFinished)
      myServer->kill();
    myServer->waitForFinished(5000);
    myServerExitCode = isFinished && myServer->exitStatus() == QProcess::NormalExit ? myServer->exitCode() : -1;
    for (const QByteArray &line : myServer->readAll().split('\n'))
      if (!line.trimmed().isEmpty())
        myServerLines << QString::fromUtf8(line.trimmed());
    myServer.reset();
    return myServerLines;
  }

  /// The exit code of the server program last stopped; -1 when it crashed
  /// (a sanitizer's report at its exit aborts it) or had to be killed.
  int serverExitCode() const { return myServerExitCode; }

  /// Closes server index's connection to its client, as a link that
  /// breaks; false without servers.
  bool loseClient(int index)
  {
    if (myServer == nullptr)
      return false;
    myServer->write(QByteArray("lose ") + QByteArray::number(index) + '\n');
    return myServer->waitForBytesWritten(5000);
  }
  /// The index of the server at "127.0.0.1:<port>"; -1 for none.
  int serverIndex(const QString &serverText) const
  {
    for (int i = 0; i < myPorts.size(); ++i)
      if (serverText == this->serverText(i))
        return i;
    return -1;
  }

  int port(int index) const { return myPorts.value(index); }
  /// "127.0.0.1:<port>" of the server.
  QString serverText(int index) const { return QStringLiteral("127.0.0.1:%1").arg(port(index)); }
  /// Every server, comma-separated, as the splash takes several.
  QString allServersText() const
  {
    QStringList texts;
    for (int i = 0; i < myPorts.size(); ++i)
      texts << serverText(i);
    return texts.join(QLatin1Char(','));
  }

  /// Further options of the server program for the next startServers(),
  /// such as "--map" and "--move".
  void setServerOptions(const QStringList &options) { myServerOptions = options; }

  /// The X display (":N") the program runs on; empty: the offscreen
  /// platform.
  void setDisplay(const QString &display) { myDisplay = display; }
  /// A variable of the program's environment, such as a driver setting.
  void setEnvironment(const QString &name, const QString &value) { myEnvironment.insert(name, value); }

  /// Runs the action once, from inside the next run(), as soon as the
  /// operator's report has a line that starts with the prefix: the world
  /// around the program changing at a point of the operator's script (a
  /// server dying once the window shows).
  void whenReported(const QString &prefix, const std::function<void()> &action)
  {
    auto isDone = std::make_shared<bool>(false);
    onReport(prefix, [isDone, action](const QString &) {
      if (*isDone)
        return;
      *isDone = true;
      action();
    });
  }

  /// Called while the program runs, once for each report line that starts
  /// with the prefix, with the rest of the line: the test's part in a
  /// script (such as breaking a robot's link when the operator asks).
  void onReport(const QString &prefix, std::function<void(const QString &)> handler)
  {
    myReportHandlers.append({prefix, std::move(handler)});
  }

  /// Runs the action once, from inside the next run(), as soon as the
  /// condition holds (asked every few milliseconds while the program runs):
  /// the world changing at a point only the test sees, such as a server
  /// having received what the program sent.
  void whenTrue(const std::function<bool()> &condition, const std::function<void()> &action)
  {
    myConditionHandlers.append({condition, action});
  }

  /// What the scripted operator does (see the driver's header comment).
  void setScript(const QString &script) { myScript = script; }
  /// Servers the operator types into the splash; empty: the splash's own.
  void setTypedServers(const QString &servers) { myTypedServers = servers; }
  /// A native settings file of the program, written before the run.
  QString settingsFile(const QString &domain, const QString &appName = QStringLiteral("Tolvane")) const
  {
    return configFolder() + "/" + domain + "/" + appName + ".conf";
  }

  /// Runs the program with the arguments until it ends; its exit code, or
  /// -1 when it crashed, had to be killed or a sanitizer reported (a report
  /// from a thread still running as main returned may not reach the exit
  /// status: main's exit can end the process while the report is written,
  /// and what was written is all there is to see). With windowShownMs, the
  /// milliseconds from the start of the process until the operator saw the
  /// main window are put there (-1 if never).
  int run(const QStringList &arguments, int timeoutMs = 90000, qint64 *windowShownMs = nullptr)
  {
    QFile::remove(reportPath());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (myDisplay.isEmpty())
    {
      environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    }
    else
    {
      environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
      environment.insert(QStringLiteral("DISPLAY"), myDisplay);
      // On X, Qt reaches the session bus through libdbus, which keeps an
      // allocation to the end: the leak check of a sanitized build passes
      // over it, and over nothing else.
      const QString suppressions = root() + "/x11-leaks.supp";
      QFile file(suppressions);
      if (file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        file.write("leak:libdbus-1.so\n");
      const QString leakOptions = environment.value(QStringLiteral("LSAN_OPTIONS"));
      environment.insert(QStringLiteral("LSAN_OPTIONS"),
                         (leakOptions.isEmpty() ? QString() : leakOptions + ":") + "suppressions=" + suppressions);
    }
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), configFolder());
    environment.insert(QStringLiteral("HOME"), root() + "/home");
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), root() + "/runtime");
    environment.insert(QStringLiteral("LD_PRELOAD"), myPaths.driver);
    environment.insert(QStringLiteral("TOLVANE_DRIVER_SCRIPT"), myScript);
    environment.insert(QStringLiteral("TOLVANE_DRIVER_REPORT"), reportPath());
    if (!myTypedServers.isEmpty())
      environment.insert(QStringLiteral("TOLVANE_DRIVER_SERVERS"), myTypedServers);
    for (auto it = myEnvironment.constBegin(); it != myEnvironment.constEnd(); ++it)
      environment.insert(it.key(), it.value());
    QProcess program;
    program.setProcessEnvironment(environment);
    program.setWorkingDirectory(root() + "/work");
    program.setProcessChannelMode(QProcess::MergedChannels);
    QElapsedTimer clock;
    clock.start();
    program.start(myPaths.program, arguments);
    if (!program.waitForStarted(10000))
      return -1;
    if (windowShownMs != nullptr)
      *windowShownMs = -1;
    const auto isWaitingForWindow = [windowShownMs] { return windowShownMs != nullptr && *windowShownMs < 0; };
    int handledLines = 0;
    QList<bool> isConditionDone(myConditionHandlers.size(), false);
    while ((isWaitingForWindow() || !myReportHandlers.isEmpty() || !myConditionHandlers.isEmpty()) &&
           clock.elapsed() < timeoutMs && program.state() != QProcess::NotRunning && !program.waitForFinished(10))
    {
      if (isWaitingForWindow() && !reportValue(QStringLiteral("window: ")).isNull())
        *windowShownMs = clock.elapsed();
      const QStringList lines = report();
      for (; handledLines < lines.size(); ++handledLines)
        for (const auto &handler : myReportHandlers)
          if (lines[handledLines].startsWith(handler.first))
            handler.second(lines[handledLines].mid(handler.first.size()));
      for (int i = 0; i < myConditionHandlers.size(); ++i)
      {
        if (!isConditionDone[i] && myConditionHandlers[i].first())
        {
          isConditionDone[i] = true;
          myConditionHandlers[i].second();
        }
      }
    }
    const bool isFinished = program.state() == QProcess::NotRunning ||
                            program.waitForFinished(qMax<qint64>(1, timeoutMs - clock.elapsed()));
    if (!isFinished)
    {
      program.kill();
      program.waitForFinished(5000);
    }
    myOutput = QString::fromLocal8Bit(program.readAll());
    if (!isFinished || program.exitStatus() != QProcess::NormalExit || hasSanitizerReport(myOutput))
      return -1;
    return program.exitCode();
  }

  /// Whether the output holds the start of a sanitizer's report.
  static bool hasSanitizerReport(const QString &output)
  {
    static const QRegularExpression report(
        QStringLiteral("==[0-9]+==ERROR: [A-Za-z]+Sanitizer|WARNING: ThreadSanitizer|: runtime error: "));
    return output.contains(report);
  }

  /// The operator's report of the last run, line by line.
  QStringList report() const
  {
    QFile file(reportPath());
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
      return QStringList();
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  }
  /// The first report line that starts with the prefix, without it; null
  /// when there is none.
  QString reportValue(const QString &prefix) const
  {
    for (const QString &line : report())
      if (line.startsWith(prefix))
        return line.mid(prefix.size());
    return QString();
  }
  /// What the program wrote to its standard output and error.
  QString output() const { return myOutput; }
  /// The operator's report and the tail of the output, for a failure message.
  std::string explain() const
  {
    return ("report:\n" + report().join(QLatin1Char('\n')) + "\noutput (tail):\n" + output().right(3000))
        .toStdString();
  }

private:
  QString reportPath() const { return root() + "/driver-report.txt"; }
  /// Where the program keeps its settings.
  QString configFolder() const
  {
    return myMemoryConfig != nullptr ? QString::fromStdString(myMemoryConfig->path()) : root() + "/config";
  }

  Paths myPaths;
  TempDir myRoot;
  std::unique_ptr<TempDir> myMemoryConfig;
  std::unique_ptr<QProcess> myServer;
  QList<int> myPorts;
  QStringList myServerLines;
  int myServerExitCode = -1;
  QStringList myServerOptions;
  QString myDisplay;
  QMap<QString, QString> myEnvironment;
  QString myScript;
  QString myTypedServers;
  QString myOutput;
  QList<QPair<QString, std::function<void(const QString &)>>> myReportHandlers;
  QList<QPair<std::function<bool()>, std::function<void()>>> myConditionHandlers;
};

#endif // TOLVANE_TESTS_CLIENTPROGRAMRUN_H
