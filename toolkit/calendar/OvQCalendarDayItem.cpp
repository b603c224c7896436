/*
 * Draws one schedule entry as a box on a day and lets the user drag or stretch it. setSchedInfo()
 * connects the entry's signals to updatePos(), which derives the geometry from start time and
 * duration, and to updateStatus(), which picks icon and colour. The mouse handlers share the
 * pressed, moved and resized flags: a press starts a drag, moves change only the widget, and the
 * release reports the result before the day lays its items out again. The entry itself is not
 * written here, so the widget's geometry during a drag is provisional.
 */
#include "OvQCalendarDayItem.h"

#include "OvQAssert.h"
#include "OvQCalendarDay.h"
#include "OvQCalendarDayView.h"
#include "OvQEnv.h"
#include "OvQHasSchedTime.h"

#include <QEnterEvent>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QPolygon>
#include <QResizeEvent>

#include <algorithm>
#include <array>

namespace
{

const char *const ICON_FOLDER = "corvan/";

/// The pictures and colours every item shares, made by the first item and
/// kept for the life of the program.
struct ItemClassData
{
  ItemClassData()
  {
    // Indexed by status number, so the leading nulls keep the names aligned. A status without a
    // file keeps a null pixmap, for which paintEvent() draws no icon and starts the title at x 4.
    static const char *const statusFiles[OvQHasSchedTime::STATUS_COUNT] = {
        nullptr,
        nullptr,
        "sched_overdue.png",
        "sched_in_progress.png",
        "sched_interrupted.png",
        "sched_completed.png",
        "sched_cancelled.png",
        "sched_failed.png",
        "sched_completed_with_errors.png"};
    OvQEnv *env = OvQEnv::getIt();
    const QString folder = QString::fromLatin1(ICON_FOLDER);
    for (int status = 0; status < OvQHasSchedTime::STATUS_COUNT; ++status)
    {
      if (statusFiles[status] != nullptr)
        statusPixmaps[status] = env->getPixmap(QString::fromLatin1(statusFiles[status]), folder);
    }
    upArrow = env->getPixmap(QStringLiteral("sched_up_arrow.png"), folder);
    fixedDuration = env->getPixmap(QStringLiteral("sched_fixed_duration.png"), folder);
  }

  std::array<QPixmap, OvQHasSchedTime::STATUS_COUNT> statusPixmaps;
  QPixmap upArrow;
  QPixmap fixedDuration;
};

// Reachable for the whole run, never deleted: pixmaps must not outlive the
// application object's painting system in a static destructor.
ItemClassData *classData()
{
  // Made at the first call and not during static initialisation, because a QPixmap needs the GUI
  // application to exist.
  static ItemClassData *data = new ItemClassData();
  return data;
}

bool isFinished(int status)
{
  // Relies on the order of the status values: everything from STATUS_COMPLETED up to the count is
  // a final state. A new unfinished status must be numbered below it.
  return status >= OvQHasSchedTime::STATUS_COMPLETED && status < OvQHasSchedTime::STATUS_COUNT;
}

int stateIndexOf(int status)
{
  return isFinished(status) ? 1 : 0;
}

const QColor FINISHED_COLOR(236, 233, 216);
const QColor SELECTED_OUTLINE(255, 0, 255);
const QColor MOUSE_OVER_OUTLINE(0, 0, 128);

} // namespace

QPixmap OvQCalendarDayItem::statusPixmapOf(int status)
{
  // The array access below is unchecked, so the range must be tested first.
  if (status < 0 || status >= OvQHasSchedTime::STATUS_COUNT)
    return QPixmap();
  return classData()->statusPixmaps[static_cast<size_t>(status)];
}

QPixmap OvQCalendarDayItem::upArrowPixmap()
{
  return classData()->upArrow;
}

QPixmap OvQCalendarDayItem::fixedDurationPixmap()
{
  return classData()->fixedDuration;
}

QColor OvQCalendarDayItem::plainColor(int stateIndex)
{
  return stateIndex == 0 ? QColor(255, 255, 144) : FINISHED_COLOR;
}

