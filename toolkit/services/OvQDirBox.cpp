/*
 * Turns the listings of an OvQDirData into table rows and a drop-down of path levels, and turns
 * clicks, Return and combo box choices into requests to that data or into signals. A navigation
 * step stores myTargetPath and calls cd(), cdUp() or setPath(); the redraw waits for
 * handleCdComplete(), which rebuilds the chain of levels and then the rows. A new filter redraws
 * through handleRefreshComplete() from the list the data already holds. Widgets are optional, so
 * their pointers are tested before use. myLastGoodPath carries the way back from a failed change,
 * and the data pointer can become null between a request and its answer.
 */
#include "OvQDirBox.h"

#include "OvQ.h"
#include "OvQAssert.h"
#include "OvQComboBox.h"
#include "OvQDirBoxTableEventFilter.h"
#include "OvQDirData.h"
#include "OvQEnv.h"
#include "OvQFileData.h"
#include "OvQHBox.h"
#include "OvQLabel.h"
#include "OvQLineEdit.h"
#include "OvQListBox.h"
#include "OvQListBoxDirItem.h"
#include "OvQMessageBox.h"
#include "OvQTable.h"
#include "OvQTableDateTimeItem.h"
#include "OvQTableFileItem.h"
#include "OvQTableFileSizeItem.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QGridLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QShowEvent>
#include <QToolButton>

namespace {

const char *const ICON_FOLDER = "file/";
const QString SEPARATOR = QString("/");

} // namespace

// Parts whose flag is missing stay null, which the other methods rely on. setDirData() comes last
// because it may fill the widgets at once; called from a constructor, it runs this class's version
// even if a subclass overrides it.
OvQDirBox::OvQDirBox(OvQDirData *dirData, bool multiSelect, int flags, QWidget *parent,
                     const char *name, Qt::WindowFlags windowFlags)
  : QWidget(parent, windowFlags),
    myCurrentDriveIndex(-1),
    myCurrentFilter(-1),
    myDirData(nullptr),
    myLayout(nullptr),
    myLookInLabel(nullptr),
    myDirComboBox(nullptr),
    myDirListBox(nullptr),
    myCdUpButton(nullptr),
    myDeleteButton(nullptr),
    myFileTable(nullptr),
    myFileNameLabel(nullptr),
    myFileNameEdit(nullptr),
    myFilterComboBox(nullptr),
    myIsFirstShow(true),
    myHasLastGoodPath(false)
{
  setObjectName(QString::fromLatin1(name));
  myLayout = new QGridLayout(this);
  myLayout->setContentsMargins(0, 0, 0, 0);
  myLayout->setSpacing(6);

  if (flags & SHOW_LOOK_IN)
  {
    myLookInLabel = new OvQLabel(tr("Look in:"), this);
    myLayout->addWidget(myLookInLabel, 0, 0);
    myDirComboBox = new OvQComboBox(false, this);
    myDirComboBox->setMinimumWidth(200);
    // The combo box shows the list box's own items, so that the chain keeps
    // its pictures and indentation in the drop-down.
    myDirListBox = new OvQListBox();
    // The model must be set before the view: setView() gives the view the combo box's model, so
    // the other order would try to replace the list box's own. The combo box then owns the list
    // box, which is why that is created without a parent.
    myDirComboBox->setModel(myDirListBox->model());
    myDirComboBox->setView(myDirListBox);
    myLayout->addWidget(myDirComboBox, 0, 1);
    // activated() reports user choices only, so the setCurrentIndex() call in fillDirListBox()
    // does not start another directory change.
    connect(myDirComboBox, qOverload<int>(&QComboBox::activated), this,
            &OvQDirBox::handleDirComboBoxActivated);
  }
  if (flags & SHOW_CD_UP)
  {
    myCdUpButton = new QToolButton(this);
    myCdUpButton->setAutoRaise(true);
    myCdUpButton->setIcon(OvQEnv::getIt()->getIconSet(QString("cd_up.png"), QString(ICON_FOLDER)));
    myCdUpButton->setToolTip(tr("Change directory up"));
    myLayout->addWidget(myCdUpButton, 0, 2);
    connect(myCdUpButton, &QToolButton::clicked, this, &OvQDirBox::handleCdUp);
  }
  if (flags & SHOW_DELETE)
  {
    myDeleteButton = new QToolButton(this);
    myDeleteButton->setAutoRaise(true);
    myDeleteButton->setIcon(OvQEnv::getIt()->getIconSet(QString("delete.png"), QString(ICON_FOLDER)));
    myDeleteButton->setToolTip(tr("Delete selected files"));
    // Nothing is selected yet.
    myDeleteButton->setEnabled(false);
    myLayout->addWidget(myDeleteButton, 0, 3);
    connect(myDeleteButton, &QToolButton::clicked, this, &OvQDirBox::deleteButtonClicked);
  }
  // Row 0 holds the look-in line and the buttons, and row 1 the table if there is one. With table
  // and file name both shown, the file name takes row 2 and the file type row 3; without the table
  // they move up to 1 and 2.
  int nextRow = 1;
  if (flags & SHOW_TABLE)
  {
    buildTable(multiSelect);
    nextRow = 2;
  }
  if (flags & SHOW_FILE_NAME)
  {
    myFileNameLabel = new OvQLabel(tr("File Name:"), this);
    myLayout->addWidget(myFileNameLabel, nextRow, 0);
    myFileNameEdit = new OvQLineEdit(this);
    myFileNameEdit->setMinimumWidth(200);
    myLayout->addWidget(myFileNameEdit, nextRow, 1);
    connect(myFileNameEdit, &QLineEdit::textChanged, this, &OvQDirBox::editedFileNameChanged);
    connect(myFileNameEdit, &QLineEdit::returnPressed, this, &OvQDirBox::handleFileNameEditReturnPressed);
    ++nextRow;
  }
  if (flags & SHOW_FILE_TYPE)
  {
    OvQLabel *fileTypeLabel = new OvQLabel(tr("Files of Type:"), this);
    myLayout->addWidget(fileTypeLabel, nextRow, 0);
    myFilterComboBox = new OvQComboBox(false, this);
    myFilterComboBox->setMinimumWidth(200);
    myLayout->addWidget(myFilterComboBox, nextRow, 1);
    connect(myFilterComboBox, qOverload<int>(&QComboBox::activated), this,
            &OvQDirBox::handleFilterComboBoxActivated);
  }
  setDirData(dirData, true);
}

