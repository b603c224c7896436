/*
 * Tests the dialog that lets a user tick configuration sections to load from a file or save to
 * one. SectionTestData stands in for the robot's configuration and decides which sections exist
 * and may be edited. The fixture passes it to the dialogs together with a preference store,
 * through which one dialog's choice reaches the next. Some tests call the dialog's handlers
 * directly, while those that run exec() first set up a ConfigSectionDialogAnswers, because exec()
 * blocks until the dialog ends.
 */
#include "OvQCheckBox.h"
#include "OvQConfigSectionDialog.h"
#include "OvQConfigUserPrefs.h"
#include "OvQLabel.h"
#include "OvQPushButton.h"
#include "OvQSeparator.h"

#include "OvConfig.h"
#include "OvConfigArg.h"

#include "ConfigSectionDialogAnswers.h"
#include "InertConfigData.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QScrollArea>
#include <QStringList>
#include <QTest>

#include <memory>
#include <string>

namespace
{
/// A configuration data with a server copy of the named sections (one
/// parameter each); every section is editable but those named otherwise.
class SectionTestData : public InertConfigData
{
public:
  explicit SectionTestData(const QStringList &sections) : InertConfigData(5)
  {
    // Gives the sections distinct values in list order: with five names, Main gets 1 and Sonar 5.
    // The values must stay within the argument's bounds of 0 to 100.
    int value = 0;
    for (const QString &name : sections)
    {
      OvConfigArg arg("Value", ++value, "", 0, 100);
      myServer.addParam(arg, name.toUtf8().constData());
    }
  }

  // The address points into this object, so the data must outlive whoever uses it. Any type other
  // than SERVER_CONFIG gets nullptr.
  OvConfig *getConfig(int type) override { return type == SERVER_CONFIG ? &myServer : nullptr; }
  // Whole names are compared, without regard to case: listing "laser" would block "Laser" but not
  // "Laser_2".
  bool isSectionEditable(const QString &name) override { return !notEditable.contains(name, Qt::CaseInsensitive); }

  // Public so that a test can change it between dialogs. Assigning a new list replaces the old
  // one, which makes earlier entries editable again.
  QStringList notEditable;

private:
  OvConfig myServer;
};

/// The configuration box's order: Main and Files begin the first group,
/// Laser the second, Sonar the third.
const QStringList ALL_SECTIONS = {QStringLiteral("Main"), QStringLiteral("Files"), QStringLiteral("Laser"),
                                  QStringLiteral("Laser_2"), QStringLiteral("Sonar")};
// Names the first section of each group. A name from this list is where a separator line may be
// drawn, if something is offered above it.
const QStringList GROUP_STARTS = {QStringLiteral("Main"), QStringLiteral("Laser"), QStringLiteral("Sonar")};

// GoogleTest builds a new fixture for each test, so edits to notEditable do not carry over. The
// dialogs receive pointers to data and prefs; tests hold them in local variables, which are gone
// before these members are destroyed.
class ConfigSectionDialogTest : public ::testing::Test
{
protected:
  ConfigSectionDialogTest() : data(ALL_SECTIONS), prefs(QStringLiteral("/SectionDialogTest"), false) {}

  std::string path(const char *name) const { return dir.path() + "/" + name; }
  QString qpath(const char *name) const { return QString::fromStdString(path(name)); }

  /// A configuration file with the text.
  QString file(const char *name, const std::string &text)
  {
    // EXPECT rather than ASSERT, because a fatal assertion can only return from a function that
    // returns void.
    EXPECT_TRUE(writeFileText(path(name), text));
    return qpath(name);
  }

  std::unique_ptr<OvQConfigSectionDialog> loadDialog(const QString &fileName,
                                                     const QStringList &all = ALL_SECTIONS,
                                                     const QStringList &groups = GROUP_STARTS)
  {
    // The bool tells loading (true) from saving (false), and the preference key has to match it so
    // that the two purposes keep separate choices.
    return std::make_unique<OvQConfigSectionDialog>(QStringLiteral("Tolvane - Load Sections"), fileName, true,
                                                    QStringLiteral("Sections to load:"),
                                                    QStringLiteral("Continue to load file?"), &data, &prefs,
                                                    OvQConfigUserPrefs::ourSectionsToLoadKey, all, groups);
  }

