/*
 * Lays children out in a row or column without explicit layout calls: a widget created with the
 * box as parent triggers childEvent(), which appends it to the layout. OvQVBox differs only in the
 * direction it hands to the shared constructor.
 */
#include "OvQHBox.h"

#include <QBoxLayout>
#include <QChildEvent>

OvQHBox::OvQHBox(QWidget *parent, const char *name, Qt::WindowFlags flags)
  : OvQHBox(true, parent, name, flags)
{
}

OvQHBox::OvQHBox(bool horizontal, QWidget *parent, const char *name, Qt::WindowFlags flags)
  : QWidget(parent, flags),
    myLayout(new QBoxLayout(horizontal ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom, this))
{
  if (name != nullptr)
    setObjectName(QString::fromLatin1(name));
  myLayout->setContentsMargins(0, 0, 0, 0);
}

OvQHBox::~OvQHBox() = default;

void OvQHBox::setSpacing(int spacing)
{
  myLayout->setSpacing(spacing);
}

int OvQHBox::spacing() const
{
  return myLayout->spacing();
}

void OvQHBox::setMargin(int margin)
{
  myLayout->setContentsMargins(margin, margin, margin, margin);
}

int OvQHBox::margin() const
{
  // One side stands for all, since the constructor and setMargin() set the four margins alike.
  return myLayout->contentsMargins().left();
}

bool OvQHBox::setStretchFactor(QWidget *child, int stretch)
{
  return myLayout->setStretchFactor(child, stretch);
}

void OvQHBox::childEvent(QChildEvent *event)
{
  // The child is still being made here; only its QWidget part exists, which
  // is all the layout keeps of it until it is laid out.
  if (event->added() && event->child()->isWidgetType())
  {
    QWidget *child = static_cast<QWidget *>(event->child());
    // Dialogs and other windows parented to the box stay out of the row, and a widget already in
    // the layout is not added twice.
    if (!child->isWindow() && myLayout->indexOf(child) < 0)
      myLayout->addWidget(child);
  }
  QWidget::childEvent(event);
}

OvQVBox::OvQVBox(QWidget *parent, const char *name, Qt::WindowFlags flags)
  : OvQHBox(false, parent, name, flags)
{
}

OvQVBox::~OvQVBox() = default;