OvQDirBox::~OvQDirBox()
{
  // The data is not owned and may outlive the box, so every connection from it to this box is cut.
  if (myDirData != nullptr)
    disconnect(myDirData, nullptr, this, nullptr);
}

// Creates the table in row 1, across all five grid columns. Column 4 holds no widget of its own
// and takes the spare width, which keeps the buttons next to the combo box.
void OvQDirBox::buildTable(bool multiSelect)
{
  OvQHBox *tableBox = new OvQHBox(this);
  myFileTable = new OvQTable(1, 4, tableBox);
  myFileTable->setReadOnly(true);
  myFileTable->setShowGrid(false);
  myFileTable->setFocusPolicy(Qt::StrongFocus);
  myFileTable->setColumnHidden(DIR_FLAG_COLUMN, true);
  myFileTable->setSelectionBehavior(QAbstractItemView::SelectRows);
  myFileTable->setSelectionMode(multiSelect ? QAbstractItemView::ExtendedSelection
                                            : QAbstractItemView::SingleSelection);
  myFileTable->verticalHeader()->hide();
  myFileTable->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  myFileTable->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  myFileTable->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  myFileTable->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  myFileTable->resize(200, 300);
  myFileTable->setHorizontalHeaderLabels(QStringList() << tr("Name") << tr("Size") << tr("Date Modified")
                                                       << QString());
  myFileTable->setSortingEnabled(true);
  myLayout->addWidget(tableBox, 1, 0, 1, 5);
  myLayout->setRowStretch(1, 3);
  myLayout->setColumnStretch(4, 3);
  myFileTable->installEventFilter(new OvQDirBoxTableEventFilter(this, myFileTable));
  // The signal carries only row and column; the lambda adds a button number and the cursor
  // position to fit the virtual handler, whose version here ignores both.
  connect(myFileTable, &QTableWidget::cellDoubleClicked, this, [this](int row, int column) {
    handleTableCellDoubleClicked(row, column, 1, QCursor::pos());
  });
  // Slots run in the order they were connected. The box's own handler therefore updates the file
  // name and the delete button before selectionChanged() reaches the owner.
  connect(myFileTable, &QTableWidget::itemSelectionChanged, this, &OvQDirBox::handleTableSelectionChanged);
  connect(myFileTable, &QTableWidget::itemSelectionChanged, this, &OvQDirBox::selectionChanged);
}

