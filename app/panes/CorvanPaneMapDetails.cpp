// The details row under the map: the robot's status box, the tables of its
// auxiliary texts with their context menu, and the division of the splitter
// between map and details.

#include "CorvanPaneMap.h"

#include "CorvanMainWindowUserPrefs.h"
#include "OvQAssert.h"
#include "OvQAuxTextTable.h"
#include "OvQContextMenuEventFilter.h"
#include "OvQEnv.h"
#include "OvQHBox.h"
#include "OvQPopupMenu.h"
#include "OvQRobotAuxTextData.h"
#include "OvQRobotBox.h"
#include "OvQRobotToolkit.h"
#include "OvQScrollView.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QLayout>
#include <QResizeEvent>
#include <QScrollBar>
#include <QSplitter>
#include <QTableWidgetItem>

namespace
{
/// The robot box shows the position rows, the heading in degrees.
constexpr int ROBOT_BOX_ROWS = 4;
constexpr int ROBOT_BOX_OPTIONS = 1;
constexpr int ROBOT_BOX_MARGIN = 5;
constexpr int SPACER_STRETCH = 3;
/// The pane keeps its splitter as it is while it is this small.
constexpr int MIN_ADJUSTABLE_SIZE = 50;

/// An empty widget that takes the stretch of its box.
QWidget *addSpacer(OvQHBox *box)
{
  auto *spacer = new QWidget(box);
  spacer->setMinimumHeight(0);
  spacer->resize(0, 0);
  box->setStretchFactor(spacer, SPACER_STRETCH);
  return spacer;
}
} // namespace

void CorvanPaneMap::createDetails(int robotId)
{
  OvQRobotToolkit *toolkit = OvQEnv::getIt()->getToolkit(robotId);
  if (toolkit == nullptr)
    return;

  myDetailsScrollView = new OvQScrollView(mySplitter, "detailsScrollView", Qt::WindowFlags(), true);
  myDetailsScrollView->setMinimumHeight(25);
  myDetailsScrollView->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::MinimumExpanding);
  myDetailsScrollView->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  myDetailsScrollView->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  // The one child fills the view.
  myDetailsScrollView->setWidgetResizable(true);
  const int index = mySplitter->indexOf(myDetailsScrollView);
  mySplitter->setStretchFactor(index, 1);
  mySplitter->setCollapsible(index, true);

  myDetailsRow = new OvQHBox(nullptr, "detailsRow");
  myDetailsRow->setSpacing(10);
  myDetailsScrollView->setWidget(myDetailsRow);

  OvQRobotAuxTextData *auxTextData = toolkit->getAuxTextData();
  const bool hasTexts = auxTextData != nullptr && auxTextData->numItems() > 0;
  if (hasTexts)
    addSpacer(myDetailsRow);

  myRobotBox = new OvQRobotBox(toolkit->getRobotData(), myDetailsRow, "robotBox", Qt::WindowFlags(),
                               ROBOT_BOX_ROWS, ROBOT_BOX_OPTIONS, QLatin1String(""), ROBOT_BOX_MARGIN);
  myRobotBox->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

  if (!hasTexts)
    return;

  myBottomPopup = new OvQPopupMenu(this, "bottomPopup");
  myBottomPopup->addAction(tr("Copy"), this, SLOT(handleCopyCurrentCell()));
  myBottomPopup->addAction(tr("Copy Table"), this, SLOT(handleCopyAllCells()));
  myBottomPopup->addSeparator();
  myColumnsMenu = new OvQPopupMenu(myBottomPopup, "setColumnsMenu");
  myColumnsMenu->setTitle(tr("Set Columns"));
  for (int count = 1; count <= myTableCount; ++count)
  {
    QAction *action = myColumnsMenu->addAction(tr("%1").arg(count));
    action->setCheckable(true);
    action->setData(FIRST_COLUMNS_ID + count - 1);
    myColumnActions.append(action);
  }
  connect(myColumnsMenu, SIGNAL(triggered(QAction *)), this, SLOT(handleColumnsTriggered(QAction *)));
  myBottomPopup->addMenu(myColumnsMenu);

  myContextMenuFilter = new OvQContextMenuEventFilter(myBottomPopup, nullptr, this);

  for (int column = 0; column < myTableCount; ++column)
  {
    auto *box = new OvQVBox(myDetailsRow);
    box->setMargin(0);
    box->setSpacing(0);
    addSpacer(box);
    auto *table = new OvQAuxTextTable(box, "auxTextTable");
    // Rows as high as a line of text, so that a few of them fit beside the
    // robot box.
    table->verticalHeader()->setMinimumSectionSize(0);
    table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 4);
    table->viewport()->installEventFilter(myContextMenuFilter);
    myCustomTables.append(table);
    addSpacer(box);
  }
  addSpacer(myDetailsRow);
}

