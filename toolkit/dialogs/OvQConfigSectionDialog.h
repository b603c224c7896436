#ifndef OVQCONFIGSECTIONDIALOG_H
#define OVQCONFIGSECTIONDIALOG_H

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

class OvQCheckBox;
class OvQConfigData;
class OvQConfigUserPrefs;
class OvQPushButton;

/// Asks which sections of a robot server's configuration take part when the
/// configuration dialog loads a configuration file or saves one: one check
/// box per section that is present (in the file, when loading) and editable
/// from this connection, in the configuration box's order, with a line
/// before each priority group. The choice is kept per purpose in the
/// configuration preferences (an empty list meaning all).
///
///   OvQConfigSectionDialog dialog(caption, fileName, true, tr("Sections to load:"),
///                                 tr("Continue to load file?"), data, prefs,
///                                 OvQConfigUserPrefs::ourSectionsToLoadKey,
///                                 box->getSectionNames(), box->getGroupStartSectionNames(), this);
///   switch (dialog.exec())
///   {
///   case OvQConfigSectionDialog::ALL_SECTIONS: data->loadFromFile(fileName); break;
///   case OvQConfigSectionDialog::CHOSEN_SECTIONS: ... dialog.getSelectedSections() ...; break;
///   default: break; // nothing is loaded
///   }
///
/// A file that holds no usable section gives a question whose "Yes" means
/// the whole file; a file that cannot be read gives a message. Escape and
/// closing the window end the dialog as its "Cancel" does. Section names
/// come from a file or a server and are shown as plain text. GUI thread only.
class OvQConfigSectionDialog : public QDialog
{
  Q_OBJECT

public:
  /// The results of exec().
  enum Result
  {
    ALL_SECTIONS = 0,    ///< "Yes" to the question: the whole file, no section list
    CHOSEN_SECTIONS = 1, ///< OK with at least one section ticked
    NOTHING = 2          ///< Cancel, "No", the failure's OK, Escape or closing
  };

  /// For tests: while set, exec() calls the hook with the dialog once it is
  /// shown, from inside the dialog's loop; a dialog the hook leaves open is
  /// then cancelled, so exec() never waits for a user. An empty hook
  /// switches it off.
  static void setAnswerHook(const std::function<void(OvQConfigSectionDialog *)> &hook);

  /// The data and the preferences are not owned (either may be null).
  OvQConfigSectionDialog(const QString &caption, const QString &fileName, bool isLoad, const QString &label,
                         const QString &question, OvQConfigData *configData, OvQConfigUserPrefs *prefs,
                         const QString &settingsKey, const QStringList &allSections,
                         const QStringList &groupStartSections, QWidget *parent = nullptr);
  ~OvQConfigSectionDialog() override;

  /// The sections ticked at OK, in display order.
  virtual QStringList getSelectedSections();

  /// The sections on offer, in display order, and those drawn below a line.
  QStringList offeredSections() const { return mySections; }
  QStringList separatedSections() const { return mySeparatedSections; }
  /// One box a section on offer; empty in the message layouts.
  QList<OvQCheckBox *> checkBoxes() const { return myCheckBoxes; }
  /// "OK" in the normal layout, "Yes" in the question; null in the failure.
  OvQPushButton *okButton() const { return myOkButton; }
  /// The question's or the failure's text; empty in the normal layout.
  QString messageText() const { return myMessage; }
  /// The button that ends the dialog with NOTHING.
  OvQPushButton *cancelButton() const { return myCancelButton; }

  int exec() override;

public slots:
  virtual void handleSelectAll();
  virtual void handleClearAll();
  virtual void handleSectionToggled(bool isOn);
  virtual void handleOk();
  virtual void handleCancel();
  /// Escape and the window's close button: NOTHING.
  void reject() override;
  void done(int result) override;

public:
  virtual void setAllSectionsOn(bool isOn);

protected:
  /// The candidates of a load: the sections a file names ("Section " at the
  /// start of a line); false when the file cannot be read.
  static bool readFileSections(const QString &fileName, QStringList *sections);
  void buildSectionLayout(const QString &label, const QString &settingsKey);
  void buildQuestionLayout();
  void buildFailureLayout();

  QPointer<OvQConfigData> myConfigDataPtr;     // not owned
  QPointer<OvQConfigUserPrefs> myUserPrefsPtr; // not owned
  QString mySettingsKey;
  QList<OvQCheckBox *> myCheckBoxes; // children of the dialog
  OvQPushButton *myOkButton;         // child of the dialog
  OvQPushButton *myCancelButton;     // child of the dialog
  QStringList mySections;
  QStringList mySeparatedSections;
  QStringList mySelectedSections;
  QString myMessage;
  bool myIsUpdating;
};

#endif // OVQCONFIGSECTIONDIALOG_H
