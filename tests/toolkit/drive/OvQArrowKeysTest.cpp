#include "OvQArrowKeys.h"

#include "OvQEnv.h"
#include "OvQSystemEventFunctorImpl.h"
#include "QtMessageCapture.h"
#include "TestCommandedRobot.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>
#include <vector>

/// A widget that reports its focus changes as focusChanged(bool), as the
/// palettes, the map view and the video window do.
class ArrowKeyWidget : public QWidget, public OvQSystemEventFunctorImpl
{
  Q_OBJECT

public:
  explicit ArrowKeyWidget(QWidget *parent = nullptr)
    : QWidget(parent), OvQSystemEventFunctorImpl(this)
  {
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(20, 20);
  }

  bool isKeyAutoRepeat() override { return false; }
  int keyPressState() override { return 0; }

signals:
  void focusChanged(bool hasFocus);

protected:
  void focusInEvent(QFocusEvent *event) override
  {
    QWidget::focusInEvent(event);
    emit focusChanged(true);
  }
  void focusOutEvent(QFocusEvent *event) override
  {
    QWidget::focusOutEvent(event);
    emit focusChanged(false);
  }
};

/// An event bridge that is no widget itself (it serves another one).
class NotAWidget : public QObject, public OvQSystemEventFunctorImpl
{
public:
  explicit NotAWidget(QWidget *widget) : OvQSystemEventFunctorImpl(widget) {}
  bool isKeyAutoRepeat() override { return false; }
  int keyPressState() override { return 0; }
};

namespace {

constexpr int ROBOT = OvQArrowKeys::ROBOT_MODE;
constexpr int CAMERA = OvQArrowKeys::CAMERA_MODE;
constexpr int MAP = OvQArrowKeys::MAP_MODE;

std::vector<int> modes(const QSignalSpy &spy)
{
  std::vector<int> result;
  for (const QList<QVariant> &arguments : spy)
    result.push_back(arguments.at(0).toInt());
  return result;
}

/// A shown, active window holding a robot palette, a map view and a plain
/// line edit (registered under nothing); the router starts with no mode and
/// is emptied of the test's registrations afterwards.
class ArrowKeysTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    router = OvQArrowKeys::getIt();
    router->setCurrentMode(OvQArrowKeys::NO_MODE, false);
    auto *layout = new QVBoxLayout(&window);
    robotBar = new ArrowKeyWidget(&window);
    mapView = new ArrowKeyWidget(&window);
    lineEdit = new QLineEdit(&window);
    layout->addWidget(robotBar);
    layout->addWidget(mapView);
    layout->addWidget(lineEdit);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    lineEdit->setFocus();
    ASSERT_TRUE(lineEdit->hasFocus());
  }

  void TearDown() override
  {
    for (int id : {OvQArrowKeys::NO_MODE, ROBOT, CAMERA, MAP})
      if (router->getWidget(id) != nullptr)
        router->removeArrowKeyWidget(id);
    router->setCurrentMode(OvQArrowKeys::NO_MODE, false);
  }

  void registerBoth()
  {
    ASSERT_TRUE(router->addArrowKeyWidget(ROBOT, robotBar));
    ASSERT_TRUE(router->addArrowKeyWidget(MAP, mapView));
  }

  OvQArrowKeys *router = nullptr;
  QWidget window;
  ArrowKeyWidget *robotBar = nullptr;
  ArrowKeyWidget *mapView = nullptr;
  QLineEdit *lineEdit = nullptr;
};

TEST_F(ArrowKeysTest, RegistrationRefusesWhatItCannotUseAndKeepsTheFirstWidget)
{
  QtMessageCapture capture;
  QSignalSpy changes(router, SIGNAL(modeChanged(int)));
  QWidget served;
  NotAWidget bridge(&served);

  EXPECT_FALSE(router->addArrowKeyWidget(ROBOT, nullptr));
  EXPECT_FALSE(router->addArrowKeyWidget(ROBOT, &bridge));
  EXPECT_EQ(router->getWidget(ROBOT), nullptr);

  EXPECT_TRUE(router->addArrowKeyWidget(ROBOT, robotBar));
  EXPECT_FALSE(router->addArrowKeyWidget(ROBOT, mapView));
  EXPECT_TRUE(capture.contains("OvQArrowKeys::addArrowKeyWidget already added for 1"));
  EXPECT_EQ(router->getWidget(ROBOT), robotBar);
  EXPECT_EQ(router->getWidget(OvQArrowKeys::NO_MODE), nullptr);
  EXPECT_EQ(router->getWidget(MAP), nullptr);

  EXPECT_FALSE(router->removeArrowKeyWidget(MAP));
  EXPECT_TRUE(capture.contains("OvQArrowKeys::removeArrowKeyWidget failed 3"));

  // Registering and refusing never moved the mode.
  EXPECT_EQ(router->getCurrentMode(), OvQArrowKeys::NO_MODE);
  EXPECT_EQ(changes.count(), 0);
}

