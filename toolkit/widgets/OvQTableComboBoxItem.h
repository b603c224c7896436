#ifndef OVQTABLECOMBOBOXITEM_H
#define OVQTABLECOMBOBOXITEM_H

#include "OvQTableEditItem.h"

#include <QPixmap>
#include <QPointer>
#include <QStringList>

class OvQComboBox;

/// A cell whose value is one of a list of choices, edited with a combo box.
/// A value that was valid once but is missing from the present choices (a
/// renamed or deleted task, say) is kept: the cell marks it with the
/// obsolete icon and the editor offers it as an extra, last entry with a
/// tool tip saying it is no longer valid.
class OvQTableComboBoxItem : public OvQTableEditItem
{
public:
  OvQTableComboBoxItem(QTableWidget *table, EditType editType, const QString &text,
                       const QStringList &choices);
  ~OvQTableComboBoxItem() override;

  /// Replaces the choices and decides again whether the initial value is
  /// obsolete; an empty list leaves the cell as it is.
  virtual void setChoices(const QStringList &choices);
  virtual QStringList getChoices() const;
  virtual bool isObsolete() const;

  /// Fills the editor with the choices, and the obsolete value last.
  virtual void fillComboBox(OvQComboBox *comboBox);

  /// The text as the table item sets it; the obsolete icon follows it.
  void setData(int role, const QVariant &value) override;

  QWidget *createEditor() override;
  void setContentFromEditor(QWidget *widget) override;
  QString getEditorText() const override;

protected:
  QString myInitialText;
  QStringList myChoices;
  bool myIsObsolete;
  QPointer<OvQComboBox> myComboBox; // made by createEditor, destroyed by the table
  QPixmap myObsoletePixmap;
  bool myIsObsoleteIconShown; // the cell shows myObsoletePixmap
};

#endif // OVQTABLECOMBOBOXITEM_H
