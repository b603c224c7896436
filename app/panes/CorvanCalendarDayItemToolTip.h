#ifndef CORVANCALENDARDAYITEMTOOLTIP_H
#define CORVANCALENDARDAYITEMTOOLTIP_H

#include <QObject>
#include <QPointer>
#include <QString>

class OvQCalendarDayItem;
class QPoint;

/// The tool tip of one calendar item: its label, its status and its times,
/// for example
///
///   Dock run
///        Completed
///        Started:  9:02 AM
///        Finished: 9:40 AM
///
/// It watches the item's tool-tip events (an event filter on the item, which
/// is its Qt parent) and shows the tip for the whole item; an item keeps
/// one tip however often the day reuses it. The label comes
/// from a map or a server and is shown as plain text. GUI thread only.
class CorvanCalendarDayItemToolTip : public QObject
{
  Q_OBJECT

public:
  explicit CorvanCalendarDayItemToolTip(OvQCalendarDayItem *item);
  ~CorvanCalendarDayItemToolTip() override;

  /// Shows the tip for a point in the item.
  virtual void maybeTip(const QPoint &pos);
  /// The tip's text; null (with an assertion line) without item or entry.
  virtual QString tipText();

  /// Null once the item is gone.
  OvQCalendarDayItem *item() const;

  /// The tip's text as the tool tip shows it: every character as it stands,
  /// markup in a label included.
  static QString toDisplayText(const QString &text);

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

  QPointer<OvQCalendarDayItem> myItem;
};

#endif // CORVANCALENDARDAYITEMTOOLTIP_H
