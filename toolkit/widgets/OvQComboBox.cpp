/*
 * Keeps a map from row index to the file name, folder and text of each icon item, so that the
 * icons can be loaded again later. Both insertPixmapItem() overloads go through
 * doInsertPixmapItem(), which adds the row and then writes its record. The model's row signals
 * shift or drop records to match the rows, and refreshPixmaps() walks the records to renew icon
 * and text.
 */
#include "OvQComboBox.h"

#include "OvQEnv.h"

#include <QAbstractItemModel>
#include <QIcon>

OvQComboBox::OvQComboBox(QWidget *parent, const char *name)
  : OvQComboBox(false, parent, name)
{
}

OvQComboBox::OvQComboBox(bool isReadWrite, QWidget *parent, const char *name)
  : QComboBox(parent), myPixmapItems(std::make_unique<OvQComboBoxPixmapItems>())
{
  setObjectName(QString::fromLatin1(name));
  setEditable(isReadWrite);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  connectModel();
}

OvQComboBox::~OvQComboBox() = default;

void OvQComboBox::connectModel()
{
  // The records follow the rows of the model, whoever changes them.
  QAbstractItemModel *itemModel = model();
  connect(itemModel, &QAbstractItemModel::rowsInserted, this,
          [this](const QModelIndex &parent, int first, int last) {
            // Only top-level rows are items of the box; rows added below another row shift no item
            // index.
            if (!parent.isValid())
              handleRowsInserted(first, last);
          });
  connect(itemModel, &QAbstractItemModel::rowsRemoved, this,
          [this](const QModelIndex &parent, int first, int last) {
            if (!parent.isValid())
              handleRowsRemoved(first, last);
          });
  connect(itemModel, &QAbstractItemModel::modelReset, this,
          [this] { myPixmapItems->myItems.clear(); });
}

void OvQComboBox::handleRowsInserted(int first, int last)
{
  // Both ends are inclusive: inserting rows 1 to 2 gives a count of 2, so record 1 moves to 3
  // while record 0 stays. Map keys cannot be changed in place, hence the second map.
  const int count = last - first + 1;
  std::map<int, OvQComboBoxPixmapItem> moved;
  for (auto &entry : myPixmapItems->myItems)
    moved.emplace(entry.first >= first ? entry.first + count : entry.first,
                  std::move(entry.second));
  myPixmapItems->myItems.swap(moved);
}

void OvQComboBox::handleRowsRemoved(int first, int last)
{
  const int count = last - first + 1;
  std::map<int, OvQComboBoxPixmapItem> kept;
  for (auto &entry : myPixmapItems->myItems)
  {
    // Removing rows 1 to 2 keeps record 0, drops records 1 and 2, and moves record 3 to 1.
    if (entry.first < first)
      kept.emplace(entry.first, std::move(entry.second));
    else if (entry.first > last)
      kept.emplace(entry.first - count, std::move(entry.second));
  }
  myPixmapItems->myItems.swap(kept);
}

void OvQComboBox::insertPixmapItem(const QString &fileName, const QString &relPathName)
{
  doInsertPixmapItem(fileName, relPathName, false, QString());
}

void OvQComboBox::insertPixmapItem(const QString &fileName, const QString &relPathName,
                                   const QString &text)
{
  doInsertPixmapItem(fileName, relPathName, true, text);
}

void OvQComboBox::doInsertPixmapItem(const QString &fileName, const QString &relPathName,
                                     bool isWithText, const QString &text)
{
  QObject *receiver = nullptr;
  QString slot;
  // Only the first call passes a receiver and slot; repeating them could connect refreshPixmaps()
  // more than once.
  if (!myPixmapItems->myIsRefreshConnected)
  {
    receiver = this;
    slot = QString::fromLatin1(SLOT(refreshPixmaps()));
    myPixmapItems->myIsRefreshConnected = true;
  }
  const QPixmap pixmap = OvQEnv::getIt()->getPixmap(fileName, relPathName, receiver, slot);
  const int index = count();
  // The row must be added before its record is written: addItem() runs handleRowsInserted(), which
  // would push a record already stored at this index one place up.
  addItem(QIcon(pixmap), isWithText ? text : QString());
  // The new item's record replaces any left at its index.
  OvQComboBoxPixmapItem &item = myPixmapItems->myItems[index];
  item.myFileName = fileName;
  item.myRelPathName = relPathName;
  item.myIsWithText = isWithText;
  item.myText = text;
}

void OvQComboBox::refreshPixmaps()
{
  OvQEnv *env = OvQEnv::getIt();
  for (const auto &entry : myPixmapItems->myItems)
  {
    const int index = entry.first;
    if (index < 0 || index >= count())
      continue;
    const OvQComboBoxPixmapItem &item = entry.second;
    // Changing the icon or text of a row emits no row signals, so the map stays unchanged during
    // this loop.
    setItemIcon(index, QIcon(env->getPixmap(item.myFileName, item.myRelPathName)));
    setItemText(index, item.myIsWithText ? item.myText : QString());
  }
}