TEST_F(ArrowKeysTest, SettingTheCurrentModeAgainEmitsNothing)
{
  ASSERT_NO_FATAL_FAILURE(registerBoth());
  QSignalSpy changes(router, SIGNAL(modeChanged(int)));

  router->setCurrentMode(ROBOT);
  EXPECT_EQ(router->getCurrentMode(), ROBOT);
  EXPECT_TRUE(robotBar->hasFocus());

  // The same mode again, with or without the focus: nothing, not even when
  // the owner has lost the focus in between without telling.
  const QSignalBlocker blocker(robotBar);
  lineEdit->setFocus();
  for (bool giveFocus : {true, false})
  {
    router->setCurrentMode(ROBOT, giveFocus);
    EXPECT_TRUE(lineEdit->hasFocus()) << giveFocus;
  }
  EXPECT_EQ(modes(changes), std::vector<int>{ROBOT});
}

TEST_F(ArrowKeysTest, SettingAModeWithoutGivingTheFocusLeavesTheFocusWhereItIs)
{
  ASSERT_NO_FATAL_FAILURE(registerBoth());
  mapView->setFocus();
  ASSERT_EQ(router->getCurrentMode(), MAP);
  QSignalSpy changes(router, SIGNAL(modeChanged(int)));

  router->setCurrentMode(ROBOT, false);
  EXPECT_EQ(router->getCurrentMode(), ROBOT);
  EXPECT_TRUE(mapView->hasFocus());
  EXPECT_FALSE(robotBar->hasFocus());

  // The map view is no longer the owner: its losing the focus moves nothing.
  lineEdit->setFocus();
  ASSERT_FALSE(mapView->hasFocus());
  EXPECT_EQ(router->getCurrentMode(), ROBOT);
  EXPECT_EQ(modes(changes), std::vector<int>{ROBOT});

  // Giving the focus (the one-argument form) moves it to the new owner.
  router->setCurrentMode(MAP);
  EXPECT_TRUE(mapView->hasFocus());
  EXPECT_EQ(modes(changes), (std::vector<int>{ROBOT, MAP}));
}

TEST_F(ArrowKeysTest, TheFocusMakesTheOwnerAndLosingItLeavesNone)
{
  ASSERT_NO_FATAL_FAILURE(registerBoth());
  QSignalSpy changes(router, SIGNAL(modeChanged(int)));

  robotBar->setFocus();
  EXPECT_EQ(router->getCurrentMode(), ROBOT);
  // Straight from one registered widget to the other: none, then the new one.
  mapView->setFocus();
  EXPECT_EQ(router->getCurrentMode(), MAP);
  lineEdit->setFocus();
  EXPECT_EQ(router->getCurrentMode(), OvQArrowKeys::NO_MODE);
  EXPECT_EQ(modes(changes), (std::vector<int>{ROBOT, 0, MAP, 0}));

  // A focus notice from the owner that it has the focus changes nothing.
  mapView->setFocus();
  changes.clear();
  emit mapView->focusChanged(true);
  EXPECT_EQ(changes.count(), 0);
  // Mode 0 needs no widget and moves no focus.
  router->setCurrentMode(OvQArrowKeys::NO_MODE, true);
  EXPECT_TRUE(mapView->hasFocus());
  EXPECT_EQ(modes(changes), std::vector<int>{0});
}

TEST_F(ArrowKeysTest, UnknownModesAndSendersAreRefusedWithAWarning)
{
  ASSERT_NO_FATAL_FAILURE(registerBoth());
  QSignalSpy changes(router, SIGNAL(modeChanged(int)));
  QtMessageCapture capture;

  router->setCurrentMode(CAMERA, true);
  EXPECT_EQ(router->getCurrentMode(), OvQArrowKeys::NO_MODE);
  EXPECT_EQ(capture.count("ASSERT: \"w != NULL\""), 1);

  // Called with no sender at all.
  router->handleFocusChanged(true);
  EXPECT_EQ(capture.count("ASSERT: \"w != NULL\""), 2);

  // A widget the router does not know is ignored.
  ArrowKeyWidget stranger(&window);
  QObject::connect(&stranger, SIGNAL(focusChanged(bool)), router, SLOT(handleFocusChanged(bool)));
  emit stranger.focusChanged(true);
  EXPECT_EQ(router->getCurrentMode(), OvQArrowKeys::NO_MODE);
  EXPECT_EQ(changes.count(), 0);
  EXPECT_EQ(capture.count("ASSERT:"), 2);
}