QColor OvQCalendarDayItem::groupColor(int stateIndex)
{
  // The darker shade divides the brightness by 1.5, about 236 to 157 here, which keeps a finished
  // group distinct from finished items of the other kinds.
  return stateIndex == 0 ? QColor(0, 128, 128) : FINISHED_COLOR.darker(150);
}

QColor OvQCalendarDayItem::taskColor(int stateIndex)
{
  return stateIndex == 0 ? QColor(138, 232, 231) : FINISHED_COLOR;
}

OvQCalendarDayItem::OvQCalendarDayItem(OvQCalendarDay *calendarDay, const char *name)
    : QFrame(calendarDay),
      mySchedInfo(nullptr),
      myCalendarDay(calendarDay),
      myFontAscent(0),
      myPressX(0),
      myPressY(0),
      myPressHeight(0),
      myHandleSize(5),
      myOffset(0),
      myIsEditable(false),
      myIsSelectable(true),
      myIsSelected(false),
      myIsMouseOver(false),
      myIsPressed(false),
      myIsInResizeZone(false),
      myIsMoved(false),
      myIsResized(false),
      myIsRounding(false),
      myIsFixedDuration(false)
{
  setObjectName(QString::fromLatin1(name));
  classData();
  myFontAscent = QFontMetrics(font()).ascent();
  setFrameStyle(QFrame::Box | QFrame::Raised);
  setLineWidth(1);
  // Without this the Window colour that setBackground() puts in the palette would not be painted.
  setAutoFillBackground(true);
  if (!checkDayAndView())
    return;
  setFocusPolicy(Qt::ClickFocus);
  setMouseTracking(myIsEditable);
  // Qt holds resize() to this minimum, so an entry shorter than fifteen minutes still gets a box
  // of that height. It is computed once, from the hour height at construction.
  setMinimumHeight(OvQCalendarDay::minutesToPixels(15, myCalendarDay->hourHeight()));
}

OvQCalendarDayItem::~OvQCalendarDayItem() = default;

bool OvQCalendarDayItem::checkDayAndView()
{
  return OVQ_ASSERT((myCalendarDay != NULL) && (myCalendarDay->calendarDayView() != NULL));
}

int OvQCalendarDayItem::itemKind()
{
  return KIND_PLAIN;
}

QString OvQCalendarDayItem::itemName()
{
  return QString();
}

OvQHasSchedTime *OvQCalendarDayItem::schedInfo()
{
  // An entry that is gone reads as none.
  return mySchedObject.isNull() ? nullptr : mySchedInfo;
}

void OvQCalendarDayItem::setSchedInfo(OvQHasSchedTime *schedInfo)
{
  // An entry that is gone is no longer current, even when a new one took
  // its address.
  if (schedInfo == mySchedInfo && (schedInfo == nullptr || !mySchedObject.isNull()))
    return;
  // Drops every connection from the old entry to this item, those made by derived classes
  // included; otherwise a reused item would still follow it.
  if (!mySchedObject.isNull())
    disconnect(mySchedObject.data(), nullptr, this, nullptr);

  myIsFixedDuration = false;
  mySchedInfo = schedInfo;
  mySchedObject = dynamic_cast<QObject *>(schedInfo);
  if (schedInfo != nullptr && mySchedObject.isNull())
  {
    // Entries are data subjects; without an object nothing could tell the
    // item when the entry goes, so it is not shown.
    qWarning("OvQCalendarDayItem::setSchedInfo() entry without an object ignored");
    mySchedInfo = nullptr;
  }
  if (mySchedInfo != nullptr)
  {
    myIsFixedDuration = mySchedInfo->isFixedDuration();
    QObject *object = mySchedObject.data();
    connect(object, SIGNAL(timeChanged()), this, SLOT(updatePos()));
    connect(object, SIGNAL(durationChanged(int)), this, SLOT(updatePos()));
    connect(object, SIGNAL(statusChanged(int)), this, SLOT(updateStatus(int)));
    // The status signal reports only later changes, so the current status is taken here, before
    // updatePos() shows the item.
    updateStatus(mySchedInfo->status());
  }
  updatePos();
}

