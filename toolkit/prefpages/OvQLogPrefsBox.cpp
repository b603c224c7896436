/*
 * Edits log settings in a form whose controls depend on each other. setUserPrefs() loads stored
 * values into the controls and savePrefs() writes them back before the base class saves; in
 * between, edits live only in the widgets. The handle methods keep the form consistent: the output
 * type decides which groups are usable, backup and timestamp naming switch each other off, and the
 * clean-up age depends on the clean-up box. Combo texts are turned into enum numbers by their
 * position in the text lists, so list order must follow the OvLog enums.
 */
#include "OvQLogPrefsBox.h"

#include "OvQAssert.h"
#include "OvQCheckBox.h"
#include "OvQComboBox.h"
#include "OvQEnv.h"
#include "OvQFileEditBox.h"
#include "OvQLabelComboBox.h"
#include "OvQLogUserPrefs.h"
#include "OvQSeparator.h"

#include <QDir>
#include <QGridLayout>
#include <QLabel>

OvQLogPrefsBox::OvQLogPrefsBox(OvQUserPrefs *prefs, QWidget *parent, const char *name)
  : OvQUserPrefsBox(prefs, parent, name),
    myTypeLabel(nullptr),
    myTypeCombo(nullptr),
    myFileNameLabel(nullptr),
    myFileEditBox(nullptr),
    mySaveBackupCheck(nullptr),
    myAppendDateTimeCheck(nullptr),
    myCleanOldFilesCheck(nullptr),
    myCleanThresholdCombo(nullptr),
    myLevelLabel(nullptr),
    myLevelCombo(nullptr),
    myTimestampCheck(nullptr),
    myIncludeGuiCheck(nullptr),
    myTraceCommandsCheck(nullptr)
{
  // The position of a text is the number that gets stored, so a new type or level must be inserted
  // where its enum value falls. The list also holds the type that the combo box leaves out, to
  // keep the later positions right.
  myTypeTexts << tr("StdOut") << tr("StdErr") << tr("File") << tr("Wendrel") << tr("None");
  myLevelTexts << tr("Terse") << tr("Normal") << tr("Verbose");
  myCleanThresholdStrings << tr("1 Day") << tr("2 Days") << tr("1 Week") << tr("2 Weeks");
  // Must stay in ascending order, because setUserPrefs() stops at the first value that is large
  // enough.
  myCleanThresholds << 1 << 2 << 7 << 14;
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);

  if (prefs == nullptr)
    prefs = copyOfAppPrefs(new OvQLogUserPrefs(false, this));

  QWidget *grid = new QWidget(this);
  QGridLayout *layout = new QGridLayout(grid);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(6);
  layout->setColumnStretch(1, 3);

  layout->setRowMinimumHeight(0, 6);

  myTypeLabel = new QLabel(tr("Output:"), grid);
  myTypeCombo = new OvQComboBox(grid, "typeCombo");
  // The scripting stream is never offered.
  for (int type : {OvLog::StdOut, OvLog::StdErr, OvLog::File, OvLog::None})
    myTypeCombo->addItem(myTypeTexts.at(type));
  myTypeLabel->setBuddy(myTypeCombo);
  layout->addWidget(myTypeLabel, 1, 0);
  layout->addWidget(myTypeCombo, 1, 1);

  myFileNameLabel = new QLabel(tr("File Name:"), grid);
  myFileEditBox = new OvQFileEditBox(QString(), QDir::homePath(), QString(), 1,
                                     tr("%1 - Output Log File").arg(OvQEnv::getIt()->getAppName()),
                                     grid, "fileEditBox", 0);
  layout->addWidget(myFileNameLabel, 2, 0);
  layout->addWidget(myFileEditBox, 2, 1);

  mySaveBackupCheck = new OvQCheckBox(tr("Copy previous file to .bak"), grid, "saveBackupCheck");
  layout->addWidget(mySaveBackupCheck, 3, 0, 1, 2);
  myAppendDateTimeCheck = new OvQCheckBox(tr("Create unique log file names with a timestamp"),
                                          grid, "appendDateTimeCheck");
  layout->addWidget(myAppendDateTimeCheck, 4, 0, 1, 2);
  myCleanOldFilesCheck = new OvQCheckBox(
      tr("Delete old log files with unique (timestamp) names"), grid, "cleanOldFilesCheck");
  layout->addWidget(myCleanOldFilesCheck, 5, 0, 1, 2);

  myCleanThresholdCombo = new OvQLabelComboBox(tr("Delete after:"), grid, "cleanThresholdCombo");
  for (const QString &text : myCleanThresholdStrings)
    myCleanThresholdCombo->insertItem(text);
  layout->addWidget(myCleanThresholdCombo, 6, 1);

  layout->setRowMinimumHeight(7, 8);
  layout->addWidget(new OvQSeparator(grid, "separator", Qt::WindowFlags(), 3), 8, 0, 1, 2);
  layout->setRowMinimumHeight(9, 8);

  myLevelLabel = new QLabel(tr("Level:"), grid);
  myLevelCombo = new OvQComboBox(grid, "levelCombo");
  myLevelCombo->addItems(myLevelTexts);
  myLevelLabel->setBuddy(myLevelCombo);
  layout->addWidget(myLevelLabel, 10, 0);
  layout->addWidget(myLevelCombo, 10, 1);

  layout->setRowMinimumHeight(11, 6);

  myTimestampCheck = new OvQCheckBox(tr("Timestamps"), grid, "timestampCheck");
  layout->addWidget(myTimestampCheck, 12, 0, 1, 2);
  myIncludeGuiCheck = new OvQCheckBox(tr("User Interface Messages"), grid, "includeGuiCheck");
  layout->addWidget(myIncludeGuiCheck, 13, 0, 1, 2);
  myTraceCommandsCheck = new OvQCheckBox(tr("Command Tracing"), grid, "traceCommandsCheck");
  layout->addWidget(myTraceCommandsCheck, 14, 0, 1, 2);
  layout->setRowStretch(15, 3);

  // textActivated fires when the user picks an entry, not when code sets one, so setUserPrefs()
  // calls this handler itself.
  connect(myTypeCombo, &QComboBox::textActivated, this, &OvQLogPrefsBox::handleLogTypeActivated);
  connect(mySaveBackupCheck, &QCheckBox::toggled, this, &OvQLogPrefsBox::handleSaveBackupToggled);
  connect(myAppendDateTimeCheck, &QCheckBox::toggled, this,
          &OvQLogPrefsBox::handleAppendDateTimeToggled);
  connect(myCleanOldFilesCheck, &QCheckBox::toggled, this,
          &OvQLogPrefsBox::handleCleanOldFilesToggled);

  adjustSize();
  // Comes last because it fills every control and runs the handlers, which read the text lists and
  // the other widgets.
  setUserPrefs(qobject_cast<OvQLogUserPrefs *>(prefs));
}

