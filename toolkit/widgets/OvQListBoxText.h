#ifndef OVQLISTBOXTEXT_H
#define OVQLISTBOXTEXT_H

#include <QListWidgetItem>
#include <QString>

class QPainter;
class QRect;

/// A text item of the toolkit's list boxes: its height carries the
/// program-wide item margin and it may end with a separator line (see
/// OvQListBox). The list box's item delegate asks it for its size and has it
/// paint itself.
class OvQListBoxText : public QListWidgetItem
{
public:
  static constexpr int RTTI = 2001;

  OvQListBoxText(QListWidget *listBox, const QString &text);
  explicit OvQListBoxText(const QString &text = QString());
  /// Inserted after the given item of the list box (first when null).
  OvQListBoxText(QListWidget *listBox, const QString &text, QListWidgetItem *after);

  virtual int height(const QListWidget *listBox) const;
  virtual int width(const QListWidget *listBox) const;
  virtual int rtti() const;
  /// Paints into the item's rectangle.
  virtual void paint(QPainter *painter, const QRect &rect, const QListWidget *listBox) const;
};

#endif // OVQLISTBOXTEXT_H
