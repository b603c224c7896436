#ifndef OVQTABLESLIDERITEM_H
#define OVQTABLESLIDERITEM_H

#include "OvQTableEditItem.h"

#include <QObject>
#include <QPointer>

class OvQHBox;
class OvQSlider;
class QLabel;

/// A bounded integer cell shown as a value label and a slider that stay in
/// the cell (edit type Always). Moving the slider marks the cell modified
/// and makes an OvQTable emit valueChanged(int,int) for the cell; the text
/// is the slider's value.
class OvQTableSliderItem : public QObject, public OvQTableEditItem
{
  Q_OBJECT

public:
  OvQTableSliderItem(QTableWidget *table, int value, int min, int max);
  ~OvQTableSliderItem() override;

  QWidget *createEditor() override;
  void setContentFromEditor(QWidget *widget) override;
  QString getEditorText() const override;
  /// The text reads the slider while it exists; a text set must be a
  /// decimal integer, which moves the slider (others change nothing).
  QVariant data(int role) const override;
  void setData(int role, const QVariant &value) override;
  QSize sizeHint(const QSize &tableSize) const override;

  bool eventFilter(QObject *watched, QEvent *event) override;

  OvQSlider *getSlider() const;
  QLabel *getValueLabel() const;

public slots:
  void handleValueChanged();

protected:
  virtual void createEditorBox();

private:
  QPointer<OvQHBox> myEditorBox; // lives in the table's viewport as the cell widget
  QPointer<OvQSlider> mySlider;
  QPointer<QLabel> myValueLabel;
  int myValue;
  int myMin;
  int myMax;
};

#endif // OVQTABLESLIDERITEM_H