OvQDirData *OvQDirBox::dirData()
{
  return myDirData;
}

// Cuts the old data's connections before the pointer changes, so that a late answer from it cannot
// redraw the box. Passing the data already shown returns at once, without a refresh.
void OvQDirBox::setDirData(OvQDirData *dirData, bool refresh)
{
  if (dirData == myDirData)
    return;
  if (myDirData != nullptr)
    disconnect(myDirData, nullptr, this, nullptr);
  myDirData = dirData;
  if (myDirData == nullptr)
    return;
  // A true result means the data is ready and the box fills now; otherwise that is left to
  // handleInitialized().
  if (myDirData->connectInitialized(this, SLOT(handleInitialized()), SLOT(handleDataDestroyed())))
    initFromDirData(refresh);
}

int OvQDirBox::numSelections()
{
  if (myFileTable == nullptr)
    return 0;
  // Counts ranges, not rows: three adjacent rows selected in one drag can count as 1.
  return myFileTable->selectedRanges().count();
}

bool OvQDirBox::isFileSelected()
{
  if (myFileTable == nullptr)
    return false;
  for (int row = 0; row < myFileTable->rowCount(); ++row)
  {
    OvQTableFileItem *item = dynamic_cast<OvQTableFileItem *>(myFileTable->item(row, 0));
    if (item != nullptr && item->isSelected() && item->fileData() != nullptr && item->fileData()->isFile())
      return true;
  }
  return false;
}

bool OvQDirBox::isDirSelected()
{
  if (myFileTable == nullptr)
    return false;
  for (int row = 0; row < myFileTable->rowCount(); ++row)
  {
    OvQTableFileItem *item = dynamic_cast<OvQTableFileItem *>(myFileTable->item(row, 0));
    if (item != nullptr && item->isSelected() && item->fileData() != nullptr && item->fileData()->isDir())
      return true;
  }
  return false;
}

// Returns clones because the table's items, and what they give access to, do not survive the next
// clearTable().
QList<OvQFileData *> OvQDirBox::selectedFiles()
{
  QList<OvQFileData *> files;
  if (myFileTable == nullptr)
    return files;
  for (int row = 0; row < myFileTable->rowCount(); ++row)
  {
    OvQTableFileItem *item = dynamic_cast<OvQTableFileItem *>(myFileTable->item(row, 0));
    if (item != nullptr && item->isSelected() && item->fileData() != nullptr)
      files.append(item->fileData()->clone());
  }
  return files;
}

QString OvQDirBox::editedFileName()
{
  if (myFileNameEdit == nullptr)
    return QString("");
  return myFileNameEdit->text();
}

// Emptying a file-name line that holds text also emits editedFileNameChanged(), through its
// textChanged connection.
void OvQDirBox::clear()
{
  if (myDirComboBox != nullptr)
    myDirComboBox->clear();
  if (myFileTable != nullptr)
    clearTable();
  if (myFileNameEdit != nullptr)
    myFileNameEdit->clear();
}

// Replaces both filter lists and selects index 0. For example, "Maps (*.map);;All files (*.*)"
// with "*.map;;*" gives two labels and two patterns paired by position. The table is not redrawn
// here; the new filter shows at the next refresh or directory change.
void OvQDirBox::setFilters(const QString &filters, const QString &strippedFilters)
{
  myCurrentFilter = -1;
  myFilterList = filters.split(QString(";;"), Qt::SkipEmptyParts);
  myStrippedFilterList = strippedFilters.split(QString(";;"), Qt::SkipEmptyParts);
  // Labels and patterns are matched by index, so lists of unequal length cannot be used together.
  // With the pattern list empty, isFileVisible() turns to the labels.
  if (!OVQ_ASSERT(myFilterList.count() == myStrippedFilterList.count()))
    myStrippedFilterList.clear();
  if (!myFilterList.isEmpty())
    myCurrentFilter = 0;
  if (myFilterComboBox != nullptr)
  {
    myFilterComboBox->clear();
    myFilterComboBox->addItems(myFilterList);
    myFilterComboBox->setCurrentIndex(0);
  }
}

