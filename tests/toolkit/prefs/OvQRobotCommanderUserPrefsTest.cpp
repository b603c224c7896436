// Robot command preferences: defaults, the confirmation table and which of
// its flags may change, the setters' range checks, copies, and the
// "/RobotCmdPrefs" layout with its nine confirmation keys, read back through
// the setters' checks.
#include <gtest/gtest.h>

#include "OvQLocationUserPrefs.h"
#include "OvQRobotCommander.h"
#include "OvQRobotCommanderUserPrefs.h"
#include "OvQRobotCommands.h"

#include "PrefsTestStore.h"
#include "QtMessageCapture.h"

#include <QSettings>
#include <QSignalSpy>

#include <memory>
#include <set>

namespace {

// Checks the robot command preferences from two sides: objects built with false, which start from
// the defaults, and objects built with true, which also read the settings store. The in-memory
// tests call a setter, then compare the getter and the number of prefsChanged signals, so a
// refused or repeated value must leave both as they were. The store tests write raw keys or save
// an object, close the settings, and then build another object to read them. The ids here are the
// expected answers for the confirmation table, kept apart from the class's own data so that a
// change there shows up.
const int CHANGEABLE_IDS[] = {18, 19, 22, 23, 24, 25, 27, 29, 32};

// A plain search of the nine ids; an id that is not listed, whether a real command or not, ends as
// false.
bool isChangeableId(int id)
{
  for (int changeable : CHANGEABLE_IDS)
    if (changeable == id)
      return true;
  return false;
}

// The text has to match the setter's assertion character for character, spaces and parentheses
// included, because the tests look for it in the captured messages. Both ends belong to the range:
// 0 and 100 are stored, -1 and 101 are refused.
const char *const THROTTLE_ASSERT =
    "(r >= OvQRobotCommands::MIN_THROTTLE_RATIO) && (r <= OvQRobotCommands::MAX_THROTTLE_RATIO)";

TEST(OvQRobotCommanderUserPrefsTest, FreshObjectHoldsTheDefaults)
{
  OvQRobotCommanderUserPrefs prefs(false);
  EXPECT_EQ(500, prefs.getForwardKeyVelocity());
  EXPECT_EQ(200, prefs.getReverseKeyVelocity());
  EXPECT_EQ(50, prefs.getTurnKeyVelocity());
  EXPECT_EQ(50, prefs.getKeyThrottleRatio());
  EXPECT_EQ(100, prefs.getKeyDriveSendInterval());
  EXPECT_EQ("/RobotCmdPrefs", prefs.getGroupName());
  EXPECT_TRUE(prefs.isConfirmCommand(OvQRobotCommands::SHUTDOWN));
  EXPECT_TRUE(prefs.isConfirmCommand(OvQRobotCommands::STOP_ALL_ROBOTS));
  EXPECT_FALSE(prefs.isConfirmCommand(OvQRobotCommands::STOP));
  // Compares the object's flags with the static default table, so the constructor cannot drift
  // from it. What the table itself must say is checked in the next test.
  for (int id = 0; id < OvQRobotCommands::COMMAND_COUNT; ++id)
    EXPECT_EQ(OvQRobotCommanderUserPrefs::isConfirmCommandByDefault(id),
              prefs.isConfirmCommand(id))
        << id;
}

TEST(OvQRobotCommanderUserPrefsTest, ConfirmationTable)
{
  for (int id = 0; id < OvQRobotCommands::COMMAND_COUNT; ++id)
  {
    // These two ids ask by default but cannot be changed. For id 30 the first check below
    // therefore expects true and the second false, while id 18 expects true from both and id 0
    // false from both.
    const bool isShutdownOrStopAll = id == 30 || id == 36;
    EXPECT_EQ(isChangeableId(id) || isShutdownOrStopAll,
              OvQRobotCommanderUserPrefs::isConfirmCommandByDefault(id))
        << id;
    EXPECT_EQ(isChangeableId(id), OvQRobotCommanderUserPrefs::isConfirmCommandChangeable(id))
        << id;
    // A key must be null for exactly these two ids. A null QString is stricter than an empty one,
    // so returning "" for them would fail.
    EXPECT_EQ(id == 41 || id == 44, OvQRobotCommanderUserPrefs::commandKey(id).isNull()) << id;
  }
  // Keys are written out because they cannot be derived from a pattern: ids 34 and 35 lack the
  // "Cmd" ending of the others. They are names in users' stored settings, so renaming one would
  // lose the choice saved under it.
  const struct
  {
    int id;
    const char *key;
  } keys[] = {{0, "/stopCmd"},           {2, "/followCmd"},         {14, "/resumePatrolRouteCmd"},
              {18, "/changeDeliveryCmd"}, {19, "/cancelDeliveryCmd"}, {22, "/setSafeDriveCmd"},
              {23, "/resetToHomeCmd"},    {24, "/reloadConfigCmd"},   {25, "/localizeToPointCmd"},
              {27, "/cancelPauseCmd"},    {29, "/setAutoDockCmd"},    {30, "/shutdownCmd"},
              {32, "/stopMappingCmd"},    {33, "/setMOTDCmd"},        {34, "/setSelfID"},
              {35, "/setNearestGoal"},    {36, "/stopAllCmd"},        {43, "/audioPlayCmd"}};
  for (const auto &k : keys)
    EXPECT_EQ(QLatin1String(k.key), OvQRobotCommanderUserPrefs::commandKey(k.id)) << k.id;
  // Ids on either side of the table must get an answer rather than be used as an index.
  EXPECT_TRUE(OvQRobotCommanderUserPrefs::commandKey(-1).isNull());
  EXPECT_TRUE(OvQRobotCommanderUserPrefs::commandKey(45).isNull());
  EXPECT_FALSE(OvQRobotCommanderUserPrefs::isConfirmCommandChangeable(-1));
  EXPECT_FALSE(OvQRobotCommanderUserPrefs::isConfirmCommandChangeable(45));
}

TEST(OvQRobotCommanderUserPrefsTest, OnlyChangeableConfirmationsChange)
{
  const struct
  {
    int id;
    bool confirm;
    // What setConfirmCommand() returns: whether the id accepts the requested flag, not whether
    // anything changed. Asking for true on id 18 returns true with no signal, since the flag was
    // already true.
    bool result;
    bool flagAfter;
    int signalCount;
  } cases[] = {
      {30, false, false, true, 0},  // shutdown always asks
      {36, false, false, true, 0},  // so does stopping every robot
      {18, false, true, false, 1},
      {18, true, true, true, 0},    // unchanged: answered, not announced
      {0, true, false, false, 0},
      {-1, true, false, false, 0},
      {45, true, false, false, 0},
  };
  for (const auto &c : cases)
  {
    // Each row needs a fresh object. With a shared one, the row that turns id 18 off would make
    // the next row a real change, giving one signal instead of none.
    OvQRobotCommanderUserPrefs prefs(false);
    QSignalSpy spy(&prefs, &OvQUserPrefs::prefsChanged);
    EXPECT_EQ(c.result, prefs.setConfirmCommand(c.id, c.confirm)) << c.id;
    EXPECT_EQ(c.flagAfter, prefs.isConfirmCommand(c.id)) << c.id;
    EXPECT_EQ(c.signalCount, spy.count()) << c.id;
  }
}

TEST(OvQRobotCommanderUserPrefsTest, ResetAllConfirmationsAnnouncesOnceWhenAnyChanged)
{
  OvQRobotCommanderUserPrefs prefs(false);
  QSignalSpy spy(&prefs, &OvQUserPrefs::prefsChanged);
  // Nothing differs from the defaults yet, so a reset has nothing to announce.
  prefs.resetAllConfirmCommands();
  EXPECT_EQ(0, spy.count());

  prefs.setConfirmCommand(18, false);
  prefs.setConfirmCommand(32, false);
  // Drops the two signals sent by the setters above, so that the count below belongs to the reset
  // alone.
  spy.clear();
  prefs.resetAllConfirmCommands();
  // Two flags go back to true but listeners hear of it once, after a single call.
  EXPECT_EQ(1, spy.count());
  EXPECT_TRUE(prefs.isConfirmCommand(18));
  EXPECT_TRUE(prefs.isConfirmCommand(32));
}

TEST(OvQRobotCommanderUserPrefsTest, SettersKeepTheirRanges)
{
  using Setter = void (OvQRobotCommanderUserPrefs::*)(int);
  using Getter = int (OvQRobotCommanderUserPrefs::*)() const;
  const struct
  {
    const char *what;
    Setter setter;
    Getter getter;
    int value;
    // Decides both expectations of a row: a stored value shows in the getter with one signal, a
    // refused one leaves the old value and sends none.
    bool isStored;
    // The condition expected in the assertion message, or null when the setter must accept the
    // value without a warning.
    const char *assertText;
  } cases[] = {
      {"forward -1", &OvQRobotCommanderUserPrefs::setForwardKeyVelocity,
       &OvQRobotCommanderUserPrefs::getForwardKeyVelocity, -1, false, "vel >= 0"},
      {"forward 0", &OvQRobotCommanderUserPrefs::setForwardKeyVelocity,
       &OvQRobotCommanderUserPrefs::getForwardKeyVelocity, 0, true, nullptr},
      {"forward 900", &OvQRobotCommanderUserPrefs::setForwardKeyVelocity,
       &OvQRobotCommanderUserPrefs::getForwardKeyVelocity, 900, true, nullptr},
      {"reverse -5", &OvQRobotCommanderUserPrefs::setReverseKeyVelocity,
       &OvQRobotCommanderUserPrefs::getReverseKeyVelocity, -5, false, "vel >= 0"},
      {"reverse 300", &OvQRobotCommanderUserPrefs::setReverseKeyVelocity,
       &OvQRobotCommanderUserPrefs::getReverseKeyVelocity, 300, true, nullptr},
      {"turn -1", &OvQRobotCommanderUserPrefs::setTurnKeyVelocity,
       &OvQRobotCommanderUserPrefs::getTurnKeyVelocity, -1, false, "vel >= 0"},
      {"turn 60", &OvQRobotCommanderUserPrefs::setTurnKeyVelocity,
       &OvQRobotCommanderUserPrefs::getTurnKeyVelocity, 60, true, nullptr},
      {"throttle 101", &OvQRobotCommanderUserPrefs::setKeyThrottleRatio,
       &OvQRobotCommanderUserPrefs::getKeyThrottleRatio, 101, false, THROTTLE_ASSERT},
      {"throttle -1", &OvQRobotCommanderUserPrefs::setKeyThrottleRatio,
       &OvQRobotCommanderUserPrefs::getKeyThrottleRatio, -1, false, THROTTLE_ASSERT},
      {"throttle 0", &OvQRobotCommanderUserPrefs::setKeyThrottleRatio,
       &OvQRobotCommanderUserPrefs::getKeyThrottleRatio, 0, true, nullptr},
      {"throttle 100", &OvQRobotCommanderUserPrefs::setKeyThrottleRatio,
       &OvQRobotCommanderUserPrefs::getKeyThrottleRatio, 100, true, nullptr},
      {"interval -20", &OvQRobotCommanderUserPrefs::setKeyDriveSendInterval,
       &OvQRobotCommanderUserPrefs::getKeyDriveSendInterval, -20, true, nullptr},
      {"interval 250", &OvQRobotCommanderUserPrefs::setKeyDriveSendInterval,
       &OvQRobotCommanderUserPrefs::getKeyDriveSendInterval, 250, true, nullptr},
  };
  for (const auto &c : cases)
  {
    SCOPED_TRACE(c.what);
    OvQRobotCommanderUserPrefs prefs(false);
    // Read from the object rather than written in the table, so the refused rows keep working if a
    // default changes. For "throttle 101" it is 50, and 50 must still be there afterwards.
    const int before = (prefs.*c.getter)();
    QSignalSpy spy(&prefs, &OvQUserPrefs::prefsChanged);
    // Has to exist before the setter runs, as the assertion message is sent during that call.
    QtMessageCapture capture;
    (prefs.*c.setter)(c.value);
    // The interval is the one setter here that takes a negative number: -20 is stored and
    // announced, whereas the velocities and the throttle refuse theirs.
    EXPECT_EQ(c.isStored ? c.value : before, (prefs.*c.getter)());
    EXPECT_EQ(c.isStored ? 1 : 0, spy.count());
    if (c.assertText != nullptr)
      EXPECT_TRUE(capture.contains(QStringLiteral("ASSERT: \"%1\"").arg(c.assertText)))
          << capture.messages().join('\n').toStdString();
    else
      EXPECT_TRUE(capture.messages(QtWarningMsg).isEmpty());

    // The same value again changes nothing.
    spy.clear();
    (prefs.*c.setter)((prefs.*c.getter)());
    // For a refused row this writes the untouched default back, for a stored row the new value;
    // neither may send a signal.
    EXPECT_EQ(0, spy.count());
  }
}

TEST(OvQRobotCommanderUserPrefsTest, CopiesCarryEveryValue)
{
  OvQRobotCommanderUserPrefs source(false);
  source.setForwardKeyVelocity(410);
  source.setReverseKeyVelocity(120);
  source.setTurnKeyVelocity(35);
  source.setKeyThrottleRatio(80);
  source.setKeyDriveSendInterval(150);
  // Turns off two flags that are on by default, so a copy that merely kept its own defaults would
  // fail the loop below.
  source.setConfirmCommand(19, false);
  source.setConfirmCommand(29, false);

  OvQRobotCommanderUserPrefs target(false);
  QSignalSpy spy(&target, &OvQUserPrefs::prefsChanged);
  EXPECT_TRUE(target.setPrefs(&source));
  // Seven values differ between the two objects, yet taking them over is announced as one change.
  EXPECT_EQ(1, spy.count());

  // The caller owns the object that clone() returns, hence the unique_ptr; createDefault() further
  // down is treated the same way.
  std::unique_ptr<OvQUserPrefs> cloned(source.clone());
  auto *clone = qobject_cast<OvQRobotCommanderUserPrefs *>(cloned.get());
  // Stops the test here if the clone has another type, because the loop below dereferences the
  // pointer.
  ASSERT_NE(nullptr, clone);
  for (OvQRobotCommanderUserPrefs *copy : {&target, clone})
  {
    EXPECT_EQ(410, copy->getForwardKeyVelocity());
    EXPECT_EQ(120, copy->getReverseKeyVelocity());
    EXPECT_EQ(35, copy->getTurnKeyVelocity());
    EXPECT_EQ(80, copy->getKeyThrottleRatio());
    EXPECT_EQ(150, copy->getKeyDriveSendInterval());
    for (int id = 0; id < OvQRobotCommands::COMMAND_COUNT; ++id)
      EXPECT_EQ(source.isConfirmCommand(id), copy->isConfirmCommand(id)) << id;
  }

  // A default object takes nothing from the one that creates it: the velocity is 500 although the
  // source holds 410, and id 19 asks again although the source has it off.
  std::unique_ptr<OvQUserPrefs> defaults(source.createDefault());
  auto *fresh = qobject_cast<OvQRobotCommanderUserPrefs *>(defaults.get());
  ASSERT_NE(nullptr, fresh);
  EXPECT_EQ(500, fresh->getForwardKeyVelocity());
  EXPECT_TRUE(fresh->isConfirmCommand(19));

  spy.clear();
  // A null pointer and preferences of another class are both refused, and a refusal must leave the
  // values and the listeners alone.
  EXPECT_FALSE(target.setPrefs(nullptr));
  OvQLocationUserPrefs other(false);
  EXPECT_FALSE(target.setPrefs(&other));
  EXPECT_EQ(410, target.getForwardKeyVelocity());
  EXPECT_EQ(0, spy.count());
}

TEST(OvQRobotCommanderUserPrefsTest, CommanderSharesOneObject)
{
  OvQRobotCommanderUserPrefs *prefs = OvQRobotCommander::getUserPrefs(false);
  ASSERT_NE(nullptr, prefs);
  // The pointer must stay the same whatever the argument, or two users of the commander would edit
  // separate preferences.
  EXPECT_EQ(prefs, OvQRobotCommander::getUserPrefs(true));
}

class OvQRobotCommanderUserPrefsStoreTest : public PrefsStoreTest
{
};

TEST_F(OvQRobotCommanderUserPrefsStoreTest, SavesItsKeysAndNineConfirmations)
{
  OvQRobotCommanderUserPrefs prefs(false);
  prefs.setForwardKeyVelocity(450);
  prefs.setReverseKeyVelocity(150);
  prefs.setTurnKeyVelocity(40);
  prefs.setKeyThrottleRatio(70);
  prefs.setKeyDriveSendInterval(120);
  // Id 24 is the only confirmation turned off, so its key must hold false and the rest true.
  prefs.setConfirmCommand(24, false);
  prefs.saveState();

  std::unique_ptr<QSettings> settings = openNative();
  settings->beginGroup(QStringLiteral("RobotCmdPrefs"));
  EXPECT_EQ(450, settings->value(QStringLiteral("forwardVel")).toInt());
  EXPECT_EQ(150, settings->value(QStringLiteral("reverseVel")).toInt());
  EXPECT_EQ(40, settings->value(QStringLiteral("turnVel")).toInt());
  EXPECT_EQ(70, settings->value(QStringLiteral("keyThrottle")).toInt());
  EXPECT_EQ(120, settings->value(QStringLiteral("keyDriveSendInterval")).toInt());
  settings->beginGroup(QStringLiteral("ConfirmCmds"));
  const QStringList keys = settings->childKeys();
  // A set makes the order of the keys irrelevant while still catching a surplus one, such as a key
  // for shutdown or for a command whose flag is fixed.
  const std::set<QString> written(keys.begin(), keys.end());
  const std::set<QString> expected = {"changeDeliveryCmd", "cancelDeliveryCmd", "setSafeDriveCmd",
                                      "resetToHomeCmd",    "reloadConfigCmd",   "localizeToPointCmd",
                                      "cancelPauseCmd",    "setAutoDockCmd",    "stopMappingCmd"};
  EXPECT_EQ(expected, written);
  EXPECT_FALSE(settings->value(QStringLiteral("reloadConfigCmd")).toBool());
  EXPECT_TRUE(settings->value(QStringLiteral("stopMappingCmd")).toBool());
  // Leaves "ConfirmCmds" first, since childGroups() answers for the group that is currently open.
  settings->endGroup();
  EXPECT_EQ(QStringList{"ConfirmCmds"}, settings->childGroups());
  settings.reset();

  OvQRobotCommanderUserPrefs read(true);
  EXPECT_EQ(450, read.getForwardKeyVelocity());
  EXPECT_EQ(150, read.getReverseKeyVelocity());
  EXPECT_EQ(40, read.getTurnKeyVelocity());
  EXPECT_EQ(70, read.getKeyThrottleRatio());
  EXPECT_EQ(120, read.getKeyDriveSendInterval());
  // Ids without a stored key must come back with their default: id 30 is true although nothing was
  // written for it.
  for (int id = 0; id < OvQRobotCommands::COMMAND_COUNT; ++id)
    EXPECT_EQ(id != 24 && OvQRobotCommanderUserPrefs::isConfirmCommandByDefault(id),
              read.isConfirmCommand(id))
        << id;
}

TEST_F(OvQRobotCommanderUserPrefsStoreTest, StoredValuesPassTheSettersChecks)
{
  {
    // The inner block destroys this object before the preferences are built, which writes the
    // pending values out to the store.
    std::unique_ptr<QSettings> settings = openNative();
    settings->beginGroup(QStringLiteral("RobotCmdPrefs"));
    // One value of each kind: -40 and 150 are out of range, 90 is valid and "fast" is no number.
    // Only 90 may replace a default.
    settings->setValue(QStringLiteral("forwardVel"), -40);
    settings->setValue(QStringLiteral("reverseVel"), 90);
    settings->setValue(QStringLiteral("turnVel"), QStringLiteral("fast"));
    settings->setValue(QStringLiteral("keyThrottle"), 150);
    settings->beginGroup(QStringLiteral("ConfirmCmds"));
    // Shutdown always asks, whatever the file says.
    settings->setValue(QStringLiteral("shutdownCmd"), false);
    settings->setValue(QStringLiteral("stopAllCmd"), false);
    settings->setValue(QStringLiteral("cancelPauseCmd"), false);
    settings->setValue(QStringLiteral("setAutoDockCmd"), QStringLiteral("maybe"));
  }
  // Reading happens inside the constructor call below, so the capture has to be in place first.
  QtMessageCapture capture;
  OvQRobotCommanderUserPrefs prefs(true);
  EXPECT_EQ(500, prefs.getForwardKeyVelocity());
  // The forward velocity is the only negative number in the store, so this message shows that it
  // went through the setter's check.
  EXPECT_TRUE(capture.contains(QStringLiteral("ASSERT: \"vel >= 0\"")));
  EXPECT_EQ(90, prefs.getReverseKeyVelocity());
  EXPECT_EQ(50, prefs.getTurnKeyVelocity());
  EXPECT_EQ(50, prefs.getKeyThrottleRatio());
  EXPECT_TRUE(capture.contains(QLatin1String(THROTTLE_ASSERT)));
  EXPECT_TRUE(prefs.isConfirmCommand(OvQRobotCommands::SHUTDOWN));
  EXPECT_TRUE(prefs.isConfirmCommand(OvQRobotCommands::STOP_ALL_ROBOTS));
  // Shows that the group really was read: of the flags stored as false, only this changeable one
  // takes effect.
  EXPECT_FALSE(prefs.isConfirmCommand(OvQRobotCommands::CANCEL_PAUSE));
  EXPECT_TRUE(prefs.isConfirmCommand(OvQRobotCommands::SET_AUTO_DOCK));
}

TEST_F(OvQRobotCommanderUserPrefsStoreTest, AnEmptyStoreKeepsTheDefaults)
{
  OvQRobotCommanderUserPrefs prefs(true);
  EXPECT_EQ(500, prefs.getForwardKeyVelocity());
  EXPECT_EQ(100, prefs.getKeyDriveSendInterval());
  // A missing key must not be taken for false, or a new user would never be asked to confirm.
  EXPECT_TRUE(prefs.isConfirmCommand(18));
}

} // namespace