OvQLogPrefsBox::~OvQLogPrefsBox() = default;

QString OvQLogPrefsBox::getTabLabel()
{
  return tr("Output Log");
}

OvQUserPrefs *OvQLogPrefsBox::getAppUserPrefs()
{
  return OvQEnv::getIt()->getLogUserPrefs();
}

void OvQLogPrefsBox::setUserPrefs(OvQUserPrefs *prefs)
{
  setUserPrefs(qobject_cast<OvQLogUserPrefs *>(prefs));
}

int OvQLogPrefsBox::indexOfText(const QStringList &texts, const QString &text)
{
  // The first exact match wins, so the texts within one list must stay distinct in every
  // translation.
  for (int i = 0; i < texts.size(); ++i)
    if (texts.at(i) == text)
      return i;
  return -1;
}

void OvQLogPrefsBox::setUserPrefs(OvQLogUserPrefs *prefs)
{
  OvQUserPrefsBox::setUserPrefs(prefs);

  if (prefs != nullptr)
  {
    // The number is checked against the list before it is used as an index; one outside the range
    // leaves the combo box as it was.
    const int type = prefs->getType();
    if (myTypeCombo != nullptr && type >= 0 && type < myTypeTexts.size())
      myTypeCombo->setCurrentText(myTypeTexts.at(type));
    if (myFileEditBox != nullptr)
      myFileEditBox->setFilePathName(prefs->getFileName());

    // With both keeping options stored, the timestamp option wins: the two
    // exclude each other.
    if (mySaveBackupCheck != nullptr)
    {
      mySaveBackupCheck->setChecked(prefs->isSaveBackup());
      // Called by hand as well, because toggled is emitted only when the state changes. A box that
      // already shows the stored value would otherwise leave the dependent controls untouched.
      handleSaveBackupToggled(mySaveBackupCheck->isChecked());
    }
    if (myAppendDateTimeCheck != nullptr)
    {
      // Loaded after the backup box on purpose. With both stored as true, the backup box is ticked
      // first and this tick then clears it.
      myAppendDateTimeCheck->setChecked(prefs->isAppendDateTime());
      handleAppendDateTimeToggled(myAppendDateTimeCheck->isChecked());
    }

    const int days = prefs->getDaysToSaveAppended();
    if (myCleanOldFilesCheck != nullptr)
    {
      // A value of -1 days stands for no clean-up, and an age counts only together with timestamp
      // names.
      myCleanOldFilesCheck->setChecked(prefs->isAppendDateTime() && days != -1);
      myCleanOldFilesCheck->setEnabled(prefs->isAppendDateTime());
      handleCleanOldFilesToggled(myCleanOldFilesCheck->isChecked());
    }
    if (myCleanThresholdCombo != nullptr)
    {
      myCleanThresholdCombo->setEnabled(myCleanOldFilesCheck != nullptr &&
                                        myCleanOldFilesCheck->isChecked());
      // Picks the first threshold that is not below the stored days: 5 passes 1 and 2 and stops at
      // 7, which shows "1 Week". With -1 the search stops at once and "1 Day" is shown, though the
      // list is then disabled.
      int index = 0;
      while (index < myCleanThresholds.size() && myCleanThresholds.at(index) < days)
        ++index;
      if (OVQ_ASSERT(index < myCleanThresholdStrings.size()))
        myCleanThresholdCombo->setCurrentItem(index);
    }

    const int level = prefs->getLevel();
    if (myLevelCombo != nullptr && level >= 0 && level < myLevelTexts.size())
      myLevelCombo->setCurrentText(myLevelTexts.at(level));
    if (myTimestampCheck != nullptr)
      myTimestampCheck->setChecked(prefs->isTimestamp());
    if (myIncludeGuiCheck != nullptr)
      myIncludeGuiCheck->setChecked(prefs->isIncludeGui());
    if (myTraceCommandsCheck != nullptr)
      myTraceCommandsCheck->setChecked(prefs->isTraceCommands());

    // Runs after the boxes are loaded, because it reads the timestamp tick. It also corrects the
    // enabled states set above, which do not consider the output type. A number outside the list
    // is treated as None.
    handleLogTypeActivated(type >= 0 && type < myTypeTexts.size() ? myTypeTexts.at(type)
                                                                   : myTypeTexts.at(OvLog::None));
  }
  else
  {
    handleLogTypeActivated(myTypeTexts.at(OvLog::None));
  }
  setEnabled(prefs != nullptr);
}

