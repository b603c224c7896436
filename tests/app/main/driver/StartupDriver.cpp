// A scripted operator for the built program. Preloaded into it
// (LD_PRELOAD), it adds itself to the application object as that is made,
// then plays the operator from a timer: it fills the splash's login fields
// and presses its buttons, and closes the main window once it shows. What it
// saw goes line by line into a report file that the test reads.
//
// Whatever the script, once the main window shows the report gives the
// rows of its robot list ("robots: <rows>", -1 without a list) and how long
// the GUI thread went without a turn of its event loop from the Connect
// press until then, measured with a timer of 10 ms: the longest such stall
// while the robots connect ("stall: <ms> after <status text>", the splash's
// status text when it began), the longest time within one that the thread
// was blocked, neither on a processor nor waiting for one ("blocked stall:
// <ms> after <status text>": what the program made it wait, whatever the
// load of the machine), and the last stall, which ends with the main window
// shown ("window stall: <ms> after <status text>").
//
// It knows the program by its widgets' class and object names, and reads the
// map view and the robot's map item through their virtual accessors: it is
// linked with nothing of the program and calls none of its functions
// directly, and the program itself carries nothing for it.
//
// TOLVANE_DRIVER_SCRIPT:
//   login:<user>:<password>      log in, report the main window, close it
//   wrongpass:<user>:<password>  log in, report the splash after the error,
//                                then quit at the splash
//   quit                         quit at the splash
//   watch:<user>:<password>      log in, report the main window, then the
//                                map of its map view once it is loaded
//                                ("map: <points> <minX> <minY> <maxX> <maxY>")
//                                and the robot's map item on it at every
//                                change ("robot: <x> <y> <th> <inView>"); after
//                                TOLVANE_DRIVER_POSES (5) poses, or 60 s
//                                ("robot: none"), save the screenshot and
//                                close the window
//   logfile:<user>:<password>   log in, open Tools, "Output Log Settings...",
//                                choose File output and press the file
//                                field's "..."; report the chooser that
//                                opens ("file chooser: <class> <caption>",
//                                or "file chooser: none" after 5 s), cancel
//                                it and close the window
//   palettes:<user>:<password>  log in; once the main window shows, report
//                                its floating palettes ("palette: <name>
//                                shown|hidden"); with TOLVANE_DRIVER_PRESS
//                                set, press the tool bar button of the
//                                action of that text and report them again
//                                ("palette after: ..."); then close the
//                                window
//   cancelreconnect:<user>:<password>
//                                log in, press Escape TOLVANE_DRIVER_CANCEL_MS
//                                (100) ms after Connect, and once the splash
//                                waits for Connect again ("cancelled: <ms>",
//                                from the Escape) log in again; report how
//                                long that second pass took until the main
//                                window showed ("second pass: <ms>") and the
//                                status text that stayed longest in it
//                                ("second pass longest: <ms> <status text>");
//                                a text that stays longer than 10 s is
//                                reported while it stays ("held: <ms>
//                                <status text>"). Then close the window
//   lostquit:<user>:<password>  log in; once the main window shows, wait
//                                for TOLVANE_DRIVER_LOST_BOXES (1) lost-
//                                connection boxes, stacked as the robots'
//                                servers die ("lost boxes: <n>"), and press
//                                Alt+Q on the top one ("quit: <its text>").
//                                A robot login dialog that shows after it
//                                is reported ("login dialog: <caption>")
//                                and Escape pressed on it
//   lostlogin:<user>:<password>  log in; once the main window shows all
//                                TOLVANE_DRIVER_LOGINS (1) robots, ask the
//                                test to break every robot's link ("lose
//                                all"), and answer each robot login dialog
//                                that offers a server not offered before
//                                ("login dialog: <n> <server> connect|
//                                cancel", n counted from 1): Cancel on the
//                                TOLVANE_DRIVER_CANCEL_LOGIN-th (0: none),
//                                the user and password and Connect on the
//                                others; where TOLVANE_DRIVER_MOVED is
//                                "<offered>=<typed>", the server typed
//                                replaces the one offered before Connect
//                                ("login typed: <typed> | <the dialog's
//                                line naming the entry it replaces>"). A
//                                lost-connection box is reported
//                                ("lost box: <text>") and answered OK. Once
//                                that many were answered and the robot list
//                                holds the others, or 30 s after the last
//                                step: "robots after: <names of the list's
//                                rows, sorted, space-separated>"; then the
//                                window closes
//   closesplash:<user>:<password>
//                                log in and close the splash as the window
//                                system does (its window's close, from the
//                                title bar or Alt+F4) once it shows a robot
//                                connecting, and TOLVANE_DRIVER_CLOSE_MS
//                                (500) ms after Connect at the earliest
//                                ("closed splash: <ms> after <status
//                                text>"); a main window that shows all the
//                                same is reported and closed
//   session:<user>:<password>   log in and use the window as an operator
//                                does: once its map is in, show every pane,
//                                change View > Units to metres ("units:
//                                <action text>"), open Map > Legend
//                                ("legend: shown|none"), make each robot of
//                                the robot list current from the last row up
//                                ("switched: <window title>"), send the
//                                custom command "dockNow" from the Custom
//                                Commands tool bar and answer the box that
//                                says it was not sent with OK ("unoffered
//                                command: <text>", or "... none" after 10
//                                s), open Tools > Robot Tools > Robot
//                                Configuration on the first robot of the list
//                                that offers it ("config editor: <title>", or
//                                "config editor: none"), make another robot
//                                current while it is open ("config switched:
//                                <title> | <status text>") and press its OK
//                                ("config after ok: hidden|shown"), ask the
//                                test to break the current
//                                robot's link ("lose: <server>"; with
//                                TOLVANE_DRIVER_LOSE=2, first the link of
//                                the robot the list would make current in
//                                its place, the one in the next row, else
//                                the one above, and once that robot's box
//                                shows the current one's), answer every
//                                lost-connection box with OK at once, the
//                                front one first, as Returns typed ahead
//                                reach them together ("lost box: <text>"
//                                each, or "lost box: none" when not all
//                                showed within 20 s), report the robot
//                                current then ("after loss: <window
//                                title>") and close the window
//   escape:<user>:<password>
//                                log in and press Escape once the splash's
//                                status text holds TOLVANE_DRIVER_ESCAPE_AT
//                                ("Connect" by default), and
//                                TOLVANE_DRIVER_ESCAPE_MS (0) ms after
//                                Connect at the earliest ("escape: <ms>
//                                after <status text>"), as a keyboard sends
//                                it (TOLVANE_DRIVER_ESCAPE): "tap" (one
//                                press and release, the default), "double"
//                                (two, their presses 40 ms apart) or "held"
//                                (down for 900 ms: the press, the repeats
//                                from 500 ms on, the release; "held-unmarked"
//                                the same with each repeat's release and
//                                press unmarked, the press a few ms after,
//                                as Qt passes them on a busy machine). Once the keys
//                                are done and the splash has waited for
//                                Connect again for 2 s (longer than a
//                                closed splash stays while its robots let
//                                go): "prompt: <status text>", and one more
//                                tap of Escape ("escape at prompt"), or, as
//                                TOLVANE_DRIVER_LEAVE says, a click on Quit
//                                ("quit at prompt") or the window system's
//                                close ("close at prompt"); then whether
//                                the splash is still on screen ("splash
//                                after leaving: shown|hidden"). A main
//                                window that shows is reported and closed
//   stay:<user>:<password>      log in and leave the keys and clicks to the
//                                window system (scripts/real-x-holds.sh
//                                sends them through XTest): the splash and
//                                then the main window are made the active
//                                window once each, as a window manager
//                                does; once the window shows, the drive
//                                palette is shown beside it and the screen
//                                points to click are reported ("target:
//                                row <n> <x> <y>" for each row of the robot
//                                list, "target: map <x> <y>", "target:
//                                palette <x> <y>", "target: paletteup <x>
//                                <y>" for its forward arrow, "target:
//                                stopall <x> <y>"), and the screen areas
//                                of the link indicators' icons ("area:
//                                rowlink <n> <x> <y> <width> <height>" in
//                                each row of the robot list), then
//                                "ready". The status bar's link icon,
//                                which moves as the indicators beside it
//                                show and hide, is reported at every
//                                change ("area: link <x> <y> <width>
//                                <height>", "area: link none" while it
//                                is hidden). Every change of the keyboard
//                                focus is reported
//                                ("focus: <time> <class> [<button text>]",
//                                the wall-clock time in seconds), and so
//                                is every dialog or box that shows or
//                                hides ("shown: <time> <class> <title> |
//                                <server field> | <its first text>",
//                                "hidden: <time> <class> <title>"), whose
//                                server field changes while it shows
//                                ("server: <time> <class> <server field>"),
//                                and every change of the robot list's rows
//                                ("list: <time> <rows> <robot names>").
//                                The window closes once a file named as
//                                the report with ".close" added exists
//   refusal:<user>:<password>  log in with one of the robots turning the
//                                login away; every text painted on the
//                                splash's status line is noted. The first
//                                refusal painted ("refused: <ms> <text>", a
//                                text starting "Invalid user/password for",
//                                ms from Connect), each other text painted
//                                over it within a second or before the main
//                                window shows ("splash after refusal: <ms>
//                                <text>", ms from the refusal), and the
//                                status line then ("splash then: <text>": as
//                                the window shows, or a second after the
//                                refusal when that is sooner). Once the
//                                window shows, its status bar's message
//                                ("status bar: <text>") and a second later
//                                ("status bar after 1 s: <text>"); then the
//                                screenshot is saved and the window closed.
//                                TOLVANE_DRIVER_REFUSAL: the start of the
//                                text watched for in place of "Invalid
//                                user/password for" (a robot lost, say).
//                                TOLVANE_DRIVER_PAINTS set: each text
//                                painted on the status line after another
//                                is reported ("painted: <text>").
//                                TOLVANE_DRIVER_ROBOTS_LATER=<n>: after
//                                that, the window stays until its robot
//                                list holds n rows, or
//                                TOLVANE_DRIVER_ROBOTS_LATER_MS (20000) ms
//                                on, and the rows' robots are reported
//                                ("robots later: <names, sorted, space-
//                                separated>") before it closes.
//                                TOLVANE_DRIVER_WATCH_ROBOTS=<servers,
//                                comma-separated>: while the splash shows,
//                                each of these robots is reported once
//                                connected and waiting for its data
//                                ("waiting: <server>") and once in,
//                                initialized and connected ("in: <server>")
//   quitdriving:<user>:<password>
//                                log in; once the main window shows, show
//                                the drive palette, press its forward arrow
//                                with the mouse ("held: <arrow's tool
//                                tip>", or "held: none") and keep it down;
//                                after 600 ms leave the program as
//                                TOLVANE_DRIVER_QUIT says: "menu" (the
//                                default) opens the Robot menu with Alt+R
//                                and presses Q in it, "close" closes the
//                                window as the window system does ("quit:
//                                <way>"). Once the window has closed, the
//                                mouse comes up over the arrow
//                                ("released: <arrow down or up before>")
//   commlink:<user>:<password>  log in; once the robot list holds
//                                TOLVANE_DRIVER_ROBOTS (1) rows and the link
//                                icon of every row with link monitoring is
//                                the good one (or 30 s on), click each row
//                                in turn, from the first to the last and
//                                then once more from the first, as the
//                                operator does. After each click, once the
//                                window shows the row's robot and the status
//                                bar's link indicator agrees with the row's
//                                (both enabled with the same icon, or both
//                                disabled), or 10 s on: "link: <robot>
//                                enabled|disabled <icon> | row
//                                enabled|disabled <icon>", the icon named
//                                after its file in the folder "comm" of
//                                TOLVANE_DRIVER_ICONS ("good", "unknown", ...;
//                                "other" when none is it). Then the window
//                                closes
// TOLVANE_DRIVER_SERVERS: when set, the servers typed into the splash
//   (a comma-separated list) in place of the one it shows.
// TOLVANE_DRIVER_SCREENSHOT: when set, the main window is saved there (PNG)
//   before the driver closes it ("screenshot: <path> <width>x<height>").
// TOLVANE_DRIVER_SHOW_ALL: when set, watch shows everything the window can
//   show before its picture: every pane, every tool bar and the floating
//   palettes, in a window of 1280 x 960. The report names each
//   ("pane: <class> <shown>", "toolbar: <name> <kind> <shown> <buttons>",
//   "indicator: <class>"); each palette is saved beside the screenshot as
//   <screenshot>-<palette name>.png.
// TOLVANE_DRIVER_WINDOW_SIZE: with TOLVANE_DRIVER_SHOW_ALL, the window is
//   resized to this size (<width>x<height>) once everything shows, before
//   its picture ("window size: <width>x<height>", the size it took).
// TOLVANE_DRIVER_STAY_SHOW: with stay, every pane and the tool bars of the
//   classes named (comma-separated) are shown, in a window of 1280 x 960,
//   before the points to click are reported. With stay the report also
//   gives, at every change, the values an operator sets ("state: <time>
//   <name>=<value>; ...": sliders, combo boxes' texts, item views' current
//   items), the active window ("active: <time> <class> <title>"), the
//   splash's status text ("splash status: <time> <text>") and the status
//   bar's messages ("status bar: <time> <text>"), and it does the requests
//   the harness writes, a line each, into a file named as the report with
//   ".do" added (StartupDriver::doRequests()).
// TOLVANE_DRIVER_REPORT: the report file.
// TOLVANE_DRIVER_JOYSTICK: when set, the first joystick device the program
//   opens ("/dev/input/js0") is this file in its place: a named pipe (FIFO)
//   that the harness writes the device's event records into (struct
//   js_event: time, value, type, number), so that a joystick is played from
//   outside the program.
//
// Whatever the script, the report ends with the threads the process still
// has once main has returned, before the program's static objects go (a
// thread that has just ended is given up to a second to leave the kernel's
// list): "threads at exit: <n>", this one included, and a line for each
// other one ("thread at exit: <id> <name>").
#include "HeldKey.h"
#include "LoopGapMeter.h"
#include "OvQRobotToolkit.h"
#include "OvQMapData.h"
#include "OvQMapRobot.h"
#include "OvQMapView.h"
#include "OvQRobotMapMgr.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMap>
#include <QPixmap>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionToolBar>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <functional>
#include <memory>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <cerrno>
#include <cstdarg>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