void OvQCalendarDayItem::setTitle(const QString &title)
{
  myTitle = title;
  update();
}

void OvQCalendarDayItem::setOffset(int offset, bool update)
{
  if (offset == myOffset)
    return;
  // With update false the new offset takes effect at the next updatePos(), which the caller has to
  // bring about.
  myOffset = offset;
  if (update)
    updatePos();
}

void OvQCalendarDayItem::updatePos()
{
  OvQHasSchedTime *entry = schedInfo();
  if (entry == nullptr)
  {
    hide();
    resize(0, 0);
    move(0, 0);
    return;
  }
  if (!checkDayAndView())
    return;

  const int available = myCalendarDay->width() - myCalendarDay->itemColumnX();
  const int itemHeight = OvQCalendarDay::minutesToPixels(entry->duration(), myCalendarDay->hourHeight());
  // The width makes the right edge meet the day's. With a day 200 wide, the column at 50 and an
  // offset of 10, the item is 139 wide at x 61; an offset of 130 would leave 19, so it becomes 25
  // wide at x 175.
  int itemWidth = available - myOffset - 1;
  int x = myCalendarDay->itemColumnX() + myOffset + 1;
  if (itemWidth <= 25)
  {
    // A narrow item keeps to the day's right edge.
    itemWidth = 25;
    x = myCalendarDay->width() - 25;
  }
  const int y = myCalendarDay->yAt(entry->startTime());
  resize(itemWidth, itemHeight);
  move(x, y);
  if (!isVisible())
    show();
}

void OvQCalendarDayItem::updateStatus(int status)
{
  if (!OVQ_ASSERT((status >= 0) && (status < OvQHasSchedTime::STATUS_COUNT)))
    return;
  myStatusPixmap = statusPixmapOf(status);
  // The virtual call lets a derived item use its own colours. The result is kept because
  // enterEvent() and leaveEvent() compute the background from it.
  myColor = applyStatusColor(stateIndexOf(status));
  update();
}

void OvQCalendarDayItem::setEditable(bool editable)
{
  if (editable == myIsEditable)
    return;
  myIsEditable = editable;
  // Without tracking, moves arrive only while a button is held, and the cursor could not change as
  // the pointer passes over the item.
  setMouseTracking(editable);
}

void OvQCalendarDayItem::setSelectable(bool selectable)
{
  myIsSelectable = selectable;
}

void OvQCalendarDayItem::setSelected(bool selected)
{
  if (selected == myIsSelected)
  {
    if (selected)
      raise();
    return;
  }
  // Only selecting is refused; an item made unselectable while selected can still be deselected.
  if (!myIsSelectable && selected)
    return;
  // Set before the signal, so that slots asking isSelected() see the new state.
  myIsSelected = selected;
  emit itemSelectionChanged(selected);
  if (selected)
    raise();
  else
    setCursor(Qt::ArrowCursor);
  update();
}

void OvQCalendarDayItem::setRounding(bool rounding)
{
  myIsRounding = rounding;
}

void OvQCalendarDayItem::updateCursor(const QPoint &pos, int height)
{
  if (!myIsEditable)
    return;
  // With a height of 40 and a handle of 5, y 0 to 33 moves the item and 34 to 40 resizes it. The
  // zone flag set here decides which kind of drag mouseMoveEvent() performs.
  if (pos.y() >= 0 && pos.y() < height - myHandleSize - 1)
  {
    setCursor(Qt::SizeAllCursor);
    myIsInResizeZone = false;
  }
  else if (pos.y() > height)
  {
    setCursor(Qt::ArrowCursor);
  }
  else
  {
    setCursor(Qt::SizeVerCursor);
    myIsInResizeZone = true;
  }
}

QColor OvQCalendarDayItem::applyStatusColor(int stateIndex)
{
  const QColor color = plainColor(stateIndex);
  setBackground(color);
  return color;
}

