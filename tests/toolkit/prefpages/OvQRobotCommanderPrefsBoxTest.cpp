// The keyboard page: throttle or velocity sliders depending on whether the
// current robot drives by ratio, sliders writing straight into the working
// copy, the live object reached through the current robot's commander, and
// saving into and resetting from it.
#include <gtest/gtest.h>

#include "OvQEnv.h"
#include "OvQLabelSlider.h"
#include "OvQLocationUserPrefs.h"
#include "OvQRobotCommander.h"
#include "OvQRobotCommanderPrefsBox.h"
#include "OvQRobotCommanderUserPrefs.h"
#include "OvQRobotCommands.h"
#include "OvQSlider.h"

#include "PrefsTestStore.h"
#include "TestCommandedRobot.h"

#include <QGroupBox>
#include <QLabel>
#include <QSettings>

#include <memory>

namespace {

// findChildren() searches the whole subtree, so labels nested in a group box or in a slider are
// collected too. Empty labels are dropped; the rest keep the order Qt finds them in.
QStringList labelTexts(QWidget *page)
{
  QStringList texts;
  for (QLabel *label : page->findChildren<QLabel *>())
    if (!label->text().isEmpty())
      texts << label->text();
  return texts;
}

// Gives each test a robot of its own that is made current, a live preferences object set to its
// defaults, and a separate working copy for the page to edit.
class OvQRobotCommanderPrefsBoxTest : public PrefsStoreTest
{
protected:
  void SetUp() override
  {
    PrefsStoreTest::SetUp();
    myRobot = std::make_unique<TestCommandedRobot>(OvQEnv::getIt()->getNextRobotId());
    // The robot has to be current before a test builds its page, because the page looks up both
    // the drive mode and the live object through the current robot.
    OvQEnv::getIt()->setCurrentRobotId(myRobot->commander().robotId());
    // The temporary unique_ptr lives until the end of this statement, so the default object is
    // valid during setPrefs() and deleted right after it.
    live()->setPrefs(std::unique_ptr<OvQUserPrefs>(live()->createDefault()).get());
  }

  void TearDown() override
  {
    // The live object outlasts a single test, so edits made by one are wiped here. This also runs
    // after tests that left the current robot at 0, so live() has to work without one, unlike the
    // page's getAppUserPrefs().
    live()->setPrefs(std::unique_ptr<OvQUserPrefs>(live()->createDefault()).get());
    // The id is cleared before the robot is destroyed, so the environment never names a robot that
    // is gone.
    OvQEnv::getIt()->setCurrentRobotId(0);
    myRobot.reset();
    PrefsStoreTest::TearDown();
  }

  static OvQRobotCommanderUserPrefs *live() { return OvQRobotCommander::getUserPrefs(true); }