void OvQDirBox::polish()
{
  // Filters set before the first show are kept. The pattern is "*" and not "*.*", since the latter
  // would hide names without a dot, such as "README".
  if (myCurrentFilter == -1 && myFilterComboBox != nullptr)
    setFilters(QString("All files (*.*)"), QString("*"));
}

// QWidget has no polish() hook, so the Polish event, which comes before the first show, is caught
// here. The base class handles it first.
bool OvQDirBox::event(QEvent *event)
{
  const bool result = QWidget::event(event);
  if (event != nullptr && event->type() == QEvent::Polish)
    polish();
  return result;
}

// Looks for an exact label from setFilters(). An empty or unknown filter leaves the index at -1,
// with which isFileVisible() lets every entry through.
void OvQDirBox::setSelectedFilter(const QString &filter)
{
  if (!OVQ_ASSERT(!OvQ::isStringEmpty(filter)))
  {
    myCurrentFilter = -1;
    return;
  }
  myCurrentFilter = myFilterList.indexOf(filter);
  if (OVQ_ASSERT(myCurrentFilter >= 0) && myFilterComboBox != nullptr)
    myFilterComboBox->setCurrentIndex(myCurrentFilter);
}

void OvQDirBox::setLookInLabel(const QString &text)
{
  if (myLookInLabel != nullptr)
    myLookInLabel->setText(text);
}

void OvQDirBox::setFileNameLabel(const QString &text)
{
  if (myFileNameLabel != nullptr)
    myFileNameLabel->setText(text);
}

// Serves double clicks, and can be called directly. A row without a file item, or outside the
// table, is refused by the assertion.
void OvQDirBox::activateTableRow(int row)
{
  OvQTableFileItem *item = nullptr;
  if (myFileTable != nullptr)
    item = dynamic_cast<OvQTableFileItem *>(myFileTable->item(row, 0));
  if (!OVQ_ASSERT((item != NULL) && (item->fileData() != NULL)))
    return;
  OvQFileData *fileData = item->fileData();
  // Changing directory empties the table, and the item with it.
  const QString path = fileData->getFilePath();
  if (fileData->isDir())
  {
    // The name is copied as well, since changeToSubdir() clears the table before it uses its
    // argument.
    const QString name = fileData->getName();
    myTargetPath = path;
    changeToSubdir(name);
  }
  else
  {
    emit fileSelected(path);
  }
}

void OvQDirBox::setFileNameEdit(const QString &text)
{
  if (myFileNameEdit != nullptr)
    myFileNameEdit->setText(text);
}

