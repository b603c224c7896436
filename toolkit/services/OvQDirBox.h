#ifndef OVQDIRBOX_H
#define OVQDIRBOX_H

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

class OvQComboBox;
class OvQDirData;
class OvQFileData;
class OvQLabel;
class OvQLineEdit;
class OvQListBox;
class OvQTable;
class QGridLayout;
class QPoint;
class QShowEvent;
class QToolButton;

/// The file browser panel: one directory of a directory data (the robot's
/// file system or the local disk) as a sortable table of name, size and
/// date, with a "Look in:" combo box of the directory chain, an up button,
/// an optional delete button, a file-name line and a file-type filter. The
/// flags choose which of these parts are built.
///
/// The box never reads a file system itself: it asks the directory data to
/// change directory or to refresh, and redraws when the data reports
/// cdComplete() or refreshComplete(). A change that fails brings a message
/// and a return to the last directory the data reached. The owner (the
/// directory dialog) answers the signals: fileSelected() for a file chosen
/// by double click, Return or the file-name line, selectionChanged(),
/// editedFileNameChanged() and deleteButtonClicked().
///
/// The directory data is not owned; when it is destroyed the box forgets it
/// and clears itself. GUI thread only.
class OvQDirBox : public QWidget
{
  Q_OBJECT

public:
  /// Parts of the box, for the flags of the constructor; other bits are
  /// ignored.
  static constexpr int SHOW_LOOK_IN = 1;
  static constexpr int SHOW_CD_UP = 2;
  static constexpr int SHOW_TABLE = 4;
  static constexpr int SHOW_FILE_NAME = 8;
  static constexpr int SHOW_FILE_TYPE = 16;
  static constexpr int SHOW_DELETE = 32;

  /// The table's hidden column: "1" for a directory row.
  static constexpr int DIR_FLAG_COLUMN = 3;

  /// dirData may be null; it is not owned.
  OvQDirBox(OvQDirData *dirData, bool multiSelect, int flags, QWidget *parent = nullptr,
            const char *name = nullptr, Qt::WindowFlags windowFlags = Qt::WindowFlags());
  ~OvQDirBox() override;

  virtual OvQDirData *dirData();
  /// Shows another directory data (null: none); the box fills itself once
  /// the data is initialized, and refreshes it then when refresh is true.
  virtual void setDirData(OvQDirData *dirData, bool refresh);
  /// The table's selection ranges; 0 without a table.
  virtual int numSelections();
  virtual bool isFileSelected();
  virtual bool isDirSelected();
  /// Copies of the selected rows' entries, in row order; the caller owns
  /// them.
  virtual QList<OvQFileData *> selectedFiles();
  /// The file-name line's text; empty without the line.
  virtual QString editedFileName();

  // The parts; each null when its flag was not given.
  OvQLabel *lookInLabel() const { return myLookInLabel; }
  OvQComboBox *dirComboBox() const { return myDirComboBox; }
  /// The drop-down list of the directory combo box; its items are
  /// OvQListBoxDirItem.
  OvQListBox *dirListBox() const { return myDirListBox; }
  QToolButton *cdUpButton() const { return myCdUpButton; }
  QToolButton *deleteButton() const { return myDeleteButton; }
  OvQTable *fileTable() const { return myFileTable; }
  OvQLabel *fileNameLabel() const { return myFileNameLabel; }
  OvQLineEdit *fileNameEdit() const { return myFileNameEdit; }
  OvQComboBox *filterComboBox() const { return myFilterComboBox; }

  /// The directory shown, as the data gave it at the last update.
  QString currentPath() const { return myCurrentPath; }

public slots:
  /// Empties the directory combo box, the table and the file-name line.
  virtual void clear();
  /// Labels and their file-name patterns, each list separated by ";;"; a
  /// pattern list of another length leaves the labels as the patterns. The
  /// first filter becomes current.
  virtual void setFilters(const QString &filters, const QString &strippedFilters);
  virtual void setSelectedFilter(const QString &filter);
  virtual void setLookInLabel(const QString &text);
  virtual void setFileNameLabel(const QString &text);
  /// A directory row changes into the directory; a file row emits
  /// fileSelected() with the file's path.
  virtual void activateTableRow(int row);
  virtual void setFileNameEdit(const QString &text);
  /// Selects every file row, and the directory rows as well when
  /// includeDirs is true; false clears the selection.
  virtual void setAllSelected(bool select, bool includeDirs);
  void setAllSelected(bool select);
  /// Sets the filter "All files (*.*)" when a filter combo box has none.
  virtual void polish();

  virtual void handleInitialized();
  virtual void handleDataChanged();
  virtual void handleDataDestroyed();
  virtual void handleCdComplete(bool ok);
  virtual void handleRefreshComplete();
  virtual void handleDirComboBoxActivated(int index);
  virtual void handleFilterComboBoxActivated(int index);
  virtual void handleCdUp();
  virtual void handleTableCellDoubleClicked(int row, int column, int button, const QPoint &mousePos);
  virtual void handleTableSelectionChanged();
  virtual void handleFileNameEditReturnPressed();

signals:
  void selectionChanged();
  void editedFileNameChanged(const QString &text);
  /// A full path.
  void fileSelected(const QString &filePathName);
  void deleteButtonClicked();

protected:
  virtual void initFromDirData(bool refresh);
  virtual void clearTable();
  virtual void createTableRows();
  virtual void updateDirList();
  virtual void clearDirListBox();
  virtual void fillDirListBox();
  virtual void changeToSubdir(const QString &name);
  /// The drive a path lies on: its drive letter and colon upper-cased ("X:"
  /// for "x:/maps") when it starts with one, else "/". Any other ":" belongs
  /// to a name.
  virtual QString driveText(const QString &path);
  virtual bool isFileVisible(OvQFileData *fileData);

  bool event(QEvent *event) override;
  void showEvent(QShowEvent *event) override;

  QString myCurrentPath;
  QStringList myDriveList;
  int myCurrentDriveIndex;
  /// From the current drive down to myCurrentPath, one path per level.
  QStringList myDirList;
  int myCurrentFilter;
  QStringList myFilterList;
  QStringList myStrippedFilterList;
  /// Not owned.
  OvQDirData *myDirData;
  QGridLayout *myLayout;
  OvQLabel *myLookInLabel;
  OvQComboBox *myDirComboBox;
  OvQListBox *myDirListBox;
  QToolButton *myCdUpButton;
  QToolButton *myDeleteButton;
  OvQTable *myFileTable;
  OvQLabel *myFileNameLabel;
  OvQLineEdit *myFileNameEdit;
  OvQComboBox *myFilterComboBox;
  bool myIsFirstShow;
  QString myTargetPath;
  QString myLastGoodPath;
  /// Whether myLastGoodPath holds a directory to go back to (the top
  /// directory of a robot is the empty text).
  bool myHasLastGoodPath;

private:
  void buildTable(bool multiSelect);
  void setBusyCursor(bool isBusy);
};

#endif // OVQDIRBOX_H