class StartupDriver : public QObject
{
public:
  StartupDriver(const QString &script, const QString &reportPath)
    : QObject(QCoreApplication::instance()), myReport(reportPath)
  {
    const QStringList parts = script.split(QLatin1Char(':'));
    myAction = parts.value(0);
    myUser = parts.value(1);
    myPassword = parts.value(2);
    myReport.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text);
    bool isNumber = false;
    const int poses = qEnvironmentVariableIntValue("TOLVANE_DRIVER_POSES", &isNumber);
    if (isNumber && poses > 0)
      myPosesWanted = poses;
    myScreenshotPath = qEnvironmentVariable("TOLVANE_DRIVER_SCREENSHOT");
    myIsShowAll = !qEnvironmentVariableIsEmpty("TOLVANE_DRIVER_SHOW_ALL");
    // The map item moves at the robot's pace (10 poses a second): look
    // more often than that while watching it.
    myTimer.setInterval(myAction == QLatin1String("watch") ? 20 : 50);
    connect(&myTimer, &QTimer::timeout, this, [this] { tick(); });
    myTimer.start();
    myStallTimer.setTimerType(Qt::PreciseTimer);
    myStallTimer.setInterval(STALL_TICK_MS);
    connect(&myStallTimer, &QTimer::timeout, this, [this] { stallTick(); });
    myKeyTimer.setSingleShot(true);
    myKeyTimer.setTimerType(Qt::PreciseTimer);
    connect(&myKeyTimer, &QTimer::timeout, this, [this] { escapeKeyStep(); });
    if (myAction == QLatin1String("refusal") || myAction == QLatin1String("stay"))
      qApp->installEventFilter(this);
  }

protected:
  /// refusal: what the splash's status line paints, and the main window's
  /// show (seen before the window's own handling, with the splash still up).
  bool eventFilter(QObject *watched, QEvent *event) override
  {
    // A robot's toolkit is told of its connection and data by events of
    // its own: each is known from its first.
    if (event->type() >= QEvent::User && myIsWatchingRobots && watched->inherits("OvQRobotToolkit") &&
        !myToolkits.contains(watched))
      myToolkits << watched;
    if (event->type() == QEvent::Paint && watched->objectName() == QLatin1String("statusLabel"))
    {
      auto *label = qobject_cast<QLabel *>(watched);
      QWidget *top = label != nullptr ? label->window() : nullptr;
      if (top != nullptr && top->inherits("CorvanSplashDialog") && myIsConnectPressed)
        notePainted(label->text());
    }
    else if (event->type() == QEvent::Show && watched->inherits("CorvanMainWindow") && !myIsRefusalSplashReported
             && myAction == QLatin1String("refusal"))
    {
      reportRefusalSplash();
    }
    else if (event->type() == QEvent::Hide && myAction == QLatin1String("stay"))
    {
      noteDialogHidden(watched);
    }
    return false;
  }

private:
  void notePainted(const QString &text)
  {
    if (myIsPaintReported && text != myLastPainted)
      report(QStringLiteral("painted: %1").arg(text));
    myLastPainted = text;
    const QString refusalStart = qEnvironmentVariableIsEmpty("TOLVANE_DRIVER_REFUSAL")
                                     ? QStringLiteral("Invalid user/password for")
                                     : qEnvironmentVariable("TOLVANE_DRIVER_REFUSAL");
    if (!myRefusalClock.isValid())
    {
      if (!text.startsWith(refusalStart))
        return;
      myRefusalClock.start();
      myRefusal = text;
      report(QStringLiteral("refused: %1 %2").arg(myStallClock.elapsed()).arg(text));
      QTimer::singleShot(1000, this, [this] {
        if (!myIsRefusalSplashReported)
          reportRefusalSplash();
      });
      return;
    }
    if (!myIsRefusalSplashReported && text != myRefusal)
      report(QStringLiteral("splash after refusal: %1 %2").arg(myRefusalClock.elapsed()).arg(text));
  }

  void reportRefusalSplash()
  {
    myIsRefusalSplashReported = true;
    report(QStringLiteral("splash then: %1").arg(splashStatus()));
  }

  /// refusal: the status bar as the window shows and a second later.
  void reportRefusalWindow(QWidget *window)
  {
    auto *bar = window->findChild<QStatusBar *>();
    const auto message = [bar] { return bar != nullptr ? bar->currentMessage() : QStringLiteral("none"); };
    report(QStringLiteral("status bar: %1").arg(message()));
    QPointer<QWidget> shown(window);
    QTimer::singleShot(1000, this, [this, shown, message] {
      if (shown.isNull())
        return;
      report(QStringLiteral("status bar after 1 s: %1").arg(message()));
      saveScreenshot(shown.data());
      bool isNumber = false;
      const int wanted = qEnvironmentVariableIntValue("TOLVANE_DRIVER_ROBOTS_LATER", &isNumber);
      if (!isNumber)
      {
        shown->close();
        return;
      }
      const int limitMs = qEnvironmentVariableIsEmpty("TOLVANE_DRIVER_ROBOTS_LATER_MS")
                              ? 20000
                              : qEnvironmentVariableIntValue("TOLVANE_DRIVER_ROBOTS_LATER_MS");
      myLaterClock.start();
      awaitRobotsLater(shown, wanted, limitMs);
    });
  }

  /// refusal with TOLVANE_DRIVER_WATCH_ROBOTS: each robot watched once
  /// waiting for its data and once in, as its toolkit stands.
  void reportWatchedRobots()
  {
    const QStringList watched =
        qEnvironmentVariable("TOLVANE_DRIVER_WATCH_ROBOTS").split(QLatin1Char(','), Qt::SkipEmptyParts);
    myToolkits.removeAll(nullptr);
    for (const QPointer<QObject> &object : std::as_const(myToolkits))
    {
      // Only its virtual functions: the driver links nothing of the program.
      const auto *toolkit = static_cast<const OvQRobotToolkit *>(object.data());
      const QString server = toolkit->robotName();
      if (!watched.contains(server) || !toolkit->isConnected() || toolkit->isShuttingDown())
        continue;
      const QString state = toolkit->isInitialized() ? QStringLiteral("in") : QStringLiteral("waiting");
      if (myWatchedStates.contains(state + server))
        continue;
      myWatchedStates << state + server;
      report(QStringLiteral("%1: %2").arg(state, server));
    }
  }

  /// refusal with TOLVANE_DRIVER_ROBOTS_LATER: the window's robots once the
  /// list holds the number wanted, or the limit passed; then it closes.
  void awaitRobotsLater(QPointer<QWidget> window, int wanted, int limitMs)
  {
    if (window.isNull())
      return;
    const QStringList names = robotNamesOf(window.data());
    if (names.size() < wanted && myLaterClock.elapsed() < limitMs)
    {
      QTimer::singleShot(50, this, [this, window, wanted, limitMs] { awaitRobotsLater(window, wanted, limitMs); });
      return;
    }
    report(QStringLiteral("robots later: %1").arg(names.join(QLatin1Char(' '))));
    window->close();
  }

