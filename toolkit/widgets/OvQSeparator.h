#ifndef OVQSEPARATOR_H
#define OVQSEPARATOR_H

#include <QWidget>

class QPaintEvent;

/// A thin grey line between groups of controls, horizontal or vertical. It
/// keeps the widget's own size hint, so a layout sizes it by its minimum
/// size (the thickness) and its size policy: a horizontal line stretches
/// across, a vertical one down.
class OvQSeparator : public QWidget
{
  Q_OBJECT

public:
  OvQSeparator(QWidget *parent = nullptr, const char *name = nullptr,
               Qt::WindowFlags flags = Qt::WindowFlags(), int thickness = 3);
  ~OvQSeparator() override;

protected:
  void paintEvent(QPaintEvent *event) override;

public:
  virtual Qt::Orientation orientation() const;
  /// The size the separator would take in its parent: the parent's height
  /// (vertical) or width (horizontal) by the thickness; the widget's default
  /// size hint without a parent widget.
  virtual QSize getSeparatorSize() const;

public slots:
  /// Stands across its parent's orientation: vertical in a horizontal row.
  virtual void setParentOrientation(Qt::Orientation parentOrientation);
  virtual void setOrientation(Qt::Orientation orientation);

protected:
  Qt::Orientation myOrientation;
  /// Distance of the line from the top (horizontal) or left (vertical) edge.
  int myOffset;
};

#endif // OVQSEPARATOR_H