TEST_F(ArrowKeysTest, RemovingTheOwnerKeepsItsModeAndStopsFollowingIt)
{
  ASSERT_NO_FATAL_FAILURE(registerBoth());
  robotBar->setFocus();
  ASSERT_EQ(router->getCurrentMode(), ROBOT);
  QSignalSpy changes(router, SIGNAL(modeChanged(int)));

  EXPECT_TRUE(router->removeArrowKeyWidget(ROBOT));
  EXPECT_EQ(router->getCurrentMode(), ROBOT);
  EXPECT_EQ(router->getWidget(ROBOT), nullptr);

  // Its focus changes no longer reach the router.
  lineEdit->setFocus();
  robotBar->setFocus();
  EXPECT_EQ(router->getCurrentMode(), ROBOT);
  EXPECT_EQ(changes.count(), 0);

  // Once another mode was current, the removed one cannot come back.
  router->setCurrentMode(MAP, false);
  QtMessageCapture capture;
  router->setCurrentMode(ROBOT, true);
  EXPECT_TRUE(capture.contains("ASSERT: \"w != NULL\""));
  EXPECT_EQ(router->getCurrentMode(), MAP);
  EXPECT_EQ(modes(changes), std::vector<int>{MAP});
}

TEST_F(ArrowKeysTest, ADestroyedWidgetLeavesTheRegistry)
{
  ASSERT_NO_FATAL_FAILURE(registerBoth());
  auto camera = std::make_unique<ArrowKeyWidget>(&window);
  camera->show();
  ASSERT_TRUE(router->addArrowKeyWidget(CAMERA, camera.get()));
  router->setCurrentMode(MAP, true);
  QSignalSpy changes(router, SIGNAL(modeChanged(int)));

  camera.reset();
  EXPECT_EQ(router->getWidget(CAMERA), nullptr);

  // Switching to the destroyed widget's mode touches nothing.
  {
    QtMessageCapture capture;
    router->setCurrentMode(CAMERA, true);
    EXPECT_TRUE(capture.contains("ASSERT: \"w != NULL\""));
  }
  EXPECT_EQ(router->getCurrentMode(), MAP);

  // The others still work, by code and by focus.
  router->setCurrentMode(ROBOT, true);
  EXPECT_TRUE(robotBar->hasFocus());
  mapView->setFocus();
  EXPECT_EQ(router->getCurrentMode(), MAP);
  EXPECT_EQ(router->getWidget(ROBOT), robotBar);
  EXPECT_EQ(router->getWidget(MAP), mapView);

  // The id is free for the next camera window.
  ArrowKeyWidget nextCamera(&window);
  nextCamera.show();
  EXPECT_TRUE(router->addArrowKeyWidget(CAMERA, &nextCamera));
  router->setCurrentMode(CAMERA, true);
  EXPECT_TRUE(nextCamera.hasFocus());
  EXPECT_EQ(modes(changes), (std::vector<int>{0, ROBOT, 0, MAP, 0, CAMERA}));
}

TEST_F(ArrowKeysTest, ADestroyedOwnerLeavesTheRegistryAndItsIdCanOwnAgain)
{
  auto camera = std::make_unique<ArrowKeyWidget>(&window);
  camera->show();
  ASSERT_TRUE(router->addArrowKeyWidget(CAMERA, camera.get()));
  ASSERT_NO_FATAL_FAILURE(registerBoth());
  camera->setFocus();
  ASSERT_EQ(router->getCurrentMode(), CAMERA);

  camera.reset();
  EXPECT_EQ(router->getWidget(CAMERA), nullptr);
  // The entries after it keep their own ids.
  EXPECT_EQ(router->getWidget(ROBOT), robotBar);
  EXPECT_EQ(router->getWidget(MAP), mapView);

  router->setCurrentMode(ROBOT, true);
  EXPECT_EQ(router->getCurrentMode(), ROBOT);
  ArrowKeyWidget nextCamera(&window);
  nextCamera.show();
  ASSERT_TRUE(router->addArrowKeyWidget(CAMERA, &nextCamera));
  nextCamera.setFocus();
  EXPECT_EQ(router->getCurrentMode(), CAMERA);
}

TEST(ArrowKeysRobot, TheRouterFollowsTheCurrentRobot)
{
  TestCommandedRobot first(4701);
  TestCommandedRobot second(4702);
  OvQEnv *env = OvQEnv::getIt();
  const int previous = env->getCurrentRobotId();
  OvQArrowKeys *router = OvQArrowKeys::getIt();

  env->setCurrentRobotId(4701, true);
  EXPECT_EQ(router->robotId(), 4701);
  env->setCurrentRobotId(4702, true);
  EXPECT_EQ(router->robotId(), 4702);
  env->setCurrentRobotId(previous, true);
}

} // namespace

#include "OvQArrowKeysTest.moc"