private:
  void report(const QString &line)
  {
    myReport.write(line.toUtf8() + '\n');
    myReport.flush();
  }

  /// The splash's status text now; empty without a splash.
  static QString splashStatus()
  {
    QWidget *splash = visibleTopLevel("CorvanSplashDialog");
    auto *status = splash != nullptr ? splash->findChild<QLabel *>(QStringLiteral("statusLabel")) : nullptr;
    return status != nullptr ? status->text().simplified() : QString();
  }

  /// From the Connect press until the window shows: the longest gap
  /// between two turns of the event loop, and the status text before it.
  void stallTick()
  {
    const LoopGapMeter::Gap gap = myStallGaps.turn();
    if (visibleTopLevel("CorvanMainWindow") != nullptr)
    {
      // The turn that finds the window ends the stall of its making.
      myWindowStallMs = gap.wallMs;
      myWindowStallStatus = myLastStallStatus;
      myStallTimer.stop();
      return;
    }
    if (gap.wallMs > myLongestStallMs)
    {
      myLongestStallMs = gap.wallMs;
      myStallStatus = myLastStallStatus;
    }
    if (gap.blockedMs > myLongestBlockedMs)
    {
      myLongestBlockedMs = gap.blockedMs;
      myBlockedStatus = myLastStallStatus;
    }
    myLastStallStatus = splashStatus();
  }

  void startStallWatch()
  {
    myStallClock.start();
    myStallGaps.start();
    myLastStallStatus = splashStatus();
    myStallTimer.start();
  }

  /// The rows of the window's robot list, and the stalls.
  void reportFleet(QWidget *window)
  {
    if (myStallTimer.isActive())
      stallTick();
    int rows = -1;
    for (QWidget *widget : window->findChildren<QWidget *>())
    {
      if (widget->inherits("CorvanRobotList"))
        if (auto *table = qobject_cast<QTableWidget *>(widget))
          rows = table->rowCount();
    }
    report(QStringLiteral("robots: %1").arg(rows));
    report(QStringLiteral("stall: %1 after %2").arg(myLongestStallMs).arg(myStallStatus));
    report(QStringLiteral("blocked stall: %1 after %2").arg(myLongestBlockedMs).arg(myBlockedStatus));
    report(QStringLiteral("window stall: %1 after %2").arg(myWindowStallMs).arg(myWindowStallStatus));
  }

  static QWidget *visibleTopLevel(const char *className)
  {
    for (QWidget *widget : QApplication::topLevelWidgets())
    {
      if (widget->inherits(className) && widget->isVisible())
        return widget;
    }
    return nullptr;
  }

  /// Answers the visible message box with a label whose text holds the
  /// words (the last such box, when more show): reports "<what>: " and that
  /// label's text on one line, and clicks its OK. Once waitMs have passed
  /// without one, reports "<what>: none". False while the box is still
  /// awaited.
  bool answerMessageBox(QLatin1String words, const QString &what, qint64 stepMs, qint64 waitMs)
  {
    QWidget *box = nullptr;
    QString text;
    for (QWidget *widget : QApplication::topLevelWidgets())
    {
      if (!widget->inherits("OvQMessageBox") || !widget->isVisible())
        continue;
      for (QLabel *label : widget->findChildren<QLabel *>())
      {
        if (label->text().contains(words))
        {
          box = widget;
          text = label->text().simplified();
        }
      }
    }
    if (box == nullptr && stepMs < waitMs)
      return false;
    report(QStringLiteral("%1: %2").arg(what, box != nullptr ? text : QStringLiteral("none")));
    if (box != nullptr)
      clickButton(box, QStringLiteral("OK"));
    return true;
  }

  /// The visible map view of the window, or null.
  static OvQMapView *mapViewOf(QWidget *window)
  {
    for (QWidget *widget : window->findChildren<QWidget *>())
    {
      if (widget->inherits("OvQMapView") && widget->isVisible())
        return static_cast<OvQMapView *>(widget);
    }
    return nullptr;
  }

  /// The robot item that a robot map manager of the window put on the
  /// view's map, or null.
  static OvQMapRobot *robotItemOn(QWidget *window, OvQMapView *view)
  {
    OvQMap *map = view->map();
    if (map == nullptr)
      return nullptr;
    for (QObject *object : window->findChildren<QObject *>())
    {
      if (!object->inherits("OvQRobotMapMgr"))
        continue;
      OvQMapRobot *item = static_cast<OvQRobotMapMgr *>(object)->robotItem();
      if (item != nullptr && item->map() == map)
        return item;
    }
    return nullptr;
  }

  void saveScreenshot(QWidget *window)
  {
    if (myScreenshotPath.isEmpty())
      return;
    QDir().mkpath(QFileInfo(myScreenshotPath).absolutePath());
    const QPixmap picture = window->grab();
    if (picture.save(myScreenshotPath, "PNG"))
      report(QStringLiteral("screenshot: %1 %2x%3").arg(myScreenshotPath).arg(picture.width()).arg(
          picture.height()));
    else
      report(QStringLiteral("screenshot: failed %1").arg(myScreenshotPath));
  }

  /// The buttons a tool bar shows (separators and hidden entries aside).
  static int shownButtonCount(QToolBar *bar)
  {
    int count = 0;
    for (QAction *action : bar->actions())
    {
      if (!action->isSeparator() && action->isVisible())
        ++count;
    }
    return count;
  }

  /// Shows every pane and tool bar of the window, and the palettes that
  /// float beside it, and reports each and the status bar's indicators.
  void showEverything(QWidget *window)
  {
    window->resize(1280, 960);
    for (QWidget *pane : window->findChildren<QWidget *>())
    {
      if (!pane->inherits("CorvanMainSplitterPane"))
        continue;
      pane->show();
      report(QStringLiteral("pane: %1 %2").arg(QString::fromLatin1(pane->metaObject()->className()),
                                                QLatin1String(pane->isVisible() ? "shown" : "hidden")));
    }
    for (QToolBar *bar : window->findChildren<QToolBar *>())
    {
      bar->show();
      if (bar->isWindow())
        myPalettes.append(bar);
      report(QStringLiteral("toolbar: %1 %2 %3 %4")
                 .arg(bar->objectName().isEmpty() ? QString::fromLatin1(bar->metaObject()->className())
                                                  : bar->objectName(),
                      QLatin1String(bar->isWindow() ? "palette" : "docked"),
                      QLatin1String(bar->isVisible() ? "shown" : "hidden"))
                 .arg(shownButtonCount(bar)));
    }
    if (auto *bar = window->findChild<QStatusBar *>())
    {
      for (QWidget *widget : bar->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
      {
        if (widget->isVisible() && QString::fromLatin1(widget->metaObject()->className()).startsWith(QLatin1String("Corvan")))
          report(QStringLiteral("indicator: %1").arg(QString::fromLatin1(widget->metaObject()->className())));
      }
    }
  }

  /// Each palette beside the window's picture, named after it.
  void savePalettes()
  {
    if (myScreenshotPath.isEmpty())
      return;
    const QFileInfo shot(myScreenshotPath);
    for (QToolBar *palette : myPalettes)
    {
      if (palette == nullptr || !palette->isVisible())
        continue;
      const QString name = palette->objectName().isEmpty() ? QString::fromLatin1(palette->metaObject()->className())
                                                           : palette->objectName();
      const QString path = shot.absolutePath() + QLatin1Char('/') + shot.completeBaseName() + QLatin1Char('-')
                           + QString(name).replace(QLatin1Char('/'), QLatin1Char('-')) + QStringLiteral(".png");
      const QPixmap picture = palette->grab();
      report(QStringLiteral("palette picture: %1 %2")
                 .arg(path, QLatin1String(picture.save(path, "PNG") ? "saved" : "failed")));
    }
  }

  /// Once the window shows: the map and the robot on it, until enough poses
  /// were seen or the time is up; then the picture, and the window closes.
  void watch(QWidget *window)
  {
    if (myIsDone)
      return;
    if (!myWatchClock.isValid())
      myWatchClock.start();
    const bool isTimeUp = myWatchClock.elapsed() > 60000;
    OvQMapView *view = mapViewOf(window);
    OvQMapData *mapData = view != nullptr ? view->mapData() : nullptr;
    if (!myIsMapReported && mapData != nullptr && mapData->numPoints(nullptr) > 0)
    {
      myIsMapReported = true;
      const QPoint minPos = mapData->minPos(nullptr);
      const QPoint maxPos = mapData->maxPos(nullptr);
      report(QStringLiteral("map: %1 %2 %3 %4 %5")
                 .arg(mapData->numPoints(nullptr))
                 .arg(minPos.x())
                 .arg(minPos.y())
                 .arg(maxPos.x())
                 .arg(maxPos.y()));
    }
    OvQMapRobot *robot = myIsMapReported && view != nullptr ? robotItemOn(window, view) : nullptr;
    if (robot != nullptr)
    {
      const OvQ::DoublePoint position = robot->position();
      const double heading = robot->heading();
      if (myPosesSeen == 0 || position.x != myLastPosition.x || position.y != myLastPosition.y
          || heading != myLastHeading)
      {
        const OvQ::DoubleRect shown = view->worldRect();
        const bool isInView = position.x >= std::min(shown.left, shown.right)
                              && position.x <= std::max(shown.left, shown.right)
                              && position.y >= std::min(shown.top, shown.bottom)
                              && position.y <= std::max(shown.top, shown.bottom);
        report(QStringLiteral("robot: %1 %2 %3 %4")
                   .arg(position.x, 0, 'f', 1)
                   .arg(position.y, 0, 'f', 1)
                   .arg(heading, 0, 'f', 1)
                   .arg(isInView ? 1 : 0));
        myLastPosition = position;
        myLastHeading = heading;
        ++myPosesSeen;
      }
    }
    if (myPosesSeen < myPosesWanted && !isTimeUp)
      return;
    if (myIsShowAll)
    {
      // Everything shown gets a moment to lay itself out and paint.
      if (!myShowClock.isValid())
      {
        showEverything(window);
        // A window the operator made small, as the window system gives it.
        const QStringList size = qEnvironmentVariable("TOLVANE_DRIVER_WINDOW_SIZE").split(QLatin1Char('x'));
        if (size.size() == 2)
        {
          window->resize(size.at(0).toInt(), size.at(1).toInt());
          report(QStringLiteral("window size: %1x%2").arg(window->width()).arg(window->height()));
        }
        myShowClock.start();
        return;
      }
      if (myShowClock.elapsed() < 1500)
        return;
    }
    myIsDone = true;
    if (myPosesSeen == 0)
      report(QStringLiteral("robot: none"));
    saveScreenshot(window);
    savePalettes();
    QTimer::singleShot(0, window, &QWidget::close);
  }

  /// The logfile script, once the window shows: one step a tick, the
  /// chooser looked for while it runs its own loop.
  void chooseLogFile(QWidget *window)
  {
    if (myIsDone)
      return;
    if (myLogFileStep == 0)
    {
      for (QAction *action : window->findChildren<QAction *>())
      {
        if (action->text() == QLatin1String("Output &Log Settings..."))
        {
          myLogFileStep = 1;
          report(QStringLiteral("log settings: opened"));
          action->trigger();
          return;
        }
      }
      report(QStringLiteral("log settings: none"));
      finish(window);
      return;
    }
    if (myLogFileStep == 1)
    {
      QWidget *dialog = visibleTopLevel("OvQLogPrefsDialog");
      auto *type = dialog != nullptr ? dialog->findChild<QComboBox *>(QStringLiteral("typeCombo")) : nullptr;
      QWidget *fileBox = dialog != nullptr ? dialog->findChild<QWidget *>(QStringLiteral("fileEditBox")) : nullptr;
      auto *dots = fileBox != nullptr ? fileBox->findChild<QAbstractButton *>() : nullptr;
      if (type == nullptr || dots == nullptr)
        return;
      // The operator's pick of File output, then a press of "...", which
      // runs the chooser's own loop: the driver goes on in it.
      type->setCurrentText(QStringLiteral("File"));
      QMetaObject::invokeMethod(type, "textActivated", Q_ARG(QString, QStringLiteral("File")));
      myLogFileStep = 2;
      myChooserClock.start();
      QTimer::singleShot(0, dots, &QAbstractButton::click);
      return;
    }
    QWidget *chooser = nullptr;
    for (QWidget *widget : QApplication::topLevelWidgets())
    {
      if (widget->isVisible() && widget->isModal() && qobject_cast<QDialog *>(widget) != nullptr
          && !widget->inherits("OvQLogPrefsDialog"))
        chooser = widget;
    }
    if (chooser == nullptr && myChooserClock.elapsed() < 5000)
      return;
    report(chooser != nullptr ? QStringLiteral("file chooser: %1 %2")
                                    .arg(QString::fromLatin1(chooser->metaObject()->className()),
                                         chooser->windowTitle())
                              : QStringLiteral("file chooser: none"));
    if (chooser != nullptr)
      QMetaObject::invokeMethod(chooser, "reject", Qt::QueuedConnection);
    if (QWidget *dialog = visibleTopLevel("OvQLogPrefsDialog"))
      QMetaObject::invokeMethod(dialog, "reject", Qt::QueuedConnection);
    finish(window);
  }

  /// The floating palettes of the window, each on a line of its own.
  void reportPalettes(QWidget *window, const QString &prefix)
  {
    for (QToolBar *bar : window->findChildren<QToolBar *>())
    {
      if (bar->isWindow())
        report(QStringLiteral("%1: %2 %3").arg(prefix, bar->objectName(),
                                               QLatin1String(bar->isVisible() ? "shown" : "hidden")));
    }
  }

  /// The palettes script, once the window shows: the palettes as the
  /// window opened with them, the operator's press of a tool bar button,
  /// the palettes after it, and the close.
  void pressPalette(QWidget *window)
  {
    if (myIsDone)
      return;
    if (myPaletteStep == 0)
    {
      reportPalettes(window, QStringLiteral("palette"));
      const QString press = qEnvironmentVariable("TOLVANE_DRIVER_PRESS");
      myPaletteStep = 1;
      if (press.isEmpty())
      {
        finish(window);
        return;
      }
      for (QToolBar *bar : window->findChildren<QToolBar *>())
      {
        for (QAction *action : bar->actions())
        {
          auto *button = qobject_cast<QAbstractButton *>(bar->widgetForAction(action));
          if (action->text() == press && button != nullptr && button->isVisible())
          {
            report(QStringLiteral("pressed: %1").arg(press));
            button->click();
            return;
          }
        }
      }
      report(QStringLiteral("pressed: none"));
      return;
    }
    reportPalettes(window, QStringLiteral("palette after"));
    finish(window);
  }

  /// The stay script once the window shows: the palette beside it, the
  /// points to click, and the close when the script asks for it.
  void stay(QWidget *window)
  {
    if (myIsDone)
      return;
    if (myStayStep == 0)
    {
      myStayStep = 1;
      mySettle.start();
      window->activateWindow();
      for (QToolBar *bar : window->findChildren<QToolBar *>())
      {
        if (!bar->inherits("OvQToolBarRobotDrive"))
          continue;
        myDrivePalette = bar;
        bar->show();
        bar->move(window->frameGeometry().topRight() + QPoint(20, 120));
      }
      // TOLVANE_DRIVER_STAY_SHOW: every pane, and the tool bars of the
      // classes named (comma-separated), in a window of 1280 x 960.
      const QString shown = qEnvironmentVariable("TOLVANE_DRIVER_STAY_SHOW");
      if (!shown.isEmpty())
      {
        window->resize(1280, 960);
        for (QWidget *pane : window->findChildren<QWidget *>())
          if (pane->inherits("CorvanMainSplitterPane"))
            pane->show();
        for (const QString &name : shown.split(QLatin1Char(','), Qt::SkipEmptyParts))
          for (QToolBar *bar : window->findChildren<QToolBar *>())
            if (bar->inherits(name.toLatin1().constData()))
              bar->show();
        if (myDrivePalette != nullptr)
          myDrivePalette->move(window->frameGeometry().topRight() + QPoint(20, 120));
      }
      return;
    }
    if (myStayStep == 1)
    {
      // Placed and painted before its points are taken.
      if (mySettle.elapsed() < 1000)
        return;
      myStayStep = 2;
      for (QWidget *widget : window->findChildren<QWidget *>())
      {
        auto *table = qobject_cast<QTableWidget *>(widget);
        if (table == nullptr || !widget->inherits("CorvanRobotList"))
          continue;
        for (int row = 0; row < table->rowCount(); ++row)
        {
          QWidget *item = table->cellWidget(row, 0);
          const QPoint point = item != nullptr ? item->mapToGlobal(QPoint(6, item->height() / 2))
                                               : table->viewport()->mapToGlobal(
                                                     table->visualRect(table->model()->index(row, 0)).center());
          reportTarget(QStringLiteral("row %1").arg(row), point);
          report(QStringLiteral("area: rowlink %1 %2").arg(row).arg(linkArea(linkIndicatorIn(item))));
        }
      }
      if (OvQMapView *view = mapViewOf(window))
        reportTarget(QStringLiteral("map"), view->mapToGlobal(view->rect().center()));
      if (myDrivePalette != nullptr && myDrivePalette->isVisible())
      {
        // The middle of the arrow box, between the arrows: a click there
        // gives the palette the focus without driving.
        QWidget *box = myDrivePalette->focusProxy() != nullptr ? myDrivePalette->focusProxy() : myDrivePalette.data();
        reportTarget(QStringLiteral("palette"), box->mapToGlobal(box->rect().center()));
        // The forward arrow: the highest of the box's arrows.
        QWidget *forward = nullptr;
        for (QWidget *arrow : myDrivePalette->findChildren<QWidget *>())
        {
          if (arrow->inherits("OvQTriangleButton") && arrow->isVisible() &&
              (forward == nullptr || arrow->mapToGlobal(QPoint(0, 0)).y() < forward->mapToGlobal(QPoint(0, 0)).y()))
            forward = arrow;
        }
        if (forward != nullptr)
          reportTarget(QStringLiteral("paletteup"), forward->mapToGlobal(forward->rect().center()));
      }
      if (auto *stopAll = window->findChild<QWidget *>(QStringLiteral("stopAllButton")))
        if (stopAll->isVisible())
          reportTarget(QStringLiteral("stopall"), stopAll->mapToGlobal(stopAll->rect().center()));
      reportLinkArea(window);
      report(QStringLiteral("ready"));
      return;
    }
    reportLinkArea(window);
    if (QFile::exists(myReport.fileName() + QStringLiteral(".close")))
    {
      report(QStringLiteral("closing"));
      finish(window);
    }
  }

  void reportTarget(const QString &name, const QPoint &point)
  {
    report(QStringLiteral("target: %1 %2 %3").arg(name).arg(point.x()).arg(point.y()));
  }

  /// The screen area of a link indicator's icon: the label inside it.
  static QString linkArea(QWidget *indicator)
  {
    auto *icon = indicator != nullptr ? indicator->findChild<QLabel *>() : nullptr;
    if (icon == nullptr || !icon->isVisible())
      return QStringLiteral("none");
    const QRect area(icon->mapToGlobal(icon->contentsRect().topLeft()), icon->contentsRect().size());
    return QStringLiteral("%1 %2 %3 %4").arg(area.x()).arg(area.y()).arg(area.width()).arg(area.height());
  }

  /// The status bar's link indicator, at each change of its place.
  void reportLinkArea(QWidget *window)
  {
    const QString area = linkArea(linkIndicatorIn(window->findChild<QStatusBar *>()));
    if (area == myLinkArea)
      return;
    myLinkArea = area;
    report(QStringLiteral("area: link %1").arg(area));
  }

  /// The drive palette's forward arrow, or null.
  static QAbstractButton *forwardArrowOf(QWidget *window)
  {
    for (QToolBar *bar : window->findChildren<QToolBar *>())
    {
      if (!bar->inherits("OvQToolBarRobotDrive"))
        continue;
      for (QAbstractButton *button : bar->findChildren<QAbstractButton *>())
        if (button->toolTip().startsWith(QLatin1String("Drive robot forward")))
          return button;
    }
    return nullptr;
  }

  /// The quitdriving script, once the window shows: one step a tick.
  void quitWhileDriving(QWidget *window)
  {
    if (myIsDone)
      return;
    switch (myQuitStep)
    {
    case 0:
      // The palette shown beside the window, as the operator leaves it.
      window->activateWindow();
      for (QToolBar *bar : window->findChildren<QToolBar *>())
        if (bar->inherits("OvQToolBarRobotDrive"))
          bar->show();
      mySettle.start();
      myQuitStep = 1;
      return;
    case 1: {
      if (mySettle.elapsed() < 500)
        return;
      myHeldArrow = forwardArrowOf(window);
      if (myHeldArrow == nullptr || !myHeldArrow->isVisible() || !myHeldArrow->isEnabled())
      {
        report(QStringLiteral("held: none"));
        finish(window);
        return;
      }
      report(QStringLiteral("held: %1").arg(myHeldArrow->toolTip()));
      QTest::mousePress(myHeldArrow, Qt::LeftButton, Qt::NoModifier, myHeldArrow->rect().center());
      mySettle.start();
      myQuitStep = 2;
      return;
    }
    case 2: {
      // A few of the arrow's repeats go out meanwhile.
      if (mySettle.elapsed() < 600)
        return;
      const QString way = qEnvironmentVariable("TOLVANE_DRIVER_QUIT");
      if (way == QLatin1String("close"))
      {
        report(QStringLiteral("quit: close"));
        // The close a window manager sends, to the window's own window.
        QCloseEvent close;
        QCoreApplication::sendEvent(window->windowHandle(), &close);
        releaseHeldArrow(window);
        return;
      }
      report(QStringLiteral("quit: menu"));
      QTest::keyClick(window, Qt::Key_R, Qt::AltModifier);
      myQuitStep = 3;
      return;
    }
    default: {
      // The Robot menu is open: its Quit, from the keyboard.
      QWidget *menu = QApplication::activePopupWidget();
      if (menu == nullptr && mySettle.elapsed() > 3600)
      {
        report(QStringLiteral("menu: none"));
        finish(window);
      }
      if (menu == nullptr)
        return;
      QTest::keyClick(menu, Qt::Key_Q);
      releaseHeldArrow(window);
      return;
    }
    }
  }

  /// The mouse comes up over the arrow held, the window closed by now.
  void releaseHeldArrow(QWidget *window)
  {
    myIsDone = true;
    if (myHeldArrow == nullptr)
      return;
    report(QStringLiteral("released: %1 window %2")
               .arg(QLatin1String(myHeldArrow->isDown() ? "down" : "up"),
                    QLatin1String(window->isVisible() ? "shown" : "closed")));
    QTest::mouseRelease(myHeldArrow, Qt::LeftButton, Qt::NoModifier, myHeldArrow->rect().center());
  }

  /// Every change of the keyboard focus, with the wall-clock time.
  void reportFocus()
  {
    QWidget *focus = QApplication::focusWidget();
    if (myIsFocusReported && focus == myLastFocus)
      return;
    myIsFocusReported = true;
    myLastFocus = focus;
    // A button names itself by its text, a box's buttons being alike.
    auto *button = qobject_cast<QAbstractButton *>(focus);
    report(QStringLiteral("focus: %1 %2%3")
               .arg(QDateTime::currentMSecsSinceEpoch() / 1000.0, 0, 'f', 3)
               .arg(focus != nullptr ? QString::fromLatin1(focus->metaObject()->className()) : QStringLiteral("none"))
               .arg(button != nullptr ? QLatin1Char(' ') + button->text() : QString()));
  }

  static QString wallClock()
  {
    return QString::number(QDateTime::currentMSecsSinceEpoch() / 1000.0, 'f', 3);
  }

  /// stay: a dialog that hides is reported at once, so that one shown again
  /// before the next look (the same login dialog given the next server) is
  /// reported as shown anew.
  void noteDialogHidden(QObject *watched)
  {
    const auto known = std::find_if(myShownDialogs.begin(), myShownDialogs.end(),
                                    [watched](const ShownDialog &dialog) { return dialog.widget == watched; });
    if (known == myShownDialogs.end())
      return;
    report(QStringLiteral("hidden: %1 %2 %3").arg(wallClock(), known->className, known->title));
    myShownDialogs.erase(known);
  }

  /// Every dialog or box that shows or hides, and every change of the
  /// robot list's rows, with the wall-clock time.
  void reportWindowsAndList()
  {
    // Each dialog shown, with its class and title as it showed: one that
    // closes may be gone by the next look.
    QList<ShownDialog> shown;
    for (QWidget *widget : QApplication::topLevelWidgets())
    {
      if (!widget->isVisible() || qobject_cast<QDialog *>(widget) == nullptr)
        continue;
      const auto known = std::find_if(myShownDialogs.cbegin(), myShownDialogs.cend(),
                                      [widget](const ShownDialog &dialog) { return dialog.widget == widget; });
      auto *server = widget->findChild<QComboBox *>(QStringLiteral("serverCombo"));
      const QString serverText = server != nullptr ? server->currentText() : QStringLiteral("-");
      if (known != myShownDialogs.cend())
      {
        // A dialog given another server while it shows.
        if (known->server != serverText)
          report(QStringLiteral("server: %1 %2 %3").arg(wallClock(), known->className, serverText));
        shown.append(*known);
        shown.last().server = serverText;
        continue;
      }
      const ShownDialog dialog{widget, QString::fromLatin1(widget->metaObject()->className()), widget->windowTitle(),
                               serverText};
      QString text;
      for (QLabel *label : widget->findChildren<QLabel *>())
      {
        if (text.isEmpty() && label->isVisible() && !label->text().trimmed().isEmpty())
          text = label->text().simplified().left(120);
      }
      report(QStringLiteral("shown: %1 %2 %3 | %4 | %5").arg(wallClock(), dialog.className, dialog.title, serverText, text));
      shown.append(dialog);
    }
    for (const ShownDialog &dialog : std::as_const(myShownDialogs))
    {
      const bool isStillShown = std::any_of(shown.cbegin(), shown.cend(), [&dialog](const ShownDialog &other) {
        return other.widget == dialog.widget && !dialog.widget.isNull();
      });
      if (!isStillShown)
        report(QStringLiteral("hidden: %1 %2 %3").arg(wallClock(), dialog.className, dialog.title));
    }
    myShownDialogs = shown;
    QWidget *window = visibleTopLevel("CorvanMainWindow");
    if (window == nullptr)
      return;
    QStringList rows;
    for (QWidget *widget : window->findChildren<QWidget *>())
    {
      auto *table = qobject_cast<QTableWidget *>(widget);
      if (table == nullptr || !widget->inherits("CorvanRobotList"))
        continue;
      for (int row = 0; row < table->rowCount(); ++row)
      {
        // A row's robot name is the label in its item's name box.
        QString text;
        if (QWidget *item = table->cellWidget(row, 0))
          if (QWidget *nameBox = item->findChild<QWidget *>(QStringLiteral("nameBox")))
            if (auto *name = nameBox->findChild<QLabel *>())
              text = name->text();
        rows.append(text.isEmpty() ? QStringLiteral("?") : text.simplified().replace(QLatin1Char(' '), QLatin1Char('_')));
      }
    }
    const QString list = QString::number(rows.size()) + QLatin1Char(' ') + rows.join(QLatin1Char(' '));
    if (list != myLastList)
    {
      myLastList = list;
      report(QStringLiteral("list: %1 %2").arg(wallClock(), list));
    }
  }

  /// The cancelreconnect script at the splash: Escape a while after
  /// Connect, Connect again once the splash waits for it, and the status
  /// texts of that second pass.
  void cancelAndReconnect(QWidget *splash, QLabel *status, QLineEdit *password, QComboBox *user,
                          QAbstractButton *connectButton)
  {
    if (myCancelStep == 0)
    {
      bool isNumber = false;
      const int cancelMs = qEnvironmentVariableIntValue("TOLVANE_DRIVER_CANCEL_MS", &isNumber);
      if (myStallClock.elapsed() < (isNumber && cancelMs >= 0 ? cancelMs : 100))
        return;
      myCancelStep = 1;
      myCancelClock.start();
      report(QStringLiteral("escape: %1 after %2").arg(myStallClock.elapsed()).arg(splashStatus()));
      QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
      QCoreApplication::sendEvent(splash, &press);
      QKeyEvent release(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
      QCoreApplication::sendEvent(splash, &release);
      return;
    }
    if (myCancelStep == 1)
    {
      // The splash waits for Connect again once its login fields are back.
      if (password == nullptr || user == nullptr || connectButton == nullptr || !password->isEnabled()
          || !connectButton->isEnabled() || !password->text().isEmpty())
        return;
      myCancelStep = 2;
      report(QStringLiteral("cancelled: %1").arg(myCancelClock.elapsed()));
      user->setEditText(myUser);
      password->setText(myPassword);
      mySecondClock.start();
      myTextClock.start();
      myText = status != nullptr ? status->text().simplified() : QString();
      connectButton->click();
      return;
    }
    const QString text = status != nullptr ? status->text().simplified() : QString();
    if (text != myText)
    {
      noteTextEnd();
      myText = text;
      myTextClock.start();
      myHeldReports = 0;
      return;
    }
    if (myTextClock.elapsed() > HELD_REPORT_MS * (myHeldReports + 1))
    {
      ++myHeldReports;
      report(QStringLiteral("held: %1 %2").arg(myTextClock.elapsed()).arg(myText));
    }
  }

  /// How long the current status text of the second pass stayed.
  void noteTextEnd()
  {
    if (myTextClock.isValid() && myTextClock.elapsed() > myLongestTextMs)
    {
      myLongestTextMs = myTextClock.elapsed();
      myLongestText = myText;
    }
  }

  void reportSecondPass()
  {
    if (myCancelStep < 2)
    {
      report(QStringLiteral("second pass: none"));
      return;
    }
    noteTextEnd();
    report(QStringLiteral("second pass: %1").arg(mySecondClock.elapsed()));
    report(QStringLiteral("second pass longest: %1 %2").arg(myLongestTextMs).arg(myLongestText));
  }

  /// The escape script at the splash: the keys once the status text
  /// says so, then the prompt, then one more Escape at it.
  void escapeWhileConnecting(QWidget *splash, QLineEdit *password, QAbstractButton *connectButton)
  {
    if (myEscapeStep == 0)
    {
      const QString at = qEnvironmentVariable("TOLVANE_DRIVER_ESCAPE_AT", QStringLiteral("Connect"));
      const int afterMs = qEnvironmentVariableIntValue("TOLVANE_DRIVER_ESCAPE_MS");
      if (!splashStatus().contains(at) || myStallClock.elapsed() < afterMs)
        return;
      myEscapeStep = 1;
      report(QStringLiteral("escape: %1 after %2").arg(myStallClock.elapsed()).arg(splashStatus()));
      myEscapeKind = qEnvironmentVariable("TOLVANE_DRIVER_ESCAPE", QStringLiteral("tap"));
      const bool isUnmarked = myEscapeKind == QLatin1String("held-unmarked");
      myEscapeKey = std::make_unique<HeldKey>(Qt::Key_Escape, Qt::NoModifier, splash, std::function<void(int)>(),
                                              isUnmarked ? HeldKey::Form::Unmarked : HeldKey::Form::Marked);
      myEscapeKey->followFocus();
      myKeyClock.start();
      myEscapeKey->press();
      if (myEscapeKind == QLatin1String("held") || isUnmarked)
      {
        myKeyTimer.start(HeldKey::REPEAT_DELAY_MS);
        return;
      }
      myEscapeKey->release();
      if (myEscapeKind == QLatin1String("double"))
        myKeyTimer.start(DOUBLE_TAP_MS);
      else
        myIsKeysDone = true;
      return;
    }
    if (myEscapeStep == 1)
    {
      // The splash waits for Connect again once its login fields are back.
      if (!myIsKeysDone || password == nullptr || connectButton == nullptr || !password->isEnabled()
          || !connectButton->isEnabled() || !password->text().isEmpty())
        return;
      myEscapeStep = 2;
      myPromptClock.start();
      return;
    }
    // A splash that was closed stays up while its start-up lets the robots
    // go: the prompt counts once it has stayed longer than that.
    if (myEscapeStep == 2 && myPromptClock.elapsed() >= PROMPT_ESCAPE_MS)
    {
      myEscapeStep = 3;
      report(QStringLiteral("prompt: %1").arg(splashStatus()));
      // TOLVANE_DRIVER_LEAVE: how the operator then leaves.
      const QString leave = qEnvironmentVariable("TOLVANE_DRIVER_LEAVE", QStringLiteral("escape"));
      const QPointer<QWidget> splashLeft(splash);
      auto *quitButton = splash->findChild<QAbstractButton *>(QStringLiteral("quitButton"));
      if (leave == QLatin1String("quit") && quitButton != nullptr)
      {
        report(QStringLiteral("quit at prompt"));
        quitButton->click();
      }
      else if (leave == QLatin1String("close") && splash->windowHandle() != nullptr)
      {
        report(QStringLiteral("close at prompt"));
        QCloseEvent close;
        QCoreApplication::sendEvent(splash->windowHandle(), &close);
      }
      else
      {
        report(QStringLiteral("escape at prompt"));
        HeldKey tap(Qt::Key_Escape, Qt::NoModifier, splash);
        tap.followFocus();
        tap.press();
        tap.release();
      }
      // Whatever the program does next, nothing of the splash may stay on
      // screen as if it still answered.
      report(QStringLiteral("splash after leaving: %1").arg(!splashLeft.isNull() && splashLeft->isVisible()
                                                               ? QStringLiteral("shown")
                                                               : QStringLiteral("hidden")));
    }
  }

  /// The next key of a double tap or a held Escape, at the keyboard's pace.
  void escapeKeyStep()
  {
    if (myEscapeKey == nullptr || myEscapeKey->receiver() == nullptr)
    {
      myIsKeysDone = true;
      return;
    }
    if (myEscapeKind == QLatin1String("double"))
    {
      myEscapeKey->press();
      myEscapeKey->release();
      myIsKeysDone = true;
      return;
    }
    if (myKeyClock.elapsed() + HeldKey::REPEAT_INTERVAL_MS > HELD_ESCAPE_MS)
    {
      myEscapeKey->release();
      myIsKeysDone = true;
      report(QStringLiteral("escape held: %1").arg(myKeyClock.elapsed()));
      return;
    }
    if (myEscapeKey->form() == HeldKey::Form::Unmarked)
    {
      // The release now, its press a few ms later on a timer, as Qt passes
      // a pair whose press it had not seen yet.
      HeldKey::advanceClock(HeldKey::REPEAT_INTERVAL_MS);
      myEscapeKey->repeatRelease();
      QTimer::singleShot(HeldKey::UNMARKED_PRESS_AFTER_MS, this, [this] {
        if (myEscapeKey != nullptr)
          myEscapeKey->repeatPress();
        myKeyTimer.start(HeldKey::REPEAT_INTERVAL_MS - HeldKey::UNMARKED_PRESS_AFTER_MS);
      });
      return;
    }
    myEscapeKey->repeat();
    myKeyTimer.start(HeldKey::REPEAT_INTERVAL_MS);
  }

  /// The lost-connection boxes shown now, in the order they were made.
  static QList<QWidget *> lostConnectionBoxes()
  {
    QList<QWidget *> boxes;
    for (QWidget *widget : QApplication::topLevelWidgets())
    {
      if (!widget->inherits("OvQMessageBox") || !widget->isVisible())
        continue;
      for (QAbstractButton *button : widget->findChildren<QAbstractButton *>())
      {
        if (button->text() == QLatin1String("&Quit"))
          boxes << widget;
      }
    }
    return boxes;
  }

  /// The lostquit script once the window showed: Alt+Q on the top box once
  /// every robot's box is up, then Escape on any login dialog that shows.
  void quitLostConnections()
  {
    if (!myIsQuitPressed)
    {
      bool isNumber = false;
      const int wanted = qEnvironmentVariableIntValue("TOLVANE_DRIVER_LOST_BOXES", &isNumber);
      const QList<QWidget *> boxes = lostConnectionBoxes();
      QWidget *top = QApplication::activeModalWidget();
      if (boxes.size() < (isNumber && wanted > 0 ? wanted : 1) || top == nullptr || !boxes.contains(top))
        return;
      // The operator's keys go to the box in front.
      if (QApplication::activeWindow() != top)
      {
        top->activateWindow();
        return;
      }
      myIsQuitPressed = true;
      report(QStringLiteral("lost boxes: %1").arg(boxes.size()));
      auto *text = top->findChild<QLabel *>(QStringLiteral("messageLabel"));
      report(QStringLiteral("quit: %1").arg(text != nullptr ? text->text() : QString()));
      QTest::keyClick(top, Qt::Key_Q, Qt::AltModifier);
      return;
    }
    QWidget *login = visibleTopLevel("CorvanRobotLoginDialog");
    if (login != nullptr && login != myReportedLogin)
    {
      myReportedLogin = login;
      report(QStringLiteral("login dialog: %1").arg(login->windowTitle()));
      QTest::keyClick(login, Qt::Key_Escape);
    }
  }

  /// The names of the robot list's rows, sorted.
  static QStringList robotNamesOf(QWidget *window)
  {
    QStringList names;
    QTableWidget *list = robotListOf(window);
    for (int row = 0; list != nullptr && row < list->rowCount(); ++row)
    {
      QWidget *item = list->cellWidget(row, 0);
      QWidget *nameBox = item != nullptr ? item->findChild<QWidget *>(QStringLiteral("nameBox")) : nullptr;
      QString name;
      for (QLabel *label : nameBox != nullptr ? nameBox->findChildren<QLabel *>() : QList<QLabel *>())
      {
        if (name.isEmpty())
          name = label->text();
      }
      names << name;
    }
    names.sort();
    return names;
  }

  /// The lostlogin script once the window showed: every link broken at
  /// once, then each login dialog answered as it offers a robot.
  void loginLostRobots(QWidget *window)
  {
    if (myIsDone)
      return;
    bool isNumber = false;
    const int logins = qEnvironmentVariableIntValue("TOLVANE_DRIVER_LOGINS", &isNumber);
    const int wanted = isNumber && logins > 0 ? logins : 1;
    const int cancelAt = qEnvironmentVariableIntValue("TOLVANE_DRIVER_CANCEL_LOGIN");
    if (!myIsLossAsked)
    {
      if (robotNamesOf(window).size() < wanted)
        return;
      myIsLossAsked = true;
      myLoginClock.start();
      report(QStringLiteral("lose all"));
      return;
    }
    for (QWidget *box : lostConnectionBoxes())
    {
      auto *text = box->findChild<QLabel *>(QStringLiteral("messageLabel"));
      report(QStringLiteral("lost box: %1").arg(text != nullptr ? text->text() : QString()));
      clickButton(box, QStringLiteral("OK"));
      myLoginClock.start();
    }
    QWidget *login = visibleTopLevel("CorvanRobotLoginDialog");
    auto *server = login != nullptr ? login->findChild<QComboBox *>(QStringLiteral("serverCombo")) : nullptr;
    auto *user = login != nullptr ? login->findChild<QComboBox *>(QStringLiteral("userNameCombo")) : nullptr;
    auto *password = login != nullptr ? login->findChild<QLineEdit *>(QStringLiteral("passwordEdit")) : nullptr;
    auto *connectButton = login != nullptr ? login->findChild<QAbstractButton *>(QStringLiteral("connectButton"))
                                           : nullptr;
    if (server != nullptr && user != nullptr && password != nullptr && connectButton != nullptr
        && password->isEnabled() && !myOfferedServers.contains(server->currentText())
        && !myServersTypedInstead.contains(server->currentText()))
    {
      myOfferedServers << server->currentText();
      const bool isCancel = myOfferedServers.size() == cancelAt;
      report(QStringLiteral("login dialog: %1 %2 %3")
                 .arg(myOfferedServers.size())
                 .arg(server->currentText(), QLatin1String(isCancel ? "cancel" : "connect")));
      myLoginClock.start();
      if (isCancel)
      {
        clickButton(login, QStringLiteral("&Cancel"));
        return;
      }
      user->setEditText(myUser);
      password->setText(myPassword);
      // The robot moved: the operator types its new server in place of
      // the one offered.
      const QStringList moved = qEnvironmentVariable("TOLVANE_DRIVER_MOVED").split(QLatin1Char('='));
      if (moved.size() == 2 && moved.at(0) == server->currentText())
      {
        myServersTypedInstead << moved.at(1);
        server->setEditText(moved.at(1));
        auto *replaces = login->findChild<QLabel *>(QStringLiteral("replacesLabel"));
        report(QStringLiteral("login typed: %1 | %2").arg(moved.at(1), replaces != nullptr ? replaces->text()
                                                                                          : QString()));
      }
      QTimer::singleShot(0, connectButton, &QAbstractButton::click);
      return;
    }
    const QStringList names = robotNamesOf(window);
    const bool isSettled = login == nullptr && myOfferedServers.size() == wanted
                           && names.size() == wanted - (cancelAt > 0 && cancelAt <= wanted ? 1 : 0);
    // Settled for a moment: no dialog comes after the last.
    if ((isSettled && myLoginClock.elapsed() >= 1000) || myLoginClock.elapsed() >= 30000)
    {
      report(QStringLiteral("robots after: %1").arg(names.join(QLatin1Char(' '))));
      finish(window);
    }
  }

  /// The closesplash script at the splash: the close a window manager
  /// sends, to the splash's window rather than to the dialog itself, while
  /// the robots are on their way in.
  void closeSplashFromWindowSystem(QWidget *splash)
  {
    if (myIsDone)
      return;
    bool isNumber = false;
    const int closeMs = qEnvironmentVariableIntValue("TOLVANE_DRIVER_CLOSE_MS", &isNumber);
    if (myStallClock.elapsed() < (isNumber && closeMs >= 0 ? closeMs : 500) || splash->windowHandle() == nullptr
        || !splashStatus().startsWith(QLatin1String("Connecting")))
      return;
    myIsDone = true;
    report(QStringLiteral("closed splash: %1 after %2").arg(myStallClock.elapsed()).arg(splashStatus()));
    QCloseEvent close;
    QCoreApplication::sendEvent(splash->windowHandle(), &close);
  }

  /// The window's robot list, or null.
  static QTableWidget *robotListOf(QWidget *window)
  {
    for (QWidget *widget : window->findChildren<QWidget *>())
    {
      if (widget->inherits("CorvanRobotList"))
        return qobject_cast<QTableWidget *>(widget);
    }
    return nullptr;
  }

  /// The robot the window shows, as its title names it.
  static QString currentRobotOf(QWidget *window)
  {
    return window->windowTitle().section(QStringLiteral(" - "), 1);
  }

  /// The session script, once the window shows: one step a tick, each
  /// waiting for what the one before set going.
  void runSession(QWidget *window)
  {
    if (myIsDone)
      return;
    if (!mySessionClock.isValid())
      mySessionClock.start();
    const qint64 stepMs = mySessionClock.elapsed();
    switch (mySessionStep)
    {
    case 0: {
      // The panes show the robot's map once it is in.
      OvQMapView *view = mapViewOf(window);
      OvQMapData *mapData = view != nullptr ? view->mapData() : nullptr;
      if ((mapData == nullptr || mapData->numPoints(nullptr) == 0) && stepMs < 30000)
        return;
      showEverything(window);
      // The units the measures and coordinates are written in.
      QAction *metres = actionOf(window, QStringLiteral("M&eters"));
      report(QStringLiteral("units: %1").arg(metres != nullptr ? metres->text() : QStringLiteral("none")));
      if (metres != nullptr)
        metres->trigger();
      // The legend stays open for the rest of the session.
      QAction *legend = actionOf(window, QStringLiteral("Legend..."));
      if (legend != nullptr)
        legend->trigger();
      report(QStringLiteral("legend: %1").arg(visibleTopLevel("OvQMapLegendDialog") != nullptr ? "shown" : "none"));
      QTableWidget *list = robotListOf(window);
      mySwitchRow = list != nullptr ? list->rowCount() - 1 : -1;
      nextSessionStep(1);
      return;
    }
    case 1: {
      // A robot at a time, half a second for the window to follow it.
      if (stepMs < 500)
        return;
      QTableWidget *list = robotListOf(window);
      if (mySwitchRow >= 0 && list != nullptr)
      {
        if (mySwitchRow < list->rowCount() - 1)
          reportSwitch(window, mySwitchRow + 1);
        list->setCurrentCell(mySwitchRow--, 0);
        mySessionClock.start();
        return;
      }
      reportSwitch(window, 0);
      nextSessionStep(10);
      return;
    }
    case 10: {
      // A custom command the robot lists but does not offer.
      QToolBar *bar = nullptr;
      for (QToolBar *candidate : window->findChildren<QToolBar *>())
        if (candidate->inherits("OvQToolBarRobotCommand"))
          bar = candidate;
      auto *combo = bar != nullptr ? bar->findChild<QComboBox *>(QStringLiteral("commandCombo")) : nullptr;
      auto *send = bar != nullptr ? bar->findChild<QAbstractButton *>(QStringLiteral("sendButton")) : nullptr;
      const int index = combo != nullptr ? combo->findText(QStringLiteral("dockNow")) : -1;
      if (index < 0 || send == nullptr)
      {
        report(QStringLiteral("unoffered command: none"));
        nextSessionStep(12);
        return;
      }
      combo->setCurrentIndex(index);
      emit combo->textActivated(combo->currentText());
      // The box runs a loop of its own, in which this timer goes on.
      QTimer::singleShot(0, send, &QAbstractButton::click);
      nextSessionStep(11);
      return;
    }
    case 11: {
      if (!answerMessageBox(QLatin1String("dockNow"), QStringLiteral("unoffered command"), stepMs, 10000))
        return;
      myConfigRow = 0;
      nextSessionStep(12);
      return;
    }
    case 12: {
      // The first robot of the list whose configuration can be edited.
      if (stepMs < 500)
        return;
      QAction *edit = actionOf(window, QStringLiteral("Robot &Configuration"));
      QTableWidget *list = robotListOf(window);
      if (edit != nullptr && edit->isEnabled())
      {
        edit->trigger();
        nextSessionStep(13);
        return;
      }
      if (edit == nullptr || list == nullptr || myConfigRow >= list->rowCount())
      {
        report(QStringLiteral("config editor: none"));
        loseCurrentRobot(window);
        return;
      }
      list->setCurrentCell(myConfigRow++, 0);
      mySessionClock.start();
      return;
    }
    case 13: {
      QWidget *editor = visibleTopLevel("OvQConfigDialog");
      auto *sections = editor != nullptr ? editor->findChild<QListWidget *>(QStringLiteral("sectionListBox")) : nullptr;
      if ((sections == nullptr || sections->count() == 0) && stepMs < 10000)
        return;
      report(QStringLiteral("config editor: %1").arg(editor != nullptr ? editor->windowTitle() : QStringLiteral("none")));
      QTableWidget *list = robotListOf(window);
      if (editor == nullptr || list == nullptr || list->rowCount() < 2)
      {
        if (editor != nullptr)
          clickButton(editor, QStringLiteral("&OK"));
        loseCurrentRobot(window);
        return;
      }
      // Another robot: the one with the configuration is the only one.
      list->setCurrentCell(list->currentRow() == 0 ? 1 : 0, 0);
      nextSessionStep(14);
      return;
    }
    case 14: {
      if (stepMs < 500)
        return;
      QWidget *editor = visibleTopLevel("OvQConfigDialog");
      auto *status = editor != nullptr ? editor->findChild<QLabel *>(QStringLiteral("statusLabel")) : nullptr;
      report(QStringLiteral("config switched: %1 | %2")
                 .arg(editor != nullptr ? editor->windowTitle() : QStringLiteral("none"),
                      status != nullptr ? status->text() : QString()));
      if (editor != nullptr)
        clickButton(editor, QStringLiteral("&OK"));
      nextSessionStep(15);
      return;
    }
    case 15: {
      if (stepMs < 300)
        return;
      report(QStringLiteral("config after ok: %1")
                 .arg(visibleTopLevel("OvQConfigDialog") != nullptr ? "shown" : "hidden"));
      loseCurrentRobot(window);
      return;
    }
    case 20: {
      // The current robot's link breaks once the first lost robot's box
      // is up.
      bool isShown = false;
      for (QWidget *box : lostConnectionBoxes())
        isShown = isShown || lostBoxText(box).contains(myLostRobots.back());
      if (!isShown && stepMs < 20000)
        return;
      report(QStringLiteral("lose: %1").arg(myLostRobots.front()));
      nextSessionStep(2);
      return;
    }
    case 2: {
      // The boxes run loops of their own, one inside the other, in which
      // this timer goes on.
      const QList<QWidget *> boxes = lostConnectionBoxes();
      if (boxes.size() < myLostRobots.size() && stepMs < 20000)
        return;
      if (boxes.isEmpty())
        report(QStringLiteral("lost box: none"));
      QWidget *front = QApplication::activeModalWidget();
      if (boxes.contains(front))
        clickButton(front, QStringLiteral("OK"));
      for (QWidget *box : boxes)
      {
        report(QStringLiteral("lost box: %1").arg(lostBoxText(box)));
        if (box != front)
          clickButton(box, QStringLiteral("OK"));
      }
      nextSessionStep(3);
      return;
    }
    default:
      // The window moves to another robot, or has none left to show.
      if (myLostRobots.contains(currentRobotOf(window)) && stepMs < 5000)
        return;
      if (stepMs < 500)
        return;
      report(QStringLiteral("after loss: %1").arg(window->windowTitle()));
      finish(window);
      return;
    }
  }

  /// The robot the window shows now, made current in that row of the
  /// list.
  void reportSwitch(QWidget *window, int row)
  {
    report(QStringLiteral("switched: %1").arg(window->windowTitle()));
    myRowRobots.insert(row, currentRobotOf(window));
  }

  /// The session's robot to lose is the one current now; with
  /// TOLVANE_DRIVER_LOSE=2 also the one that the list would make current
  /// in its place, whose link breaks first.
  void loseCurrentRobot(QWidget *window)
  {
    myLostRobots = QStringList{currentRobotOf(window)};
    QTableWidget *list = robotListOf(window);
    if (qEnvironmentVariableIntValue("TOLVANE_DRIVER_LOSE") >= 2 && list != nullptr)
    {
      const int row = myRowRobots.key(myLostRobots.front(), -1);
      const int replacement = row + 1 < list->rowCount() ? row + 1 : row - 1;
      if (row >= 0 && myRowRobots.contains(replacement))
      {
        myLostRobots << myRowRobots.value(replacement);
        report(QStringLiteral("lose: %1").arg(myLostRobots.back()));
        nextSessionStep(20);
        return;
      }
    }
    report(QStringLiteral("lose: %1").arg(myLostRobots.front()));
    nextSessionStep(2);
  }

  /// The text of a lost-connection box: the line that names the robot.
  static QString lostBoxText(QWidget *box)
  {
    for (QLabel *label : box->findChildren<QLabel *>())
      if (label->text().contains(QLatin1String("disconnected")))
        return label->text().simplified();
    return QString();
  }

  /// The window's action of that text (with its ampersand), or null.
  static QAction *actionOf(QWidget *window, const QString &text)
  {
    for (QAction *action : window->findChildren<QAction *>())
      if (action->text() == text)
        return action;
    return nullptr;
  }

  /// Clicks the button of that text from the event loop, as the operator
  /// would: a modal box runs its own loop meanwhile.
  static void clickButton(QWidget *parent, const QString &text)
  {
    for (QAbstractButton *button : parent->findChildren<QAbstractButton *>())
      if (button->text() == text)
      {
        QTimer::singleShot(0, button, &QAbstractButton::click);
        return;
      }
  }

  void nextSessionStep(int step)
  {
    mySessionStep = step;
    mySessionClock.start();
  }

  /// The link indicator of a row of the robot list, or of the status bar.
  static QWidget *linkIndicatorIn(QWidget *parent)
  {
    if (parent == nullptr)
      return nullptr;
    for (QWidget *widget : parent->findChildren<QWidget *>())
      if (widget->inherits("CorvanStatusComm"))
        return widget;
    return nullptr;
  }

  /// The link icon shown, named after its file in the icon folder given.
  static QString linkIconName(QWidget *indicator)
  {
    auto *label = indicator != nullptr ? indicator->findChild<QLabel *>() : nullptr;
    if (label == nullptr)
      return QStringLiteral("none");
    const QImage shown = label->pixmap().toImage();
    const QString folder = qEnvironmentVariable("TOLVANE_DRIVER_ICONS") + QStringLiteral("/comm/");
    for (const char *name : {"good", "degraded", "failed", "unknown"})
    {
      if (!shown.isNull() && QPixmap(folder + QLatin1String(name) + QStringLiteral(".png")).toImage() == shown)
        return QString::fromLatin1(name);
    }
    return QStringLiteral("other");
  }

  static QString linkState(QWidget *indicator)
  {
    if (indicator == nullptr)
      return QStringLiteral("none");
    return QStringLiteral("%1 %2").arg(QLatin1String(indicator->isEnabled() ? "enabled" : "disabled"),
                                       linkIconName(indicator));
  }

  /// The commlink script, once the window shows: every row clicked in
  /// turn, twice over, and the status bar's link indicator after each.
  void followLinkIndicator(QWidget *window)
  {
    if (myIsDone)
      return;
    if (!myLinkClock.isValid())
      myLinkClock.start();
    QTableWidget *list = robotListOf(window);
    QWidget *barIndicator = linkIndicatorIn(window->findChild<QStatusBar *>());
    const auto rowIndicator = [list](int row) {
      return list != nullptr ? linkIndicatorIn(list->cellWidget(row, 0)) : nullptr;
    };
    if (myLinkRow < 0)
    {
      // Every robot in, and each monitored link rated good.
      bool isNumber = false;
      const int wanted = qEnvironmentVariableIntValue("TOLVANE_DRIVER_ROBOTS", &isNumber);
      bool isReady = list != nullptr && list->rowCount() >= (isNumber ? wanted : 1);
      for (int row = 0; isReady && row < list->rowCount(); ++row)
      {
        QWidget *indicator = rowIndicator(row);
        isReady = indicator != nullptr
                  && (!indicator->isEnabled() || linkIconName(indicator) == QLatin1String("good"));
      }
      if (!isReady && myLinkClock.elapsed() < 30000)
        return;
      if (list != nullptr && !list->isVisible())
        showEverything(window);
      myLinkRow = 0;
      myLinkClock.invalidate();
      return;
    }
    const int rowCount = list != nullptr ? list->rowCount() : 0;
    if (myLinkRow >= 2 * rowCount)
    {
      finish(window);
      return;
    }
    const int row = myLinkRow % rowCount;
    if (!myIsLinkClicked)
    {
      // The click lands on the row's item, which hands it to the list.
      QWidget *item = list->cellWidget(row, 0);
      myLinkTitle = list->currentRow() == row ? QString() : window->windowTitle();
      if (item != nullptr)
        QTest::mouseClick(item, Qt::LeftButton, Qt::NoModifier, QPoint(4, item->height() - 4));
      else
        list->setCurrentCell(row, 0);
      myIsLinkClicked = true;
      myLinkClock.start();
      return;
    }
    QWidget *inRow = rowIndicator(row);
    const bool isFollowed = window->windowTitle() != myLinkTitle && barIndicator != nullptr && inRow != nullptr
                            && barIndicator->isEnabled() == inRow->isEnabled()
                            && (!inRow->isEnabled() || linkIconName(barIndicator) == linkIconName(inRow));
    if (!isFollowed && myLinkClock.elapsed() < 10000)
      return;
    report(QStringLiteral("link: %1 %2 | row %3")
               .arg(currentRobotOf(window), linkState(barIndicator), linkState(inRow)));
    ++myLinkRow;
    myIsLinkClicked = false;
  }

  /// The script is over: the window closes from the event loop.
  void finish(QWidget *window)
  {
    myIsDone = true;
    QTimer::singleShot(200, window, &QWidget::close);
  }

  // ---- stay: the harness's requests and the window's state --------------

  /// A widget by a name the harness gives: "<container>><name>" looks in
  /// the visible container for the name; "<container>#<n>" is the n-th
  /// shown button of the container that takes the focus by Tab (from 0). A
  /// name is an object name, a class name (inherited too) or a button's
  /// text without its ampersand, spaces trimmed. Visible widgets only.
  static QWidget *findNamed(const QString &widgetPath, QWidget *within = nullptr)
  {
    const int inside = widgetPath.indexOf(QLatin1Char('>'));
    if (inside > 0)
    {
      QWidget *container = findNamed(widgetPath.left(inside), within);
      return container != nullptr ? findNamed(widgetPath.mid(inside + 1), container) : nullptr;
    }
    const int hash = widgetPath.lastIndexOf(QLatin1Char('#'));
    if (hash > 0)
    {
      QWidget *container = findNamed(widgetPath.left(hash), within);
      if (container == nullptr)
        return nullptr;
      int wanted = widgetPath.mid(hash + 1).toInt();
      for (QAbstractButton *button : container->findChildren<QAbstractButton *>())
      {
        if (!button->isVisible() || (button->focusPolicy() & Qt::TabFocus) == 0)
          continue;
        if (wanted-- == 0)
          return button;
      }
      return nullptr;
    }
    QList<QWidget *> candidates;
    if (within != nullptr)
      candidates = within->findChildren<QWidget *>();
    else
      for (QWidget *top : QApplication::topLevelWidgets())
      {
        if (!top->isVisible())
          continue;
        candidates.append(top);
        candidates.append(top->findChildren<QWidget *>());
      }
    const QByteArray className = widgetPath.toLatin1();
    for (QWidget *widget : std::as_const(candidates))
    {
      if (!widget->isVisible())
        continue;
      if (widget->objectName() == widgetPath || widget->inherits(className.constData()))
        return widget;
      if (auto *button = qobject_cast<QAbstractButton *>(widget))
        if (QString(button->text()).remove(QLatin1Char('&')).trimmed() == widgetPath.trimmed())
          return button;
    }
    return nullptr;
  }

  /// The first index of the model with no children (a leaf), depth first.
  static QModelIndex firstLeaf(QAbstractItemModel *model, const QModelIndex &parent = QModelIndex())
  {
    for (int row = 0; row < model->rowCount(parent); ++row)
    {
      const QModelIndex index = model->index(row, 0, parent);
      if (model->rowCount(index) == 0)
        return index;
      const QModelIndex leaf = firstLeaf(model, index);
      if (leaf.isValid())
        return leaf;
    }
    return QModelIndex();
  }

  /// The values an operator sets in the window and its dialogs: each
  /// slider (not a scroll bar), each item view's current item and each
  /// combo box's text, by object name (or class), in the order found.
  static QMap<QString, QString> stateNow()
  {
    QMap<QString, QString> state;
    for (QWidget *top : QApplication::topLevelWidgets())
    {
      if (!top->isVisible() || top->inherits("CorvanSplashDialog"))
        continue;
      const QString prefix = top->inherits("CorvanMainWindow") ? QString()
                                                                : QString::fromLatin1(top->metaObject()->className()) + QLatin1Char('>');
      for (QWidget *widget : top->findChildren<QWidget *>())
      {
        if (!widget->isVisible())
          continue;
        const QString name = prefix + (widget->objectName().isEmpty() ? QString::fromLatin1(widget->metaObject()->className())
                                                                      : widget->objectName());
        if (auto *slider = qobject_cast<QAbstractSlider *>(widget))
        {
          if (qobject_cast<QScrollBar *>(widget) == nullptr)
            state.insert(name, QString::number(slider->value()));
        }
        else if (auto *combo = qobject_cast<QComboBox *>(widget))
          state.insert(name, combo->currentText());
        else if (auto *view = qobject_cast<QAbstractItemView *>(widget))
        {
          if (widget->inherits("CorvanRobotList") || widget->inherits("QComboBoxListView") || view->model() == nullptr)
            continue;
          const QModelIndex index = view->currentIndex();
          state.insert(name, index.isValid() ? index.data().toString().simplified() : QStringLiteral("(none)"));
        }
      }
    }
    return state;
  }

  static QString stateText(const QMap<QString, QString> &state)
  {
    QStringList parts;
    for (auto it = state.cbegin(); it != state.cend(); ++it)
      parts << it.key() + QLatin1Char('=') + it.value();
    return parts.join(QStringLiteral("; "));
  }

  /// stay: the state at every change ("state: <time> <name>=<value>; ..."),
  /// the active window at every change ("active: <time> <class> <title>"),
  /// the splash's status text ("splash status: <time> <text>").
  void reportStayState()
  {
    const QString state = stateText(stateNow());
    if (state != myLastState)
    {
      myLastState = state;
      report(QStringLiteral("state: %1 %2").arg(wallClock(), state));
    }
    QWidget *active = QApplication::activeWindow();
    const QString activeText = active != nullptr ? QString::fromLatin1(active->metaObject()->className()) + QLatin1Char(' ')
                                                         + active->windowTitle()
                                                 : QStringLiteral("none");
    if (activeText != myLastActive)
    {
      myLastActive = activeText;
      report(QStringLiteral("active: %1 %2").arg(wallClock(), activeText));
    }
    const QString splashText = splashStatus();
    if (!splashText.isEmpty() && splashText != myLastSplashText)
    {
      myLastSplashText = splashText;
      report(QStringLiteral("splash status: %1 %2").arg(wallClock(), splashText));
    }
    if (QWidget *window = visibleTopLevel("CorvanMainWindow"))
      if (auto *bar = window->findChild<QStatusBar *>())
        if (!myIsStatusBarWatched)
        {
          myIsStatusBarWatched = true;
          connect(bar, &QStatusBar::messageChanged, this, [this](const QString &text) {
            if (!text.isEmpty())
              report(QStringLiteral("status bar: %1 %2").arg(wallClock(), text.simplified()));
          });
        }
  }

  /// stay: the lines of the request file (the report's name with ".do"
  /// added) not done yet, one a tick, fields separated by "|":
  ///   focus|<name>           the widget takes the keyboard focus, its
  ///                          window made active ("focused: <name> <class>")
  ///   target|<name>          "target: <name> <x> <y>", its middle
  ///   handle|<tool bar>      "target: handle <x> <y>": the middle of
  ///                          the bar's move handle, where the operator
  ///                          grabs it to drag it off the window
  ///   cell|<table>|<key column>|<text>|<column>
  ///                          "target: cell <text> <x> <y>": the cell in
  ///                          that column of the row whose key column
  ///                          holds the text
  ///   edit|<table>|<key column>|<text>|<column>
  ///                          that cell made current, its editor given
  ///                          the focus ("edited: <text> <editor class>")
  ///   choose|<name>|<text>   a combo box's entry of that text ("#<n>":
  ///                          the nth, "#last"), chosen as from its list
  ///                          (activated)
  ///   select|<name>|<row>    an item view's current item: that row, or
  ///                          "leaf", its first item without children
  ///   click|<name>           the button clicked (from the event loop)
  ///   answer|<words>|<text>  the button of that text clicked, in the
  ///                          dialog whose label holds the words
  ///   trigger|<text>         the main window's action of that text
  ///                          (as written, else without its ampersand)
  ///   mark / restore         the state kept, and set back as kept
  ///   state                  "state now: <state>"
  /// A request whose widget is missing reports "missing: <request>".
  void doRequests()
  {
    QFile file(myReport.fileName() + QStringLiteral(".do"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
      return;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (myRequestsDone >= lines.size())
      return;
    const QString request = lines.at(myRequestsDone++);
    const QStringList field = request.split(QLatin1Char('|'));
    const QString what = field.value(0);
    QWidget *widget = field.size() > 1 && what != QLatin1String("trigger") ? findNamed(field.value(1)) : nullptr;
    const auto missing = [this, &request] { report(QStringLiteral("missing: %1").arg(request)); };
    if (what == QLatin1String("focus"))
    {
      if (widget == nullptr)
        return missing();
      widget->window()->activateWindow();
      widget->setFocus(Qt::OtherFocusReason);
      report(QStringLiteral("focused: %1 %2").arg(field.value(1), QString::fromLatin1(widget->metaObject()->className())));
    }
    else if (what == QLatin1String("target"))
    {
      if (widget == nullptr)
        return missing();
      reportTarget(field.value(1), widget->mapToGlobal(widget->rect().center()));
    }
    else if (what == QLatin1String("handle"))
    {
      auto *bar = qobject_cast<QToolBar *>(widget);
      if (bar == nullptr || !bar->isMovable())
        return missing();
      QStyleOptionToolBar option;
      option.initFrom(bar);
      option.features = QStyleOptionToolBar::Movable;
      if (bar->orientation() == Qt::Horizontal)
        option.state |= QStyle::State_Horizontal;
      const QRect handle = bar->style()->subElementRect(QStyle::SE_ToolBarHandle, &option, bar);
      if (handle.isEmpty())
        return missing();
      reportTarget(QStringLiteral("handle"), bar->mapToGlobal(handle.center()));
    }
    else if (what == QLatin1String("cell"))
    {
      // The cell in that column of the row whose cell in the key column
      // holds the text: "cell|<table>|<key column>|<text>|<column>".
      auto *table = qobject_cast<QTableWidget *>(widget);
      const int keyColumn = field.value(2).toInt();
      const int column = field.value(4).toInt();
      for (int row = 0; table != nullptr && row < table->rowCount(); ++row)
      {
        QTableWidgetItem *key = table->item(row, keyColumn);
        if (key == nullptr || key->text().trimmed() != field.value(3))
          continue;
        const QRect cell = table->visualRect(table->model()->index(row, column));
        reportTarget(QStringLiteral("cell %1").arg(field.value(3)), table->viewport()->mapToGlobal(cell.center()));
        return;
      }
      return missing();
    }
    else if (what == QLatin1String("edit"))
    {
      // "edit|<table>|<key column>|<text>|<column>": that cell made
      // current and its editor given the focus, for the harness to type
      // into ("edited: <text> <editor class>").
      auto *table = qobject_cast<QTableWidget *>(widget);
      const int keyColumn = field.value(2).toInt();
      const int column = field.value(4).toInt();
      for (int row = 0; table != nullptr && row < table->rowCount(); ++row)
      {
        QTableWidgetItem *key = table->item(row, keyColumn);
        if (key == nullptr || key->text().trimmed() != field.value(3) || table->isRowHidden(row))
          continue;
        table->window()->activateWindow();
        table->setFocus(Qt::OtherFocusReason);
        table->setCurrentCell(row, column);
        table->scrollToItem(key);
        QWidget *editor = table->cellWidget(row, column);
        if (editor != nullptr)
          editor->setFocus(Qt::OtherFocusReason);
        else if (QTableWidgetItem *cell = table->item(row, column))
          table->editItem(cell);
        report(QStringLiteral("edited: %1 %2")
                   .arg(field.value(3), editor != nullptr ? QString::fromLatin1(editor->metaObject()->className())
                                                          : QStringLiteral("item")));
        return;
      }
      return missing();
    }
    else if (what == QLatin1String("choose"))
    {
      // "#<n>" is the nth entry (from 0), "#last" the last.
      auto *combo = qobject_cast<QComboBox *>(widget);
      const QString wanted = field.value(2);
      const int index = combo == nullptr                     ? -1
                        : wanted == QLatin1String("#last")   ? combo->count() - 1
                        : wanted.startsWith(QLatin1Char('#')) ? wanted.mid(1).toInt()
                                                             : combo->findText(wanted);
      if (combo == nullptr || index < 0 || index >= combo->count())
        return missing();
      // As the operator's choice from its list: the activation signals too.
      combo->setCurrentIndex(index);
      emit combo->activated(index);
      emit combo->textActivated(combo->currentText());
      report(QStringLiteral("chosen: %1 %2").arg(field.value(1), combo->currentText()));
    }
    else if (what == QLatin1String("select"))
    {
      auto *view = qobject_cast<QAbstractItemView *>(widget);
      if (view == nullptr || view->model() == nullptr)
        return missing();
      const QModelIndex index = field.value(2) == QLatin1String("leaf") ? firstLeaf(view->model())
                                                                        : view->model()->index(field.value(2).toInt(), 0);
      if (!index.isValid())
        return missing();
      view->setCurrentIndex(index);
      report(QStringLiteral("selected: %1 %2").arg(field.value(1), index.data().toString().simplified()));
    }
    else if (what == QLatin1String("click"))
    {
      auto *button = qobject_cast<QAbstractButton *>(widget);
      if (button == nullptr)
        return missing();
      report(QStringLiteral("clicked: %1").arg(field.value(1)));
      QTimer::singleShot(0, button, &QAbstractButton::click);
    }
    else if (what == QLatin1String("answer"))
    {
      // "answer|<words of its text>|<button>": the button of the dialog
      // whose label holds the words (the last such dialog found).
      QAbstractButton *found = nullptr;
      for (QWidget *top : QApplication::topLevelWidgets())
      {
        if (!top->isVisible() || qobject_cast<QDialog *>(top) == nullptr)
          continue;
        bool isIt = false;
        for (QLabel *label : top->findChildren<QLabel *>())
          isIt = isIt || label->text().contains(field.value(1));
        if (!isIt)
          continue;
        for (QAbstractButton *button : top->findChildren<QAbstractButton *>())
          if (button->isVisible() && QString(button->text()).remove(QLatin1Char('&')).trimmed() == field.value(2))
            found = button;
      }
      if (found == nullptr)
        return missing();
      report(QStringLiteral("clicked: %1").arg(request));
      QTimer::singleShot(0, found, &QAbstractButton::click);
    }
    else if (what == QLatin1String("trigger"))
    {
      QWidget *window = visibleTopLevel("CorvanMainWindow");
      QAction *found = nullptr;
      // The text as written (with its ampersand) first.
      for (QAction *action : window != nullptr ? window->findChildren<QAction *>() : QList<QAction *>())
        if (action->text() == field.value(1) && action->isEnabled() && found == nullptr)
          found = action;
      for (QAction *action : window != nullptr ? window->findChildren<QAction *>() : QList<QAction *>())
        if (QString(action->text()).remove(QLatin1Char('&')) == field.value(1) && action->isEnabled() && found == nullptr)
          found = action;
      if (found == nullptr)
        return missing();
      report(QStringLiteral("triggered: %1").arg(field.value(1)));
      QTimer::singleShot(0, found, &QAction::trigger);
    }
    else if (what == QLatin1String("mark"))
    {
      myMarkedState = stateNow();
      report(QStringLiteral("marked: %1").arg(stateText(myMarkedState)));
    }
    else if (what == QLatin1String("restore"))
    {
      for (auto it = myMarkedState.cbegin(); it != myMarkedState.cend(); ++it)
      {
        QWidget *named = findNamed(it.key());
        if (auto *slider = qobject_cast<QAbstractSlider *>(named))
          slider->setValue(it.value().toInt());
        else if (auto *combo = qobject_cast<QComboBox *>(named))
          combo->setCurrentIndex(combo->findText(it.value()));
        else if (auto *view = qobject_cast<QAbstractItemView *>(named))
        {
          if (view->model() == nullptr)
            continue;
          const QModelIndexList found =
              view->model()->match(view->model()->index(0, 0), Qt::DisplayRole, it.value(), 1,
                                   Qt::MatchFixedString | Qt::MatchRecursive);
          if (!found.isEmpty())
            view->setCurrentIndex(found.front());
          else
            view->setCurrentIndex(QModelIndex());
        }
      }
      report(QStringLiteral("restored: %1").arg(stateText(stateNow())));
    }
    else if (what == QLatin1String("state"))
      report(QStringLiteral("state now: %1").arg(stateText(stateNow())));
  }

  void tick()
  {
    if (myAction == QLatin1String("stay"))
    {
      reportFocus();
      reportWindowsAndList();
      reportStayState();
      doRequests();
    }
    if (myAction == QLatin1String("lostquit") && myIsWindowReported)
    {
      quitLostConnections();
      return;
    }
    QWidget *splash = visibleTopLevel("CorvanSplashDialog");
    QWidget *window = visibleTopLevel("CorvanMainWindow");
    if (window != nullptr)
    {
      if (!myIsWindowReported)
      {
        myIsWindowReported = true;
        if (myAction == QLatin1String("cancelreconnect"))
          reportSecondPass();
        reportFleet(window);
        report(QStringLiteral("window: %1").arg(window->windowTitle()));
        report(QStringLiteral("font: %1").arg(QApplication::font().pointSize()));
        report(QStringLiteral("splash: %1").arg(splash != nullptr ? "shown" : "closed"));
        if (myAction == QLatin1String("refusal"))
          reportRefusalWindow(window);
        else if (myAction != QLatin1String("watch") && myAction != QLatin1String("logfile")
            && myAction != QLatin1String("palettes") && myAction != QLatin1String("lostquit")
            && myAction != QLatin1String("session") && myAction != QLatin1String("stay")
            && myAction != QLatin1String("quitdriving") && myAction != QLatin1String("lostlogin")
            && myAction != QLatin1String("commlink"))
        {
          saveScreenshot(window);
          // Closing comes from the event loop, as the operator's click would.
          QTimer::singleShot(200, window, &QWidget::close);
        }
      }
      if (myAction == QLatin1String("watch"))
        watch(window);
      else if (myAction == QLatin1String("logfile"))
        chooseLogFile(window);
      else if (myAction == QLatin1String("palettes"))
        pressPalette(window);
      else if (myAction == QLatin1String("session"))
        runSession(window);
      else if (myAction == QLatin1String("stay"))
        stay(window);
      else if (myAction == QLatin1String("quitdriving"))
        quitWhileDriving(window);
      else if (myAction == QLatin1String("lostlogin"))
        loginLostRobots(window);
      else if (myAction == QLatin1String("commlink"))
        followLinkIndicator(window);
      return;
    }
    if (splash == nullptr)
      return;
    if (myAction == QLatin1String("refusal"))
      reportWatchedRobots();

    auto *status = splash->findChild<QLabel *>(QStringLiteral("statusLabel"));
    auto *password = splash->findChild<QLineEdit *>(QStringLiteral("passwordEdit"));
    auto *quit = splash->findChild<QAbstractButton *>(QStringLiteral("quitButton"));
    auto *connectButton = splash->findChild<QAbstractButton *>(QStringLiteral("connectButton"));
    auto *user = splash->findChild<QComboBox *>(QStringLiteral("userNameCombo"));
    auto *server = splash->findChild<QComboBox *>(QStringLiteral("serverCombo"));

    if (myAction == QLatin1String("stay") && !myIsSplashActivated)
    {
      myIsSplashActivated = true;
      splash->activateWindow();
    }
    if (myAction == QLatin1String("quit"))
    {
      if (quit != nullptr && !myIsDone)
      {
        myIsDone = true;
        report(QStringLiteral("splash server: %1").arg(server != nullptr ? server->currentText() : QString()));
        report(QStringLiteral("splash user: %1").arg(user != nullptr ? user->currentText() : QString()));
        quit->click();
      }
      return;
    }

    if (!myIsConnectPressed)
    {
      if (user == nullptr || password == nullptr || connectButton == nullptr)
        return;
      user->setEditText(myUser);
      password->setText(myPassword);
      const QString servers = qEnvironmentVariable("TOLVANE_DRIVER_SERVERS");
      if (!servers.isEmpty() && server != nullptr)
        server->setEditText(servers);
      myIsConnectPressed = true;
      report(QStringLiteral("connect: %1").arg(server != nullptr ? server->currentText() : QString()));
      startStallWatch();
      connectButton->click();
      return;
    }

    if (myAction == QLatin1String("cancelreconnect"))
    {
      cancelAndReconnect(splash, status, password, user, connectButton);
      return;
    }
    if (myAction == QLatin1String("escape"))
    {
      escapeWhileConnecting(splash, password, connectButton);
      return;
    }
    if (myAction == QLatin1String("closesplash"))
    {
      closeSplashFromWindowSystem(splash);
      return;
    }

    // A refused login resets the splash, which empties the password; the
    // start-up then waits for a fresh Connect with the error in sight.
    if (myAction != QLatin1String("wrongpass") || myIsDone || password == nullptr
        || !password->text().isEmpty())
      return;
    if (!mySettle.isValid())
    {
      mySettle.start();
      return;
    }
    if (mySettle.elapsed() < 300)
      return;
    myIsDone = true;
    report(QStringLiteral("status: %1").arg(status != nullptr ? status->text() : QString()));
    report(QStringLiteral("password: %1").arg(password->text().isEmpty() ? "empty" : "kept"));
    if (quit != nullptr)
      quit->click();
  }

  static constexpr int STALL_TICK_MS = 10;
  static constexpr int HELD_REPORT_MS = 10000;
  static constexpr int DOUBLE_TAP_MS = 40;
  static constexpr int HELD_ESCAPE_MS = 900;
  static constexpr int PROMPT_ESCAPE_MS = 2000;

  QFile myReport;
  QTimer myTimer;
  QTimer myStallTimer;
  QElapsedTimer myStallClock;
  LoopGapMeter myStallGaps;
  qint64 myLongestStallMs = 0;
  qint64 myLongestBlockedMs = 0;
  QString myBlockedStatus;
  qint64 myWindowStallMs = 0;
  QString myWindowStallStatus;
  QString myLastStallStatus;
  QString myStallStatus;
  QString myAction;
  QString myUser;
  QString myPassword;
  QElapsedTimer mySettle;
  QElapsedTimer myWatchClock;
  QElapsedTimer myShowClock;
  QList<QPointer<QToolBar>> myPalettes;
  bool myIsShowAll = false;
  QString myScreenshotPath;
  OvQ::DoublePoint myLastPosition;
  double myLastHeading = 0;
  int myPosesWanted = 5;
  int myPosesSeen = 0;
  bool myIsMapReported = false;
  bool myIsConnectPressed = false;
  bool myIsWindowReported = false;
  bool myIsDone = false;
  int myLogFileStep = 0;
  int myPaletteStep = 0;
  int myCancelStep = 0;
  QElapsedTimer myCancelClock;
  QElapsedTimer mySecondClock;
  QElapsedTimer myTextClock;
  QString myText;
  qint64 myLongestTextMs = 0;
  QString myLongestText;
  int myHeldReports = 0;
  QElapsedTimer myChooserClock;
  bool myIsQuitPressed = false;
  QPointer<QWidget> myReportedLogin;
  bool myIsLossAsked = false;
  QElapsedTimer myLoginClock;
  QStringList myOfferedServers;
  /// Servers the lostlogin script typed in place of one offered.
  QStringList myServersTypedInstead;
  int mySessionStep = 0;
  QElapsedTimer mySessionClock;
  int mySwitchRow = -1;
  int myConfigRow = 0;
  /// The robots of the list by row, as the session made each current.
  QMap<int, QString> myRowRobots;
  QStringList myLostRobots;
  int myEscapeStep = 0;
  std::unique_ptr<HeldKey> myEscapeKey;
  QString myEscapeKind;
  QTimer myKeyTimer;
  QElapsedTimer myKeyClock;
  QElapsedTimer myPromptClock;
  bool myIsKeysDone = false;
  int myStayStep = 0;
  int myQuitStep = 0;
  QPointer<QAbstractButton> myHeldArrow;
  bool myIsSplashActivated = false;
  QPointer<QToolBar> myDrivePalette;
  QPointer<QWidget> myLastFocus;
  bool myIsFocusReported = false;
  QElapsedTimer myRefusalClock;
  QString myRefusal;
  /// refusal: every new text painted on the splash's status line is
  /// reported (TOLVANE_DRIVER_PAINTS).
  bool myIsPaintReported = !qEnvironmentVariableIsEmpty("TOLVANE_DRIVER_PAINTS");
  QString myLastPainted;
  /// refusal: since the wait for the window's robots began.
  QElapsedTimer myLaterClock;
  /// refusal: the watched robots' states reported ("in" or "waiting" and
  /// the server).
  QStringList myWatchedStates;
  /// refusal with TOLVANE_DRIVER_WATCH_ROBOTS: the robots' toolkits seen.
  bool myIsWatchingRobots = !qEnvironmentVariableIsEmpty("TOLVANE_DRIVER_WATCH_ROBOTS");
  QList<QPointer<QObject>> myToolkits;
  bool myIsRefusalSplashReported = false;
  struct ShownDialog
  {
    QPointer<QWidget> widget;
    QString className;
    QString title;
    QString server;
  };
  QList<ShownDialog> myShownDialogs;
  QString myLastList;
  /// commlink: the clicks made so far (-1 before the first), the title
  /// before the last click (null when its row was current already).
  int myLinkRow = -1;
  bool myIsLinkClicked = false;
  QString myLinkTitle;
  QElapsedTimer myLinkClock;
  QString myLinkArea;
  /// stay: the state, active window and splash text reported last, the
  /// requests done, and the state kept by "mark".
  QString myLastState;
  QString myLastActive;
  QString myLastSplashText;
  bool myIsStatusBarWatched = false;
  int myRequestsDone = 0;
  QMap<QString, QString> myMarkedState;
};

/// The other threads of the process now: "<id> <name>" each, the name "?"
/// for one that has just gone.
std::vector<std::string> otherThreads()
{
  std::vector<std::string> others;
  DIR *tasks = opendir("/proc/self/task");
  if (tasks == nullptr)
    return others;
  const std::string self = std::to_string(gettid());
  while (const dirent *entry = readdir(tasks))
  {
    if (entry->d_name[0] == '.' || self == entry->d_name)
      continue;
    char name[64] = "?";
    if (FILE *comm = std::fopen((std::string("/proc/self/task/") + entry->d_name + "/comm").c_str(), "r"))
    {
      if (std::fgets(name, sizeof(name), comm) == nullptr)
        std::strcpy(name, "?");
      name[std::strcspn(name, "\n")] = '\0';
      std::fclose(comm);
    }
    others.push_back(std::string(entry->d_name) + ' ' + name);
  }
  closedir(tasks);
  return others;
}

/// Whether the thread is one of Qt's own pool threads, which an image drawn
/// on the GUI thread may leave idle until Qt's statics go.
bool isQtPoolThread(const std::string &thread)
{
  const std::string suffix = " Thread (pooled)";
  return thread.size() >= suffix.size() && thread.compare(thread.size() - suffix.size(), suffix.size(), suffix) == 0;
}

/// The threads of the process once main has returned, from the exit
/// handlers: registered as the application object goes (the last of its
/// post routines, after Qt's and the program's own are done), this handler
/// runs as soon as main returns, before the static objects made before it
/// go. A thread that has ended leaves the kernel's list a moment later: up
/// to a second is given for every thread but Qt's pool threads to go.
/// Plain C and POSIX: nothing of Qt is left to lean on by then.
void reportThreadsAfterMain()
{
  std::vector<std::string> others = otherThreads();
  for (int waited = 0; waited < 1000; waited += 10)
  {
    if (std::all_of(others.begin(), others.end(), isQtPoolThread))
      break;
    usleep(10000);
    others = otherThreads();
  }
  const QByteArray path = qgetenv("TOLVANE_DRIVER_REPORT");
  FILE *report = std::fopen(path.constData(), "a");
  if (report == nullptr)
    return;
  std::fprintf(report, "threads at exit: %d\n", static_cast<int>(others.size()) + 1);
  for (const std::string &other : others)
    std::fprintf(report, "thread at exit: %s\n", other.c_str());
  std::fclose(report);
}

void registerThreadReport()
{
  std::atexit(&reportThreadsAfterMain);
}

void startDriver()
{
  const QString script = qEnvironmentVariable("TOLVANE_DRIVER_SCRIPT");
  const QString reportPath = qEnvironmentVariable("TOLVANE_DRIVER_REPORT");
  if (script.isEmpty() || reportPath.isEmpty())
    return;
  qAddPostRoutine(&registerThreadReport);
  // The application object is still being made: start once it is.
  QTimer::singleShot(0, [script, reportPath] { new StartupDriver(script, reportPath); });
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(startDriver)

// The joystick device opened in place of the first one (TOLVANE_DRIVER_JOYSTICK):
// every open() of the process passes here, and only that one path changes.
namespace {
const char *joystickStandIn(const char *path)
{
  static const char *const standIn = std::getenv("TOLVANE_DRIVER_JOYSTICK");
  if (standIn == nullptr || *standIn == '\0' || path == nullptr || std::strcmp(path, "/dev/input/js0") != 0)
    return path;
  return standIn;
}

typedef int (*OpenFunction)(const char *, int, ...);

int openThrough(const char *name, const char *path, int flags, mode_t mode)
{
  const auto next = reinterpret_cast<OpenFunction>(dlsym(RTLD_NEXT, name));
  if (next == nullptr)
  {
    errno = ENOSYS;
    return -1;
  }
  return next(joystickStandIn(path), flags, mode);
}
} // namespace

extern "C" int open(const char *path, int flags, ...)
{
  mode_t mode = 0;
  if ((flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE)
  {
    va_list args;
    va_start(args, flags);
    mode = static_cast<mode_t>(va_arg(args, int));
    va_end(args);
  }
  return openThrough("open", path, flags, mode);
}

extern "C" int open64(const char *path, int flags, ...)
{
  mode_t mode = 0;
  if ((flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE)
  {
    va_list args;
    va_start(args, flags);
    mode = static_cast<mode_t>(va_arg(args, int));
    va_end(args);
  }
  return openThrough("open64", path, flags, mode);
}
