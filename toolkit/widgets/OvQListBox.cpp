/*
 * Runs a list widget whose icon items can be rebuilt from the names they were loaded by. Inserting
 * or changing an item by name first connects to the environment's icon path signal, then loads the
 * pixmap and wraps it in an item that keeps the names; refreshPixmaps() later reads those names
 * back and replaces each such item. The item margin and separator switch are shared by all list
 * boxes and read when items are measured or painted. Paging builds on topItem() and
 * numItemsVisible(), which work from the present layout.
 */
#include "OvQListBox.h"

#include "OvQAssert.h"
#include "OvQEnv.h"
#include "OvQListBoxItemDelegate.h"
#include "OvQListBoxRefreshablePixmap.h"

#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <atomic>

namespace {

// Set once at program start, before any list box is shown.
std::atomic<int> theItemMargin{0};
std::atomic<bool> theIsSeparatorLines{false};

} // namespace

OvQListBox::OvQListBox(QWidget *parent, const char *name, Qt::WindowFlags flags)
  : QListWidget(parent), myIsRefreshConnected(false)
{
  setObjectName(QString::fromLatin1(name));
  if (flags != Qt::WindowFlags())
    setWindowFlags(flags);
  // The view does not take ownership of a delegate; the list box is passed as its parent so that
  // both go together.
  setItemDelegate(new OvQListBoxItemDelegate(this));
  setUniformItemSizes(false);
  connect(this, &QListWidget::currentRowChanged, this,
          qOverload<int>(&OvQListBox::highlighted));
  // When nothing is current any more, the two signals carry -1 and null, so receivers must expect
  // both.
  connect(this, &QListWidget::currentItemChanged, this,
          [this](QListWidgetItem *current) { emit highlighted(current); });
}

void OvQListBox::setItemMargin(int margin)
{
  if (!OVQ_ASSERT(margin >= 0))
    return;
  theItemMargin = margin;
}

int OvQListBox::getItemMargin() { return theItemMargin; }

void OvQListBox::setSeparatorLines(bool isSeparatorLines)
{
  theIsSeparatorLines = isSeparatorLines;
}

bool OvQListBox::getSeparatorLines() { return theIsSeparatorLines; }

void OvQListBox::paintSeparatorLine(QPainter *painter, const QRect &rect,
                                    const QListWidget *listBox)
{
  if (!theIsSeparatorLines)
    return;
  const QPen oldPen = painter->pen();
  QPen pen = oldPen;
  pen.setColor(listBox->palette().color(QPalette::Shadow));
  pen.setWidth(1);
  painter->setPen(pen);
  // The line lies on the last pixel row inside the item: top 20 and height 18 give y = 37. It runs
  // for the list box's width, not the rectangle's.
  const int y = rect.top() + rect.height() - 1;
  painter->drawLine(rect.left(), y, rect.left() + listBox->width(), y);
  painter->setPen(oldPen);
}

void OvQListBox::connectIconPathChanged()
{
  // A second connection would make every icon path change rebuild the items twice.
  if (myIsRefreshConnected)
    return;
  connect(OvQEnv::getIt(), &OvQEnv::iconPathChanged, this, &OvQListBox::refreshPixmaps);
  myIsRefreshConnected = true;
}

void OvQListBox::insertItem(const QString &fileName, const QString &relPathName, int index)
{
  connectIconPathChanged();
  const QPixmap pixmap = OvQEnv::getIt()->getPixmap(fileName, relPathName);
  auto *item = new OvQListBoxRefreshablePixmap(pixmap, fileName, relPathName);
  // With 3 items, an index of -1 or 7 becomes 3, which appends; 3 itself appends too.
  QListWidget::insertItem(index < 0 || index > count() ? count() : index, item);
}

