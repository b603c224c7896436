// The output log page: what it shows of the preferences, which controls each
// type enables, the two keeping options that exclude each other, the
// clean-up thresholds, and what saving stores.
#include <gtest/gtest.h>

#include "OvQCheckBox.h"
#include "OvQComboBox.h"
#include "OvQEnv.h"
#include "OvQFileEditBox.h"
#include "OvQLabelComboBox.h"
#include "OvQLogPrefsBox.h"
#include "OvQLogUserPrefs.h"
#include "PrefsTestStore.h"

#include "QtMessageCapture.h"

#include <QSignalSpy>

#include <memory>

namespace {

/// Pages over working copies of the test's own; the live log preferences are
/// put back afterwards when a test saved into them.
class LogPageTest : public PrefsStoreTest
{
protected:
  // Unlike the location fixture, this one leaves the live values as they are. Tests that need
  // known values build their own OvQLogUserPrefs and hand it to the page.
  void SetUp() override
  {
    PrefsStoreTest::SetUp();
    myLive = OvQEnv::getIt()->getLogUserPrefs();
    ASSERT_NE(nullptr, myLive);
    mySaved.reset(myLive->clone());
  }
  void TearDown() override
  {
    myLive->setPrefs(mySaved.get());
    PrefsStoreTest::TearDown();
  }

  // Qt sends a combo box's activated signal for a choice made by the user, not for setCurrentText.
  // The handler is therefore called by hand, otherwise the text would change while the other
  // controls kept the state of the old type.
  static void selectType(OvQLogPrefsBox &page, const QString &text)
  {
    page.getTypeCombo()->setCurrentText(text);
    page.handleLogTypeActivated(text);
  }