OvLog::LogType OvQLogPrefsBox::getSelectedType()
{
  if (myTypeCombo == nullptr)
    return OvLog::None;
  // Looked up by text because the combo box skips a type: None is entry 3 there but position 4 in
  // the list.
  const int index = indexOfText(myTypeTexts, myTypeCombo->currentText());
  if (index < 0)
    return OvLog::None;
  return static_cast<OvLog::LogType>(index);
}

QString OvQLogPrefsBox::getSelectedFileName()
{
  // An empty result means another type or an empty file box, so callers that care must check the
  // type as well, as the dialog does.
  if (getSelectedType() != OvLog::File || myFileEditBox == nullptr)
    return QString();
  return myFileEditBox->getFilePathName();
}

bool OvQLogPrefsBox::isFileNameChanged()
{
  OvQLogUserPrefs *prefs = getLogUserPrefs();
  if (prefs == nullptr || myFileEditBox == nullptr)
    return false;
  const QString text = myFileEditBox->getFilePathName();
  // This is the name in the working copy, not the file the log is writing; the dialog compares
  // with that one separately. Two empty names count as unchanged.
  const QString fileName = prefs->getFileName();
  if (text == fileName)
    return false;
  if (text.isEmpty() || fileName.isEmpty())
    return true;
  // The file system tells names apart by case: "Robot.log" and "robot.log"
  // are two files.
  return text.compare(fileName, Qt::CaseSensitive) != 0;
}

bool OvQLogPrefsBox::isOverwriteSelected()
{
  if (getLogUserPrefs() == nullptr)
    return false;
  // Only the two ticks are judged. Whether the type is File and whether the file exists is left to
  // the caller.
  const bool isBackup = mySaveBackupCheck != nullptr && mySaveBackupCheck->isChecked();
  const bool isAppend = myAppendDateTimeCheck != nullptr && myAppendDateTimeCheck->isChecked();
  return !isBackup && !isAppend;
}

void OvQLogPrefsBox::handleLogTypeActivated(const QString &text)
{
  // Compares translated texts, so callers must pass an entry of myTypeTexts. Any text other than
  // None's counts as logging.
  const bool isFile = text == myTypeTexts.at(OvLog::File);
  const bool isLogging = text != myTypeTexts.at(OvLog::None);

  if (myFileNameLabel != nullptr)
    myFileNameLabel->setEnabled(isFile);
  if (myFileEditBox != nullptr)
    myFileEditBox->setEnabled(isFile);
  if (mySaveBackupCheck != nullptr)
    mySaveBackupCheck->setEnabled(isFile);
  if (myAppendDateTimeCheck != nullptr)
    myAppendDateTimeCheck->setEnabled(isFile);
  // Clean-up concerns files with timestamp names, so the File type alone does not enable it.
  if (myCleanOldFilesCheck != nullptr)
    myCleanOldFilesCheck->setEnabled(isFile && myAppendDateTimeCheck != nullptr &&
                                     myAppendDateTimeCheck->isChecked());
  // Must follow the line above, since it reads the enabled state of the clean-up box.
  updateCleanThresholdEnabled();

  if (myLevelLabel != nullptr)
    myLevelLabel->setEnabled(isLogging);
  if (myLevelCombo != nullptr)
    myLevelCombo->setEnabled(isLogging);
  if (myTimestampCheck != nullptr)
    myTimestampCheck->setEnabled(isLogging);
  if (myIncludeGuiCheck != nullptr)
    myIncludeGuiCheck->setEnabled(isLogging);
  if (myTraceCommandsCheck != nullptr)
    myTraceCommandsCheck->setEnabled(isLogging);
}

