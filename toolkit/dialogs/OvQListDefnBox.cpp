/*
 * Builds two lists with a pair of buttons between them and moves selected items from one to the
 * other. The insertItem() overloads that build an item end in the one taking an item pointer,
 * which checks it and hands it to a list. Both buttons lead to moveSelected(), which asks
 * findPreviousItem() for the target row when the order is kept. That order lives in myAllItems, so
 * code that adds, replaces or drops items here has to keep it in step with the lists. Icon items
 * also start watchIconPath(), which ties refreshPixmaps() to changes of the icon folder.
 */
#include "OvQListDefnBox.h"

#include "OvQAssert.h"
#include "OvQEnv.h"
#include "OvQLabel.h"
#include "OvQListBox.h"
#include "OvQListBoxPixmap.h"
#include "OvQListBoxRefreshablePixmap.h"
#include "OvQListBoxText.h"
#include "OvQPushButton.h"

#include <QGridLayout>
#include <QPixmap>
#include <QSet>

#include <algorithm>

namespace {
constexpr int BOX_SIZE = 300;
constexpr int LIST_LAYOUT_MARGIN = 5;
constexpr int SPACER = 10;
constexpr int SPACER_STRETCH = 3;
constexpr int LIST_COLUMN_FROM = 0;
constexpr int BUTTON_COLUMN = 2;
constexpr int LIST_COLUMN_TO = 4;

/// The items of a list, for membership tests that never touch an item.
QSet<QListWidgetItem *> itemsOf(const QListWidget *list)
{
  QSet<QListWidgetItem *> items;
  for (int row = 0; row < list->count(); ++row)
    items.insert(list->item(row));
  return items;
}
}

OvQListDefnBox::OvQListDefnBox(const QString &fromTitle, const QString &toTitle, QWidget *parent, const char *name,
                               Qt::WindowFlags flags, bool isOrderKept)
  : QWidget(parent, flags),
    myIsOrderKept(isOrderKept),
    myFromTitle(fromTitle),
    myFromLabel(nullptr),
    myFromList(nullptr),
    myToTitle(toTitle),
    myToLabel(nullptr),
    myToList(nullptr),
    myAddButton(nullptr),
    myRemoveButton(nullptr),
    myIsIconPathWatched(false)
{
  if (name != nullptr)
    setObjectName(QString::fromLatin1(name));
  resize(BOX_SIZE, BOX_SIZE);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

  QGridLayout *grid = new QGridLayout(this);
  grid->setContentsMargins(LIST_LAYOUT_MARGIN, LIST_LAYOUT_MARGIN, LIST_LAYOUT_MARGIN, LIST_LAYOUT_MARGIN);

  myFromLabel = new OvQLabel(myFromTitle, this, "fromLabel");
  grid->addWidget(myFromLabel, 0, LIST_COLUMN_FROM);
  myToLabel = new OvQLabel(myToTitle, this, "toLabel");
  grid->addWidget(myToLabel, 0, LIST_COLUMN_TO);

  myFromList = new OvQListBox(this, "fromList");
  myFromList->setSelectionMode(QAbstractItemView::ExtendedSelection);
  grid->addWidget(myFromList, 1, LIST_COLUMN_FROM, 5, 1);
  myToList = new OvQListBox(this, "toList");
  myToList->setSelectionMode(QAbstractItemView::ExtendedSelection);
  grid->addWidget(myToList, 1, LIST_COLUMN_TO, 5, 1);

  // The buttons sit in rows 2 and 4, and these are the empty rows around them. Rows 1 and 5
  // stretch equally, which keeps the pair centred vertically beside lists that span all five rows.
  for (int row : {1, 3, 5})
    grid->setRowMinimumHeight(row, SPACER);
  grid->setRowStretch(1, SPACER_STRETCH);
  grid->setRowStretch(5, SPACER_STRETCH);
  grid->setColumnMinimumWidth(1, SPACER);
  grid->setColumnMinimumWidth(3, SPACER);

  myAddButton = new OvQPushButton(tr("&Add ->"), this, "addBtn");
  grid->addWidget(myAddButton, 2, BUTTON_COLUMN);
  myRemoveButton = new OvQPushButton(tr("<- &Remove"), this, "removeBtn");
  grid->addWidget(myRemoveButton, 4, BUTTON_COLUMN);
  // Both as wide as the wider of the two.
  myAddButton->adjustSize();
  myRemoveButton->adjustSize();
  const int buttonWidth = std::max(myAddButton->sizeHint().width(), myRemoveButton->sizeHint().width());
  myAddButton->setMinimumWidth(buttonWidth);
  myRemoveButton->setMinimumWidth(buttonWidth);

  connect(myFromList, &QListWidget::itemSelectionChanged, this, &OvQListDefnBox::fromSelectionChanged);
  connect(myToList, &QListWidget::itemSelectionChanged, this, &OvQListDefnBox::toSelectionChanged);
  connect(myAddButton, &QPushButton::clicked, this, &OvQListDefnBox::addButtonClicked);
  connect(myRemoveButton, &QPushButton::clicked, this, &OvQListDefnBox::removeButtonClicked);
  // Nothing is selected yet, and no selection signal has arrived to set the buttons.
  myAddButton->setEnabled(false);
  myRemoveButton->setEnabled(false);
}