  OvQLogUserPrefs *myLive = nullptr;
  std::unique_ptr<OvQUserPrefs> mySaved;
};

TEST_F(LogPageTest, ShowsThePreferences)
{
  // Values set here are checked against the controls below. Three are left unset and show the
  // defaults: GUI output included, backup on, date and time not appended. The object is declared
  // before the page so that it outlives it.
  OvQLogUserPrefs prefs(false);
  prefs.setType(OvLog::StdErr);
  prefs.setLevel(OvLog::Terse);
  prefs.setFileName(QStringLiteral("/tmp/robot.log"));
  prefs.setTimestamp(false);
  prefs.setTraceCommands(true);
  OvQLogPrefsBox page(&prefs);
  EXPECT_EQ(QStringLiteral("Output Log"), page.getTabLabel());
  EXPECT_EQ(&prefs, page.getLogUserPrefs());
  // Handing over preferences changes what the page edits, not which object it regards as the
  // application's own.
  EXPECT_EQ(myLive, page.getAppUserPrefs());

  QStringList types;
  for (int i = 0; i < page.getTypeCombo()->count(); ++i)
    types << page.getTypeCombo()->itemText(i);
  EXPECT_EQ(QStringList({QStringLiteral("StdOut"), QStringLiteral("StdErr"), QStringLiteral("File"),
                         QStringLiteral("None")}),
            types);
  EXPECT_EQ(QStringLiteral("StdErr"), page.getTypeCombo()->currentText());
  EXPECT_EQ(OvLog::StdErr, page.getSelectedType());
  EXPECT_TRUE(page.getSelectedFileName().isEmpty()); // not File
  // The path stays visible in its field although getSelectedFileName returns an empty string for
  // StdErr, so switching the type away from File does not lose it.
  EXPECT_EQ(QStringLiteral("/tmp/robot.log"), page.getFileEditBox()->getFilePathName());
  EXPECT_EQ(QStringLiteral("Terse"), page.getLevelCombo()->currentText());
  EXPECT_FALSE(page.getTimestampCheck()->isChecked());
  EXPECT_TRUE(page.getIncludeGuiCheck()->isChecked());
  EXPECT_TRUE(page.getTraceCommandsCheck()->isChecked());
  EXPECT_TRUE(page.getSaveBackupCheck()->isChecked());
  EXPECT_FALSE(page.getAppendDateTimeCheck()->isChecked());
  EXPECT_TRUE(page.isEnabled());

  page.setUserPrefs(static_cast<OvQLogUserPrefs *>(nullptr));
  EXPECT_FALSE(page.isEnabled());
}

TEST_F(LogPageTest, TheTypeEnablesItsControls)
{
  OvQLogUserPrefs prefs(false);
  prefs.setType(OvLog::File);
  OvQLogPrefsBox page(&prefs);
  struct Case
  {
    const char *type;
    bool isFile;
    bool isLogging;
  };
  // "File" comes first and last: the second time its controls must come back after "None" has
  // disabled them all, which a single pass through the types would not show.
  const Case cases[] = {{"File", true, true},
                        {"StdOut", false, true},
                        {"StdErr", false, true},
                        {"None", false, false},
                        {"File", true, true}};
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.type);
    selectType(page, QString::fromLatin1(c.type));
    // isEnabledTo looks at the control and its parents up to the page and leaves out the state of
    // the page itself, so the result depends on the type alone.
    EXPECT_EQ(c.isFile, page.getFileEditBox()->isEnabledTo(&page));
    EXPECT_EQ(c.isFile, page.getSaveBackupCheck()->isEnabledTo(&page));
    EXPECT_EQ(c.isFile, page.getAppendDateTimeCheck()->isEnabledTo(&page));
    EXPECT_EQ(c.isLogging, page.getLevelCombo()->isEnabledTo(&page));
    EXPECT_EQ(c.isLogging, page.getTimestampCheck()->isEnabledTo(&page));
    EXPECT_EQ(c.isLogging, page.getIncludeGuiCheck()->isEnabledTo(&page));
    EXPECT_EQ(c.isLogging, page.getTraceCommandsCheck()->isEnabledTo(&page));
    // Unique names are off: no clean-up for any type.
    EXPECT_FALSE(page.getCleanOldFilesCheck()->isEnabledTo(&page));
    EXPECT_FALSE(page.getCleanThresholdCombo()->isEnabledTo(&page));
  }
}

TEST_F(LogPageTest, KeepingOptionsExcludeEachOther)
{
  OvQLogUserPrefs prefs(false);
  prefs.setType(OvLog::File);
  prefs.setFileName(QStringLiteral("/tmp/a.log"));
  // Both options are stored as true, a state the page does not let a user tick, so loading has to
  // settle on one of them.
  prefs.setSaveBackup(true);
  prefs.setAppendDateTime(true);
  // Seven days is a real threshold, so the clean-up box starts ticked. That tick matters again
  // near the end of the test.
  prefs.setDaysToSaveAppended(7);
  OvQLogPrefsBox page(&prefs);
  // Both stored: only the unique names are shown ticked.
  EXPECT_FALSE(page.getSaveBackupCheck()->isChecked());
  EXPECT_TRUE(page.getAppendDateTimeCheck()->isChecked());
  EXPECT_TRUE(page.getCleanOldFilesCheck()->isChecked());
  EXPECT_TRUE(page.getCleanOldFilesCheck()->isEnabledTo(&page));
  EXPECT_TRUE(page.getCleanThresholdCombo()->isEnabledTo(&page));
  // Overwriting means that neither keeping option is ticked, and here the unique names are.
  EXPECT_FALSE(page.isOverwriteSelected());

  // Ticking the backup unticks the unique names, and the two clean-up controls depend on those, so
  // they are disabled in the same step.
  page.getSaveBackupCheck()->click();
  EXPECT_TRUE(page.getSaveBackupCheck()->isChecked());
  EXPECT_FALSE(page.getAppendDateTimeCheck()->isChecked());
  EXPECT_FALSE(page.getCleanOldFilesCheck()->isEnabledTo(&page));
  EXPECT_FALSE(page.getCleanThresholdCombo()->isEnabledTo(&page));

  // Now neither option is ticked, which is allowed: the pair excludes both at once but does not
  // force one. This is the state in which an existing log file gets replaced.
  page.getSaveBackupCheck()->click(); // unticking changes nothing else
  EXPECT_FALSE(page.getAppendDateTimeCheck()->isChecked());
  EXPECT_TRUE(page.isOverwriteSelected());

  page.getAppendDateTimeCheck()->click();
  EXPECT_TRUE(page.getCleanOldFilesCheck()->isEnabledTo(&page));
  // The clean-up box kept its tick while it was disabled, so this click unticks it and the
  // threshold list goes grey.
  page.getCleanOldFilesCheck()->click();
  EXPECT_FALSE(page.getCleanThresholdCombo()->isEnabledTo(&page));

  page.savePrefs();
  EXPECT_FALSE(prefs.isSaveBackup());
  EXPECT_TRUE(prefs.isAppendDateTime());
  EXPECT_EQ(-1, prefs.getDaysToSaveAppended()); // clean-up unticked, whatever the list shows
}

