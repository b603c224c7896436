#ifndef OVQLISTBOXPIXMAP_H
#define OVQLISTBOXPIXMAP_H

#include <QListWidgetItem>
#include <QPixmap>
#include <QString>

class QPainter;
class QRect;

/// A pixmap item, with optional text to its right, of the toolkit's list
/// boxes: its height carries the program-wide item margin and it may end with
/// a separator line (see OvQListBox).
class OvQListBoxPixmap : public QListWidgetItem
{
public:
  static constexpr int RTTI = 2002;

  OvQListBoxPixmap(QListWidget *listBox, const QPixmap &pixmap);
  explicit OvQListBoxPixmap(const QPixmap &pixmap);
  OvQListBoxPixmap(QListWidget *listBox, const QPixmap &pixmap, QListWidgetItem *after);
  OvQListBoxPixmap(QListWidget *listBox, const QPixmap &pixmap, const QString &text);
  OvQListBoxPixmap(const QPixmap &pixmap, const QString &text);
  OvQListBoxPixmap(QListWidget *listBox, const QPixmap &pixmap, const QString &text,
                   QListWidgetItem *after);

  QPixmap pixmap() const { return myPixmap; }

  virtual int height(const QListWidget *listBox) const;
  virtual int width(const QListWidget *listBox) const;
  virtual int rtti() const;
  virtual void paint(QPainter *painter, const QRect &rect, const QListWidget *listBox) const;

private:
  QPixmap myPixmap;
};

#endif // OVQLISTBOXPIXMAP_H