OvQListDefnBox::~OvQListDefnBox() = default;

// Takes over the item, so a caller must not delete it afterwards. The list number is checked
// before the item is placed, and the overloads that create items rely on this method to free them
// when that check fails.
void OvQListDefnBox::insertItem(int list, QListWidgetItem *lbi, int index)
{
  if (!OVQ_ASSERT(lbi != NULL))
    return;
  OvQListBox *box = getList(list);
  if (!OVQ_ASSERT(box != NULL))
  {
    delete lbi;
    return;
  }
  // An item shown by a list already belongs to that list.
  if (!OVQ_ASSERT(lbi->listWidget() == NULL))
    return;
  if (myIsOrderKept)
  {
    // The index is ignored here: appending to both the list and myAllItems keeps the rows of each
    // list in the overall order, which findPreviousItem() builds on.
    myAllItems.append(lbi);
    box->addItem(lbi);
    return;
  }
  // In a list of three, -1, 3 and 7 all mean the end, while 0 puts the item first.
  box->insertItem(index < 0 || index > box->count() ? box->count() : index, lbi);
}

void OvQListDefnBox::insertItem(int list, const QString &text, int index)
{
  insertItem(list, new OvQListBoxText(text), index);
}

void OvQListDefnBox::insertItem(int list, const QPixmap &pixmap, int index)
{
  insertItem(list, new OvQListBoxPixmap(pixmap), index);
}

void OvQListDefnBox::insertItem(int list, const QPixmap &pixmap, const QString &text, int index)
{
  insertItem(list, new OvQListBoxPixmap(pixmap, text), index);
}

void OvQListDefnBox::insertItem(int list, const QString &fileName, const QString &relPathName, int index)
{
  watchIconPath();
  const QPixmap pixmap = OvQEnv::getIt()->getPixmap(fileName, relPathName);
  insertItem(list, new OvQListBoxRefreshablePixmap(pixmap, fileName, relPathName), index);
}

void OvQListDefnBox::insertItem(int list, const QString &fileName, const QString &relPathName,
                                const QString &text, int index)
{
  watchIconPath();
  const QPixmap pixmap = OvQEnv::getIt()->getPixmap(fileName, relPathName);
  insertItem(list, new OvQListBoxRefreshablePixmap(pixmap, fileName, relPathName, text), index);
}

int OvQListDefnBox::count(int list)
{
  OvQListBox *box = getList(list);
  if (!OVQ_ASSERT(box != NULL))
    return 0;
  return box->count();
}

