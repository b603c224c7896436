#include "OvQClientSubRobotToolkit.h"

#include "InertConfigData.h"
#include "OvQEnv.h"
#include "OvQScheduleData.h"
#include "OvQTaskListData.h"

#include "QtWaitFor.h"
#include "ToolkitTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

/// The central server's toolkit as a sub-robot sees it: its connection id,
/// server configuration and schedule data.
class ParentToolkit : public TestRobotToolkit
{
public:
  ParentToolkit() : TestRobotToolkit(OvQEnv::getIt()->getNextRobotId(), QStringLiteral("Central"))
  {
    setCentralServer(true);
    myServerConfig = std::make_unique<InertConfigData>(robotId());
    mySchedule = std::make_unique<OvQScheduleData>(QStringLiteral("schedule"), QStringLiteral("Schedule"),
                                                   false);
    mySchedTasks = std::make_unique<OvQTaskListData>(QStringLiteral("tasks"), 0, 0);
  }
  int connectionId() const override { return 42; }
  OvQConfigData *getServerConfigData() override { return myServerConfig.get(); }
  OvQScheduleData *getScheduleData() override { return mySchedule.get(); }
  OvQTaskListData *getSchedTaskListData() override { return mySchedTasks.get(); }

  std::unique_ptr<OvQConfigData> myServerConfig;
  std::unique_ptr<OvQScheduleData> mySchedule;
  std::unique_ptr<OvQTaskListData> mySchedTasks;
};

OvQRobotServerInfo serverInfo()
{
  return OvQRobotServerInfo(QStringLiteral("robot7"), 7300, QString());
}

} // namespace

TEST(OvQClientSubRobotToolkit, AnswersFromItsParentWhileItLives)
{
  auto parent = std::make_unique<ParentToolkit>();
  OvQClientSubRobotToolkit toolkit(OvQEnv::getIt()->getNextRobotId(), OvQUserInfo(), serverInfo(),
                                   parent.get());
  EXPECT_TRUE(toolkit.isSubRobot());
  EXPECT_EQ(toolkit.parentRobotId(), parent->robotId());
  EXPECT_EQ(toolkit.centralServerRobotId(), parent->robotId());
  EXPECT_EQ(toolkit.connectionId(), 42);
  EXPECT_EQ(toolkit.getServerConfigData(), parent->myServerConfig.get());
  // Its own server offers no schedules (it is not even connected).
  EXPECT_EQ(toolkit.getScheduleData(), parent->mySchedule.get());
  EXPECT_EQ(toolkit.getSchedTaskListData(), parent->mySchedTasks.get());
  EXPECT_EQ(toolkit.robotName(), QStringLiteral("robot7:7300"));
}

TEST(OvQClientSubRobotToolkit, AnswersZeroOrNullOnceItsParentIsGone)
{
  auto parent = std::make_unique<ParentToolkit>();
  OvQClientSubRobotToolkit toolkit(OvQEnv::getIt()->getNextRobotId(), OvQUserInfo(), serverInfo(),
                                   parent.get());
  parent.reset();
  EXPECT_EQ(toolkit.getParent(), nullptr);
  EXPECT_EQ(toolkit.parentRobotId(), 0);
  EXPECT_EQ(toolkit.centralServerRobotId(), 0);
  EXPECT_EQ(toolkit.connectionId(), 0);
  EXPECT_EQ(toolkit.getServerConfigData(), nullptr);
  EXPECT_EQ(toolkit.getScheduleData(), nullptr);
  EXPECT_EQ(toolkit.getSchedTaskListData(), nullptr);
  EXPECT_TRUE(toolkit.isSubRobot());
}

TEST(OvQClientSubRobotToolkit, CreateReusesOnlyARegisteredSubRobot)
{
  ParentToolkit parent;
  OvQEnv *env = OvQEnv::getIt();

  int freshId = env->getNextRobotId();
  std::unique_ptr<OvQClientSubRobotToolkit> fresh(
      OvQClientSubRobotToolkit::create(freshId, OvQUserInfo(), serverInfo(), &parent));
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(fresh->robotId(), freshId);
  // Made, not registered.
  EXPECT_EQ(env->getToolkit(freshId), nullptr);

  OvQRobotToolkit::setIt(fresh.get());
  EXPECT_EQ(OvQClientSubRobotToolkit::create(freshId, OvQUserInfo(), serverInfo(), nullptr),
            fresh.get());
  EXPECT_EQ(fresh->parentRobotId(), parent.robotId());
  env->removeToolkit(freshId);

  OvQClientRobotToolkit plain(env->getNextRobotId(), OvQUserInfo(), serverInfo());
  OvQRobotToolkit::setIt(&plain);
  EXPECT_EQ(OvQClientSubRobotToolkit::create(plain.robotId(), OvQUserInfo(), serverInfo(), &parent),
            nullptr);
  env->removeToolkit(plain.robotId());

  EXPECT_EQ(OvQClientSubRobotToolkit::create(0, OvQUserInfo(), serverInfo(), &parent), nullptr);
  processPostedEvents();
}
