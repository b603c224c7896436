#ifndef TOLVANE_TESTS_TESTNETWORKEDROBOT_H
#define TOLVANE_TESTS_TESTNETWORKEDROBOT_H

#include "OvQCameraCollectionData.h"
#include "OvQClientRobotToolkit.h"
#include "OvQClientRobotUserPrefs.h"
#include "OvQEnv.h"

#include "QtWaitFor.h"

#include <QSet>
#include <QString>

#include <memory>

/// A networked robot that never connects, registered with the environment
/// and made the current robot for as long as it lives (the previous current
/// robot comes back afterwards). The test chooses which data types its
/// server offers and may give it a camera collection.
///
/// The program's one client connection preferences object (shared by every
/// networked robot) is put back to the values it had when the robot was
/// made.
class TestNetworkedRobot : public OvQClientRobotToolkit
{
public:
  explicit TestNetworkedRobot(int robotId, const QSet<QString> &offered = QSet<QString>())
    : OvQClientRobotToolkit(robotId, OvQUserInfo(QStringLiteral("user"), QString()),
                            OvQRobotServerInfo(QStringLiteral("localhost"), 7272, QString())),
      myOffered(offered),
      myPreviousRobotId(OvQEnv::getIt()->getCurrentRobotId()),
      myLivePrefsCopy(sharedClientRobotUserPrefs()->clone())
  {
    OvQEnv::getIt()->addToolkit(this);
    OvQEnv::getIt()->setCurrentRobotId(robotId);
  }
  ~TestNetworkedRobot() override
  {
    if (myIsClientLent)
    {
      lock();
      myClientBase = nullptr;
      unlock();
    }
    OvQEnv::getIt()->setCurrentRobotId(myPreviousRobotId);
    OvQEnv::getIt()->removeToolkit(robotId());
    sharedClientRobotUserPrefs()->setPrefs(myLivePrefsCopy.get());
    processPostedEvents();
  }

  void setOffered(const QSet<QString> &offered) { myOffered = offered; }

  /// Lends the robot a connected client base as its connection, for the
  /// getters that make what the server offers; the test keeps the client
  /// and stops its servicing before the robot goes. The robot lets go of
  /// it when it goes.
  void lendClient(OvClientBase *client)
  {
    lock();
    myClientBase = client;
    myIsClientLent = true;
    unlock();
  }
  bool dataExists(const QString &dataTypeName) override { return myOffered.contains(dataTypeName); }

  /// Not owned; null for none.
  void setCameraCollection(OvQCameraCollectionData *cameras) { myCameras = cameras; }
  OvQCameraCollectionData *getCameraCollectionData() override { return myCameras; }

  /// The robot's commander from now on; the robot owns it and releases it
  /// with destroy() when it goes.
  void setRobotCommander(OvQRobotCommander *commander) { myRobotCommander = commander; }

  static OvQClientRobotUserPrefs *livePrefs() { return sharedClientRobotUserPrefs(); }

private:
  QSet<QString> myOffered;
  int myPreviousRobotId;
  std::unique_ptr<OvQUserPrefs> myLivePrefsCopy;
  OvQCameraCollectionData *myCameras = nullptr;
  bool myIsClientLent = false;
};

#endif // TOLVANE_TESTS_TESTNETWORKEDROBOT_H
