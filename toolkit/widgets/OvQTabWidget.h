#ifndef OVQTABWIDGET_H
#define OVQTABWIDGET_H

#include <QTabWidget>

class OvQTabBar;

/// A tab widget with an OvQTabBar: the current tab's label is bold.
class OvQTabWidget : public QTabWidget
{
  Q_OBJECT

public:
  explicit OvQTabWidget(QWidget *parent = nullptr, const char *name = nullptr,
                        Qt::WindowFlags flags = Qt::WindowFlags());
  ~OvQTabWidget() override;

  OvQTabBar *getTabBar() const;
};

#endif // OVQTABWIDGET_H