  std::unique_ptr<OvQConfigSectionDialog> saveDialog(const QStringList &all = ALL_SECTIONS)
  {
    // No test writes out.cfg: the sections offered for saving come from the section list or the
    // server, not from the target file.
    return std::make_unique<OvQConfigSectionDialog>(QStringLiteral("Tolvane - Save Sections"), qpath("out.cfg"),
                                                    false, QStringLiteral("Sections to save:"),
                                                    QStringLiteral("Continue to save file?"), &data, &prefs,
                                                    OvQConfigUserPrefs::ourSectionsToSaveKey, all, GROUP_STARTS);
  }

  // Relies on checkBoxes() and offeredSections() running in parallel. The name is taken from the
  // section list and not from the box's text, where an "&" is doubled.
  static QStringList ticked(OvQConfigSectionDialog &dialog)
  {
    QStringList names;
    for (int index = 0; index < dialog.checkBoxes().size(); ++index)
    {
      if (dialog.checkBoxes().at(index)->isChecked())
        names << dialog.offeredSections().at(index);
    }
    return names;
  }

  TempDir dir{"config-sections"};
  SectionTestData data;
  OvQConfigUserPrefs prefs;
};

TEST_F(ConfigSectionDialogTest, OnlyLinesThatBeginWithTheKeywordNameSections)
{
  // Only two lines count. The comment, the indented line, the lower-case keyword and the keyword
  // without a following space are all passed over, while the extra spaces around Files are
  // dropped.
  const QString fileName = file("robot.cfg", "; Section Sonar is only a comment\n"
                                             "Section Main\n"
                                             "Port 7272\n"
                                             "  Section Laser\n"
                                             "section Laser_2\n"
                                             "Section   Files   \n"
                                             "SectionSonar\n");
  auto dialog = loadDialog(fileName);
  // The box's order, not the file's.
  EXPECT_EQ(dialog->offeredSections(), QStringList({"Main", "Files"}));
  EXPECT_TRUE(dialog->messageText().isEmpty());
  ASSERT_EQ(dialog->checkBoxes().size(), 2);
  EXPECT_EQ(dialog->checkBoxes().at(1)->text(), QStringLiteral("Files"));
}

TEST_F(ConfigSectionDialogTest, SectionsTheRobotLacksOrMayNotEditAreNotOfferedAndGroupLinesMoveOn)
{
  // Blocks the start of the second group only, so that the group still has Laser_2 to offer.
  data.notEditable = {QStringLiteral("Laser")};
  const QString fileName = file("robot.cfg", "Section Main\nSection Files\nSection Laser\nSection Laser_2\n"
                                             "Section Sonar\nSection Camera\n");
  auto dialog = loadDialog(fileName);
  // Camera is not the robot's; Laser may not be edited here, so its group's
  // line moves on to Laser_2.
  EXPECT_EQ(dialog->offeredSections(), QStringList({"Main", "Files", "Laser_2", "Sonar"}));
  EXPECT_EQ(dialog->separatedSections(), QStringList({"Laser_2", "Sonar"}));
  // One line widget before each separated section, none before the first.
  const QList<OvQSeparator *> lines = dialog->findChildren<OvQSeparator *>();
  // Four sections in three groups give two lines, one before Laser_2 and one before Sonar.
  EXPECT_EQ(lines.size(), 2);

  // Without the first group the second group's line would open the list:
  // it is not drawn.
  data.notEditable = {QStringLiteral("Main"), QStringLiteral("Files")};
  // Laser is editable again here, since the list was replaced and not extended.
  auto second = loadDialog(fileName);
  EXPECT_EQ(second->offeredSections(), QStringList({"Laser", "Laser_2", "Sonar"}));
  EXPECT_EQ(second->separatedSections(), QStringList({"Sonar"}));
}

TEST_F(ConfigSectionDialogTest, TickingAllStoresAnEmptyChoiceAndAPartChoiceIsKeptPerPurpose)
{
  const QString fileName = file("robot.cfg", "Section Main\nSection Files\nSection Sonar\n");
  {
    // The block ends this dialog's life before the next one is built, so the second can know the
    // choice only through the preferences.
    auto dialog = loadDialog(fileName);
    EXPECT_EQ(ticked(*dialog), dialog->offeredSections()); // nothing stored: all
    dialog->checkBoxes().at(1)->setChecked(false);
    dialog->handleOk();
    // handleOk() sets the result even though the dialog was never shown or run with exec().
    EXPECT_EQ(dialog->result(), OvQConfigSectionDialog::CHOSEN_SECTIONS);
    EXPECT_EQ(dialog->getSelectedSections(), QStringList({"Main", "Sonar"}));
  }
  EXPECT_EQ(prefs.getSections(OvQConfigUserPrefs::ourSectionsToLoadKey), QStringList({"Main", "Sonar"}));
  // The load choice must not leak into the key used for saving.
  EXPECT_TRUE(prefs.getSections(OvQConfigUserPrefs::ourSectionsToSaveKey).isEmpty());
  {
    auto dialog = loadDialog(fileName);
    EXPECT_EQ(ticked(*dialog), QStringList({"Main", "Sonar"}));
    dialog->handleSelectAll();
    dialog->handleOk();
    EXPECT_EQ(dialog->getSelectedSections(), QStringList({"Main", "Files", "Sonar"}));
  }
  // Everything ticked is stored as nothing, which means everything.
  EXPECT_TRUE(prefs.getSections(OvQConfigUserPrefs::ourSectionsToLoadKey).isEmpty());
  auto dialog = loadDialog(fileName);
  EXPECT_EQ(ticked(*dialog), dialog->offeredSections());

  // A stored choice of sections no longer on offer ticks everything.
  prefs.setSections(OvQConfigUserPrefs::ourSectionsToLoadKey, {QStringLiteral("Camera")});
  // Camera matches none of the offered sections. Applying that choice literally would leave every
  // box clear, and OK disabled with them.
  auto later = loadDialog(fileName);
  EXPECT_EQ(ticked(*later), later->offeredSections());
}

TEST_F(ConfigSectionDialogTest, ClearingEveryBoxDisablesOkAndTickingOneEnablesItAgain)
{
  auto dialog = loadDialog(file("robot.cfg", "Section Main\nSection Files\n"));
  ASSERT_NE(dialog->okButton(), nullptr);
  EXPECT_TRUE(dialog->okButton()->isEnabled());
  dialog->handleClearAll();
  EXPECT_TRUE(ticked(*dialog).isEmpty());
  EXPECT_FALSE(dialog->okButton()->isEnabled());
  // Ticks the box itself instead of calling a handler, so OK has to follow the boxes' own state
  // changes.
  dialog->checkBoxes().at(1)->setChecked(true);
  EXPECT_TRUE(dialog->okButton()->isEnabled());
  dialog->checkBoxes().at(1)->setChecked(false);
  EXPECT_FALSE(dialog->okButton()->isEnabled());
  dialog->handleSelectAll();
  EXPECT_TRUE(dialog->okButton()->isEnabled());
  EXPECT_EQ(ticked(*dialog), dialog->offeredSections());
}

TEST_F(ConfigSectionDialogTest, EscapeClosingAndCancelLoadNothing)
{
  const QString fileName = file("robot.cfg", "Section Main\nSection Files\n");
  // Each row ends the dialog in a different way. The last holds an empty Answer, so no
  // row-specific action closes that dialog, yet exec() must still return NOTHING.
  const struct
  {
    const char *how;
    ConfigSectionDialogAnswers::Answer answer;
  } cases[] = {
    {"Escape", [](OvQConfigSectionDialog *dialog) { QTest::keyClick(dialog, Qt::Key_Escape); }},
    {"window closed", [](OvQConfigSectionDialog *dialog) { dialog->close(); }},
    {"Cancel", [](OvQConfigSectionDialog *dialog) { dialog->cancelButton()->click(); }},
    {"left open", ConfigSectionDialogAnswers::Answer()},
  };
  for (const auto &testCase : cases)
  {
    SCOPED_TRACE(testCase.how);
    // Must exist before exec() is called, since the test gets no chance to act while exec()
    // blocks.
    ConfigSectionDialogAnswers answers(testCase.answer);
    auto dialog = loadDialog(fileName);
    EXPECT_EQ(dialog->exec(), OvQConfigSectionDialog::NOTHING);
    EXPECT_EQ(answers.count(), 1);
    // Leaving without OK must report no sections, whatever boxes are ticked at that moment.
    EXPECT_TRUE(dialog->getSelectedSections().isEmpty());
  }
  // And OK chooses.
  ConfigSectionDialogAnswers answers(ConfigSectionDialogAnswers::clickOk());
  auto dialog = loadDialog(fileName);
  EXPECT_EQ(dialog->exec(), OvQConfigSectionDialog::CHOSEN_SECTIONS);
  EXPECT_EQ(answers.captions(), QStringList{QStringLiteral("Tolvane - Load Sections")});
}

TEST_F(ConfigSectionDialogTest, AFileWithoutUsableSectionsAsksWhetherToLoadTheWholeFile)
{
  // The only section line is indented, so it does not count and the file is treated as having no
  // sections at all.
  const QString empty = file("empty.cfg", "Port 7272\n  Section Main\n");
  // These are proper section lines, but the robot has neither section, which leads to the other
  // message.
  const QString foreign = file("foreign.cfg", "Section Camera\nSection Arm\n");
  const struct
  {
    QString fileName;
    QString message;
  } cases[] = {
    {empty, QStringLiteral("File empty.cfg does not appear to be a valid configuration file.\n  No sections were "
                           "found.\n\n  Continue to load file?\n\n")},
    {foreign, QStringLiteral("File foreign.cfg does not contain any sections that\nare valid for this robot "
                             "configuration.\n\nContinue to load file?\n\n")},
  };
  for (const auto &testCase : cases)
  {
    SCOPED_TRACE(testCase.fileName.toStdString());
    auto dialog = loadDialog(testCase.fileName);
    EXPECT_EQ(dialog->messageText(), testCase.message);
    EXPECT_TRUE(dialog->checkBoxes().isEmpty());
    ASSERT_NE(dialog->okButton(), nullptr);
    EXPECT_EQ(dialog->okButton()->text(), QStringLiteral("Yes"));
    // Cancel is the default button, so pressing Enter at once does not load the whole file.
    EXPECT_FALSE(dialog->okButton()->isDefault());
    EXPECT_TRUE(dialog->cancelButton()->isDefault());
    // The message names a file: plain text.
    OvQLabel *label = dialog->findChild<OvQLabel *>(QStringLiteral("messageLabel"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    {
      // The inner block removes this helper before the next one is created, so only one answers at
      // a time.
      ConfigSectionDialogAnswers answers(ConfigSectionDialogAnswers::clickOk());
      // This is the dialog's result code, not the list of section names with the same name at the
      // top.
      EXPECT_EQ(dialog->exec(), OvQConfigSectionDialog::ALL_SECTIONS);
    }
    ConfigSectionDialogAnswers answers([](OvQConfigSectionDialog *box) { box->cancelButton()->click(); });
    // The same dialog runs a second time, so the earlier ALL_SECTIONS result must not survive a
    // cancel.
    EXPECT_EQ(dialog->exec(), OvQConfigSectionDialog::NOTHING);
  }
}

TEST_F(ConfigSectionDialogTest, AFileThatCannotBeReadIsReportedAndLoadsNothing)
{
  // Covers a path that does not exist and one that exists but is a directory.
  for (const QString &fileName : {qpath("missing.cfg"), QString::fromStdString(dir.path())})
  {
    SCOPED_TRACE(fileName.toStdString());
    auto dialog = loadDialog(fileName);
    EXPECT_EQ(dialog->messageText(),
              QStringLiteral("File %1 could not be opened.").arg(QFileInfo(fileName).fileName()));
    // There is nothing to confirm, so the only button is the cancel button, labelled "OK". Code
    // that uses okButton() must allow for null here.
    EXPECT_EQ(dialog->okButton(), nullptr);
    ASSERT_NE(dialog->cancelButton(), nullptr);
    EXPECT_EQ(dialog->cancelButton()->text(), QStringLiteral("OK"));
    ConfigSectionDialogAnswers answers([](OvQConfigSectionDialog *box) { box->cancelButton()->click(); });
    EXPECT_EQ(dialog->exec(), OvQConfigSectionDialog::NOTHING);
  }
}

TEST_F(ConfigSectionDialogTest, SavingOffersTheBoxsSectionsOrElseTheServersEditableOnes)
{
  data.notEditable = {QStringLiteral("Files")};
  auto fromBox = saveDialog();
  EXPECT_EQ(fromBox->offeredSections(), QStringList({"Main", "Laser", "Laser_2", "Sonar"}));
  EXPECT_EQ(fromBox->separatedSections(), QStringList({"Laser", "Sonar"}));

  // With an empty list the names come from the server's configuration, still without the
  // uneditable Files. No lines are drawn, although GROUP_STARTS is passed here too.
  auto fromServer = saveDialog(QStringList());
  EXPECT_EQ(fromServer->offeredSections(), QStringList({"Main", "Laser", "Laser_2", "Sonar"}));
  EXPECT_TRUE(fromServer->separatedSections().isEmpty());
  EXPECT_TRUE(fromServer->findChildren<OvQSeparator *>().isEmpty());
  fromServer->handleOk();
  EXPECT_EQ(fromServer->result(), OvQConfigSectionDialog::CHOSEN_SECTIONS);
  // All boxes were left ticked, so the stored choice is empty even though Files was never on
  // offer.
  EXPECT_TRUE(prefs.getSections(OvQConfigUserPrefs::ourSectionsToSaveKey).isEmpty());
}

TEST_F(ConfigSectionDialogTest, SectionNamesStayPlainTextAndComeBackUnchanged)
{
  const QStringList odd = {QStringLiteral("Drive & Steer"), QStringLiteral("<b>Bold</b>")};
  // Declared before the dialog so that it outlives it. The dialog is built by hand because
  // saveDialog() always passes the fixture's data, which lacks these names.
  SectionTestData oddData(odd);
  OvQConfigSectionDialog dialog(QStringLiteral("Tolvane - Save Sections"), qpath("out.cfg"), false,
                                QStringLiteral("Sections to save:"), QStringLiteral("Continue to save file?"),
                                &oddData, &prefs, OvQConfigUserPrefs::ourSectionsToSaveKey, odd, QStringList());
  ASSERT_EQ(dialog.checkBoxes().size(), 2);
  // A check box reads "&" as its shortcut mark: the name's own is doubled.
  EXPECT_EQ(dialog.checkBoxes().at(0)->text(), QStringLiteral("Drive && Steer"));
  EXPECT_EQ(dialog.checkBoxes().at(1)->text(), QStringLiteral("<b>Bold</b>"));
  // Makes the choice a partial one; with both boxes ticked an empty list would be stored and the
  // name could not be checked.
  dialog.checkBoxes().at(1)->setChecked(false);
  dialog.handleOk();
  EXPECT_EQ(dialog.getSelectedSections(), QStringList{QStringLiteral("Drive & Steer")});
  EXPECT_EQ(prefs.getSections(OvQConfigUserPrefs::ourSectionsToSaveKey),
            QStringList{QStringLiteral("Drive & Steer")});
}

TEST_F(ConfigSectionDialogTest, ScreenshotShowsEverySectionAndTheButtons)
{
  data.notEditable = {QStringLiteral("Laser")};
  auto dialog = saveDialog();
  dialog->show();
  // Lets the pending show and layout events run, so that the picture and the sizes measured below
  // are the final ones.
  QApplication::processEvents();
  EXPECT_TRUE(dialog->grab().save(QStringLiteral("/tmp/configsectiondialog.png")));
  // Every box lies inside the visible part of the list.
  QScrollArea *area = dialog->findChild<QScrollArea *>(QStringLiteral("sectionScrollArea"));
  ASSERT_NE(area, nullptr);
  for (OvQCheckBox *checkBox : dialog->checkBoxes())
  {
    // The box's rectangle in viewport coordinates. A box that could only be reached by scrolling
    // would fall outside the viewport's own rectangle.
    const QRect inView(checkBox->mapTo(area->viewport(), QPoint(0, 0)), checkBox->size());
    EXPECT_TRUE(area->viewport()->rect().contains(inView)) << checkBox->text().toStdString();
    // A box narrower than its size hint would have its text cut off, even if it lies within the
    // view.
    EXPECT_GE(checkBox->width(), checkBox->sizeHint().width()) << checkBox->text().toStdString();
  }
}
} // namespace
