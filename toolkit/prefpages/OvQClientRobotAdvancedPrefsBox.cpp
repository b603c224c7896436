/*
 * Shows the request intervals of the current robot's data types in a table and writes the edited
 * ones back to the preferences. setUserPrefs() rebuilds all rows from the preferences, first the
 * general data types and then the cameras, through addRow(). Edits stay in the cells until
 * savePrefs() stores them under the data name in each row's hidden column. verifyInput() should
 * run before savePrefs(), which has no message of its own for a bad cell and stores it like an
 * empty one.
 */
#include "OvQClientRobotAdvancedPrefsBox.h"

#include "OvQAssert.h"
#include "OvQCameraCollectionData.h"
#include "OvQClientDataTypes.h"
#include "OvQClientRobotPrefsBox.h"
#include "OvQClientRobotUserPrefs.h"
#include "OvQEnv.h"
#include "OvQMapRobotPrototypeMgr.h"
#include "OvQMessageBox.h"
#include "OvQRobotToolkit.h"
#include "OvQTable.h"
#include "OvQTableIntItem.h"

#include <QHeaderView>
#include <QPair>
#include <QStringList>

namespace {

// The toolkit is looked up on each call instead of being kept, so every rebuild of the table goes
// by the robot that is current then.
OvQRobotToolkit *currentToolkit()
{
  return OvQRobotToolkit::getIt(OvQEnv::getIt()->getCurrentRobotId());
}

QTableWidgetItem *makeReadOnlyItem(const QString &text)
{
  QTableWidgetItem *item = new QTableWidgetItem(text);
  // Clears only the editable flag; the cell keeps its other flags, so the row can still be
  // selected.
  item->setFlags(item->flags() & ~Qt::ItemIsEditable);
  return item;
}

} // namespace

OvQClientRobotAdvancedPrefsBox::OvQClientRobotAdvancedPrefsBox(OvQClientRobotUserPrefs *prefs,
                                                               QWidget *parent, const char *name)
  : OvQUserPrefsBox(nullptr, parent, name), mySavedPrefs(nullptr), myTable(nullptr)
{
  setMargin(15);
  setSpacing(20);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

  // Given preferences are used directly as the working copy. mySavedPrefs is a separate object in
  // either case, so later edits of the working copy do not change it.
  if (prefs == nullptr)
    prefs = copyOfAppPrefs(new OvQClientRobotUserPrefs(false, this, "workingClientRobotPrefs"));
  mySavedPrefs = new OvQClientRobotUserPrefs(false, this, "savedClientRobotPrefs");
  mySavedPrefs->setPrefs(prefs);

  myTable = new OvQTable(1, 3, this, "intervalTable");
  myTable->setHorizontalHeaderLabels(
    QStringList() << tr("Data") << tr("Data") << tr("Refresh Rate (msecs)"));
  // The column is hidden but must stay filled: savePrefs() reads the data name from it to know
  // which interval a row stands for.
  myTable->setColumnHidden(COL_NAME, true);
  myTable->horizontalHeader()->setSectionResizeMode(COL_INTERVAL, QHeaderView::Stretch);
  myTable->verticalHeader()->hide();
  myTable->setSelectionBehavior(QAbstractItemView::SelectRows);
  myTable->setSelectionMode(QAbstractItemView::SingleSelection);
  connect(myTable, &OvQTable::valueChanged, this,
          &OvQClientRobotAdvancedPrefsBox::handleTableValueChanged);

  adjustSize();
  // Comes after the table is made because it clears and fills it. Called from the constructor, it
  // runs this class's version even when a subclass overrides it.
  setUserPrefs(prefs);
}

OvQClientRobotAdvancedPrefsBox::~OvQClientRobotAdvancedPrefsBox() = default;

QString OvQClientRobotAdvancedPrefsBox::getTabLabel()
{
  return tr("&Advanced Comm");
}

OvQUserPrefs *OvQClientRobotAdvancedPrefsBox::getAppUserPrefs()
{
  return OvQClientRobotPrefsBox::findAppClientRobotUserPrefs();
}

OvQClientRobotUserPrefs *OvQClientRobotAdvancedPrefsBox::getClientRobotUserPrefs()
{
  return qobject_cast<OvQClientRobotUserPrefs *>(myUserPrefs);
}

bool OvQClientRobotAdvancedPrefsBox::isValidIntervalText(const QString &text)
{
  if (text.isEmpty())
    return true;
  // The flag tells a real 0 from text that is no number, for which toInt() returns 0 as well. So
  // "0", "100" and "9999" pass, while "50", "10000" and "12a" are refused.
  bool ok = false;
  const int value = text.toInt(&ok, 10);
  return ok && (value == 0 || (value >= MIN_INTERVAL && value <= MAX_INTERVAL));
}