QListWidgetItem *OvQListDefnBox::item(int list, int index)
{
  OvQListBox *box = getList(list);
  if (!OVQ_ASSERT(box != NULL))
    return nullptr;
  return box->item(index);
}

// Clearing a list deletes its items, so myAllItems has to be emptied too or it would hold
// addresses of deleted items. The buttons are set directly and do not depend on a selection
// signal.
void OvQListDefnBox::clear()
{
  myFromList->clear();
  myToList->clear();
  myAllItems.clear();
  myAddButton->setEnabled(false);
  myRemoveButton->setEnabled(false);
}

OvQLabel *OvQListDefnBox::getFromLabel()
{
  return myFromLabel;
}

OvQListBox *OvQListDefnBox::getFromList()
{
  return myFromList;
}

OvQLabel *OvQListDefnBox::getToLabel()
{
  return myToLabel;
}

OvQListBox *OvQListDefnBox::getToList()
{
  return myToList;
}

OvQPushButton *OvQListDefnBox::getAddButton()
{
  return myAddButton;
}

OvQPushButton *OvQListDefnBox::getRemoveButton()
{
  return myRemoveButton;
}

void OvQListDefnBox::refreshPixmaps()
{
  for (int listIndex : {FROM_LIST, TO_LIST})
  {
    OvQListBox *list = getList(listIndex);
    if (!OVQ_ASSERT(list != NULL))
      continue;
    // Taking out and inserting rows can move the current row, so it is noted first and put back
    // after the loop.
    const int current = list->currentRow();
    for (int row = 0; row < list->count(); ++row)
    {
      // Items of other kinds have no file name to load from and stay as they are.
      auto *old = dynamic_cast<OvQListBoxRefreshablePixmap *>(list->item(row));
      if (old == nullptr)
        continue;
      const QString fileName = old->getFileName();
      const QString relPathName = old->getRelPathName();
      const QPixmap pixmap = OvQEnv::getIt()->getPixmap(fileName, relPathName);
      // The new item takes over the file name, folder, text and selection of the old one; an item
      // without text goes through the constructor without text.
      auto *fresh = old->text().isEmpty()
                      ? new OvQListBoxRefreshablePixmap(pixmap, fileName, relPathName)
                      : new OvQListBoxRefreshablePixmap(pixmap, fileName, relPathName, old->text());
      const bool wasSelected = old->isSelected();
      if (myIsOrderKept)
      {
        // The new item takes the old one's slot in the overall order, so later moves still find
        // its place. An item put straight into the list is not in myAllItems, hence the check for
        // -1.
        const int position = myAllItems.indexOf(old);
        if (position >= 0)
          myAllItems[position] = fresh;
      }
      {
        // The swap is no change of selection for the buttons.
        const QSignalBlocker blocker(list);
        // takeItem() hands ownership back, so the old item is deleted here, after everything
        // needed from it has been read.
        delete list->takeItem(row);
        list->insertItem(row, fresh);
        // Selection is kept by the list, so it can be set only once the item is in it.
        fresh->setSelected(wasSelected);
      }
    }
    // NoUpdate makes the row current again without touching the selection just restored.
    if (current >= 0 && current < list->count())
      list->setCurrentRow(current, QItemSelectionModel::NoUpdate);
  }
}

void OvQListDefnBox::addButtonClicked()
{
  moveSelected(FROM_LIST, TO_LIST);
}

void OvQListDefnBox::removeButtonClicked()
{
  moveSelected(TO_LIST, FROM_LIST);
}

void OvQListDefnBox::fromSelectionChanged()
{
  myAddButton->setEnabled(getSelectedCount(FROM_LIST) > 0);
}

void OvQListDefnBox::toSelectionChanged()
{
  myRemoveButton->setEnabled(getSelectedCount(TO_LIST) > 0);
}

OvQListBox *OvQListDefnBox::getList(int list)
{
  if (list == FROM_LIST)
    return myFromList;
  if (list == TO_LIST)
    return myToList;
  return nullptr;
}