void OvQLogPrefsBox::handleSaveBackupToggled(bool isOn)
{
  // Acts on ticking only, so the two boxes cannot bounce off each other and both may be off.
  // Clearing the timestamp box emits its own signal, which in turn disables the clean-up controls.
  if (isOn && myAppendDateTimeCheck != nullptr)
    myAppendDateTimeCheck->setChecked(false);
}

void OvQLogPrefsBox::handleAppendDateTimeToggled(bool isOn)
{
  if (isOn && mySaveBackupCheck != nullptr)
    mySaveBackupCheck->setChecked(false);
  // Only the enabled state changes. The tick is kept, so the earlier choice is back when
  // timestamps are chosen again.
  if (myCleanOldFilesCheck != nullptr)
    myCleanOldFilesCheck->setEnabled(isOn);
  updateCleanThresholdEnabled();
}

void OvQLogPrefsBox::handleCleanOldFilesToggled(bool isOn)
{
  // The new state is not needed, as the update reads it from the box itself.
  Q_UNUSED(isOn);
  updateCleanThresholdEnabled();
}

void OvQLogPrefsBox::updateCleanThresholdEnabled()
{
  if (myCleanThresholdCombo == nullptr)
    return;
  // isEnabledTo(this) leaves out the state of the page itself. Plain isEnabled() would be false
  // while the page is disabled, and setUserPrefs() enables the page only after this has run, so
  // the list would stay greyed out.
  myCleanThresholdCombo->setEnabled(myCleanOldFilesCheck != nullptr &&
                                    myCleanOldFilesCheck->isEnabledTo(this) &&
                                    myCleanOldFilesCheck->isChecked());
}

void OvQLogPrefsBox::savePrefs()
{
  OvQLogUserPrefs *prefs = getLogUserPrefs();
  if (prefs == nullptr)
    return;

  if (myTypeCombo != nullptr)
  {
    const int type = indexOfText(myTypeTexts, myTypeCombo->currentText());
    // A text that is not in the list keeps the stored type instead of storing -1.
    if (type >= 0)
      prefs->setType(static_cast<OvLog::LogType>(type));
  }
  // Stored for every output type, so switching from File to StdErr and saving does not lose the
  // file name.
  if (myFileEditBox != nullptr)
    prefs->setFileName(myFileEditBox->getFilePathName());

  if (mySaveBackupCheck != nullptr)
    prefs->setSaveBackup(mySaveBackupCheck->isChecked());
  if (myAppendDateTimeCheck != nullptr)
    prefs->setAppendDateTime(myAppendDateTimeCheck->isChecked());

  if (myCleanOldFilesCheck != nullptr)
  {
    // Stays -1 when clean-up is unticked or no age is selected. Ticked with "1 Week", the index is
    // 2 and 7 days are stored.
    int days = -1;
    if (myCleanOldFilesCheck->isChecked() && myCleanThresholdCombo != nullptr)
    {
      const int index = myCleanThresholdCombo->currentItem();
      if (index >= 0 && index < myCleanThresholds.size())
        days = myCleanThresholds.at(index);
    }
    prefs->setDaysToSaveAppended(days);
  }

  if (myLevelCombo != nullptr)
  {
    const int level = indexOfText(myLevelTexts, myLevelCombo->currentText());
    if (level >= 0)
      prefs->setLevel(static_cast<OvLog::LogLevel>(level));
  }
  if (myTimestampCheck != nullptr)
    prefs->setTimestamp(myTimestampCheck->isChecked());
  if (myIncludeGuiCheck != nullptr)
    prefs->setIncludeGui(myIncludeGuiCheck->isChecked());
  if (myTraceCommandsCheck != nullptr)
    prefs->setTraceCommands(myTraceCommandsCheck->isChecked());

  // Comes last, because the base class passes on what the working copy holds by now.
  OvQUserPrefsBox::savePrefs();
}

OvQLogUserPrefs *OvQLogPrefsBox::getLogUserPrefs()
{
  return qobject_cast<OvQLogUserPrefs *>(getUserPrefs());
}
