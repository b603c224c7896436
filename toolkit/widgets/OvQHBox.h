#ifndef OVQHBOX_H
#define OVQHBOX_H

#include <QWidget>

class QBoxLayout;

/// A widget that lays its child widgets out in one row (or, as OvQVBox, one
/// column) in the order they are made: every child widget that is not a
/// window joins the box layout as soon as it is given the box as parent.
/// A child that leaves the box leaves the layout with it.
class OvQHBox : public QWidget
{
  Q_OBJECT

public:
  explicit OvQHBox(QWidget *parent = nullptr, const char *name = nullptr,
                   Qt::WindowFlags flags = Qt::WindowFlags());
  ~OvQHBox() override;

  /// The box layout; never null.
  QBoxLayout *boxLayout() const { return myLayout; }

  /// Space between the children.
  void setSpacing(int spacing);
  int spacing() const;
  /// Space around the children, the same on every side.
  void setMargin(int margin);
  int margin() const;
  /// The stretch factor of a child already in the box; false for any other.
  bool setStretchFactor(QWidget *child, int stretch);

protected:
  /// The box laid out as a column when horizontal is false.
  OvQHBox(bool horizontal, QWidget *parent, const char *name, Qt::WindowFlags flags);

  void childEvent(QChildEvent *event) override;

private:
  QBoxLayout *myLayout;
};

/// OvQHBox laid out top to bottom.
class OvQVBox : public OvQHBox
{
  Q_OBJECT

public:
  explicit OvQVBox(QWidget *parent = nullptr, const char *name = nullptr,
                   Qt::WindowFlags flags = Qt::WindowFlags());
  ~OvQVBox() override;
};

#endif // OVQHBOX_H
