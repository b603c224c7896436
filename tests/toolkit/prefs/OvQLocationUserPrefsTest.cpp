// Location preferences: defaults, stored keys, names that read as empty when
// missing, and signals.
#include <gtest/gtest.h>

#include "OvQEnv.h"
#include "OvQLocationUserPrefs.h"
#include "PrefsTestStore.h"

#include <QSignalSpy>

#include <functional>
#include <memory>

namespace {

using LocationPrefsTest = PrefsStoreTest;

TEST(OvQLocationUserPrefsTest, DefaultsCopiesAndSignals)
{
  // This object stays at its defaults while the cases below run on objects of their own, and is
  // filled only afterwards for the copy checks.
  OvQLocationUserPrefs prefs(false);
  EXPECT_EQ(QStringLiteral("/Location"), prefs.getGroupName());
  EXPECT_FALSE(prefs.isUserPrompted());
  EXPECT_TRUE(prefs.getComputerName().isEmpty());
  EXPECT_TRUE(prefs.getNearestGoalName().isEmpty());

  struct Case
  {
    const char *name;
    std::function<void(OvQLocationUserPrefs &)> change;
    int emitted;
  };
  // The "same" rows repeat a default. For the computer name that is a null QString, which Qt
  // compares as equal to an empty one, so no signal is due.
  const Case cases[] = {
      {"prompted", [](OvQLocationUserPrefs &p) { p.setUserPrompted(true); }, 1},
      {"same prompted", [](OvQLocationUserPrefs &p) { p.setUserPrompted(false); }, 0},
      {"computer", [](OvQLocationUserPrefs &p) { p.setComputerName(QStringLiteral("Desk")); }, 1},
      {"same computer", [](OvQLocationUserPrefs &p) { p.setComputerName(QString()); }, 0},
      {"goal", [](OvQLocationUserPrefs &p) { p.setNearestGoalName(QStringLiteral("Dock")); }, 1},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.name);
    // A new object for each row keeps the starting values at the defaults on which the expected
    // counts depend.
    OvQLocationUserPrefs fresh(false);
    QSignalSpy spy(&fresh, &OvQUserPrefs::prefsChanged);
    c.change(fresh);
    EXPECT_EQ(c.emitted, spy.count());
  }

  // None of the three values is left at its default, so a field missing from the clone would show
  // up as false or empty.
  prefs.setUserPrompted(true);
  prefs.setComputerName(QStringLiteral("Desk"));
  prefs.setNearestGoalName(QStringLiteral("Dock"));
  std::unique_ptr<OvQUserPrefs> made(prefs.clone());
  auto *clone = qobject_cast<OvQLocationUserPrefs *>(made.get());
  ASSERT_NE(nullptr, clone);
  EXPECT_TRUE(clone->isUserPrompted());
  EXPECT_EQ(QStringLiteral("Desk"), clone->getComputerName());
  EXPECT_EQ(QStringLiteral("Dock"), clone->getNearestGoalName());

  std::unique_ptr<OvQUserPrefs> defaults(prefs.createDefault());
  // The spy is created after the setters above, whose signals would otherwise be counted. The copy
  // then resets three values with a single signal.
  QSignalSpy spy(&prefs, &OvQUserPrefs::prefsChanged);
  ASSERT_TRUE(prefs.setPrefs(defaults.get()));
  EXPECT_EQ(1, spy.count());
  EXPECT_FALSE(prefs.isUserPrompted());
  EXPECT_TRUE(prefs.getComputerName().isEmpty());
  EXPECT_FALSE(prefs.setPrefs(nullptr));
}

TEST_F(LocationPrefsTest, RoundTripAndMissingKeys)
{
  OvQLocationUserPrefs prefs(false);
  prefs.setUserPrompted(true);
  // The space and the apostrophe are deliberate test input: the name has to come back from the
  // store character for character.
  prefs.setComputerName(QStringLiteral("John Doe's Laptop"));
  prefs.setNearestGoalName(QStringLiteral("Lobby"));
  prefs.saveState();
  {
    auto settings = openNative();
    // Read as text to pin the stored form of the flag; a number such as 1 would not match.
    EXPECT_EQ(QStringLiteral("true"),
              settings->value(QStringLiteral("Location/isUserPrompted")).toString());
    EXPECT_EQ(QStringLiteral("John Doe's Laptop"),
              settings->value(QStringLiteral("Location/computerName")).toString());
    EXPECT_EQ(QStringLiteral("Lobby"),
              settings->value(QStringLiteral("Location/nearestGoalName")).toString());
  }
  OvQLocationUserPrefs read(false);
  read.readState();
  EXPECT_TRUE(read.isUserPrompted());
  EXPECT_EQ(QStringLiteral("John Doe's Laptop"), read.getComputerName());
  EXPECT_EQ(QStringLiteral("Lobby"), read.getNearestGoalName());

  {
    auto settings = openNative();
    // Removing the group drops all three keys at once. Only the computer name is put back, so the
    // next read finds the flag and the goal name missing.
    settings->remove(QStringLiteral("Location"));
    settings->setValue(QStringLiteral("Location/computerName"), QStringLiteral("Other"));
  }
  // The prompted flag keeps its value; a missing name reads as empty.
  read.readState();
  // The object still held true and "Lobby" from the first read. The two missing keys are thus
  // treated differently: the flag falls back to the current value, while the goal name is
  // overwritten with an empty one. A read over a partly filled group can therefore erase a name.
  EXPECT_TRUE(read.isUserPrompted());
  EXPECT_EQ(QStringLiteral("Other"), read.getComputerName());
  EXPECT_TRUE(read.getNearestGoalName().isEmpty());
}

} // namespace
