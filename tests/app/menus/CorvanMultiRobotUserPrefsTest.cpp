// The multi-robot highlight switches in a settings store of the test's own:
// each of the seven keys is written as "true"/"false" under
// "/MultiRobotPrefs" and read back on its own, and a missing key keeps the
// value held.
#include <gtest/gtest.h>

#include "CorvanMultiRobotUserPrefs.h"
#include "PrefsTestStore.h"

#include <QSettings>

#include <memory>

namespace {

using Prefs = CorvanMultiRobotUserPrefs;

// Rows pair a settings key with the getter and setter of one switch, so both tests can loop over
// the table and recognise a chosen row by its address. Writing, raw inspection and reading back
// use separate objects that meet in the settings store alone, so a value has to pass through the
// store to be seen again.
struct MultiRobotUserPrefsSwitch
{
  const char *key;
  bool (Prefs::*get)() const;
  void (Prefs::*set)(bool);
};

const MultiRobotUserPrefsSwitch SWITCHES[] = {
    {"/isNotifyDisconnect", &Prefs::isNotifyDisconnect, &Prefs::setNotifyDisconnect},
    {"/isNotifyPendingPopupMsg", &Prefs::isNotifyPendingPopupMsg, &Prefs::setNotifyPendingPopupMsg},
    {"/isNotifyPendingSystemMsg", &Prefs::isNotifyPendingSystemMsg, &Prefs::setNotifyPendingSystemMsg},
    {"/isNotifyLost", &Prefs::isNotifyLost, &Prefs::setNotifyLost},
    {"/isNotifyMotorsDisabled", &Prefs::isNotifyMotorsDisabled, &Prefs::setNotifyMotorsDisabled},
    {"/isNotifyPaused", &Prefs::isNotifyPaused, &Prefs::setNotifyPaused},
    {"/isNotifyDockingShutdown", &Prefs::isNotifyDockingShutdown, &Prefs::setNotifyDockingShutdown},
};

class CorvanMultiRobotUserPrefsTest : public PrefsStoreTest
{
protected:
  // Reads the raw text past the class under test, so a save and a load that agree on a wrong key
  // still fail. A missing key gives an empty string, which matches neither "true" nor "false".
  QString stored(const char *key) const
  {
    return openNative()->value(QStringLiteral("/MultiRobotPrefs") + QLatin1String(key)).toString();
  }
};

TEST_F(CorvanMultiRobotUserPrefsTest, EachSwitchIsSavedUnderItsOwnKeyAndReadBackAlone)
{
  {
    // Built with true, the object is expected to load by itself; no readState() follows here or
    // for the later reader.
    Prefs fresh(true);
    for (const MultiRobotUserPrefsSwitch &s : SWITCHES)
      EXPECT_TRUE((fresh.*s.get)()) << s.key;
  }
  for (const MultiRobotUserPrefsSwitch &turnedOff : SWITCHES)
  {
    SCOPED_TRACE(turnedOff.key);
    {
      // A fresh object holds true for the six other switches, so saving it also overwrites the
      // "false" left by the previous round.
      Prefs written(false);
      (written.*turnedOff.set)(false);
      written.saveState();
    }
    // The loops take references into SWITCHES; a copied row would have another address and never
    // equal turnedOff.
    for (const MultiRobotUserPrefsSwitch &s : SWITCHES)
      EXPECT_EQ(QString(&s == &turnedOff ? "false" : "true"), stored(s.key)) << s.key;

    Prefs read(true);
    for (const MultiRobotUserPrefsSwitch &s : SWITCHES)
      EXPECT_EQ(&s != &turnedOff, (read.*s.get)()) << s.key;
  }
}

TEST_F(CorvanMultiRobotUserPrefsTest, AMissingKeyKeepsTheValueHeld)
{
  {
    // The scope destroys the QSettings object, which writes its pending changes before readState()
    // looks for them.
    std::unique_ptr<QSettings> settings = openNative();
    settings->setValue(QStringLiteral("/MultiRobotPrefs/isNotifyLost"), false);
  }
  Prefs prefs(false);
  // All switches are off but the first, so filling missing keys with true would show in the
  // others, and filling them with false would show in the first.
  for (const MultiRobotUserPrefsSwitch &s : SWITCHES)
    (prefs.*s.set)(false);
  (prefs.*SWITCHES[0].set)(true);
  prefs.readState();
  for (const MultiRobotUserPrefsSwitch &s : SWITCHES)
    EXPECT_EQ(&s == &SWITCHES[0], (prefs.*s.get)()) << s.key;
}

} // namespace
