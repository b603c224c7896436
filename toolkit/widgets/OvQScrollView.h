#ifndef OVQSCROLLVIEW_H
#define OVQSCROLLVIEW_H

#include <QScrollArea>

/// A scroll area that, when collapsible, asks for no minimum size so that
/// its layout may shrink it away, and reports with collapsed() whenever it
/// is resized to a width or height below 2.
class OvQScrollView : public QScrollArea
{
  Q_OBJECT

public:
  OvQScrollView(QWidget *parent = nullptr, const char *name = nullptr,
                Qt::WindowFlags flags = Qt::WindowFlags(), bool isCollapsible = false);
  ~OvQScrollView() override;

  QSize minimumSizeHint() const override;

signals:
  void collapsed();

protected:
  bool event(QEvent *event) override;

private:
  bool myIsCollapsible;
};

#endif // OVQSCROLLVIEW_H