QList<OvQAuxTextTable *> CorvanPaneMap::customTables() const
{
  QList<OvQAuxTextTable *> tables;
  for (const QPointer<OvQAuxTextTable> &table : myCustomTables)
    tables.append(table.data());
  return tables;
}

void CorvanPaneMap::updateCustomTables()
{
  OvQRobotToolkit *toolkit = myRobotId != 0 ? OvQEnv::getIt()->getToolkit(myRobotId) : nullptr;
  OvQRobotAuxTextData *auxTextData = toolkit != nullptr ? toolkit->getAuxTextData() : nullptr;
  const int textCount = auxTextData != nullptr ? auxTextData->numItems() : 0;
  const int tableLimit = std::min(myTableCount, static_cast<int>(myCustomTables.size()));

  if (textCount <= 0)
  {
    for (int i = 0; i < tableLimit; ++i)
    {
      if (OvQAuxTextTable *table = myCustomTables.at(i).data())
      {
        table->setTextData(nullptr);
        table->hide();
      }
    }
    myShownTableCount = 0;
    return;
  }

  int columnCount = mainWindowPrefs() != nullptr ? mainWindowPrefs()->customColCount() : 1;
  // A count from the settings beyond the tables there are would leave the
  // texts past the last table unshown.
  if (!myCustomTables.isEmpty())
    columnCount = std::max(1, std::min(columnCount, tableLimit));
  int usedTables = 0;
  int rowsPerTable = 0;
  if (textCount < columnCount)
  {
    rowsPerTable = 1;
    usedTables = textCount;
  }
  else
  {
    usedTables = columnCount;
    // Rounded to the nearest integer, halves up.
    rowsPerTable = columnCount > 0 ? (2 * textCount + columnCount) / (2 * columnCount) : textCount;
    // Rounding up can leave the last tables without texts (6 texts in 4
    // columns: 2 rows each fill only 3 tables): fewer tables are used, so
    // that no table gets a range that ends before it starts.
    const int neededTables = (textCount + rowsPerTable - 1) / rowsPerTable;
    usedTables = std::min(usedTables, neededTables);
  }

  const bool isCountChanged = usedTables != myShownTableCount;
  for (int i = 0; i < usedTables && i < myCustomTables.size(); ++i)
  {
    OvQAuxTextTable *textTable = myCustomTables.at(i).data();
    if (!OVQ_ASSERT(textTable != NULL))
      continue;
    const int start = i * rowsPerTable;
    int end = start + rowsPerTable - 1;
    // The last table takes the remainder, or gives up the excess of the
    // rounding.
    if (i == usedTables - 1 && i != 0)
      end += textCount - rowsPerTable * usedTables;
    textTable->setTextData(auxTextData);
    textTable->setTextRange(start, end);
    fitTableHeight(textTable);
    if (isCountChanged)
      textTable->setVisible(myIsCustomVisible);
  }

  if (isCountChanged)
  {
    for (int i = usedTables; i < tableLimit; ++i)
    {
      if (OvQAuxTextTable *table = myCustomTables.at(i).data())
      {
        table->hide();
        table->setTextData(nullptr);
      }
    }
  }

  for (int k = 0; k < myColumnActions.size(); ++k)
  {
    QAction *action = myColumnActions.at(k);
    action->setChecked(false);
    action->setEnabled(k < textCount);
  }
  if (usedTables > 0 && usedTables <= myColumnActions.size())
    myColumnActions.at(usedTables - 1)->setChecked(true);

  myShownTableCount = usedTables;
  if (myIsCustomVisible)
    fitDetailsToRow();
}

void CorvanPaneMap::handleColumnsTriggered(QAction *action)
{
  if (action == nullptr)
    return;
  handleBottomPopupActivated(action->data().toInt());
  // A checkable entry toggles itself; the check mark shows the tables in use.
  for (int k = 0; k < myColumnActions.size(); ++k)
    myColumnActions.at(k)->setChecked(k == myShownTableCount - 1);
}

void CorvanPaneMap::handleBottomPopupActivated(int id)
{
  if (!OVQ_ASSERT(mainWindowPrefs() != NULL))
    return;
  if (OVQ_ASSERT(id >= 100))
    mainWindowPrefs()->setCustomColCount(id - 99);
}