void OvQClientRobotAdvancedPrefsBox::setUserPrefs(OvQUserPrefs *prefs)
{
  // Preferences of another type become null in the cast, and the other overload then leaves the
  // table empty.
  setUserPrefs(qobject_cast<OvQClientRobotUserPrefs *>(prefs));
}

void OvQClientRobotAdvancedPrefsBox::clearTable()
{
  // Updates stay off on return, so the caller has to switch them on again once the table is
  // filled; setUserPrefs() does so on both of its paths. Rows go from the last to the first, so
  // that a removal does not shift the rows still to come.
  myTable->setUpdatesEnabled(false);
  for (int row = myTable->rowCount() - 1; row >= 0; --row)
    myTable->removeRow(row);
}

void OvQClientRobotAdvancedPrefsBox::setUserPrefs(OvQClientRobotUserPrefs *prefs)
{
  OvQUserPrefsBox::setUserPrefs(prefs);
  if (prefs != nullptr)
    mySavedPrefs->setPrefs(prefs);

  OvQRobotToolkit *toolkit = currentToolkit();
  // Checked before clearTable(), so that this early return cannot leave the table with its updates
  // off.
  if (!OVQ_ASSERT(toolkit != NULL))
    return;

  clearTable();
  if (prefs == nullptr)
  {
    myTable->setUpdatesEnabled(true);
    myTable->viewport()->update();
    return;
  }

  const QStringList names = prefs->getRequestIntervalTypes();
  // Room for the largest possible number of rows. Skipped names do not advance the row counter,
  // and the count is cut down after the loop: of 10 names with 2 skipped, rows 0 to 7 are filled
  // and 8 remain.
  myTable->setRowCount(names.size());
  int row = 0;
  OvQClientDataTypes *dataTypes = OvQClientDataTypes::getIt();
  OvQMapRobotPrototypeMgr *prototypes = toolkit->getPrototypeMgr();
  for (const QString &name : names)
  {
    // A custom data type is listed even when the toolkit does not have it; other names need data
    // in the toolkit.
    if (!dataTypes->isCustomDataType(name) && !toolkit->dataExists(name))
      continue;
    // A name the table does not know is a drawing of the server, named by its
    // prototype, or a camera's data, which gets its row from the camera
    // below; the prototypes know no camera data, so it is not listed twice.
    QString label = dataTypes->getDisplayName(name);
    if (label == name && prototypes != nullptr)
      label = prototypes->toDisplay(name);
    if (label.isEmpty())
    {
      qDebug("OvQClientRobotAdvancedPrefsBox::setUserPrefs() could not find display for %s",
             qPrintable(name));
      continue;
    }
    addRow(row, name, label, prefs);
    ++row;
  }
  myTable->setRowCount(row);

  OvQCameraCollectionData *cameras = toolkit->getCameraCollectionData();
  if (cameras != nullptr)
  {
    for (const QString &cameraName : cameras->getCameraNames())
    {
      const QString displayName = cameras->getDisplayName(cameraName);
      // A camera adds up to three rows: one for its data and two for its video. The labels still
      // hold "%1" here, which the loop below replaces with the camera's display name.
      QList<QPair<QString, QString>> cameraRows; // data name, label
      if (cameras->getCameraData(cameraName) != nullptr)
        cameraRows.append({cameras->getDataTypeName(cameraName, QStringLiteral("getCameraData"), false),
                           tr("%1 Data")});
      if (cameras->getVideoData(cameraName) != nullptr)
      {
        cameraRows.append({cameras->getDataTypeName(cameraName, QStringLiteral("getPicture"), false),
                           tr("%1 Video")});
        // Slow video has the same request name as the normal one and differs only in the last
        // argument, which gives it a data name and so an interval of its own.
        cameraRows.append({cameras->getDataTypeName(cameraName, QStringLiteral("getPicture"), true),
                           tr("%1 Slow Video")});
      }
      for (const auto &cameraRow : cameraRows)
      {
        if (cameraRow.first.isEmpty())
          continue;
        addRow(row, cameraRow.first, cameraRow.second.arg(displayName), prefs);
        ++row;
      }
    }
  }

  myTable->setRowCount(row);
  // Sorting waits until all rows are in, because the fill addresses rows by index. The order does
  // not matter to savePrefs(), which takes name and interval from the same row.
  myTable->sortColumn(COL_LABEL, true, true);
  myTable->setUpdatesEnabled(true);
  myTable->viewport()->update();
}