void OvQListBox::insertItem(const QString &fileName, const QString &relPathName,
                            const QString &text, int index)
{
  connectIconPathChanged();
  const QPixmap pixmap = OvQEnv::getIt()->getPixmap(fileName, relPathName);
  auto *item = new OvQListBoxRefreshablePixmap(pixmap, fileName, relPathName, text);
  QListWidget::insertItem(index < 0 || index > count() ? count() : index, item);
}

void OvQListBox::changeItem(const QString &fileName, const QString &relPathName, int index)
{
  if (index < 0 || index >= count())
    return;
  connectIconPathChanged();
  const QPixmap pixmap = OvQEnv::getIt()->getPixmap(fileName, relPathName);
  // takeItem() only detaches the item and hands it over, so it is deleted here. Inserting at the
  // same index leaves the other rows and the count as they were, which the loop in
  // refreshPixmaps() relies on.
  delete takeItem(index);
  QListWidget::insertItem(index, new OvQListBoxRefreshablePixmap(pixmap, fileName, relPathName));
  setCurrentRow(index);
}

void OvQListBox::changeItem(const QString &fileName, const QString &relPathName,
                            const QString &text, int index)
{
  if (index < 0 || index >= count())
    return;
  connectIconPathChanged();
  const QPixmap pixmap = OvQEnv::getIt()->getPixmap(fileName, relPathName);
  delete takeItem(index);
  QListWidget::insertItem(index,
                          new OvQListBoxRefreshablePixmap(pixmap, fileName, relPathName, text));
  setCurrentRow(index);
}

void OvQListBox::updateItem(QListWidgetItem *item)
{
  if (item != nullptr)
    viewport()->update(visualItemRect(item));
}

int OvQListBox::topItem() const
{
  if (count() == 0)
    return -1;
  const QModelIndex index = indexAt(QPoint(1, 1));
  // No item under the probed point, though the list has some, counts as row 0.
  return index.isValid() ? index.row() : 0;
}

void OvQListBox::setTopItem(int index)
{
  if (index < 0 || index >= count())
    return;
  scrollToItem(item(index), QAbstractItemView::PositionAtTop);
}

int OvQListBox::numItemsVisible() const
{
  const int top = topItem();
  if (top < 0)
    return 0;
  const int viewportHeight = viewport()->height();
  int visible = 0;
  for (int row = top; row < count(); ++row)
  {
    // A row counts as long as its top edge is inside the viewport: with 30 pixel rows from 0 and a
    // height of 100, the tops 0, 30, 60 and 90 give 4, the last one cut off.
    if (visualItemRect(item(row)).top() >= viewportHeight)
      break;
    ++visible;
  }
  return visible;
}

void OvQListBox::pageDown()
{
  // The last row shown, perhaps only partly, becomes the first: top 4 with 6 visible gives 9. An
  // empty list gives -2, which setTopItem() ignores.
  const int newTop = std::min(topItem() + numItemsVisible() - 1, count() - 1);
  setTopItem(newTop);
}

void OvQListBox::pageUp()
{
  // The mirror step: top 9 with 6 visible gives 4, so the old first row ends up last. Near the
  // start the result stops at 0.
  const int newTop = std::max(topItem() - numItemsVisible() + 1, 0);
  setTopItem(newTop);
}

void OvQListBox::refreshPixmaps()
{
  // Every replacement makes its own row current and so emits highlighted signals on the way; the
  // row remembered here is put back at the end, and -1 leaves none current.
  const int current = currentRow();
  for (int index = 0; index < count(); ++index)
  {
    auto *refreshable = dynamic_cast<OvQListBoxRefreshablePixmap *>(item(index));
    if (refreshable == nullptr)
      continue;
    // Copies: the change deletes the item.
    const QString fileName = refreshable->getFileName();
    const QString relPathName = refreshable->getRelPathName();
    const QString text = refreshable->text();
    changeItem(fileName, relPathName, text, index);
  }
  setCurrentRow(current);
}

void OvQListBox::refreshHighlighted()
{
  emit highlighted(currentRow());
  emit highlighted(currentItem());
}
