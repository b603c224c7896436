#ifndef OVQLISTBOXDIRITEM_H
#define OVQLISTBOXDIRITEM_H

#include "OvQListBoxPixmap.h"

#include <QString>

/// One level of the directory chain in the directory box's "Look in:" list:
/// a drive picture at level 0 and a folder picture above it, with the last
/// component of the path as text, drawn indented by INDENT pixels a level.
class OvQListBoxDirItem : public OvQListBoxPixmap
{
public:
  static constexpr int INDENT = 12;

  /// Appends the item to the list box when one is given.
  OvQListBoxDirItem(QListWidget *listBox, const QString &path, int level);
  ~OvQListBoxDirItem() override;

  QString path() const { return myPath; }
  int level() const { return myLevel; }

  /// The text shown for a path: its last component, else the whole path,
  /// else "/".
  static QString pathText(const QString &path);

  int width(const QListWidget *listBox) const override;
  void paint(QPainter *painter, const QRect &rect, const QListWidget *listBox) const override;

private:
  QString myPath;
  int myLevel;
};

#endif // OVQLISTBOXDIRITEM_H
