#ifndef TOLVANE_TESTS_APP_INITIALIZERTESTSUPPORT_H
#define TOLVANE_TESTS_APP_INITIALIZERTESTSUPPORT_H

#include "CorvanToolkitInitializer.h"
#include "OvQClientSubRobotToolkit.h"
#include "OvQEnv.h"
#include "OvQHasRobotServerInfo.h"
#include "OvQRobotToolkit.h"
#include "OvQRobotUnionStartupToolkit.h"
#include "OvQSubRobotListData.h"

#include "QtWaitFor.h"

#include <QCoreApplication>
#include <QEvent>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <map>
#include <memory>

/// Has the environment delete the toolkits that have shut down until none of
/// the list is left (gone ones count as deleted) or the time is up; whether
/// all went.
inline bool waitUntilToolkitsDeleted(const QList<QPointer<OvQRobotToolkit>> &toolkits, int timeoutMs)
{
  return processEventsUntil(
      [&toolkits] {
        OvQEnv::getIt()->deleteToolkits();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (const QPointer<OvQRobotToolkit> &toolkit : toolkits)
        {
          if (!toolkit.isNull())
            return false;
        }
        return true;
      },
      timeoutMs);
}

/// How a scripted robot answers its connection.
struct RobotScript
{
  enum Outcome
  {
    INITIALIZE, ///< connects and initializes (at once, or after initializeAfterMs)
    REFUSE,     ///< the login is refused: initialized with errorText, never connected
    SILENT      ///< connects to nothing and never initializes until told
  };
  Outcome outcome = INITIALIZE;
  QString errorText = QStringLiteral("Login refused.");
  /// 0: initialized inside init(); otherwise that long later, from a timer.
  int initializeAfterMs = 0;
  /// A central server: these robots are in its list from the start.
  bool isCentral = false;
  QList<OvQRobotServerInfo> subRobots;
  /// The data types its server offers.
  QSet<QString> offered;
  /// When not negative: that long after init() the toolkit reports that it
  /// downloads its map (and never that the download ended).
  int downloadMapAfterMs = -1;
  /// When not negative: that long after it connected, the connection of the
  /// first toolkit made from this script drops (later ones keep theirs).
  int dropAfterMs = -1;
  /// Shared by the toolkits made from one script entry: whether one has
  /// dropped already.
  std::shared_ptr<bool> hasDropped = std::make_shared<bool>(false);
};

/// A networked robot toolkit whose connection follows a RobotScript instead
/// of the network: init() connects, refuses or stays silent as scripted. A
/// central server holds a real sub-robot list the test can add to and take
/// from. Its two shutdown halves are the toolkit base's, so the environment
/// unregisters it when the shutdown finishes and deletes it later.
class ScriptedRobotToolkit : public OvQClientSubRobotToolkit
{
public:
  ScriptedRobotToolkit(int robotId, const OvQUserInfo &user, const OvQRobotServerInfo &server,
                       OvQRobotToolkit *parent, const RobotScript &script)
    : OvQClientSubRobotToolkit(robotId, user, server, parent), myScript(script)
  {
    if (script.isCentral)
    {
      OvQSubRobotListData *list = new OvQSubRobotListData(robotId, nullptr);
      for (const OvQRobotServerInfo &subRobot : script.subRobots)
        list->append(subRobot);
      lock();
      mySubRobotListData = list;
      unlock();
    }
  }

  const RobotScript &script() const { return myScript; }
  /// The serial port handed to the toolkit for the microphone switch.
  QString microphoneSwitchPort() const { return QString::fromStdString(myMicrophoneSwitchPort); }
  int initCount() const { return myInitCount; }
  bool isSubRobot() const override { return getParent() != nullptr; }

  void init() override
  {
    ++myInitCount;
    if (myScript.downloadMapAfterMs >= 0)
    {
      QTimer::singleShot(myScript.downloadMapAfterMs, this,
                         [this] { emit downloadingMapData(robotId()); });
    }
    switch (myScript.outcome)
    {
    case RobotScript::INITIALIZE:
      setConnected(true);
      if (myScript.dropAfterMs >= 0 && !*myScript.hasDropped)
      {
        *myScript.hasDropped = true;
        QTimer::singleShot(myScript.dropAfterMs, this, [this] { dropConnection(); });
      }
      if (myScript.initializeAfterMs <= 0)
        finishInit();
      else
        QTimer::singleShot(myScript.initializeAfterMs, this, [this] { finishInit(); });
      break;
    case RobotScript::REFUSE:
      setErrorMessage(myScript.errorText);
      setInit(true);
      break;
    case RobotScript::SILENT:
      break;
    }
  }

