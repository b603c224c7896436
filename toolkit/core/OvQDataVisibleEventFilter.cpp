/*
 * Ties one dataChanged() connection to the visibility of a widget. Show and hide events record the
 * state in myIsVisible and then connect or disconnect, while setDataSubject() swaps subject and
 * slot and connects only if that flag is set. The widget is looked up as the filter's parent on
 * each use and the subject is held by a weak pointer, so with either gone the connect and
 * disconnect steps do nothing.
 */
#include "OvQDataVisibleEventFilter.h"

#include "OvQDataSubject.h"

#include <QEvent>
#include <QWidget>

OvQDataVisibleEventFilter::OvQDataVisibleEventFilter(QWidget *widget, QObject *subject, const char *slotName)
  : QObject(widget), myIsVisible(widget != nullptr && widget->isVisible())
{
  // A widget already shown gets no show event to wait for: it is connected
  // at once.
  setObjectName(QStringLiteral("VisibleEventFilter"));
  setDataSubject(subject, slotName);
}

OvQDataVisibleEventFilter::~OvQDataVisibleEventFilter() = default;

void OvQDataVisibleEventFilter::setDataSubject(QObject *subject, const char *slotName)
{
  if (subject == mySubject.data())
    return;
  // The old subject must be cut off before mySubject changes, because disconnectSubject() reads
  // that field to find it.
  disconnectSubject();
  mySubject = subject;
  mySlotName = QString::fromLatin1(slotName);
  if (myIsVisible)
    connectSubject();
}

bool OvQDataVisibleEventFilter::eventFilter(QObject *watched, QEvent *event)
{
  if (watched == nullptr || watched != parent() || event == nullptr)
    return false;
  if (event->type() == QEvent::Show)
  {
    myIsVisible = true;
    connectSubject();
  }
  else if (event->type() == QEvent::Hide)
  {
    myIsVisible = false;
    disconnectSubject();
  }
  return false;
}

QWidget *OvQDataVisibleEventFilter::widget() const
{
  return qobject_cast<QWidget *>(parent());
}

void OvQDataVisibleEventFilter::connectSubject()
{
  QWidget *target = widget();
  QObject *subject = mySubject.data();
  if (subject == nullptr || target == nullptr)
    return;
  // Any earlier dataChanged() link to the widget goes first, so two show events without a hide
  // between them still leave a single connection.
  QObject::disconnect(subject, SIGNAL(dataChanged()), target, nullptr);
  QObject::connect(subject, SIGNAL(dataChanged()), target, mySlotName.toLatin1().constData());
  // The widget missed every change while it was hidden: one notice now,
  // through the event queue, lets it catch up.
  if (OvQDataSubject *dataSubject = qobject_cast<OvQDataSubject *>(subject))
    dataSubject->notifyDataChanged();
}

void OvQDataVisibleEventFilter::disconnectSubject()
{
  QWidget *target = widget();
  QObject *subject = mySubject.data();
  if (subject == nullptr || target == nullptr)
    return;
  QObject::disconnect(subject, SIGNAL(dataChanged()), target, nullptr);
}
