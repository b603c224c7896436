#ifndef TOLVANE_TESTS_APP_MAIN_FAKESTARTUPSPLASH_H
#define TOLVANE_TESTS_APP_MAIN_FAKESTARTUPSPLASH_H

#include "CorvanHasStartupLogin.h"
#include "CorvanShowsToolkitInitStatus.h"
#include "OvQHasRobotServerInfo.h"

#include <QElapsedTimer>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

/// The start-up window as the initializer sees it: its flags, user and
/// servers, and the status texts it is sent. Connect is pressed from the
/// start unless the test says otherwise. A reset() is recorded, clears
/// Connect and cancel as the splash does, and then runs onReset; without a
/// hook of its own the window closes then, so that a failed start-up ends.
class FakeStartupSplash : public QWidget,
                          public CorvanHasStartupLogin,
                          public OvQHasRobotServerInfo,
                          public CorvanShowsToolkitInitStatus
{
  Q_OBJECT

public:
  explicit FakeStartupSplash(const QStringList &servers = QStringList(),
                             const OvQUserInfo &user = OvQUserInfo(QStringLiteral("operator"),
                                                                   QStringLiteral("secret")));

  bool isClosed() override { return closed; }
  bool isConnectClicked() override { return connectClicked; }
  bool isCancelRequested() override { return cancelRequested; }
  OvQUserInfo getUserInfo() override { return myUser; }
  int getRobotServerInfoCount() override { return myServers.size(); }
  OvQRobotServerInfo getRobotServerInfo(int index) override
  {
    if (index < 0 || index >= myServers.size())
      return OvQRobotServerInfo::NULL_SERVER_INFO;
    return OvQRobotServerInfo(myServers[index]);
  }
  void setServers(const QStringList &servers) { myServers = servers; }

  /// Everything shown, in order: "status: ...", "error: ...", "reset",
  /// "clear"; and when each was, in ms of clock().
  QStringList shown;
  QList<qint64> shownAt;
  /// Runs from the splash's making.
  const QElapsedTimer &clock() const { return myClock; }
  int resetCount = 0;
  bool closed = false;
  bool connectClicked = true;
  bool cancelRequested = false;
  std::function<void()> onReset;

public slots:
  void handleStatusMessageChanged(const QString &text) override { record(QStringLiteral("status: ") + text); }
  void handleErrorMessageChanged(const QString &text) override { record(QStringLiteral("error: ") + text); }
  void reset() override
  {
    record(QStringLiteral("reset"));
    ++resetCount;
    connectClicked = false;
    cancelRequested = false;
    if (onReset)
      onReset();
  }
  void clear() override { record(QStringLiteral("clear")); }

private:
  void record(const QString &entry)
  {
    shown << entry;
    shownAt << myClock.elapsed();
  }

  QElapsedTimer myClock;
  QStringList myServers;
  OvQUserInfo myUser;
};

#endif // TOLVANE_TESTS_APP_MAIN_FAKESTARTUPSPLASH_H
