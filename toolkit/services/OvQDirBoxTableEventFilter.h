#ifndef OVQDIRBOXTABLEEVENTFILTER_H
#define OVQDIRBOXTABLEEVENTFILTER_H

#include <QObject>

class OvQDirBox;
class OvQTable;

/// The keys of the directory box's file table: Return and Enter open the
/// current row (a directory is entered, a file chosen), Delete asks the box
/// to delete the selected files when it has a delete button. Every other
/// event passes on.
class OvQDirBoxTableEventFilter : public QObject
{
  Q_OBJECT

public:
  /// Neither is owned; the filter is the table's child.
  OvQDirBoxTableEventFilter(OvQDirBox *dirBox, OvQTable *table);
  ~OvQDirBoxTableEventFilter() override;

  bool eventFilter(QObject *watched, QEvent *event) override;

protected:
  OvQDirBox *myDirBox;
  OvQTable *myTable;
};

#endif // OVQDIRBOXTABLEEVENTFILTER_H
