#ifndef OVQLOGPREFSBOX_H
#define OVQLOGPREFSBOX_H

#include "OvLog.h"
#include "OvQUserPrefsBox.h"

#include <QList>
#include <QString>
#include <QStringList>

class OvQCheckBox;
class OvQComboBox;
class OvQFileEditBox;
class OvQLabelComboBox;
class OvQLogUserPrefs;
class QLabel;

/// The "Output Log" page: where log lines go, the log file and how earlier
/// files are kept, the level, and line time stamps, the GUI library's
/// messages and command tracing. Controls are enabled by the chosen type:
/// the file controls for File only, the level and the last three boxes for
/// every type but None. GUI thread only.
class OvQLogPrefsBox : public OvQUserPrefsBox
{
  Q_OBJECT

public:
  /// With null prefs the page edits a working copy of its own (parented to
  /// the page) filled from the environment's live log preferences.
  explicit OvQLogPrefsBox(OvQUserPrefs *prefs, QWidget *parent = nullptr,
                          const char *name = nullptr);
  ~OvQLogPrefsBox() override;

  QString getTabLabel() override;
  OvQUserPrefs *getAppUserPrefs() override;
  /// Casts to log preferences (null for another class).
  void setUserPrefs(OvQUserPrefs *prefs) override;

public slots:
  /// Stores the controls into the working copy, then saves as every page
  /// does.
  void savePrefs() override;

public:
  virtual void setUserPrefs(OvQLogUserPrefs *prefs);
  /// The type the type combo shows; None when none matches.
  virtual OvLog::LogType getSelectedType();
  /// The file box's text when the selected type is File, else empty.
  virtual QString getSelectedFileName();
  /// Whether the file box's text differs from the working copy's file name.
  /// Names that differ only in case name different files here.
  virtual bool isFileNameChanged();
  /// Whether an existing file of that name would be replaced: neither
  /// keeping option is ticked.
  virtual bool isOverwriteSelected();

public slots:
  virtual void handleLogTypeActivated(const QString &text);
  virtual void handleSaveBackupToggled(bool isOn);
  virtual void handleAppendDateTimeToggled(bool isOn);
  virtual void handleCleanOldFilesToggled(bool isOn);

public:
  /// The working preferences; null when of another kind.
  virtual OvQLogUserPrefs *getLogUserPrefs();

  OvQComboBox *getTypeCombo() const { return myTypeCombo; }
  OvQFileEditBox *getFileEditBox() const { return myFileEditBox; }
  OvQCheckBox *getSaveBackupCheck() const { return mySaveBackupCheck; }
  OvQCheckBox *getAppendDateTimeCheck() const { return myAppendDateTimeCheck; }
  OvQCheckBox *getCleanOldFilesCheck() const { return myCleanOldFilesCheck; }
  OvQLabelComboBox *getCleanThresholdCombo() const { return myCleanThresholdCombo; }
  OvQComboBox *getLevelCombo() const { return myLevelCombo; }
  OvQCheckBox *getTimestampCheck() const { return myTimestampCheck; }
  OvQCheckBox *getIncludeGuiCheck() const { return myIncludeGuiCheck; }
  OvQCheckBox *getTraceCommandsCheck() const { return myTraceCommandsCheck; }

protected:
  /// Enables the clean-up list when the clean-up box is enabled and ticked.
  void updateCleanThresholdEnabled();
  /// The index of the text in the list; -1 when it is not there.
  static int indexOfText(const QStringList &texts, const QString &text);

  QLabel *myTypeLabel;
  OvQComboBox *myTypeCombo;
  QLabel *myFileNameLabel;
  OvQFileEditBox *myFileEditBox;
  OvQCheckBox *mySaveBackupCheck;
  OvQCheckBox *myAppendDateTimeCheck;
  OvQCheckBox *myCleanOldFilesCheck;
  OvQLabelComboBox *myCleanThresholdCombo;
  QLabel *myLevelLabel;
  OvQComboBox *myLevelCombo;
  OvQCheckBox *myTimestampCheck;
  OvQCheckBox *myIncludeGuiCheck;
  OvQCheckBox *myTraceCommandsCheck;

  /// By type number.
  QStringList myTypeTexts;
  /// By level number.
  QStringList myLevelTexts;
  QStringList myCleanThresholdStrings;
  /// Days, element for element with myCleanThresholdStrings.
  QList<int> myCleanThresholds;
};

#endif // OVQLOGPREFSBOX_H
