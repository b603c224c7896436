#include "OvQAuxTextTable.h"

#include "OvQAssert.h"
#include "OvQDataVisibleEventFilter.h"
#include "OvQRobotAuxTextData.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QTableWidgetItem>
#include <QTextDocument>

#include <algorithm>

namespace {
constexpr int LABEL_COLUMN = 0;
constexpr int VALUE_COLUMN = 1;
constexpr int INITIAL_VALUE_WIDTH = 20;
/// Added to a column that grew, so that its text does not touch the grid.
constexpr int GROWTH_MARGIN = 10;
/// Room for the vertical scroll bar, and for the frame.
constexpr int SCROLL_BAR_ALLOWANCE = 25;
constexpr int FRAME_ALLOWANCE = 2;
}

OvQAuxTextTable::OvQAuxTextTable(QWidget *parent, const char *name)
  : OvQTable(1, 2, parent, name),
    myVisibleFilter(nullptr),
    myTextStart(-1),
    myTextEnd(-1)
{
  setSelectionMode(QAbstractItemView::NoSelection);
  // Both columns are read-only: no cell opens an editor.
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  // A column is as narrow as it is set, down to nothing.
  horizontalHeader()->setMinimumSectionSize(0);
  horizontalHeader()->hide();
  verticalHeader()->hide();
  setColumnWidth(VALUE_COLUMN, INITIAL_VALUE_WIDTH);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

OvQAuxTextTable::~OvQAuxTextTable() = default;

OvQRobotAuxTextData *OvQAuxTextTable::textData() const
{
  return myTextDataPtr.data();
}

void OvQAuxTextTable::setTextData(QObject *textData)
{
  OvQRobotAuxTextData *data = qobject_cast<OvQRobotAuxTextData *>(textData);
  if (textData != nullptr && !OVQ_ASSERT(data != NULL))
    return;
  if (data == myTextDataPtr.data())
    return;
  setUpdatesEnabled(false);
  if (!myTextDataPtr.isNull())
    disconnect(myTextDataPtr, nullptr, this, nullptr);
  myTextDataPtr = data;
  if (myVisibleFilter == nullptr)
  {
    myVisibleFilter = new OvQDataVisibleEventFilter(this, data, SLOT(handleDataChanged()));
    installEventFilter(myVisibleFilter);
  }
  else
  {
    myVisibleFilter->setDataSubject(data, SLOT(handleDataChanged()));
  }
  if (data == nullptr)
    removeAllRows();
  setUpdatesEnabled(true);
}

void OvQAuxTextTable::setTextRange(int textStart, int textEnd)
{
  if (!OVQ_ASSERT((textStart == -1) || (textEnd == -1) || (textStart <= textEnd)))
    return;
  myTextStart = textStart;
  myTextEnd = textEnd;
  OvQRobotAuxTextData *data = myTextDataPtr.data();
  if (data == nullptr)
    return;
  data->lock();
  handleLabelsChanged();
  handleDataChanged();
  data->unlock();
}

int OvQAuxTextTable::textStart() const
{
  return myTextStart;
}

int OvQAuxTextTable::textEnd() const
{
  return myTextEnd;
}

void OvQAuxTextTable::shownRange(int *first, int *last)
{
  // The range never passes the data's last item: a range beyond the items
  // shows nothing rather than reading items that are not there.
  const int lastItem = myTextDataPtr.isNull() ? -1 : myTextDataPtr->numItems() - 1;
  *first = std::max(myTextStart, 0);
  *last = myTextEnd >= 0 ? std::min(myTextEnd, lastItem) : lastItem;
}

QTableWidgetItem *OvQAuxTextTable::makeCell(const QString &text) const
{
  QTableWidgetItem *cell = new QTableWidgetItem();
  cell->setFlags(Qt::ItemIsEnabled);
  cell->setText(text);
  // A tool tip interprets markup: the server's text goes in escaped.
  cell->setToolTip(text.isEmpty() ? QString() : Qt::convertFromPlainText(text));
  return cell;
}

void OvQAuxTextTable::setCellText(int row, int column, const QString &text)
{
  QTableWidgetItem *cell = item(row, column);
  if (cell == nullptr)
  {
    QTableWidget::setItem(row, column, makeCell(text));
    return;
  }
  if (cell->text() == text)
    return;
  cell->setText(text);
  cell->setToolTip(text.isEmpty() ? QString() : Qt::convertFromPlainText(text));
}

void OvQAuxTextTable::handleInitialized()
{
  OvQRobotAuxTextData *data = myTextDataPtr.data();
  if (!OVQ_ASSERT(myTextDataPtr))
    return;
  connect(data, SIGNAL(labelsChanged()), this, SLOT(handleLabelsChanged()), Qt::UniqueConnection);
  // The visibility filter makes the same connection while the table is
  // shown: one call per notice is enough.
  connect(data, SIGNAL(dataChanged()), this, SLOT(handleDataChanged()), Qt::UniqueConnection);
  handleLabelsChanged();
  handleDataChanged();
  setEnabled(true);
}

void OvQAuxTextTable::handleLabelsChanged()
{
  OvQRobotAuxTextData *data = myTextDataPtr.data();
  if (!OVQ_ASSERT(myTextDataPtr))
    return;
  data->lock();
  beginUpdate();
  removeAllRows();
  int first = 0;
  int last = -1;
  shownRange(&first, &last);
  const int rows = std::max(last - first + 1, 0);
  setRowCount(rows);
  for (int row = 0; row < rows; ++row)
    setCellText(row, LABEL_COLUMN, data->label(first + row));
  adjustColumn(LABEL_COLUMN);
  endUpdate();
  data->unlock();
}

void OvQAuxTextTable::handleDataChanged()
{
  OvQRobotAuxTextData *data = myTextDataPtr.data();
  if (!OVQ_ASSERT(myTextDataPtr))
    return;
  data->lock();
  setUpdatesEnabled(false);
  int first = 0;
  int last = -1;
  shownRange(&first, &last);
  for (int index = first; index <= last; ++index)
  {
    const int realRow = index - first;
    if (!OVQ_ASSERT((realRow >= 0) && (realRow < numRows())))
    {
      qDebug("OvQAuxTextTable::handleDataChanged() cannot change row = %i when numRows = %i", realRow,
             numRows());
      continue;
    }
    setCellText(realRow, VALUE_COLUMN, data->text(index));
  }
  adjustWidth();
  data->unlock();
  setUpdatesEnabled(true);
  viewport()->update();
}

void OvQAuxTextTable::handleDataDestroyed()
{
  // The guarded pointer is already null when the data is gone; the rows
  // must go all the same.
  if (myTextDataPtr.isNull())
    removeAllRows();
  setTextData(nullptr);
}

void OvQAuxTextTable::removeAllRows()
{
  setRowCount(0);
}

void OvQAuxTextTable::beginUpdate()
{
  viewport()->hide();
  setUpdatesEnabled(false);
  setReadOnly(true);
}

void OvQAuxTextTable::endUpdate()
{
  viewport()->show();
  setUpdatesEnabled(true);
  // The cells stay read-only: they are made without the editable flag.
  setReadOnly(false);
}

void OvQAuxTextTable::adjustColumn(int column)
{
  for (int row = 0; row < rowCount(); ++row)
  {
    const QTableWidgetItem *cell = item(row, column);
    if (cell != nullptr && cell->text().length() > LONG_TEXT_LENGTH)
    {
      setColumnWidth(column, MAX_COLUMN_WIDTH);
      return;
    }
  }
  resizeColumnToContents(column);
}

int OvQAuxTextTable::adjustColumns()
{
  OvQRobotAuxTextData *data = myTextDataPtr.data();
  if (data == nullptr)
    return 0;
  int total = 0;
  data->lock();
  for (int column = 0; column < columnCount(); ++column)
  {
    const int oldWidth = columnWidth(column);
    adjustColumn(column);
    const int fittedWidth = columnWidth(column);
    // Columns only grow here, so that the table does not jitter as values
    // come and go.
    int width = fittedWidth > oldWidth ? fittedWidth + GROWTH_MARGIN : oldWidth;
    width = std::min(width, MAX_COLUMN_WIDTH);
    setColumnWidth(column, width);
    total += width;
  }
  data->unlock();
  return total;
}

void OvQAuxTextTable::adjustWidth()
{
  const int width = adjustColumns();
  if (width > SCROLL_BAR_ALLOWANCE && verticalScrollBar()->isVisible())
    setMinimumWidth(width + SCROLL_BAR_ALLOWANCE);
  else
    setMinimumWidth(width + FRAME_ALLOWANCE);
}
