#ifndef OVQTABLECOLORITEM_H
#define OVQTABLECOLORITEM_H

#include "OvQTableEditItem.h"

#include <QColor>
#include <QObject>
#include <QPointer>

class OvQColorEditBox;

/// A colour cell: its text is the colour edit box's "0x" form and, when the
/// cell is wide enough, a swatch of the colour is painted at its right end.
/// The edit box is made with the item (in the table's viewport) and handed
/// to the table whenever it asks for an editor; when the table destroyed it,
/// the next editor is made again. The item deletes the box it holds when it
/// goes. Always edited WhenCurrent.
class OvQTableColorItem : public QObject, public OvQTableEditItem
{
  Q_OBJECT

public:
  /// The edit type is not used: the cell is always WhenCurrent.
  OvQTableColorItem(QTableWidget *table, EditType editType, const QColor &color);
  ~OvQTableColorItem() override;

  QWidget *createEditor() override;
  void setContentFromEditor(QWidget *widget) override;
  QString getEditorText() const override;
  bool paint(QPainter *painter, const QPalette &palette, const QRect &rect, bool isSelected) override;
  QSize sizeHint(const QSize &tableSize) const override;

  bool eventFilter(QObject *watched, QEvent *event) override;

  QColor getColor() const { return myColor; }
  OvQColorEditBox *getColorEditBox() const;

protected:
  virtual void createColorEditBox();

private:
  QColor myColor;
  QPointer<OvQColorEditBox> myColorEditBox; // owned; lives in the table's viewport
};

#endif // OVQTABLECOLORITEM_H
