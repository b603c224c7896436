// A scripted operator for the built program. Preloaded into it
// (LD_PRELOAD), it adds itself to the application object as that is made,
// then plays the operator from a timer: it fills the splash's login fields
// and presses its buttons, and closes the main window once it shows. What it
// saw goes line by line into a report file that the test reads.
//
// It knows the program only by its widgets' class and object names, so the
// program itself carries nothing for it.
//
// TOLVANE_DRIVER_SCRIPT:
//   login:<user>:<password>      log in, report the main window, close it
//   wrongpass:<user>:<password>  log in, report the splash after the error,
//                                then quit at the splash
//   quit                         quit at the splash
// TOLVANE_DRIVER_SERVERS: when set, the servers typed into the splash
//   (a comma-separated list) in place of the one it shows.
// TOLVANE_DRIVER_REPORT: the report file.
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QWidget>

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
    myTimer.setInterval(50);
    connect(&myTimer, &QTimer::timeout, this, [this] { tick(); });
    myTimer.start();
  }

private:
  void report(const QString &line)
  {
    myReport.write(line.toUtf8() + '\n');
    myReport.flush();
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

  void tick()
  {
    QWidget *splash = visibleTopLevel("CorvanSplashDialog");
    QWidget *window = visibleTopLevel("CorvanMainWindow");
    if (window != nullptr)
    {
      if (!myIsWindowReported)
      {
        myIsWindowReported = true;
        report(QStringLiteral("window: %1").arg(window->windowTitle()));
        report(QStringLiteral("font: %1").arg(QApplication::font().pointSize()));
        report(QStringLiteral("splash: %1").arg(splash != nullptr ? "shown" : "closed"));
        // Closing comes from the event loop, as the operator's click would.
        QTimer::singleShot(200, window, &QWidget::close);
      }
      return;
    }
    if (splash == nullptr)
      return;

    auto *status = splash->findChild<QLabel *>(QStringLiteral("statusLabel"));
    auto *password = splash->findChild<QLineEdit *>(QStringLiteral("passwordEdit"));
    auto *quit = splash->findChild<QAbstractButton *>(QStringLiteral("quitButton"));
    auto *connectButton = splash->findChild<QAbstractButton *>(QStringLiteral("connectButton"));
    auto *user = splash->findChild<QComboBox *>(QStringLiteral("userNameCombo"));
    auto *server = splash->findChild<QComboBox *>(QStringLiteral("serverCombo"));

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
      connectButton->click();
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

  QFile myReport;
  QTimer myTimer;
  QString myAction;
  QString myUser;
  QString myPassword;
  QElapsedTimer mySettle;
  bool myIsConnectPressed = false;
  bool myIsWindowReported = false;
  bool myIsDone = false;
};

void startDriver()
{
  const QString script = qEnvironmentVariable("TOLVANE_DRIVER_SCRIPT");
  const QString reportPath = qEnvironmentVariable("TOLVANE_DRIVER_REPORT");
  if (script.isEmpty() || reportPath.isEmpty())
    return;
  // The application object is still being made: start once it is.
  QTimer::singleShot(0, [script, reportPath] { new StartupDriver(script, reportPath); });
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(startDriver)
