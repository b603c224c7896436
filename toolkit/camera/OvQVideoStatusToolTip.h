#ifndef OVQVIDEOSTATUSTOOLTIP_H
#define OVQVIDEOSTATUSTOOLTIP_H

#include <QObject>
#include <QPoint>
#include <QString>

class OvQVideoStatusLabel;
class QEvent;

/// The video status label's tool tip: while the label alerts, how long the
/// video has not been updated. It watches the label's tool-tip events
/// (an event filter on the label, which is its parent).
class OvQVideoStatusToolTip : public QObject
{
  Q_OBJECT

public:
  explicit OvQVideoStatusToolTip(OvQVideoStatusLabel *label);
  ~OvQVideoStatusToolTip() override;

  /// Shows the tip for the whole label at the global position, when there
  /// is one to show.
  virtual void maybeTip(const QPoint &globalPos);
  /// The tip's text; null while the label's status is normal or without
  /// video data.
  virtual QString tipText();

  bool eventFilter(QObject *watched, QEvent *event) override;

protected:
  OvQVideoStatusLabel *myLabel;
};

#endif // OVQVIDEOSTATUSTOOLTIP_H
