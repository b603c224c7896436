#ifndef TOLVANE_TESTS_XVFBDISPLAY_H
#define TOLVANE_TESTS_XVFBDISPLAY_H

#include <QByteArray>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <memory>
#include <string>

/// A virtual X display for a test that runs a program on X: an Xvfb server
/// of its own on the first free display number, which Xvfb picks and
/// announces itself (-displayfd), so that tests running side by side never
/// share or race for a display. The server ends with the object.
///
///   XvfbDisplay xvfb;
///   if (!XvfbDisplay::isAvailable())
///     GTEST_SKIP() << XvfbDisplay::missingReason();
///   ASSERT_TRUE(xvfb.start()) << xvfb.error().toStdString();
///   run.setDisplay(xvfb.display());
class XvfbDisplay
{
public:
  XvfbDisplay() = default;
  ~XvfbDisplay() { stop(); }
  XvfbDisplay(const XvfbDisplay &) = delete;
  XvfbDisplay &operator=(const XvfbDisplay &) = delete;

  static QString program() { return QStandardPaths::findExecutable(QStringLiteral("Xvfb")); }
  static bool isAvailable() { return !program().isEmpty(); }
  static std::string missingReason()
  {
    return "Xvfb is not installed (Debian package xvfb, which scripts/bootstrap.sh installs): "
           "the program cannot be run on an X display here";
  }

  /// Starts the server with one screen of the size given and waits (up to
  /// timeoutMs) until it names its display; false, with error(), when it
  /// does not come up.
  bool start(const QString &screen = QStringLiteral("1280x1024x24"), int timeoutMs = 20000)
  {
    stop();
    myError.clear();
    myServer = std::make_unique<QProcess>();
    myServer->setProcessChannelMode(QProcess::SeparateChannels);
    // -displayfd 1: the number goes to standard output once the server
    // accepts connections.
    myServer->start(program(), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                QStringLiteral("0"), screen, QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    if (!myServer->waitForStarted(timeoutMs))
    {
      myError = QStringLiteral("Xvfb did not start: ") + myServer->errorString();
      return false;
    }
    QElapsedTimer clock;
    clock.start();
    QByteArray output;
    while (clock.elapsed() < timeoutMs)
    {
      if (!output.contains('\n') && !myServer->waitForReadyRead(200))
      {
        if (myServer->state() != QProcess::Running)
          break;
        continue;
      }
      output += myServer->readAllStandardOutput();
      if (output.contains('\n'))
      {
        bool isNumber = false;
        const int number = output.left(output.indexOf('\n')).trimmed().toInt(&isNumber);
        if (isNumber)
        {
          myDisplay = QStringLiteral(":%1").arg(number);
          return true;
        }
        break;
      }
    }
    myError = QStringLiteral("Xvfb named no display; it said: ")
              + QString::fromLocal8Bit(output + myServer->readAllStandardError());
    stop();
    return false;
  }

  void stop()
  {
    if (myServer == nullptr)
      return;
    myServer->terminate();
    if (!myServer->waitForFinished(5000))
    {
      myServer->kill();
      myServer->waitForFinished(5000);
    }
    myServer.reset();
    myDisplay.clear();
  }

  /// ":N" while the server runs; empty otherwise.
  QString display() const { return myDisplay; }
  QString error() const { return myError; }

private:
  std::unique_ptr<QProcess> myServer;
  QString myDisplay;
  QString myError;
};

#endif // TOLVANE_TESTS_XVFBDISPLAY_H
