/*
 * Installs its own tab bar in the constructor, because QTabWidget wants the bar replaced before
 * the first tab is added.
 */
#include "OvQTabWidget.h"

#include "OvQTabBar.h"

OvQTabWidget::OvQTabWidget(QWidget *parent, const char *name, Qt::WindowFlags flags)
  : QTabWidget(parent)
{
  setObjectName(QString::fromLatin1(name));
  if (flags != Qt::WindowFlags())
    setWindowFlags(flags);
  setTabBar(new OvQTabBar(this));
}

OvQTabWidget::~OvQTabWidget() = default;

OvQTabBar *OvQTabWidget::getTabBar() const
{
  return qobject_cast<OvQTabBar *>(tabBar());
}