void OvQClientRobotAdvancedPrefsBox::addRow(int row, const QString &dataName,
                                            const QString &label, OvQClientRobotUserPrefs *prefs)
{
  if (!OVQ_ASSERT(prefs != NULL))
    return;
  // The camera rows rely on this: the table has been cut to the rows filled so far, and each of
  // them makes it one longer.
  if (row >= myTable->rowCount())
    myTable->setRowCount(row + 1);
  myTable->setItem(row, COL_NAME, makeReadOnlyItem(dataName));
  myTable->setItem(row, COL_LABEL, makeReadOnlyItem(label));
  // A negative interval means that none is set. It shows as an empty cell, and savePrefs() turns
  // an empty cell back into -1, so an untouched row keeps its meaning.
  const int interval = prefs->getRequestInterval(dataName);
  OvQTableIntItem *item =
    interval < 0 ? new OvQTableIntItem(myTable, OvQTableEditItem::WhenCurrent)
                 : new OvQTableIntItem(myTable, OvQTableEditItem::WhenCurrent, interval);
  item->setRange(MIN_INTERVAL, MAX_INTERVAL);
  myTable->setItem(row, COL_INTERVAL, item);
}

namespace {

/// The interval cell's value, including what an open editor holds.
QString intervalText(QTableWidget *table, int row)
{
  QTableWidgetItem *item = table->item(row, OvQClientRobotAdvancedPrefsBox::COL_INTERVAL);
  if (item == nullptr)
    return QString();
  OvQTableEditItem *editItem = dynamic_cast<OvQTableEditItem *>(item);
  // Trimming makes a cell of blanks count as empty, which is valid and stands for the built-in
  // interval.
  return (editItem != nullptr ? editItem->getEditorText() : item->text()).trimmed();
}

QString cellText(QTableWidget *table, int row, int col)
{
  QTableWidgetItem *item = table->item(row, col);
  return item != nullptr ? item->text() : QString();
}

} // namespace

bool OvQClientRobotAdvancedPrefsBox::verifyInput(bool showMessages)
{
  int badCount = 0;
  QString fields;
  for (int row = 0; row < myTable->rowCount(); ++row)
  {
    const QString text = intervalText(myTable, row);
    if (text.isEmpty() || isValidIntervalText(text))
      continue;
    // A silent check can stop at the first bad cell; otherwise the loop goes on, so that one
    // message names all of them.
    if (!showMessages)
      return false;
    ++badCount;
    // Two bad rows labelled "Battery" and "Sonar" give "\tBattery\n\tSonar\n" and, with badCount
    // at 2, the plural wording below.
    if (getClientRobotUserPrefs() != nullptr)
      fields += tr("\t%1\n").arg(cellText(myTable, row, COL_LABEL));
  }
  if (badCount == 0)
    return true;

  const QString correct = badCount == 1 ? tr("Please correct the following field:\n%1").arg(fields)
                                        : tr("Please correct the following fields:\n%1").arg(fields);
  // One pass over the placeholders: a label may itself hold "%1".
  const QString text = tr("Each interval must be between %1 and %2 (msecs), or must be\n"
                          "set to 0 (zero) to indicate that the data should not be sent.\n\n%3\n")
                         .arg(QString::number(MIN_INTERVAL), QString::number(MAX_INTERVAL), correct);
  OvQMessageBox box(this, "invalidIntervalBox");
  box.setWindowTitle(tr("%1 - Invalid Interval").arg(OvQEnv::getIt()->getAppName()));
  box.setIcon(2);
  box.setText(text);
  box.setButtonText(0, tr("OK"));
  box.setDefaultButton(0);
  box.setEscapeButton(0);
  box.exec();
  return false;
}

void OvQClientRobotAdvancedPrefsBox::savePrefs()
{
  OvQClientRobotUserPrefs *prefs = getClientRobotUserPrefs();
  if (prefs == nullptr)
    return;
  for (int row = 0; row < myTable->rowCount(); ++row)
  {
    const QString name = cellText(myTable, row, COL_NAME);
    const QString text = intervalText(myTable, row);
    // This value stays for an empty cell and also for text that isValidIntervalText() refuses.
    int interval = -1;
    if (!text.isEmpty() && isValidIntervalText(text))
    {
      interval = text.toInt();
      if (interval != prefs->getRequestInterval(name))
        qDebug("OvQClientRobotAdvancedPrefsBox::savePrefs() new %s interval = %i",
               qPrintable(name), interval);
    }
    // Every row is written, changed or not; the comparison above only decides whether a debug line
    // is printed.
    prefs->setRequestInterval(name, interval);
  }
  mySavedPrefs->setPrefs(prefs);
}

void OvQClientRobotAdvancedPrefsBox::resetPrefs()
{
  // Refilling from the working copy drops cell edits that savePrefs() has not stored yet, since
  // those exist only in the table.
  setUserPrefs(getClientRobotUserPrefs());
}

void OvQClientRobotAdvancedPrefsBox::handleTableValueChanged(int row, int col)
{
  if (col != COL_INTERVAL)
    return;
  QTableWidgetItem *item = myTable->item(row, col);
  qDebug("OvQClientRobotAdvancedPrefsBox::handleTableValueChanged text = %s",
         item != nullptr ? qPrintable(item->text()) : "NULL");
  if (item != nullptr)
    item->setText(item->text());
}