  /// Connects (when not yet) and initializes now; the central server's list
  /// initializes with it.
  void finishInit()
  {
    if (isShuttingDown())
      return;
    setConnected(true);
    if (mySubRobotListData != nullptr)
      mySubRobotListData->setInitialized(true);
    setInit(true);
  }

  /// The connection drops, as when the server goes away.
  void dropConnection() { setConnected(false); }

  /// Announces a robot in the central server's list (after its first list,
  /// the list tells about it on the GUI thread).
  void announce(const OvQRobotServerInfo &server)
  {
    if (mySubRobotListData != nullptr)
      mySubRobotListData->append(server);
  }
  void withdraw(const OvQRobotServerInfo &server)
  {
    if (mySubRobotListData != nullptr)
      mySubRobotListData->remove(server);
  }

  bool dataExists(const QString &dataTypeName) override { return myScript.offered.contains(dataTypeName); }
  OvQSubRobotListData *getSubRobotListData() override { return mySubRobotListData; }
  OvQRobotCommander *getRobotCommander() override { return nullptr; }
  OvQAudioData *getAudioData() override { return nullptr; }
  OvQCameraCollectionData *getCameraCollectionData() override { return nullptr; }
  OvQConfigData *getConfigData() override { return nullptr; }
  OvQConfigData *getServerConfigData() override { return nullptr; }
  OvQRobotData *getRobotData() override { return nullptr; }
  QStringList getAuxDataNames() override { return QStringList(); }
  bool hasAuxTextData() override { return false; }

  void startNonBlockingShutdown() override
  {
    if (isConnected())
      setConnected(false);
    OvQRobotToolkit::startNonBlockingShutdown();
  }
  void finishNonBlockingShutdown() override { OvQRobotToolkit::finishNonBlockingShutdown(); }
  void shutdown() override
  {
    if (isShuttingDown())
      return;
    ++myShutdownCount;
    startNonBlockingShutdown();
    finishNonBlockingShutdown();
  }
  int shutdownCount() const { return myShutdownCount; }

private:
  RobotScript myScript;
  int myInitCount = 0;
  int myShutdownCount = 0;
};

/// The initializer with scripted toolkits: a server text with a script gets
/// a ScriptedRobotToolkit, any other server the real toolkit. Every toolkit
/// it made is kept (guarded) in order, with the server text and the parent
/// it was made for. The time limits start short.
class ScriptedInitializer : public CorvanToolkitInitializer
{
public:
  static constexpr int SHORT_NORMAL_TIMEOUT_MS = 300;
  static constexpr int SHORT_LONG_TIMEOUT_MS = 3000;

  ScriptedInitializer() { setTimeouts(SHORT_NORMAL_TIMEOUT_MS, SHORT_LONG_TIMEOUT_MS); }

  struct Made
  {
    QString serverText;
    QPointer<OvQRobotToolkit> toolkit;
    int robotId = 0;
    int parentRobotId = 0;
  };

  std::map<QString, RobotScript> scripts;
  QList<Made> made;

  /// The last toolkit made for the server text, scripted; null when none (or
  /// deleted).
  ScriptedRobotToolkit *scripted(const QString &serverText) const
  {
    for (int i = made.size() - 1; i >= 0; --i)
    {
      if (made[i].serverText == serverText)
        return dynamic_cast<ScriptedRobotToolkit *>(made[i].toolkit.data());
    }
    return nullptr;
  }
  /// Every toolkit made so far, guarded.
  QList<QPointer<OvQRobotToolkit>> madeToolkits() const
  {
    QList<QPointer<OvQRobotToolkit>> toolkits;
    for (const Made &entry : made)
      toolkits << entry.toolkit;
    return toolkits;
  }
  int madeCount(const QString &serverText) const
  {
    int count = 0;
    for (const Made &entry : made)
      count += entry.serverText == serverText ? 1 : 0;
    return count;
  }

  using CorvanToolkitInitializer::myIsStartupComplete;
  using CorvanToolkitInitializer::mySplashPtr;

protected:
  OvQRobotToolkit *createToolkit(int robotId, const OvQUserInfo &user, const OvQRobotServerInfo &server,
                                 OvQRobotToolkit *parent) override
  {
    const QString serverText = QString::fromLatin1(server.serverText());
    OvQRobotToolkit *toolkit = nullptr;
    auto script = scripts.find(serverText);
    if (script != scripts.end())
      toolkit = new ScriptedRobotToolkit(robotId, user, server, parent, script->second);
    else
      toolkit = CorvanToolkitInitializer::createToolkit(robotId, user, server, parent);
    Made entry;
    entry.serverText = serverText;
    entry.toolkit = toolkit;
    entry.robotId = robotId;
    entry.parentRobotId = parent != nullptr ? parent->robotId() : 0;
    made.append(entry);
    return toolkit;
  }
};

#endif // TOLVANE_TESTS_APP_INITIALIZERTESTSUPPORT_H
