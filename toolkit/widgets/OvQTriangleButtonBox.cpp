/*
 * Lays out four trapezoid buttons as the sides of a frame around a small gap. The constructor sets
 * up the grid first, then addButton() makes, places and connects each button using the same first
 * row and column. The buttons pass their focus to the box, which draws a highlighted border while
 * it has it and announces each change with focusChanged().
 */
#include "OvQTriangleButtonBox.h"

#include "OvQEnv.h"
#include "OvQTriangleButton.h"

#include <QApplication>
#include <QGridLayout>
#include <QPainter>

namespace {

const int BUTTON_DEPTH = 45;

} // namespace

OvQTriangleButtonBox::OvQTriangleButtonBox(const OvQTriangleButtonInfo &top,
                                           const OvQTriangleButtonInfo &bottom,
                                           const OvQTriangleButtonInfo &left,
                                           const OvQTriangleButtonInfo &right, QWidget *parent)
  : QWidget(parent),
    myGridLayout(new QGridLayout(this)),
    myButtons{nullptr, nullptr, nullptr, nullptr},
    myButtonLength(12),
    myFirstRow(2),
    myFirstColumn(2)
{
  myGridLayout->setContentsMargins(4, 4, 4, 4);
  myGridLayout->setSpacing(0);
  // The middle row and column are 16 wide for a short side of 12. With 45 on either side that
  // makes 106, so a button 102 long, centred, has 2 pixels to spare at each end, which separates
  // the slanted edges.
  myGridLayout->setRowMinimumHeight(myFirstRow + 1, myButtonLength + 4);
  myGridLayout->setColumnMinimumWidth(myFirstColumn + 1, myButtonLength + 4);
  // Only the outer rows and columns stretch, and equally, so extra space goes around the frame and
  // the gap in the middle keeps its size.
  for (int line : {myFirstRow, myFirstRow + 2})
  {
    myGridLayout->setRowStretch(line, 3);
    myGridLayout->setColumnStretch(line, 3);
  }

  addButton(OvQTriangleButton::TOP, top);
  addButton(OvQTriangleButton::BOTTOM, bottom);
  addButton(OvQTriangleButton::LEFT, left);
  addButton(OvQTriangleButton::RIGHT, right);
  adjustSize();
  setFocusPolicy(Qt::ClickFocus);
}

void OvQTriangleButtonBox::addButton(int index, const OvQTriangleButtonInfo &info)
{
  auto *button = new OvQTriangleButton(index, BUTTON_DEPTH, myButtonLength, this);
  // The index is both the button's direction and its place in the array, so the Direction values
  // must remain valid array indexes.
  myButtons[index] = button;
  if (!info.myIconFileName.isEmpty())
    button->setIconSet(OvQEnv::getIt()->getIconSet(info.myIconFileName, info.myIconRelPathName));
  if (!info.myToolTip.isEmpty())
    button->setToolTip(info.myToolTip);

  const int row = myFirstRow;
  const int column = myFirstColumn;
  // Neighbouring buttons span a common corner cell, row 2 and column 2 for the top and left ones,
  // so their rectangles overlap and their masks keep them apart. The alignments pull each button
  // towards the middle.
  switch (index)
  {
  case OvQTriangleButton::TOP:
    myGridLayout->addWidget(button, row, column, 1, 3, Qt::AlignBottom | Qt::AlignHCenter);
    break;
  case OvQTriangleButton::BOTTOM:
    myGridLayout->addWidget(button, row + 2, column, 1, 3, Qt::AlignTop | Qt::AlignHCenter);
    break;
  case OvQTriangleButton::LEFT:
    myGridLayout->addWidget(button, row, column, 3, 1, Qt::AlignRight | Qt::AlignVCenter);
    break;
  default:
    myGridLayout->addWidget(button, row, column + 2, 3, 1, Qt::AlignLeft | Qt::AlignVCenter);
    break;
  }

  if (info.myReceiver != nullptr)
  {
    // The member names are SIGNAL() or SLOT() texts. The temporary Latin-1 copy lives until
    // connect() returns.
    if (!info.myPressedMember.isEmpty())
      connect(button, SIGNAL(pressed()), info.myReceiver,
              info.myPressedMember.toLatin1().constData());
    if (!info.myReleasedMember.isEmpty())
      connect(button, SIGNAL(released()), info.myReceiver,
              info.myReleasedMember.toLatin1().constData());
  }
  button->setFocusProxy(this);
}

OvQTriangleButton *OvQTriangleButtonBox::getButton(int index) const
{
  return index >= 0 && index < BUTTON_COUNT ? myButtons[index] : nullptr;
}

QGridLayout *OvQTriangleButtonBox::getLayout() const { return myGridLayout; }

void OvQTriangleButtonBox::focusInEvent(QFocusEvent *event)
{
  QWidget::focusInEvent(event);
  // The border depends on hasFocus(), so gaining or losing the focus needs a repaint.
  update();
  emit focusChanged(true);
}

void OvQTriangleButtonBox::focusOutEvent(QFocusEvent *event)
{
  QWidget::focusOutEvent(event);
  update();
  emit focusChanged(false);
}

void OvQTriangleButtonBox::paintEvent(QPaintEvent *event)
{
  QWidget::paintEvent(event);
  if (!hasFocus())
    return;
  QPainter painter(this);
  painter.setPen(QPen(QApplication::palette().color(QPalette::Active, QPalette::Highlight), 2,
                      Qt::SolidLine));
  painter.setBrush(Qt::NoBrush);
  // Set in by one pixel because the pen is two wide and centred on the line: the border then fills
  // the outermost two pixels without being clipped, inside the layout margin of 4.
  painter.drawRect(1, 1, width() - 2, height() - 2);
}
