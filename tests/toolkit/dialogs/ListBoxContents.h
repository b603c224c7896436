#ifndef TOLVANE_TESTS_LISTBOXCONTENTS_H
#define TOLVANE_TESTS_LISTBOXCONTENTS_H

#include <QListWidget>
#include <QString>
#include <QStringList>

/// The texts of a list box's items, top to bottom.
inline QStringList itemTexts(const QListWidget *listBox)
{
  QStringList texts;
  for (int row = 0; row < listBox->count(); ++row)
    texts << listBox->item(row)->text();
  return texts;
}

/// The text of the current item; a null string when no item is current.
inline QString currentText(const QListWidget *listBox)
{
  const QListWidgetItem *item = listBox->currentItem();
  return item != nullptr ? item->text() : QString();
}

#endif
