#ifndef OVQLABELCOMBOBOX_H
#define OVQLABELCOMBOBOX_H

#include "OvQHBox.h"

#include <QPixmap>
#include <QString>

class OvQComboBox;
class OvQLabel;
class QLineEdit;

/// A label and a combo box side by side (or the label above), the label
/// being the combo box's buddy so that its accelerator focuses the box. The
/// combo box's usual operations are forwarded. GUI thread only.
class OvQLabelComboBox : public OvQHBox
{
  Q_OBJECT

public:
  /// A read-only combo box.
  OvQLabelComboBox(const QString &labelText, QWidget *parent = nullptr,
                   const char *name = nullptr, bool isHorizontal = true);
  OvQLabelComboBox(const QString &labelText, bool isReadWrite, QWidget *parent = nullptr,
                   const char *name = nullptr, bool isHorizontal = true);
  ~OvQLabelComboBox() override;

  OvQLabel *getLabel() const { return myLabelWidget; }
  OvQComboBox *getComboBox() const { return myComboBox; }

  virtual void insertPixmapItem(const QString &fileName, const QString &relPathName);
  virtual void insertPixmapItem(const QString &fileName, const QString &relPathName,
                                const QString &text);
  virtual void setCurrentItem(int index);
  virtual void setCurrentText(const QString &text);
  virtual void setLineEdit(QLineEdit *lineEdit);
  /// The width of one space in the box's font: the gap between label and box.
  virtual int getSpacing() const;

  /// An index of -1 (or past the end) appends.
  void insertItem(const QString &text, int index = -1);
  void insertItem(const QPixmap &pixmap, int index = -1);
  void insertItem(const QPixmap &pixmap, const QString &text, int index = -1);
  void removeItem(int index);
  int currentItem() const;
  QString currentText() const;
  QString text(int index) const;
  QLineEdit *lineEdit() const;
  bool editable() const;
  void setEditable(bool isEditable);

private:
  void build(const QString &labelText, bool isReadWrite);
  /// Where an item given index goes.
  int insertIndex(int index) const;

  OvQLabel *myLabelWidget;
  OvQComboBox *myComboBox;
};

#endif // OVQLABELCOMBOBOX_H
