/*
 * Keeps a colour both as a QColor, for the swatch, and as the cell text. createColorEditBox makes
 * a hidden edit box ahead of any edit, createEditor hands it out or makes a new one from the last
 * colour, and setContentFromEditor brings its text back into both forms. The filter on the box's
 * children makes the cell current when the user works in the box.
 */
#include "OvQTableColorItem.h"

#include "OvQAssert.h"
#include "OvQColorEditBox.h"
#include "OvQTable.h"

#include <QEvent>
#include <QPainter>
#include <QPalette>

namespace {
// The swatch: 50 pixels wide, ending 2 pixels before the cell's right edge.
const int SWATCH_WIDTH = 50;
const int SWATCH_SPACE = 52;
}

// The text comes from the box, so without a table the cell keeps its colour but gets no text.
OvQTableColorItem::OvQTableColorItem(QTableWidget *table, EditType, const QColor &color)
  : QObject(nullptr), OvQTableEditItem(table, WhenCurrent), myColor(color)
{
  if (!OVQ_ASSERT(table != NULL))
    return;
  createColorEditBox();
  if (!myColorEditBox.isNull())
    setText(myColorEditBox->getText());
}

OvQTableColorItem::~OvQTableColorItem()
{
  // The box lives in the table's viewport, not with the item: it goes with
  // the cell, also while it is the open editor (the view drops an editor
  // that is destroyed).
  delete myColorEditBox.data();
}

OvQColorEditBox *OvQTableColorItem::getColorEditBox() const
{
  return myColorEditBox;
}

void OvQTableColorItem::createColorEditBox()
{
  QWidget *parent = viewport();
  if (parent == nullptr)
    return;
  auto *box = new OvQColorEditBox(myColor, parent, nullptr, 0);
  box->hide();
  myColorEditBox = box;
  // Mouse and key events go to the parts inside the box, so the filter sits on these direct
  // children; eventFilter accepts no deeper ones.
  const QObjectList children = box->children();
  for (QObject *child : children) {
    if (!OVQ_ASSERT(child != NULL))
      continue;
    child->installEventFilter(this);
  }
  box->adjustSize();
  connectToTable(box, &OvQColorEditBox::colorChanged);
}

QWidget *OvQTableColorItem::createEditor()
{
  if (myColorEditBox.isNull())
    createColorEditBox();
  return myColorEditBox;
}

void OvQTableColorItem::setContentFromEditor(QWidget *widget)
{
  OvQColorEditBox *box = qobject_cast<OvQColorEditBox *>(widget);
  if (box == nullptr) {
    OvQTableEditItem::setContentFromEditor(widget);
    return;
  }
  // Compared before anything is stored: once myColor holds the new colour, the change can't be
  // seen any more.
  if (!isSameValue(OvQColorEditBox::colorToText(myColor), box->getText()))
    setModified(true);
  setText(box->getText());
  bool ok = false;
  QColor color = OvQColorEditBox::textToColor(box->getText(), &ok);
  // A text that doesn't read as a colour still becomes the cell text, but the swatch keeps its
  // colour.
  if (ok)
    myColor = color;
}

QString OvQTableColorItem::getEditorText() const
{
  return myColorEditBox.isNull() ? text() : myColorEditBox->getText();
}

bool OvQTableColorItem::paint(QPainter *painter, const QPalette &palette, const QRect &rect, bool isSelected)
{
  int width = rect.width();
  int height = rect.height();
  painter->fillRect(0, 0, width, height, isSelected ? palette.highlight() : palette.base());
  // Coordinates start at the cell's corner, where the delegate has moved the painter. At a width
  // of 100 the swatch covers x 48 to 97; at 52 or less it is left out.
  if (width > SWATCH_SPACE)
    painter->fillRect(width - SWATCH_SPACE, 0, SWATCH_WIDTH, height, QBrush(myColor));
  painter->setPen(isSelected ? palette.highlightedText().color() : palette.text().color());
  // Drawn after the swatch, so a long text runs over it.
  painter->drawText(QRect(QPoint(2, 0), QPoint(width - 3, height - 1)),
                    textAlignment() != 0 ? textAlignment() : int(Qt::AlignLeft | Qt::AlignVCenter), text());
  return true;
}

QSize OvQTableColorItem::sizeHint(const QSize &tableSize) const
{
  // A table hint 60 wide becomes 116, which puts the swatch at x 64, beyond the room asked for the
  // text.
  return tableSize + QSize(SWATCH_SPACE + 4, 0);
}

bool OvQTableColorItem::eventFilter(QObject *watched, QEvent *event)
{
  // Only these events count; the box's children also report their own
  // destruction here, while the box is half destroyed.
  if (event == nullptr || (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::KeyPress &&
                           event->type() != QEvent::FocusIn))
    return false;
  QObject *box = myColorEditBox.isNull() ? nullptr : static_cast<QObject *>(myColorEditBox.get());
  if (box == nullptr || getTable() == nullptr)
    return false;
  if (watched != box && watched->parent() != box)
    return false;
  QTableWidget *itemTable = table();
  // An item outside a table has no row or column to go to. A cell that is current already is left
  // alone, so repeated events don't select it again.
  if (tableWidget() != nullptr && (itemTable->currentRow() != row() || itemTable->currentColumn() != column()))
    itemTable->setCurrentCell(row(), column());
  return false;
}