int OvQListDefnBox::getSelectedCount(int list)
{
  OvQListBox *box = getList(list);
  if (box == nullptr)
    return 0;
  return box->selectedItems().count();
}

void OvQListDefnBox::moveSelected(int sourceList, int destinationList)
{
  OvQListBox *srcBox = getList(sourceList);
  OvQListBox *destBox = getList(destinationList);
  if (!OVQ_ASSERT(srcBox != NULL) || !OVQ_ASSERT(destBox != NULL))
    return;
  // Leaves only the newly moved items selected in the destination.
  destBox->clearSelection();
  // Without a kept order the items go to the end in their own order: each
  // one visited (last to first) goes before those moved already.
  const int appendRow = destBox->count();
  bool hasMoved = false;
  // Runs backwards because takeItem() shifts the rows below the one taken; the rows still to be
  // visited keep their numbers.
  for (int row = srcBox->count() - 1; row >= 0; --row)
  {
    QListWidgetItem *item = srcBox->item(row);
    if (!OVQ_ASSERT(item != NULL))
      continue;
    if (!item->isSelected())
      continue;
    // An item can be in one list at a time, so it leaves the source before it is inserted; between
    // the two calls no list owns it.
    srcBox->takeItem(row);
    // With two rows in the destination and A and B selected, B goes to row 2, then A goes to row 2
    // and pushes B to 3, so A still stands before B.
    int newRow = appendRow;
    if (myIsOrderKept)
    {
      QListWidgetItem *previous = findPreviousItem(destinationList, item);
      // No earlier neighbour in the destination means the item belongs at the top.
      newRow = previous != nullptr ? destBox->row(previous) + 1 : 0;
    }
    destBox->insertItem(newRow, item);
    item->setSelected(true);
    // Select adds to the selection, where the default could drop the items moved earlier in this
    // loop.
    destBox->setCurrentItem(item, QItemSelectionModel::Select);
    hasMoved = true;
    // This is the row at the time of the signal; an item moved later in the same loop can still
    // push it down.
    const int index = destBox->row(item);
    if (destinationList == TO_LIST)
    {
      myRemoveButton->setEnabled(true);
      myAddButton->setEnabled(false);
      emit itemAdded(index);
    }
    else
    {
      myAddButton->setEnabled(true);
      myRemoveButton->setEnabled(false);
      emit itemRemoved(index);
    }
  }
  // The current item is the last one moved, which is the topmost of those selected in the source.
  if (hasMoved && destBox->currentItem() != nullptr)
    destBox->scrollToItem(destBox->currentItem());
}

// Walks back from the item's place in myAllItems. With the order A, B, C, D and a destination
// holding A and D, moving C skips B and returns A, so C lands in row 1, between A and D.
QListWidgetItem *OvQListDefnBox::findPreviousItem(int list, QListWidgetItem *movedItem)
{
  OvQListBox *box = getList(list);
  if (!OVQ_ASSERT(box != NULL))
    return nullptr;
  // An item missing from the overall order gives null, and moveSelected() then puts it first.
  const int position = myAllItems.indexOf(movedItem);
  if (position < 0)
    return nullptr;
  // Compared by address only: an entry may stand for an item that a caller
  // deleted through the list itself.
  const QSet<QListWidgetItem *> shown = itemsOf(box);
  for (int before = position - 1; before >= 0; --before)
  {
    QListWidgetItem *item = myAllItems.at(before);
    if (!OVQ_ASSERT(item != NULL))
      continue;
    if (shown.contains(item))
      return item;
  }
  return nullptr;
}

void OvQListDefnBox::watchIconPath()
{
  // A second connection would run refreshPixmaps() twice for each change, so the flag lets just
  // one be made, however many icon items are inserted.
  if (myIsIconPathWatched)
    return;
  connect(OvQEnv::getIt(), &OvQEnv::iconPathChanged, this, &OvQListDefnBox::refreshPixmaps);
  myIsIconPathWatched = true;
}