  std::unique_ptr<TestCommandedRobot> myRobot;
  // The working copy is a fixture member, so it outlives the pages, which are locals of the tests
  // and keep a pointer to it.
  OvQRobotCommanderUserPrefs myPrefs{false};
};

TEST_F(OvQRobotCommanderPrefsBoxTest, TabLabel)
{
  OvQRobotCommanderPrefsBox page(&myPrefs);
  EXPECT_EQ("&Keyboard", page.getTabLabel());
}

TEST_F(OvQRobotCommanderPrefsBoxTest, RatioDriveRobotIsTunedByItsThrottleAlone)
{
  // The drive mode is set before the page is built, so that the page finds it when it picks its
  // sliders.
  myRobot->commander().setState(OvQRobotCommands::RATIO_DRIVE, true);
  myPrefs.setKeyThrottleRatio(40);
  OvQRobotCommanderPrefsBox page(&myPrefs);

  // Filtering on the colon leaves the captions and ignores other label texts. The comparison with
  // a one-element list proves that no velocity caption is present.
  EXPECT_EQ(QStringList{"Robot Speed (% of max): "},
            labelTexts(&page).filter(QStringLiteral(":")));
  EXPECT_TRUE(page.findChildren<QGroupBox *>().isEmpty());
  EXPECT_EQ(nullptr, page.getForwardSlider());
  EXPECT_EQ(nullptr, page.getReverseSlider());
  EXPECT_EQ(nullptr, page.getTurnSlider());
  OvQLabelSlider *throttle = page.getThrottleSlider();
  ASSERT_NE(nullptr, throttle);
  EXPECT_EQ("ThrottleSlider", throttle->objectName());
  EXPECT_EQ(0, throttle->getSlider()->minimum());
  EXPECT_EQ(100, throttle->getSlider()->maximum());
  EXPECT_EQ(10, throttle->getSlider()->pageStep());
  EXPECT_EQ(40, throttle->getSlider()->value());
  EXPECT_TRUE(page.isEnabled());

  throttle->getSlider()->setValue(70);
  EXPECT_EQ(70, myPrefs.getKeyThrottleRatio());
  // SetUp() put the live object at its defaults, so 50 is the default throttle. Moving the slider
  // to 70 changed myPrefs and left the live object alone until a save.
  EXPECT_EQ(50, live()->getKeyThrottleRatio());
}

TEST_F(OvQRobotCommanderPrefsBoxTest, OtherRobotsAreTunedByTheirVelocities)
{
  myPrefs.setForwardKeyVelocity(300);
  myPrefs.setReverseKeyVelocity(100);
  myPrefs.setTurnKeyVelocity(30);
  OvQRobotCommanderPrefsBox page(&myPrefs);

  const QList<QGroupBox *> groups = page.findChildren<QGroupBox *>();
  ASSERT_EQ(1, groups.size());
  EXPECT_EQ("Arrow Key Robot Velocities (mm/sec)", groups[0]->title());
  EXPECT_EQ(nullptr, page.getThrottleSlider());
  const QStringList labels = labelTexts(&page);
  EXPECT_TRUE(labels.contains("Forward:"));
  EXPECT_TRUE(labels.contains("Reverse:"));
  EXPECT_TRUE(labels.contains("Turning:"));
  EXPECT_FALSE(labels.contains("Robot Speed (% of max): "));

  using Getter = int (OvQRobotCommanderUserPrefs::*)() const;
  // One row per velocity slider: the widget, its expected name, range, page step and starting
  // value, and the getter that reads the edited value back from the working copy.
  const struct
  {
    OvQLabelSlider *slider;
    const char *name;
    int maxValue;
    int pageStep;
    int value;
    Getter getter;
  } rows[] = {
      {page.getForwardSlider(), "ForVelSlider", 500, 50, 300,
       &OvQRobotCommanderUserPrefs::getForwardKeyVelocity},
      {page.getReverseSlider(), "RevVelSlider", 400, 40, 100,
       &OvQRobotCommanderUserPrefs::getReverseKeyVelocity},
      {page.getTurnSlider(), "TurnVelSlider", 400, 40, 30,
       &OvQRobotCommanderUserPrefs::getTurnKeyVelocity},
  };
  for (const auto &row : rows)
  {
    SCOPED_TRACE(row.name);
    // A fatal assertion leaves the test here, before the null slider would be dereferenced below.
    ASSERT_NE(nullptr, row.slider);
    EXPECT_EQ(row.name, row.slider->objectName());
    EXPECT_EQ(0, row.slider->getSlider()->minimum());
    EXPECT_EQ(row.maxValue, row.slider->getSlider()->maximum());
    EXPECT_EQ(row.pageStep, row.slider->getSlider()->pageStep());
    EXPECT_EQ(row.value, row.slider->getSlider()->value());
    // The new value has to differ from the old one, as a slider emits no change otherwise, and has
    // to stay within the range: 300 becomes 320 of 500, 100 becomes 120 of 400, 30 becomes 50 of
    // 400.
    row.slider->getSlider()->setValue(row.value + 20);
    EXPECT_EQ(row.value + 20, (myPrefs.*row.getter)());
  }
}

TEST_F(OvQRobotCommanderPrefsBoxTest, LiveObjectComesThroughTheCurrentRobotsCommander)
{
  OvQRobotCommanderPrefsBox page(&myPrefs);
  EXPECT_EQ(live(), page.getAppUserPrefs());

  // A robot made with false here has a commander, but the page gets no live object through it. The
  // page looks it up on each call, so switching the current robot changes the answer of an
  // existing page.
  TestCommandedRobot bare(OvQEnv::getIt()->getNextRobotId(), false);
  OvQEnv::getIt()->setCurrentRobotId(bare.commander().robotId());
  EXPECT_EQ(nullptr, page.getAppUserPrefs());
  OvQEnv::getIt()->setCurrentRobotId(0);
  EXPECT_EQ(nullptr, page.getAppUserPrefs());
}

TEST_F(OvQRobotCommanderPrefsBoxTest, WithoutAWorkingCopyThePageCopiesTheLiveObject)
{
  live()->setTurnKeyVelocity(77);
  OvQRobotCommanderPrefsBox page(nullptr);
  OvQRobotCommanderUserPrefs *own = page.getRobotCommanderUserPrefs();
  ASSERT_NE(nullptr, own);
  EXPECT_NE(live(), own);
  // The page is the QObject parent of its own copy, so the copy is deleted with the page and must
  // not be used after it.
  EXPECT_EQ(&page, own->parent());
  EXPECT_EQ(77, own->getTurnKeyVelocity());
  page.getTurnSlider()->getSlider()->setValue(12);
  EXPECT_EQ(12, own->getTurnKeyVelocity());
  EXPECT_EQ(77, live()->getTurnKeyVelocity());
}

TEST_F(OvQRobotCommanderPrefsBoxTest, WithoutAnyObjectThePageStaysEmpty)
{
  // With no current robot there is no live object to copy either, so neither a working copy nor
  // sliders are made.
  OvQEnv::getIt()->setCurrentRobotId(0);
  OvQRobotCommanderPrefsBox page(nullptr);
  EXPECT_EQ(nullptr, page.getUserPrefs());
  EXPECT_EQ(nullptr, page.getForwardSlider());
  EXPECT_EQ(nullptr, page.getThrottleSlider());
  EXPECT_TRUE(page.findChildren<QGroupBox *>().isEmpty());
}

TEST_F(OvQRobotCommanderPrefsBoxTest, AnotherObjectTakesOverTheSliders)
{
  OvQRobotCommanderPrefsBox page(&myPrefs);
  OvQRobotCommanderUserPrefs other(false);
  other.setForwardKeyVelocity(250);
  page.setUserPrefs(&other);
  EXPECT_EQ(&other, page.getRobotCommanderUserPrefs());
  EXPECT_EQ(250, page.getForwardSlider()->getSlider()->value());

  page.getForwardSlider()->getSlider()->setValue(260);
  EXPECT_EQ(260, other.getForwardKeyVelocity());
  EXPECT_EQ(500, myPrefs.getForwardKeyVelocity());

  // An object of another class leaves the page empty and disabled.
  OvQLocationUserPrefs location(false);
  // The cast hides the concrete class, so the mismatch has to be found at run time.
  page.setUserPrefs(static_cast<OvQUserPrefs *>(&location));
  EXPECT_EQ(nullptr, page.getRobotCommanderUserPrefs());
  EXPECT_EQ(0, page.getForwardSlider()->getSlider()->value());
  EXPECT_EQ(0, page.getTurnSlider()->getSlider()->value());
  EXPECT_FALSE(page.isEnabled());
  // The sliders dropped to 0 when the page lost its object. That drop must not be written into the
  // object shown before, which keeps its 260.
  EXPECT_EQ(260, other.getForwardKeyVelocity());

  page.setUserPrefs(&myPrefs);
  EXPECT_TRUE(page.isEnabled());
  EXPECT_EQ(500, page.getForwardSlider()->getSlider()->value());
}

TEST_F(OvQRobotCommanderPrefsBoxTest, SaveAndResetGoThroughTheLiveObject)
{
  myRobot->commander().setState(OvQRobotCommands::RATIO_DRIVE, true);
  OvQRobotCommanderPrefsBox page(&myPrefs);
  page.getThrottleSlider()->getSlider()->setValue(65);
  // Saving carries 65 from the working copy into the live object and on into the native settings,
  // which are read back independently below.
  page.savePrefs();
  EXPECT_EQ(65, live()->getKeyThrottleRatio());
  {
    std::unique_ptr<QSettings> settings = openNative();
    EXPECT_EQ(65, settings->value(QStringLiteral("RobotCmdPrefs/keyThrottle")).toInt());
  }

  page.getThrottleSlider()->getSlider()->setValue(20);
  EXPECT_EQ(20, myPrefs.getKeyThrottleRatio());
  // The 20 was never saved, so resetting copies the live 65 over it and moves the slider back.
  page.resetPrefs();
  EXPECT_EQ(65, myPrefs.getKeyThrottleRatio());
  EXPECT_EQ(65, page.getThrottleSlider()->getSlider()->value());
  EXPECT_EQ(65, live()->getKeyThrottleRatio());
}

} // namespace