TEST_F(LogPageTest, CleanUpThresholds)
{
  // A stored number of days is shown as the smallest threshold that is not below it: 3 becomes "1
  // Week" and 8 becomes "2 Weeks". Saving writes the threshold shown, so 3 is stored as 7 even
  // when nothing was touched. With -1 the box is unticked, the list rests on "1 Day", and -1 is
  // saved again.
  const struct
  {
    int days;
    const char *shown;
    bool isTicked;
    int saved;
  } cases[] = {{-1, "1 Day", false, -1}, {0, "1 Day", true, 1}, {1, "1 Day", true, 1},
               {2, "2 Days", true, 2},   {3, "1 Week", true, 7}, {8, "2 Weeks", true, 14},
               {14, "2 Weeks", true, 14}};
  for (const auto &c : cases)
  {
    SCOPED_TRACE(c.days);
    // Preferences and page are new for each case, because a value without a matching threshold
    // leaves the list where it was and would carry one case into the next.
    OvQLogUserPrefs prefs(false);
    prefs.setType(OvLog::File);
    prefs.setSaveBackup(false);
    prefs.setAppendDateTime(true);
    prefs.setDaysToSaveAppended(c.days);
    OvQLogPrefsBox page(&prefs);
    EXPECT_EQ(c.isTicked, page.getCleanOldFilesCheck()->isChecked());
    EXPECT_EQ(QString::fromLatin1(c.shown), page.getCleanThresholdCombo()->currentText());
    page.savePrefs();
    EXPECT_EQ(c.saved, prefs.getDaysToSaveAppended());
  }

  // Above the largest threshold the list keeps its selection.
  OvQLogUserPrefs prefs(false);
  prefs.setType(OvLog::File);
  prefs.setSaveBackup(false);
  prefs.setAppendDateTime(true);
  // Three days select "1 Week" first. A kept selection can then be told apart from the "1 Day"
  // that a new list shows.
  prefs.setDaysToSaveAppended(3);
  OvQLogPrefsBox page(&prefs);
  OvQLogUserPrefs longer(false);
  longer.setType(OvLog::File);
  longer.setSaveBackup(false);
  longer.setAppendDateTime(true);
  longer.setDaysToSaveAppended(30);
  // Capturing starts right before the new preferences are shown, so messages from building the
  // page are not mixed in. Thirty days exceed every entry, and the page reports that with a
  // message naming its list.
  QtMessageCapture qt;
  page.setUserPrefs(&longer);
  EXPECT_EQ(QStringLiteral("1 Week"), page.getCleanThresholdCombo()->currentText());
  EXPECT_TRUE(qt.contains(QStringLiteral("myCleanThresholdStrings")))
      << qPrintable(qt.messages().join('\n'));
}

