#ifndef OVQDATAVISIBLEEVENTFILTER_H
#define OVQDATAVISIBLEEVENTFILTER_H

#include <QObject>
#include <QPointer>
#include <QString>

class QWidget;

/// Keeps a widget connected to a data subject's dataChanged() only while
/// the widget is shown.
///
/// On the widget's show event (at once for a widget already shown when the
/// filter is made) it connects the subject to the widget's slot
/// and asks the subject for one fresh notice, so the widget catches up with
/// what changed while it was hidden; on the hide event it disconnects. A
/// hidden widget thus no longer counts as an observer, and a pausable
/// subject may pause its producer.
///
/// The filter is a child of the widget; the widget installs it on itself:
///   widget->installEventFilter(new OvQDataVisibleEventFilter(widget, subject, SLOT(update())));
/// GUI thread only.
class OvQDataVisibleEventFilter : public QObject
{
  Q_OBJECT

public:
  /// slotName is in SLOT() form.
  OvQDataVisibleEventFilter(QWidget *widget, QObject *subject, const char *slotName);
  ~OvQDataVisibleEventFilter() override;

  /// Moves the connection to another subject; setting the subject already
  /// held changes nothing, not even the slot.
  void setDataSubject(QObject *subject, const char *slotName);

  /// Follows the widget's show and hide events; never filters anything out.
  bool eventFilter(QObject *watched, QEvent *event) override;

protected:
  QWidget *widget() const;
  void connectSubject();
  void disconnectSubject();

  bool myIsVisible;
  QPointer<QObject> mySubject;
  QString mySlotName;
};

#endif // OVQDATAVISIBLEEVENTFILTER_H
