#include "OvQPushButtonBar.h"

#include "OvQAssert.h"

#include <QBoxLayout>
#include <QChildEvent>
#include <QShowEvent>

int OvQPushButtonBar::ourDefaultSpacing = 12;
int OvQPushButtonBar::ourDefaultMargin = 6;

void OvQPushButtonBar::setDefaultSpacing(int spacing)
{
  if (!OVQ_ASSERT(spacing >= 0))
    return;
  ourDefaultSpacing = spacing;
}

void OvQPushButtonBar::setDefaultMargin(int margin)
{
  if (!OVQ_ASSERT(margin >= 0))
    return;
  ourDefaultMargin = margin;
}

int OvQPushButtonBar::getDefaultSpacing()
{
  return ourDefaultSpacing;
}

int OvQPushButtonBar::getDefaultMargin()
{
  return ourDefaultMargin;
}

OvQPushButtonBar::OvQPushButtonBar(QWidget *parent, const char *name, bool isHorizontal,
                                   bool isLeadingStretch)
  : OvQHBox(isHorizontal, parent, name, Qt::WindowFlags()),
    myMaxButtonWidth(0),
    myMaxButtonHeight(0)
{
  // A right-to-left application needs nothing here: a left-to-right box
  // layout is mirrored by Qt, so the leading stretch ends up on the right and
  // the buttons on the left.
  setMargin(ourDefaultMargin);
  setSpacing(ourDefaultSpacing);
  if (isHorizontal)
  {
    if (isLeadingStretch)
      boxLayout()->addStretch(0);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  }
  else
  {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
  }
}

OvQPushButtonBar::~OvQPushButtonBar() = default;

void OvQPushButtonBar::childEvent(QChildEvent *evt)
{
  if (OVQ_ASSERT(evt != NULL))
  {
    QObject *obj = evt->child();
    // A button is still being made when it is added, so its class shows only
    // once it is polished (at the latest when the bar is first shown).
    if (OVQ_ASSERT(obj != NULL) && (evt->added() || evt->polished()) &&
        obj->inherits("OvQPushButton"))
      static_cast<QWidget *>(obj)->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
  }
  if (evt != nullptr)
    OvQHBox::childEvent(evt);
}

void OvQPushButtonBar::showEvent(QShowEvent *event)
{
  equalizeButtons();
  OvQHBox::showEvent(event);
}

void OvQPushButtonBar::addButtonSpacing(int size)
{
  QBoxLayout *layout = qobject_cast<QBoxLayout *>(this->layout());
  if (layout == nullptr)
    return;
  const QBoxLayout::Direction direction = layout->direction();
  if (direction != QBoxLayout::LeftToRight && direction != QBoxLayout::RightToLeft)
    return;
  layout->invalidate();
  layout->addSpacing(size);
}

void OvQPushButtonBar::equalizeButtons()
{
  QList<QWidget *> buttons;
  for (QWidget *child : findChildren<QWidget *>())
    if (child->inherits("OvQPushButton"))
      buttons.append(child);

  for (QWidget *button : buttons)
  {
    button->adjustSize();
    myMaxButtonWidth = qMax(myMaxButtonWidth, button->width());
    myMaxButtonHeight = qMax(myMaxButtonHeight, button->height());
  }
  for (QWidget *button : buttons)
  {
    button->setMinimumWidth(myMaxButtonWidth);
    button->setMaximumWidth(myMaxButtonWidth);
    button->setMinimumHeight(myMaxButtonHeight);
    button->setMaximumHeight(myMaxButtonHeight);
    button->updateGeometry();
  }
}