void OvQCalendarDayItem::setBackground(const QColor &color)
{
  QPalette itemPalette = palette();
  itemPalette.setColor(QPalette::Window, color);
  setPalette(itemPalette);
}

// --- Mouse ---

void OvQCalendarDayItem::mousePressEvent(QMouseEvent *event)
{
  if (event->button() == Qt::LeftButton && myIsEditable)
  {
    myIsPressed = true;
    // A drag starts afresh: what an abandoned one did is not reported.
    myIsMoved = false;
    myIsResized = false;
    // Both are in item coordinates. The press point and height stay fixed for the whole drag, and
    // mouseMoveEvent() measures from them.
    myPressX = event->position().toPoint().x();
    myPressY = event->position().toPoint().y();
    myPressHeight = height();
    updateCursor(QPoint(myPressX, myPressY), myPressHeight);
  }
  // Any button selects, on a read-only item too; only the drag above needs the left button and an
  // editable item.
  setSelected(true);
  event->accept();
}

void OvQCalendarDayItem::mouseMoveEvent(QMouseEvent *event)
{
  const QPoint pos = event->position().toPoint();
  if (myIsPressed && myIsInResizeZone)
  {
    // Measured from the height at the press, so that steps do not add up: pressed at y 37 in an
    // item 40 high, a pointer at y 57 gives 60.
    int newHeight = std::max(myPressHeight + (pos.y() - myPressY), minimumHeight());
    OvQCalendarDayView *view = myCalendarDay != nullptr ? myCalendarDay->calendarDayView() : nullptr;
    if (myIsRounding && view != nullptr)
      newHeight = view->snapY(newHeight);
    if (newHeight != height())
    {
      resize(width(), newHeight);
      myIsResized = true;
    }
  }
  else if (myIsPressed)
  {
    // The item moves under the pointer, so the position is taken in the day's coordinates. An item
    // at y 100 pressed at 8 with the pointer now at 28 gives 128 - 8 = 120.
    int pointerY = mapToParent(pos).y();
    int pressY = myPressY;
    OvQCalendarDayView *view = myCalendarDay != nullptr ? myCalendarDay->calendarDayView() : nullptr;
    if (myIsRounding && view != nullptr)
    {
      pointerY = view->snapY(pointerY);
      pressY = view->snapY(pressY);
    }
    const int newY = pointerY - pressY;
    if (newY != y())
    {
      move(x(), newY);
      myIsMoved = true;
    }
  }
  else if (myIsSelected)
  {
    updateCursor(pos, height());
  }
}

void OvQCalendarDayItem::mouseReleaseEvent(QMouseEvent *event)
{
  if (myIsPressed)
  {
    // The signal goes out before the layout, so a directly connected owner can change the entry
    // first and the item is then placed by its new times. A press without movement reports
    // nothing.
    if (myIsMoved)
      emit itemMoved(x(), y());
    else if (myIsResized)
      emit itemResized(width(), height());
    if ((myIsMoved || myIsResized) && myCalendarDay != nullptr)
      myCalendarDay->layoutItems();
    myIsPressed = false;
    myIsMoved = false;
    myIsResized = false;
  }
  QFrame::mouseReleaseEvent(event);
}

void OvQCalendarDayItem::mouseDoubleClickEvent(QMouseEvent *event)
{
  mousePressEvent(event);
  // Qt sends another release after a double click; with the flag cleared, that release and any
  // move before it are not taken for a drag.
  myIsPressed = false;
  emit itemDoubleClicked();
}

void OvQCalendarDayItem::enterEvent(QEnterEvent *event)
{
  // myColor keeps the unlightened colour, which leaveEvent() restores. It is invalid until a
  // status was applied, and then the background is left alone.
  if (myColor.isValid())
    setBackground(myColor.lighter(120));
  myIsMouseOver = true;
  QFrame::enterEvent(event);
}

