#ifndef OVQTABLEDATETIMEITEM_H
#define OVQTABLEDATETIMEITEM_H

#include <QDateTime>
#include <QString>
#include <QTableWidgetItem>

/// The date cell of a file table row, shown as "M/d/yyyy h:mm AP" and
/// sorted by the time itself, not by the text.
class OvQTableDateTimeItem : public QTableWidgetItem
{
public:
  static constexpr int RTTI = 2103;

  explicit OvQTableDateTimeItem(const QDateTime &dateTime);
  ~OvQTableDateTimeItem() override;

  QDateTime dateTime() const { return myDateTime; }
  /// The seconds since 1970 as 30 zero-padded digits.
  virtual QString key() const;

  bool operator<(const QTableWidgetItem &other) const override;

private:
  QDateTime myDateTime;
  QString myKey;
};

#endif // OVQTABLEDATETIMEITEM_H
