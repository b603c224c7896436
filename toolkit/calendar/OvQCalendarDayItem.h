#ifndef OVQCALENDARDAYITEM_H
#define OVQCALENDARDAYITEM_H

#include <QColor>
#include <QFrame>
#include <QPixmap>
#include <QPointer>
#include <QString>

class OvQCalendarDay;
class OvQHasSchedTime;
class QListWidgetItem;
class QPoint;

/// One schedule entry standing on a calendar day: a framed box whose top is
/// at the entry's start time and whose height is its duration (never less
/// than fifteen minutes), coloured by the entry's status, with the status
/// icon and the entry's title. The route, task and group items derive from
/// it; the plain item shows any other entry.
///
/// Only the day makes items (OvQCalendarDay::createItem); the day is the
/// Qt parent, keeps idle items in pools by itemKind() and reuses them, so an
/// item is never deleted before its day. An item follows its entry's
/// timeChanged(), durationChanged(int) and statusChanged(int); it holds the
/// entry by a guarded pointer, so that a destroyed entry reads as none (the
/// day then takes the item back into its pool).
///
/// An editable item is dragged up and down with the left button and
/// stretched at its bottom edge; on release it reports its new place with
/// itemMoved(x, y) or its new size with itemResized(width, height), in day
/// coordinates, and leaves turning them into times to the calendar's owner
/// (the day's timeAt()). The day then lays the items out again, which puts
/// the item back at its entry's time until the owner changes the entry.
///
/// Texts are drawn as plain text. GUI thread only.
class OvQCalendarDayItem : public QFrame
{
  Q_OBJECT

public:
  /// Item kinds, the keys of the day's pools.
  enum
  {
    KIND_PLAIN = 0,
    KIND_ROUTE = 1,
    KIND_GROUP = 2,
    KIND_TASK = 3
  };

  /// The day must have its view; without, the item only warns and stays
  /// unusable.
  explicit OvQCalendarDayItem(OvQCalendarDay *calendarDay, const char *name = nullptr);
  ~OvQCalendarDayItem() override;

  virtual int itemKind();
  /// A name for the entry; null for the plain item.
  virtual QString itemName();
  /// The entry shown; null while idle or once the entry is destroyed.
  virtual OvQHasSchedTime *schedInfo();
  /// Shows the entry (null: none; the item goes idle and hidden).
  virtual void setSchedInfo(OvQHasSchedTime *schedInfo);

public slots:
  virtual void setTitle(const QString &title);
  /// Shifts the item to the right; with update false it is not moved yet.
  virtual void setOffset(int offset, bool update = true);
  /// Places the item from its entry, or hides it without one.
  virtual void updatePos();
  /// Takes the status icon and colour of a status (0 to 8).
  virtual void updateStatus(int status);
  virtual void setEditable(bool editable);
  virtual void setSelectable(bool selectable);
  virtual void setSelected(bool selected);
  /// Dragging with rounding follows the view's fifteen-minute grid.
  virtual void setRounding(bool rounding);

public:
  /// Chooses the cursor for a position in the item, for an editable item:
  /// move above the resize zone, resize in it.
  virtual void updateCursor(const QPoint &pos, int height);
  /// Gives the item the background of a state (0 unfinished, 1 finished)
  /// and returns it.
  virtual QColor applyStatusColor(int stateIndex);

  bool isEditable() const { return myIsEditable; }
  bool isSelectable() const { return myIsSelectable; }
  bool isSelected() const { return myIsSelected; }
  bool isRounding() const { return myIsRounding; }
  int offset() const { return myOffset; }
  QString title() const { return myTitle; }
  /// The state colour last chosen; invalid before the first status.
  QColor statusColor() const { return myColor; }
  /// The status icon; null for a status without one.
  QPixmap statusPixmap() const { return myStatusPixmap; }
  /// Whether the pointer is over the item.
  bool isMouseOver() const { return myIsMouseOver; }
  /// Whether the left button holds the item in a drag.
  bool isPressed() const { return myIsPressed; }

  /// The class-wide pictures: the status icon of a status (null outside 0
  /// to 8 and for 0 and 1), the up arrow and the fixed-duration mark.
  static QPixmap statusPixmapOf(int status);
  static QPixmap upArrowPixmap();
  static QPixmap fixedDurationPixmap();
  /// The background of a state index (0 unfinished, 1 finished) of the
  /// plain and route items, the group items and the task items.
  static QColor plainColor(int stateIndex);
  static QColor groupColor(int stateIndex);
  static QColor taskColor(int stateIndex);

signals:
  void itemSelectionChanged(bool selected);
  /// The new place in day coordinates.
  void itemMoved(int x, int y);
  void itemResized(int width, int height);
  void itemDoubleClicked();
  /// Group items only: a context menu was asked for over a route row (null
  /// for none) at a global position.
  void groupContextMenuRequested(QListWidgetItem *item, const QPoint &globalPos);

protected:
  void mousePressEvent(QMouseEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;
  void mouseDoubleClickEvent(QMouseEvent *event) override;
  void mouseMoveEvent(QMouseEvent *event) override;
  void enterEvent(QEnterEvent *event) override;
  void leaveEvent(QEvent *event) override;
  void paintEvent(QPaintEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;

  /// Whether the item has a day with a view; warns when not.
  bool checkDayAndView();
  /// Sets the background colour of the item.
  void setBackground(const QColor &color);
  /// Space between the frame and the contents: the item keeps none.
  int frameMargin() const { return 0; }

  OvQHasSchedTime *mySchedInfo;
  OvQCalendarDay *myCalendarDay;
  QColor myColor;
  QPixmap myStatusPixmap;
  QString myTitle;
  int myFontAscent;
  int myPressX;
  int myPressY;
  int myPressHeight;
  int myHandleSize;
  int myOffset;
  bool myIsEditable;
  bool myIsSelectable;
  bool myIsSelected;
  bool myIsMouseOver;
  bool myIsPressed;
  bool myIsInResizeZone;
  bool myIsMoved;
  bool myIsResized;
  bool myIsRounding;
  bool myIsFixedDuration;

private:
  /// The entry as an object, to know when it is gone.
  QPointer<QObject> mySchedObject;
};

#endif // OVQCALENDARDAYITEM_H