TEST_F(LogPageTest, SavingStoresTheControlsAndReachesTheLiveObject)
{
  // With nullptr the page edits its own copy of the live preferences, so this test covers the
  // whole way from the controls through the copy to the live object and the store.
  OvQLogPrefsBox page(nullptr);
  OvQLogUserPrefs *copy = page.getLogUserPrefs();
  ASSERT_NE(nullptr, copy);
  EXPECT_NE(myLive, copy);
  EXPECT_EQ(&page, copy->parent());

  selectType(page, QStringLiteral("StdErr"));
  page.getLevelCombo()->setCurrentText(QStringLiteral("Normal"));
  page.getTimestampCheck()->setChecked(false);
  page.getIncludeGuiCheck()->setChecked(false);
  page.getTraceCommandsCheck()->setChecked(true);
  // Nothing reaches the live object before saving.
  EXPECT_EQ(qobject_cast<OvQLogUserPrefs *>(mySaved.get())->getType(), myLive->getType());

  // Created after the edits, the spy counts signals from the save alone.
  QSignalSpy spy(myLive, &OvQUserPrefs::prefsChanged);
  page.savePrefs();
  EXPECT_GE(spy.count(), 1);
  EXPECT_EQ(OvLog::StdErr, myLive->getType());
  EXPECT_EQ(OvLog::Normal, myLive->getLevel());
  EXPECT_FALSE(myLive->isTimestamp());
  EXPECT_FALSE(myLive->isIncludeGui());
  EXPECT_TRUE(myLive->isTraceCommands());
  {
    auto settings = openNative();
    // Type and level are stored by name and not by number.
    EXPECT_EQ(QStringLiteral("StdErr"), settings->value(QStringLiteral("Logging/type")).toString());
    EXPECT_EQ(QStringLiteral("Normal"), settings->value(QStringLiteral("Logging/level")).toString());
  }

  // "None" disables the level list, so the reset has two things to restore: the type saved above,
  // StdErr, and the enabled state that belongs to it.
  selectType(page, QStringLiteral("None"));
  page.resetPrefs();
  EXPECT_EQ(QStringLiteral("StdErr"), page.getTypeCombo()->currentText());
  EXPECT_TRUE(page.getLevelCombo()->isEnabledTo(&page));
}

TEST_F(LogPageTest, FileNameChanges)
{
  // isFileNameChanged compares the text in the field with the name in the preferences. Nothing is
  // saved here, so every case is measured against "/tmp/Robot.log".
  OvQLogUserPrefs prefs(false);
  prefs.setType(OvLog::File);
  prefs.setFileName(QStringLiteral("/tmp/Robot.log"));
  OvQLogPrefsBox page(&prefs);
  const struct
  {
    const char *text;
    bool isChanged;
  } cases[] = {{"/tmp/Robot.log", false},
               {"/tmp/robot.log", true}, // another file on this system
               {"/tmp/other.log", true},
               {"", true}};
  for (const auto &c : cases)
  {
    SCOPED_TRACE(c.text);
    // Clearing the field counts as a change too, because a name was set before. The selected name
    // follows the field at once since the type is File.
    page.getFileEditBox()->setFilePathName(QString::fromLatin1(c.text));
    EXPECT_EQ(c.isChanged, page.isFileNameChanged());
    EXPECT_EQ(QString::fromLatin1(c.text), page.getSelectedFileName());
  }

  // Starting without a name, an empty field is no change, and the first name entered is one.
  OvQLogUserPrefs unnamed(false);
  OvQLogPrefsBox other(&unnamed);
  other.getFileEditBox()->setFilePathName(QString());
  EXPECT_FALSE(other.isFileNameChanged());
  other.getFileEditBox()->setFilePathName(QStringLiteral("x.log"));
  EXPECT_TRUE(other.isFileNameChanged());
}

} // namespace