void CorvanPaneMap::handleMainWindowPrefsChanged()
{
  if (!OVQ_ASSERT(mainWindowPrefs() != NULL))
    return;
  CorvanMainSplitterPane::handleMainWindowPrefsChanged();
  if (mainWindowPrefs()->customColCount() != myShownTableCount)
    updateCustomTables();
}

void CorvanPaneMap::handleCopyCurrentCell()
{
  for (int i = 0; i < myShownTableCount && i < myCustomTables.size(); ++i)
  {
    OvQAuxTextTable *table = myCustomTables.at(i).data();
    if (table == nullptr || !table->isVisible() || !table->hasFocus())
      continue;
    QTableWidgetItem *cell = table->currentItem();
    QApplication::clipboard()->setText(cell != nullptr ? cell->text() : QString(), QClipboard::Clipboard);
  }
}

void CorvanPaneMap::handleCopyAllCells()
{
  QString text;
  for (int i = 0; i < myShownTableCount && i < myCustomTables.size(); ++i)
  {
    OvQAuxTextTable *table = myCustomTables.at(i).data();
    if (table == nullptr || !table->isVisible())
      continue;
    for (int row = 0; row < table->rowCount(); ++row)
    {
      for (int column = 0; column < table->columnCount(); ++column)
      {
        if (column > 0)
          text += QLatin1Char('\t');
        const QTableWidgetItem *cell = table->item(row, column);
        if (cell != nullptr)
          text += cell->text();
      }
      text += QLatin1Char('\n');
    }
  }
  QApplication::clipboard()->setText(text, QClipboard::Clipboard);
}

void CorvanPaneMap::updateDetails(bool isVisible)
{
  qDebug("CorvanPaneMap::updateDetails(%i)", isVisible);
  if (!isVisible && mainWindowPrefs() != nullptr && mySplitter != nullptr && myIsSplitterAdjusted)
    mainWindowPrefs()->setMapSplitterSizes(mySplitter->sizes());
  if (myRobotBox != nullptr)
    myRobotBox->setVisible(isVisible);
  if (myDetailsRow != nullptr)
    myDetailsRow->updateGeometry();
  adjustSplitterSizes(true);
}

void CorvanPaneMap::updateCustomDetails(bool isVisible)
{
  qDebug("CorvanPaneMap::updateCustomDetails(%i)", isVisible);
  if (!isVisible && mainWindowPrefs() != nullptr && mySplitter != nullptr && myIsSplitterAdjusted)
    mainWindowPrefs()->setMapSplitterSizes(mySplitter->sizes());
  for (int i = 0; i < myShownTableCount && i < myCustomTables.size(); ++i)
  {
    OvQAuxTextTable *textTable = myCustomTables.at(i).data();
    if (OVQ_ASSERT(textTable != NULL))
      textTable->setVisible(isVisible);
  }
  if (myDetailsRow != nullptr)
    myDetailsRow->updateGeometry();
  adjustSplitterSizes(true);
}

void CorvanPaneMap::adjustSplitterSizes(bool isFromPrefs)
{
  if (!OVQ_ASSERT(mySplitter != NULL))
    return;
  if (height() <= MIN_ADJUSTABLE_SIZE || width() <= MIN_ADJUSTABLE_SIZE)
    return;
  myIsSplitterAdjusted = true;

  CorvanMainWindowUserPrefs *prefs = mainWindowPrefs();
  QList<int> sizes;
  if (!isFromPrefs)
    sizes = mySplitter->sizes();
  else if (prefs != nullptr)
    sizes = prefs->mapSplitterSizes();

  const bool isSomethingShown = (myIsDetailsVisible && myRobotBox != nullptr) ||
                                (myIsCustomVisible && !myCustomTables.isEmpty());
  if (sizes.size() == 2 && ((isSomethingShown && sizes.at(1) >= 2) || (!isSomethingShown && sizes.at(1) <= 1)))
  {
    logSplitterSizes(QStringLiteral("CorvanPaneMap::adjustSplitterSizes() isCalcSizes = 0"), sizes);
    mySplitter->setSizes(sizes);
  }
  else
  {
    int detailsHeight = 0;
    if (isSomethingShown && myRobotBox != nullptr)
    {
      // The box's height with what the scroll view puts around it: its
      // frame, and the horizontal scroll bar when the row is wider than the
      // pane.
      detailsHeight = std::max(myRobotBox->height(), myRobotBox->sizeHint().height()) + detailsFrameHeight();
    }
    // The splitter is the pane less its separator: the map takes what the
    // details leave of it, so that the splitter need not scale the sizes.
    const int total = mySplitter->height() > detailsHeight ? mySplitter->height() - mySplitter->handleWidth()
                                                            : height();
    // Texts taller than the box are shown whole too, while the map keeps
    // the larger part of the pane.
    if (isSomethingShown && myRobotBox != nullptr)
    {
      myFittedDetailsHeight = wholeDetailsHeight();
      detailsHeight = std::max(detailsHeight, std::min(myFittedDetailsHeight, total / 2));
    }
    sizes = QList<int>{total - detailsHeight, detailsHeight};
    logSplitterSizes(QStringLiteral("CorvanPaneMap::adjustSplitterSizes() isCalcSizes = 1"), sizes);
    mySplitter->setSizes(sizes);
  }

  if ((myIsDetailsVisible || myIsCustomVisible) && prefs != nullptr)
    prefs->setMapSplitterSizes(mySplitter->sizes());
}

