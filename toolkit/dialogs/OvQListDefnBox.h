#ifndef OVQLISTDEFNBOX_H
#define OVQLISTDEFNBOX_H

#include <QList>
#include <QString>
#include <QWidget>

class OvQLabel;
class OvQListBox;
class OvQPushButton;
class QListWidget;
class QListWidgetItem;
class QPixmap;

/// A two-list picker: items move between the list of available entries (the
/// from list, index 0, on the left) and the list of chosen ones (the to list,
/// index 1, on the right) with "&Add ->" and "<- &Remove", which are enabled
/// while their source list has a selection.
///
/// With the order kept, every item inserted belongs to one overall order
/// (that of insertion), and an item moved over lands right after the nearest
/// item before it in that order that stands in the destination, so that it
/// always returns to its place among its neighbours:
///   OvQListDefnBox box(tr("Available:"), tr("Current:"), parent, "defnBox", {}, true);
///   box.insertItem(0, QStringLiteral("Stop"), -1); // a text item at the end of the from list
///   box.insertItem(1, QStringLiteral("go.png"), QStringLiteral("actions/"), QStringLiteral("Go"), -1);
/// Items given by icon file name and folder load their pixmap again when the
/// application's icon folder changes. itemAdded() and itemRemoved() report
/// each item moved, with the index it got in its new list.
///
/// The box takes the items inserted; they belong to the list that shows
/// them. GUI thread only.
class OvQListDefnBox : public QWidget
{
  Q_OBJECT

public:
  static constexpr int FROM_LIST = 0;
  static constexpr int TO_LIST = 1;

  OvQListDefnBox(const QString &fromTitle, const QString &toTitle, QWidget *parent = nullptr,
                 const char *name = nullptr, Qt::WindowFlags flags = Qt::WindowFlags(),
                 bool isOrderKept = false);
  ~OvQListDefnBox() override;

  /// Inserts the item at the index of the list (-1: at the end; with the
  /// order kept always at the end). A null item, or a list index that names
  /// no list, is refused with an assertion line; a refused item is deleted.
  virtual void insertItem(int list, QListWidgetItem *item, int index = -1);
  virtual void insertItem(int list, const QString &text, int index = -1);
  virtual void insertItem(int list, const QPixmap &pixmap, int index = -1);
  virtual void insertItem(int list, const QPixmap &pixmap, const QString &text, int index = -1);
  /// An icon of the icon folder's sub-folder, reloaded when the icon folder
  /// changes.
  virtual void insertItem(int list, const QString &fileName, const QString &relPathName, int index);
  virtual void insertItem(int list, const QString &fileName, const QString &relPathName, const QString &text,
                          int index);
  /// 0 for a list index that names no list.
  virtual int count(int list);
  /// Null for an index outside the list or a list index that names no list.
  virtual QListWidgetItem *item(int list, int index);
  /// Empties both lists and disables both buttons.
  virtual void clear();

  virtual OvQLabel *getFromLabel();
  virtual OvQListBox *getFromList();
  virtual OvQLabel *getToLabel();
  virtual OvQListBox *getToList();
  virtual OvQPushButton *getAddButton();
  virtual OvQPushButton *getRemoveButton();

  bool isOrderKept() const { return myIsOrderKept; }

public slots:
  /// Loads every icon item's pixmap again, in place.
  virtual void refreshPixmaps();
  virtual void addButtonClicked();
  virtual void removeButtonClicked();
  virtual void fromSelectionChanged();
  virtual void toSelectionChanged();

public:
  /// The from list for 0, the to list for 1, null otherwise.
  virtual OvQListBox *getList(int list);
  virtual int getSelectedCount(int list);
  /// Moves the selected items of one list into the other, where they end up
  /// selected.
  virtual void moveSelected(int sourceList, int destinationList);
  /// The nearest item before this one in the overall order that stands in
  /// the list; null when there is none (or the order is not kept).
  virtual QListWidgetItem *findPreviousItem(int list, QListWidgetItem *item);
  /// Follows the icon folder from the first call on.
  virtual void watchIconPath();

signals:
  void itemAdded(int index);
  void itemRemoved(int index);

protected:
  bool myIsOrderKept;
  /// Every item inserted, in insertion order, while the order is kept; not
  /// owned (the lists own the items). Only compared, never dereferenced.
  QList<QListWidgetItem *> myAllItems;
  QString myFromTitle;
  OvQLabel *myFromLabel;  // child of the box
  OvQListBox *myFromList; // child of the box
  QString myToTitle;
  OvQLabel *myToLabel;         // child of the box
  OvQListBox *myToList;        // child of the box
  OvQPushButton *myAddButton;  // child of the box
  OvQPushButton *myRemoveButton; // child of the box
  bool myIsIconPathWatched;
};

#endif // OVQLISTDEFNBOX_H
