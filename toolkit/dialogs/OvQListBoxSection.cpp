/*
 * Paints one row of the list: an optional icon, an optional divider line and the text. The
 * constructors fill the fields, and the group-start flag is the one field with a setter here.
 * Whoever arranges the rows sets that flag, and paint() reads it to decide on icon and line, so it
 * has to match the current row order.
 */
#include "OvQListBoxSection.h"

#include <QColor>
#include <QFontMetrics>
#include <QListWidget>
#include <QPainter>
#include <QPen>

namespace {
/// Qt's gray.
const QColor GROUP_LINE_COLOR(160, 160, 164);
constexpr int PIXMAP_X = 3;
constexpr int TEXT_GAP = 5;
}

OvQListBoxSection::OvQListBoxSection(QListWidget *listBox, const QPixmap &pixmap,
                                     const QString &displayText, const QString &sectionName,
                                     const QString &description, int minPriority, int maxPriority)
  : OvQListBoxPixmap(listBox, pixmap, displayText),
    mySectionName(sectionName),
    myDescription(description),
    myMinPriority(minPriority),
    myMaxPriority(maxPriority),
    myIsGroupStart(false)
{
}

// Passes a null list box on, so that the fields are initialised in one place and the item starts
// outside any list.
OvQListBoxSection::OvQListBoxSection(const QPixmap &pixmap, const QString &displayText,
                                     const QString &sectionName, const QString &description,
                                     int minPriority, int maxPriority)
  : OvQListBoxSection(nullptr, pixmap, displayText, sectionName, description, minPriority, maxPriority)
{
}

OvQListBoxSection::~OvQListBoxSection() = default;

bool OvQListBoxSection::isGroupStart() const
{
  return myIsGroupStart;
}

void OvQListBoxSection::setGroupStart(bool isGroupStart)
{
  // Stores the flag and asks for no repaint, so the change shows the next time the row is drawn.
  myIsGroupStart = isGroupStart;
}

void OvQListBoxSection::paint(QPainter *painter, const QRect &rect, const QListWidget *listBox) const
{
  const int itemHeight = rect.height();
  const QPixmap image = pixmap();
  const bool hasPixmap = image.width() != 0;
  // Centres the icon: a 16-pixel icon in a 20-pixel row starts 2 pixels down. Without an icon the
  // offset is 0, which puts the divider at the row's top edge.
  const int pixmapY = hasPixmap ? (itemHeight - image.height()) / 2 : 0;
  if (myIsGroupStart)
  {
    if (hasPixmap)
      painter->drawPixmap(rect.left() + PIXMAP_X, rect.top() + pixmapY, image);
    // Row 0 has no group above it to divide from, so it gets no line, and neither does an item
    // painted without a list box.
    if (listBox != nullptr && listBox->row(const_cast<OvQListBoxSection *>(this)) > 0)
    {
      const QPen oldPen = painter->pen();
      painter->setPen(GROUP_LINE_COLOR);
      const int x = hasPixmap ? PIXMAP_X : 0;
      painter->drawLine(rect.left() + x, rect.top() + pixmapY, rect.left() + listBox->width(),
                        rect.top() + pixmapY);
      // The painter belongs to the caller, and the text below uses its pen as well, so the gray
      // must not stay set.
      painter->setPen(oldPen);
    }
  }
  if (!text().isEmpty())
  {
    // The text keeps its place beside the icon in every item of a group.
    const QFontMetrics metrics(listBox != nullptr ? listBox->font() : painter->font());
    // drawText() takes the baseline, hence the ascent. Across, a 16-pixel icon puts the text at
    // 21, which is 2 pixels past the icon's right edge at 19.
    painter->drawText(rect.left() + image.width() + TEXT_GAP,
                      rect.top() + metrics.ascent() + (itemHeight - metrics.height()) / 2, text());
  }
}
