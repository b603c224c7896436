#ifndef OVQCONFIGBOX_H
#define OVQCONFIGBOX_H

#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

class OvConfigSection;
class OvQArgTable;
class OvQConfigData;
class OvQConfigUserPrefs;
class OvQLabel;
class OvQListBox;
class OvQListBoxSection;
class OvQMessageBox;
class OvQScrollLabel;
class QComboBox;
class QGridLayout;
class QLabel;

/// The editing area of the configuration dialog: a priority filter, the
/// list of the configuration's sections, the chosen section's description,
/// the table of its parameters (OvQArgTable), the chosen parameter's
/// description and a status line. It edits the user's working copy of a
/// robot server's configuration (OvQConfigData::USER_CONFIG):
///
///   box->setConfigData(toolkit->getConfigData()); // fills once initialized
///   ...
///   if (box->isModified() && box->updateConfigFromTable()) // the table's values into the copy
///     data->save();
///
/// Only the sections the data calls editable are listed, each once it holds
/// a parameter; a section is listed while its most important parameter lies
/// within the filter, and the table shows the chosen section's parameters up
/// to the filter. The list is sorted by the sections' lowest priority, then
/// by name (by character code: upper case before lower case), and each group
/// of equal lowest priority begins with its priority icon. The chosen
/// section and level survive rebuilds while the section is still listed.
///
/// When the server refuses a save, the box raises the filter to the
/// parameter named, shows its section and row, and tells the operator in its
/// error box. Every text of the server (sections, descriptions, parameter
/// names, error texts) is shown as plain text.
///
/// The box owns its section items, in the list box or not. The data is not
/// owned. GUI thread only; the data's lock is taken around every read of its
/// copies.
class OvQConfigBox : public QWidget
{
  Q_OBJECT

public:
  /// The preferences are not owned; they may be null.
  OvQConfigBox(OvQConfigUserPrefs *prefs, QWidget *parent = nullptr, const char *name = nullptr);
  ~OvQConfigBox() override;

  virtual OvQConfigData *getConfigData();
  /// Nothing when the data is already attached; null empties the box.
  virtual void setConfigData(OvQConfigData *configData);
  /// The chosen section (empty for none), the filter level (0 Basic to 4
  /// Factory) and the text of the parameter label.
  virtual QString getSectionName();
  virtual int getPriority();
  virtual QString getParameterName();
  /// Takes the modified values of the table into the working copy; false,
  /// after the table showed its message, at the first it refuses.
  virtual bool updateConfigFromTable();
  /// The table's modified flag.
  virtual bool isModified();
  /// The names of all section items in display order, and of those that
  /// begin a priority group.
  virtual QStringList getSectionNames();
  virtual QStringList getGroupStartSectionNames();

public slots:
  virtual void setEditable(bool isEditable);
  virtual void setStatus(const QString &text);
  virtual void clearStatus();
  virtual void setConfigModified();
  virtual void resetConfigModified();
  virtual void handleInitialized();
  virtual void handleConfigChanged(int type);
  /// The data's answer to a refused save: the parameter's name (empty when
  /// none could be told) and the server's whole text.
  virtual void handleSaveFailure(const QString &param, const QString &text);
  virtual void handlePriorityActivated(int level);
  virtual void handleSectionHighlighted(int index);
  virtual void handleArgSelected(const QString &name, const QString &description, const QString &type,
                                 const QString &priority, const QString &section);
  virtual void handleArgSelectionCleared();

public:
  virtual bool updateConfigFromTable(bool *isChanged);
  /// Puts the items of the editable sections within the filter back into the
  /// list box, keeping the chosen section when it is still listed.
  virtual void updateEnabledSections();
  /// Rebuilds with the filter at level 0 and no section chosen.
  virtual void createTable();
  virtual void rebuildTable();
  /// Makes the section's list item; returns the section's lowest priority
  /// (4 for a section without parameters, which gets no item).
  virtual int addSection(OvConfigSection *section);
  virtual void sortSections();

  // Parts, for the dialog and tests.
  OvQArgTable *table() const { return myTable; }
  QComboBox *priorityCombo() const { return myPriorityCombo; }
  OvQListBox *sectionListBox() const { return mySectionListBox; }
  OvQScrollLabel *sectionDescription() const { return mySectionDescription; }
  QLabel *parameterLabel() const { return myParameterLabel; }
  OvQScrollLabel *parameterDescription() const { return myParameterDescription; }
  OvQLabel *statusLabel() const { return myStatusLabel; }
  /// Null until the first error.
  OvQMessageBox *errorBox() const { return myErrorBox; }
  /// Every section item in display order, listed or not.
  QList<OvQListBoxSection *> sectionItems() const { return mySectionItems; }

signals:
  void modificationChanged(bool isModified);

protected:
  /// Fills the combo box with the levels that some section reaches.
  virtual void fillPriorities();
  /// The display text of a section name: the unnamed text for the empty name.
  QString displayText(const QString &sectionName) const;
  /// The list box's row of the section's item; -1 when it is not listed.
  int listedRow(const QString &sectionName) const;
  /// Makes the row current in the list box without running the highlight
  /// handler, and shows the item's description.
  void selectListRow(int row);
  /// Shows the error box with the text.
  void showError(const QString &text);
  /// Takes every item out of the list box and deletes every item.
  void deleteSectionItems();

  QString myUnnamedText;
  QPointer<OvQConfigData> myConfigDataPtr; // not owned
  QPointer<OvQConfigUserPrefs> myUserPrefs; // not owned
  QString mySectionName;
  int myPriority;
  QGridLayout *myLayout;
  QLabel *mySectionDescriptionHeading; // child
  QPixmap myPriorityPixmaps[5];
  QComboBox *myPriorityCombo;          // child
  OvQListBox *mySectionListBox;        // child
  QList<OvQListBoxSection *> mySectionItems; // owned
  bool myIsUpdating;
  OvQScrollLabel *mySectionDescription;   // child
  OvQArgTable *myTable;                   // child
  QLabel *myParameterLabel;               // child
  OvQScrollLabel *myParameterDescription; // child
  OvQLabel *myStatusLabel;                // child
  OvQMessageBox *myErrorBox;              // child; made on first use
};

#endif // OVQCONFIGBOX_H
