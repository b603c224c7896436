#ifndef OVQLISTBOX_H
#define OVQLISTBOX_H

#include <QListWidget>
#include <QString>

class QPainter;
class QRect;

/// The toolkit's list box: items whose height carries a program-wide margin
/// and that may end with separator lines (both chosen once at program start),
/// pixmap items given by icon file name and folder that are loaded again when
/// the icon folder changes, and page-wise scrolling for on-screen buttons.
///
/// Items inserted or changed by name are OvQListBoxRefreshablePixmap; the
/// first of them connects the environment's iconPathChanged() to
/// refreshPixmaps() for the rest of the list box's life. highlighted(int) and
/// highlighted(QListWidgetItem*) follow the current item. GUI thread only.
class OvQListBox : public QListWidget
{
  Q_OBJECT

public:
  explicit OvQListBox(QWidget *parent = nullptr, const char *name = nullptr,
                      Qt::WindowFlags flags = Qt::WindowFlags());

  /// Extra pixels above and below every toolkit item; a negative margin is
  /// refused with the assertion line "margin >= 0".
  static void setItemMargin(int margin);
  static int getItemMargin();
  /// A line in the shadow colour at the bottom of every toolkit item.
  static void setSeparatorLines(bool isSeparatorLines);
  static bool getSeparatorLines();
  /// Draws the separator line of an item, when separator lines are on.
  static void paintSeparatorLine(QPainter *painter, const QRect &rect,
                                 const QListWidget *listBox);

  /// Inserts a pixmap item loaded by name at the index (a negative index,
  /// or one past the end, appends).
  virtual void insertItem(const QString &fileName, const QString &relPathName, int index);
  virtual void insertItem(const QString &fileName, const QString &relPathName,
                          const QString &text, int index);
  /// Replaces the item at the index by a pixmap item loaded by name and
  /// makes it current; an index outside the list changes nothing.
  virtual void changeItem(const QString &fileName, const QString &relPathName, int index);
  virtual void changeItem(const QString &fileName, const QString &relPathName,
                          const QString &text, int index);
  /// Repaints the item.
  virtual void updateItem(QListWidgetItem *item);
  virtual void connectIconPathChanged();

  /// The first item shown at least partly; -1 when empty.
  int topItem() const;
  /// Scrolls so that the item is shown first, as far as the list allows.
  void setTopItem(int index);
  /// Items shown at least partly, from the top item on.
  int numItemsVisible() const;

  using QListWidget::insertItem;

public slots:
  void pageDown();
  void pageUp();
  virtual void refreshPixmaps();
  /// Emits both highlighted signals for the current item again.
  virtual void refreshHighlighted();

signals:
  void highlighted(int index);
  void highlighted(QListWidgetItem *item);

protected:
  bool myIsRefreshConnected;
};

#endif // OVQLISTBOX_H