// Selecting adds to what is already selected: directory rows picked earlier stay so even when
// includeDirs is false. Directory rows are recognised by the text in the hidden flag column.
void OvQDirBox::setAllSelected(bool select, bool includeDirs)
{
  if (myFileTable == nullptr)
    return;
  if (!select)
  {
    myFileTable->clearSelection();
    return;
  }
  const bool isSingle = myFileTable->selectionMode() == QAbstractItemView::SingleSelection;
  for (int row = 0; row < myFileTable->rowCount(); ++row)
  {
    QTableWidgetItem *dirFlag = myFileTable->item(row, DIR_FLAG_COLUMN);
    const bool isDirRow = dirFlag != nullptr && !dirFlag->text().isEmpty();
    if (isDirRow && !includeDirs)
      continue;
    if (isSingle)
    {
      // In single selection mode each call replaces the one before, so the last row that qualifies
      // ends up selected.
      myFileTable->setCurrentCell(row, 0);
    }
    else
    {
      // Goes through the selection model because setCurrentCell() would drop the rows selected so
      // far in extended mode.
      const QModelIndex index = myFileTable->model()->index(row, 0);
      myFileTable->selectionModel()->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
  }
  myFileTable->viewport()->update();
}

void OvQDirBox::setAllSelected(bool select)
{
  setAllSelected(select, false);
}

// Runs when the data becomes ready after setDirData(), and refreshes whatever refresh value was
// passed there.
void OvQDirBox::handleInitialized()
{
  initFromDirData(true);
}

// Records where a failed change should return to. initFromDirData() calls it too, so that even the
// first change has a directory to fall back on.
void OvQDirBox::handleDataChanged()
{
  if (myDirData == nullptr)
  {
    myLastGoodPath = QString("");
    myHasLastGoodPath = false;
    return;
  }
  myLastGoodPath = myDirData->getPath();
  myHasLastGoodPath = true;
}

// The pointer is reset before clear(), so that nothing triggered by the clearing can reach the
// dying data.
void OvQDirBox::handleDataDestroyed()
{
  myDirData = nullptr;
  myHasLastGoodPath = false;
  clear();
}

// Ends each directory change. On success it stores the new path as the fallback and redraws; on
// failure it reports the target and asks the data to go back once.
void OvQDirBox::handleCdComplete(bool ok)
{
  if (myDirData == nullptr)
  {
    setBusyCursor(false);
    return;
  }
  if (ok)
  {
    // The directory the data reached: the target may be a name relative to
    // the directory left, or empty after going up.
    myLastGoodPath = myDirData->getPath();
    myHasLastGoodPath = true;
    // The old rows go first, then updateDirList() takes over the new path, and the new rows come
    // last.
    if (myFileTable != nullptr)
      clearTable();
    updateDirList();
    if (myFileTable != nullptr)
      createTableRows();
    if (myCdUpButton != nullptr)
      myCdUpButton->setEnabled(!myDirData->isRootDir(nullptr));
  }
  else
  {
    // handleCdUp() leaves the target empty, so a failed step up returns without a message.
    if (!myTargetPath.isEmpty())
    {
      OvQMessageBox messageBox(this);
      messageBox.setWindowTitle(OvQEnv::getIt()->getAppName());
      messageBox.setText(tr("Error changing to folder %1.  It may be unreadable.").arg(myTargetPath));
      messageBox.setIcon(1);
      messageBox.setButtonText(0, tr("OK"));
      messageBox.exec();
    }
    // The message box ran an event loop: the data may be gone.
    if (myHasLastGoodPath && myDirData != nullptr)
    {
      // The fallback becomes the target and is forgotten before setPath() is called. If the return
      // fails too, there is nothing left to go back to, and the attempts end instead of repeating
      // without limit. A return that succeeds stores the path again.
      myTargetPath = myLastGoodPath;
      myLastGoodPath = QString("");
      myHasLastGoodPath = false;
      myDirData->setPath(myTargetPath);
    }
  }
  setBusyCursor(false);
}

// Redraws from the lists the data holds at this moment and does not ask it to read again, which is
// why a filter change can use it too.
void OvQDirBox::handleRefreshComplete()
{
  if (myFileTable == nullptr || myDirData == nullptr)
    return;
  setBusyCursor(true);
  updateDirList();
  clearTable();
  createTableRows();
  setBusyCursor(false);
}

void OvQDirBox::handleDirComboBoxActivated(int index)
{
  if (!OVQ_ASSERT((myDirData != NULL) && (myDirListBox != NULL)))
    return;
  // Combo box and list box share one model, so the activated index is also the row in the list
  // box.
  OvQListBoxDirItem *currentItem = dynamic_cast<OvQListBoxDirItem *>(myDirListBox->item(index));
  if (!OVQ_ASSERT(currentItem != NULL))
  {
    QApplication::beep();
    return;
  }
  myTargetPath = currentItem->path();
  myDirData->setPath(myTargetPath);
}

void OvQDirBox::handleFilterComboBoxActivated(int index)
{
  // Choosing the current filter again changes nothing, so the table and its selection are left
  // alone.
  if (index == myCurrentFilter)
    return;
  myCurrentFilter = index;
  handleRefreshComplete();
}

// The table is emptied at once, so that no row of the directory being left can be activated while
// the change is pending. The busy cursor stays until handleCdComplete().
void OvQDirBox::handleCdUp()
{
  if (!OVQ_ASSERT(myDirData != NULL))
    return;
  setBusyCursor(true);
  if (myFileTable != nullptr)
    clearTable();
  myTargetPath = QString("");
  myDirData->cdUp();
}

void OvQDirBox::handleTableCellDoubleClicked(int row, int column, int button, const QPoint &mousePos)
{
  Q_UNUSED(column);
  Q_UNUSED(button);
  Q_UNUSED(mousePos);
  activateTableRow(row);
}

// Scans all rows. With several files selected, the name of the lowest one ends up in the file-name
// line, and directories never change that text. One selected file is enough to enable the delete
// button, although selectedFiles() also returns any directories selected with it.
void OvQDirBox::handleTableSelectionChanged()
{
  if (myFileTable == nullptr)
    return;
  bool isFileSelected = false;
  for (int row = 0; row < myFileTable->rowCount(); ++row)
  {
    OvQTableFileItem *item = dynamic_cast<OvQTableFileItem *>(myFileTable->item(row, 0));
    if (item == nullptr || !item->isSelected() || item->fileData() == nullptr || !item->fileData()->isFile())
      continue;
    isFileSelected = true;
    if (myFileNameEdit != nullptr)
      myFileNameEdit->setText(item->fileData()->getName());
  }
  if (myDeleteButton != nullptr)
    myDeleteButton->setEnabled(isFileSelected);
}

// Emits the typed name joined to the directory shown, without checking that such a file exists;
// that is left to the receiver.
void OvQDirBox::handleFileNameEditReturnPressed()
{
  if (!OVQ_ASSERT(myFileNameEdit != NULL))
    return;
  const QString text = myFileNameEdit->text();
  if (text.isEmpty())
    return;
  const QString filePathName = OvQFileData::joinPath(myCurrentPath, text);
  qDebug("OvQDirBox::handleFileNameEditReturnPressed() filePathName = %s", qPrintable(filePathName));
  emit fileSelected(filePathName);
}

// Connects to the data and fills the drive list before updateDirList(), which looks up the current
// drive in it. The connections come before refresh(), so that its answer is not missed.
void OvQDirBox::initFromDirData(bool refresh)
{
  if (!OVQ_ASSERT(myDirData != NULL))
    return;
  setEnabled(true);
  // This method can run more than once for the same data; unique connections keep each answer from
  // being handled twice.
  connect(myDirData, &OvQDataSubject::dataChanged, this, &OvQDirBox::handleDataChanged, Qt::UniqueConnection);
  connect(myDirData, &OvQDirData::cdComplete, this, &OvQDirBox::handleCdComplete, Qt::UniqueConnection);
  connect(myDirData, &OvQDirData::refreshComplete, this, &OvQDirBox::handleRefreshComplete,
          Qt::UniqueConnection);
  // The drives of earlier data are not this data's.
  myDriveList.clear();
  myDirList.clear();
  for (OvQFileData *drive : myDirData->getDriveList())
  {
    // Drives are stored in the form driveText() gives, so "c:/" becomes "C:" and "/" stays "/".
    // updateDirList() compares against that same form.
    if (drive != nullptr)
      myDriveList.append(driveText(drive->getFilePath()));
  }
  handleDataChanged();
  updateDirList();
  if (refresh)
    myDirData->refresh();
}

void OvQDirBox::clearTable()
{
  if (!OVQ_ASSERT(myFileTable != NULL))
    return;
  // Removing the rows deletes their items, so item pointers taken earlier must not be used after
  // this.
  myFileTable->setRowCount(0);
}

// Fills the table from the data's file list, leaving out what the filter hides, then restores the
// sort order the user had.
void OvQDirBox::createTableRows()
{
  if (!OVQ_ASSERT((myFileTable != NULL) && (myDirData != NULL)))
    return;
  const int previousRowCount = myFileTable->rowCount();
  const QList<OvQFileData *> fileList = myDirData->getFileList();
  // Rows move while sorting is on; fill them in place first.
  myFileTable->setSortingEnabled(false);
  myFileTable->setUpdatesEnabled(false);
  // Makes room for the whole list; hidden entries do not advance the row counter, and the surplus
  // is cut afterwards. With 10 entries of which 3 are hidden, rows 0 to 6 are filled and the count
  // drops to 7.
  myFileTable->setRowCount(fileList.count());
  qDebug("OvQDirBox::createTableRows() table has %i rows, prev %i", static_cast<int>(fileList.count()),
         previousRowCount);
  int row = 0;
  for (OvQFileData *fileData : fileList)
  {
    if (!OVQ_ASSERT(fileData != NULL))
      continue;
    if (!isFileVisible(fileData))
      continue;
    const bool isDir = fileData->isDir();
    myFileTable->setItem(row, 0, new OvQTableFileItem(fileData));
    myFileTable->setItem(row, 1, new OvQTableFileSizeItem(fileData));
    myFileTable->setItem(row, 2, new OvQTableDateTimeItem(fileData->lastModified()));
    // setAllSelected() reads this text to tell directory rows from file rows.
    QTableWidgetItem *dirFlag = new QTableWidgetItem(isDir ? QString("1") : QString(""));
    dirFlag->setFlags(dirFlag->flags() & ~Qt::ItemIsEditable);
    myFileTable->setItem(row, DIR_FLAG_COLUMN, dirFlag);
    ++row;
  }
  myFileTable->setRowCount(row);
  myFileTable->setUpdatesEnabled(true);
  for (int column = 0; column < 4; ++column)
    myFileTable->resizeColumnToContents(column);

  int sortColumn = myFileTable->getSortColumn();
  bool isAscending = myFileTable->isSortAscending();
  // No sort column has been chosen yet, so names in ascending order are the default.
  if (sortColumn < 0)
  {
    sortColumn = 0;
    isAscending = true;
  }
  // Turning sorting on makes Qt sort by the header's indicator, so the indicator must already show
  // the wanted column and order.
  myFileTable->horizontalHeader()->setSortIndicator(sortColumn,
                                                    isAscending ? Qt::AscendingOrder : Qt::DescendingOrder);
  myFileTable->sortColumn(sortColumn, isAscending, true);
  myFileTable->setSortingEnabled(true);
  myFileTable->viewport()->update();
}

// "x:/maps" and "x:" both give "X:", while "x:maps", "ab:c" and "/maps" give "/". A character
// outside Latin-1 converts to 0 and so does not pass as a letter.
QString OvQDirBox::driveText(const QString &path)
{
  // A drive letter: one letter and a colon, alone or before a separator. A
  // ":" anywhere else belongs to a name.
  if (path.size() < 2 || path.at(1) != QLatin1Char(':'))
    return SEPARATOR;
  const char letter = path.at(0).toLatin1();
  const bool isLetter = (letter >= 'a' && letter <= 'z') || (letter >= 'A' && letter <= 'Z');
  if (!isLetter || (path.size() > 2 && path.at(2) != QLatin1Char('/') && path.at(2) != QLatin1Char('\\')))
    return SEPARATOR;
  return path.left(2).toUpper();
}

// Brings myCurrentPath, the current drive and the chain of levels in line with the data, then
// rebuilds the drop-down. Where it can, it shortens or extends the existing chain, and it builds a
// new one only after a jump.
void OvQDirBox::updateDirList()
{
  if (!OVQ_ASSERT(myDirData != NULL))
    return;
  myCurrentPath = myDirData->getPath();
  const QByteArray pathText = myCurrentPath.toLatin1();
  const bool isRoot = myDirData->isRootDir(pathText.constData());
  const int index = myDirList.indexOf(myCurrentPath);
  QString drive = driveText(myCurrentPath);
  // Only a drive of the data is one: a robot's folder may be named "c:".
  if (drive != SEPARATOR && !myDriveList.contains(drive, Qt::CaseInsensitive))
    drive = SEPARATOR;
  const bool isOnDrive = drive != SEPARATOR;
  myCurrentDriveIndex = myDriveList.indexOf(drive);
  if (myCurrentDriveIndex < 0)
    myCurrentDriveIndex = myDriveList.indexOf(drive.toUpper());

  if (isRoot)
  {
    myDirList = QStringList() << drive;
  }
  else if (index >= 0)
  {
    // Going up: the levels below it go.
    while (myDirList.count() > index + 1)
      myDirList.removeLast();
  }
  else
  {
    // The trailing separator is removed on both sides of getDirName() so that the result can be
    // compared with a chain entry as plain text. If nothing is left, the drive stands in as
    // parent, which lets a first-level folder extend a chain ending in "/".
    QString parent = OvQFileData::removeTrailingSeparator(
        OvQFileData::getDirName(OvQFileData::removeTrailingSeparator(myCurrentPath)));
    if (parent.isEmpty())
      parent = drive;
    if (!myDirList.isEmpty() && parent == myDirList.last())
    {
      // Going down one level.
      myDirList.append(myCurrentPath);
    }
    else
    {
      // The path was reached by a jump, so each level is built from its components. "/a/b" gives
      // "/", "/a", "/a/b"; the relative "a/b" gives "/", "a", "a/b"; on a drive, "c:/a" starts
      // with "C:" and joins "a" to it.
      myDirList.clear();
      const QStringList components = myCurrentPath.split(SEPARATOR, Qt::SkipEmptyParts);
      bool isFirstEntryAdded = false;
      if (!isOnDrive)
      {
        const bool isSingle =
            components.count() == 1 && (components.first() == myCurrentPath ||
                                         components.first() == OvQFileData::removeTrailingSeparator(myCurrentPath));
        myDirList.append(isSingle && parent == SEPARATOR ? parent : drive);
        isFirstEntryAdded = true;
      }
      // A path from the top keeps its levels absolute; a robot's paths are
      // relative to its top directory.
      const bool isAbsolute = myCurrentPath.startsWith(SEPARATOR);
      for (int i = 0; i < components.count(); ++i)
      {
        const QString &component = components.at(i);
        if (myDirList.isEmpty())
          myDirList.append(component.toUpper()); // the drive letter
        else if (i == 0 && isFirstEntryAdded && !isAbsolute)
          myDirList.append(component);
        else
          myDirList.append(OvQFileData::joinPath(myDirList.last(), component));
      }
    }
  }
  // The combo box shares the list box's model, so clearing the list also drops the combo box's
  // current entry; fillDirListBox() has to choose it again.
  clearDirListBox();
  fillDirListBox();
  if (myDirComboBox != nullptr)
    myDirComboBox->update();
}

void OvQDirBox::clearDirListBox()
{
  if (myDirListBox != nullptr)
    myDirListBox->clear();
}

// Lists each drive as one row at level 0, except the current one, which is replaced in place by
// its chain, indented one level per directory.
void OvQDirBox::fillDirListBox()
{
  if (myDirListBox == nullptr || myDirComboBox == nullptr)
    return;
  OvQListBoxDirItem *lastItem = nullptr;
  for (int i = 0; i < myDriveList.count(); ++i)
  {
    if (i != myCurrentDriveIndex)
    {
      lastItem = new OvQListBoxDirItem(myDirListBox, myDriveList.at(i), 0);
      continue;
    }
    for (int j = 0; j < myDirList.count(); ++j)
      lastItem = new OvQListBoxDirItem(myDirListBox, myDirList.at(j), j);
  }
  if (myDirList.isEmpty())
    return;
  int current = myDirList.count() - 1;
  // The chain starts after the drives listed before it. With drives "C:", "D:", "E:" and a chain
  // of 3 on "D:" (index 1), the rows are "C:", three levels, "E:", and the current row is 3 + 1 -
  // 1 = 3.
  if (myCurrentDriveIndex >= 0)
    current = myDirList.count() + myCurrentDriveIndex - 1;
  if (current >= 0 && current < myDirComboBox->count())
    myDirComboBox->setCurrentIndex(current);
  if (lastItem != nullptr)
    myDirComboBox->setMinimumHeight(lastItem->height(myDirListBox));
}

// Keeps the bare name as the target, for the message if the change fails. The table is empty from
// here until handleCdComplete() fills it again.
void OvQDirBox::changeToSubdir(const QString &name)
{
  if (!OVQ_ASSERT(myDirData != NULL))
    return;
  setBusyCursor(true);
  if (myFileTable != nullptr)
    clearTable();
  myTargetPath = name;
  myDirData->cd(name);
}

// Directories pass any filter, since hiding them would leave no way down through the table. With
// no current filter, or an index beyond the patterns, files pass as well.
bool OvQDirBox::isFileVisible(OvQFileData *fileData)
{
  if (!OVQ_ASSERT(fileData != NULL))
    return false;
  if (myCurrentFilter < 0 || fileData->isDir())
    return true;
  const QStringList &patterns = myStrippedFilterList.isEmpty() ? myFilterList : myStrippedFilterList;
  if (myCurrentFilter >= patterns.count())
    return true;
  // QDir::match() ignores case and accepts several patterns separated by semicolons: "*.map;*.bak"
  // matches "Lab.MAP".
  return QDir::match(patterns.at(myCurrentFilter), fileData->getName());
}

// The constructor has already asked for a refresh of the data it was given, so the first show
// skips it. Later shows refresh, to pick up what changed while the box was hidden.
void OvQDirBox::showEvent(QShowEvent *event)
{
  if (myIsFirstShow)
    myIsFirstShow = false;
  else if (myDirData != nullptr)
    myDirData->refresh();
  QWidget::showEvent(event);
}

// Affects this box and the children without a cursor of their own, not the whole application.
// Calls are not counted: one false ends the busy state however many true calls came before.
void OvQDirBox::setBusyCursor(bool isBusy)
{
  setCursor(isBusy ? Qt::WaitCursor : Qt::ArrowCursor);
}
