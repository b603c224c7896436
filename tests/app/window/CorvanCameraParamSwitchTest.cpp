// The camera settings window across a change of robot, against two robots
// logged in to scripted robot servers whose camera "ptz" publishes the same
// parameters: a value typed on A's camera just before the change reaches A's
// server and not B's, and the window then edits B's camera.

#include "MainWindowTestSupport.h"
#include "ServedRobotTestSupport.h"

#include "OvQArgTable.h"
#include "OvQCameraCollectionData.h"
#include "OvQCameraParamDialog.h"
#include "OvQCameraParamTable.h"
#include "OvQTableEditItem.h"

#include "ScriptedRobotServer.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace
{

class CameraParamSwitchTest : public MainWindowFixture
{
protected:
  static constexpr int A = 0;
  static constexpr int B = 1;

  void SetUp() override
  {
    MainWindowFixture::SetUp();
    for (std::unique_ptr<ScriptedRobotServer> &server : servers)
    {
      server = std::make_unique<ScriptedRobotServer>();
      server->offerRobotProfile();
      ScriptedRobotServer::Camera camera = ScriptedRobotServer::knownCamera();
      camera.params = {{"Exposure", 500, 0, 5000}, {"Gain", 5, 0, 100000}};
      server->offerCameras({camera});
      server->offer("marker");
      ASSERT_TRUE(server->start());
    }
    ASSERT_NO_FATAL_FAILURE(connectServedRobots(
        *initializer, servers, robotIds,
        [](OvQRobotToolkit &toolkit, std::size_t) {
          OvQCameraCollectionData *cameras = toolkit.getCameraCollectionData();
          return cameras != nullptr && cameras->isInitialized() &&
                 cameras->getParamNames(QStringLiteral("ptz")).size() == 2;
        },
        WAIT_MS));
    makeCurrent(robotIds[A]);
  }

  void TearDown() override
  {
    dialog.reset();
    MainWindowFixture::TearDown();
    stopServedRobots(servers);
  }

  /// What the robot's server received, once everything its client sent
  /// before has arrived.
  std::vector<ScriptedRobotServer::CameraParamSet> received(int robot)
  {
    waitUntilServerHasAllSent(*servers[robot], connectedServedToolkit(servedRobotText(*servers[robot])));
    return servers[robot]->cameraParamSets();
  }

  /// Types the value into the parameter's row, as its cell editor does.
  static void typeValue(OvQCameraParamTable &table, const QString &name, const QString &text)
  {
    int row = 0;
    while (row < table.rowCount() && table.rowText(row) != name)
      ++row;
    ASSERT_LT(row, table.rowCount()) << name.toStdString();
    auto *cell = dynamic_cast<OvQTableEditItem *>(table.item(row, OvQArgTable::VALUE_COLUMN));
    ASSERT_NE(cell, nullptr);
    cell->setText(text);
    cell->setModified(true);
    table.emitValueChanged(row, OvQArgTable::VALUE_COLUMN);
  }

  std::array<std::unique_ptr<ScriptedRobotServer>, 2> servers;
  std::array<int, 2> robotIds{};
  std::unique_ptr<OvQCameraParamDialog> dialog;
};

} // namespace

// The robot changes within the table's send delay: the values typed go to
// A's camera first (lower row first), and nothing of them reaches B. A value
// typed afterwards goes to B.
TEST_F(CameraParamSwitchTest, AValueTypedJustBeforeARobotChangeReachesItsOwnRobot)
{
  dialog = std::make_unique<OvQCameraParamDialog>(robotIds[A], QStringLiteral("ptz"), nullptr, nullptr, false,
                                                  Qt::WindowFlags(), true);
  dialog->show();
  OvQCameraParamTable *table = dialog->table();
  ASSERT_EQ(table->rowCount(), 2);

  ASSERT_NO_FATAL_FAILURE(typeValue(*table, QStringLiteral("Gain"), QStringLiteral("77")));
  ASSERT_NO_FATAL_FAILURE(typeValue(*table, QStringLiteral("Exposure"), QStringLiteral("1250")));
  makeCurrent(robotIds[B]);
  ASSERT_EQ(dialog->robotId(), robotIds[B]);
  EXPECT_TRUE(table->changedRows().empty());

  ASSERT_TRUE(waitGui([this] { return servers[A]->cameraParamSets().size() == 2; }));
  const std::vector<ScriptedRobotServer::CameraParamSet> toA = received(A);
  ASSERT_EQ(toA.size(), 2u);
  EXPECT_EQ(toA[0].camera, "ptz");
  EXPECT_EQ(toA[0].name, "Exposure");
  EXPECT_EQ(toA[0].value, 1250);
  EXPECT_EQ(toA[1].name, "Gain");
  EXPECT_EQ(toA[1].value, 77);
  EXPECT_TRUE(received(B).empty());

  ASSERT_NO_FATAL_FAILURE(typeValue(*table, QStringLiteral("Gain"), QStringLiteral("12")));
  ASSERT_TRUE(waitGui([this] { return servers[B]->cameraParamSets().size() == 1; }));
  EXPECT_EQ(servers[B]->cameraParamSets()[0].value, 12);
  EXPECT_EQ(received(A).size(), 2u);
}