void OvQCalendarDayItem::leaveEvent(QEvent *event)
{
  if (myColor.isValid())
    setBackground(myColor);
  myIsMouseOver = false;
  if (myIsPressed)
  {
    // The drag ends unreported; the item goes back to its entry's place.
    const bool wasChanged = myIsMoved || myIsResized;
    myIsPressed = false;
    myIsMoved = false;
    myIsResized = false;
    if (wasChanged && myCalendarDay != nullptr)
      myCalendarDay->layoutItems();
  }
  QFrame::leaveEvent(event);
}

// --- Painting ---

void OvQCalendarDayItem::paintEvent(QPaintEvent *event)
{
  QFrame::paintEvent(event);
  QPainter painter(this);

  const int lineWidthPx = lineWidth();
  int iconY = 2;
  // For an item at y -30 this gives 32, two pixels below the day's top edge.
  if (y() < 0)
    iconY = 2 - y();
  int textX = 4;
  if (!myStatusPixmap.isNull())
  {
    painter.drawPixmap(4, iconY, myStatusPixmap);
    // The icon starts at x 4, so this leaves a gap of two pixels: an icon 16 wide puts the title
    // at 22.
    textX = myStatusPixmap.width() + 6;
  }
  if (y() < 0)
  {
    const QPixmap upArrow = upArrowPixmap();
    painter.drawPixmap(width() - lineWidthPx - upArrow.width() - 1, iconY, upArrow);
  }
  if (myIsFixedDuration)
  {
    const QPixmap fixed = fixedDurationPixmap();
    painter.drawPixmap(width() - lineWidthPx - fixed.width() - 1, height() - lineWidthPx - fixed.height() - 1,
                       fixed);
  }
  if (!myTitle.isEmpty())
  {
    const int ascent = myFontAscent;
    const int itemHeight = height();
    // With a line width of 1 and an ascent of 11, an item 30 high gets baseline 13. One only 8
    // high cannot hold the text, so the overflow is split between top and bottom: 11 - (11 - 6) /
    // 2 - 1 = 8.
    int baseline;
    if (lineWidthPx + frameMargin() + ascent + 1 < itemHeight - lineWidthPx)
      baseline = lineWidthPx + frameMargin() + ascent + 1;
    else if (ascent <= itemHeight - lineWidthPx)
      baseline = lineWidthPx + ascent + 1;
    else
      baseline = ascent - (ascent - (itemHeight - 2 * lineWidthPx)) / 2 - 1;
    // Like the icons, the title of an item that starts above the day is
    // drawn below the day's top edge, where it can be seen.
    if (y() < 0)
      baseline -= y();
    painter.setPen(Qt::black);
    painter.drawText(textX, baseline, myTitle);
  }

  QColor outline;
  if (myIsSelected)
    outline = SELECTED_OUTLINE;
  else if (myIsMouseOver)
    outline = MOUSE_OVER_OUTLINE;
  else
    return;
  painter.setPen(outline);
  painter.setBrush(Qt::NoBrush);
  // A one-pixel pen draws the right and bottom lines just outside the rectangle given, so it is
  // shrunk by one to stay in the widget.
  painter.drawRect(rect().adjusted(0, 0, -1, -1));

  if (myIsEditable)
  {
    const int w = width();
    const int h = height();
    const int s = myHandleSize;
    const int middle = static_cast<int>(w * 0.5);
    const int tick = w / 6;
    // The line lies where updateCursor() starts the resize zone. In an item 120 by 40 it runs from
    // x 40 to 80 at y 34, and the triangle points down to (60, 39).
    painter.drawLine(middle - tick, h - 1 - s, middle + tick, h - 1 - s);
    QPolygon triangle;
    triangle << QPoint(middle - s, h - 1 - s) << QPoint(middle, h - 1) << QPoint(middle + s, h - 1 - s);
    painter.setPen(Qt::NoPen);
    painter.setBrush(outline);
    painter.drawPolygon(triangle);
  }
}

void OvQCalendarDayItem::resizeEvent(QResizeEvent *event)
{
  QFrame::resizeEvent(event);
  // Keeps the handle within a low item: a height of 7 gives 3. Drawing and the resize zone both
  // use this size.
  myHandleSize = height() < 10 ? height() / 2 : 5;
}