void CorvanPaneMap::resizeEvent(QResizeEvent *event)
{
  if (!myIsSplitterAdjusted && event->size().width() > 0)
    adjustSplitterSizes(true);
  CorvanMainSplitterPane::resizeEvent(event);
}

void CorvanPaneMap::saveState()
{
  CorvanMainWindowUserPrefs *prefs = mainWindowPrefs();
  if (!OVQ_ASSERT((mySplitter != NULL) && (mainWindowPrefs() != NULL)))
    return;
  const QList<int> sizes = mySplitter->sizes();
  logSplitterSizes(QStringLiteral("CorvanPaneMap::saveState()"), sizes);
  prefs->setMapSplitterSizes(sizes);
}

void CorvanPaneMap::handleMapViewResized(int, int)
{
  for (const QPointer<OvQAuxTextTable> &entry : std::as_const(myCustomTables))
  {
    OvQAuxTextTable *table = entry.data();
    if (!OVQ_ASSERT(table != NULL))
      continue;
    fitTableHeight(table);
  }
}

void CorvanPaneMap::fitTableHeight(OvQAuxTextTable *table)
{
  // A table with rows is as high as they are: where the details area is
  // lower, the area scrolls the whole row, rather than the table squeezing
  // its rows into a scrolling sliver. An empty one is left to its box.
  if (table->rowCount() > 0)
    table->setFixedHeight(table->verticalHeader()->length() + 2 * table->frameWidth());
  else
  {
    table->setMinimumHeight(0);
    table->setMaximumHeight(QWIDGETSIZE_MAX);
  }
}

int CorvanPaneMap::detailsFrameHeight() const
{
  if (myDetailsScrollView == nullptr)
    return 0;
  const int frame = 2 * myDetailsScrollView->frameWidth();
  if (myDetailsRow != nullptr && myDetailsRow->sizeHint().width() > width() - frame)
    return frame + myDetailsScrollView->horizontalScrollBar()->sizeHint().height();
  return frame;
}

int CorvanPaneMap::wholeDetailsHeight()
{
  if (myDetailsRow == nullptr)
    return 0;
  // The tables' columns lay themselves out now, rather than with the next
  // turn of events, so that the row's hint counts the rows just shown.
  for (const QPointer<OvQAuxTextTable> &table : std::as_const(myCustomTables))
  {
    QWidget *column = table != nullptr ? table->parentWidget() : nullptr;
    if (column != nullptr && column->layout() != nullptr)
      column->layout()->activate();
  }
  return myDetailsRow->sizeHint().height() + detailsFrameHeight();
}

void CorvanPaneMap::fitDetailsToRow()
{
  if (mySplitter == nullptr || !myIsSplitterAdjusted || myDetailsRow == nullptr)
    return;
  const QList<int> sizes = mySplitter->sizes();
  // Details hidden, or folded away by the operator: left as they are.
  if (sizes.size() != 2 || sizes.at(1) <= 1)
    return;
  // Only a row grown since it was last fitted: the operator may have made
  // the area lower on purpose, which a switch to a robot of as many texts
  // leaves alone.
  const int whole = wholeDetailsHeight();
  if (whole <= myFittedDetailsHeight)
    return;
  myFittedDetailsHeight = whole;
  const int total = sizes.at(0) + sizes.at(1);
  const int wanted = std::min(whole, total / 2);
  if (sizes.at(1) >= wanted)
    return;
  mySplitter->setSizes(QList<int>{total - wanted, wanted});
  if (mainWindowPrefs() != nullptr)
    mainWindowPrefs()->setMapSplitterSizes(mySplitter->sizes());
}
