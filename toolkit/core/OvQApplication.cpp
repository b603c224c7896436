#include "OvQApplication.h"

OvQApplication::OvQApplication(int &argc, char **argv) : QApplication(argc, argv)
{
}

OvQApplication::~OvQApplication() = default;

OvQApplication *OvQApplication::getApp()
{
  return qobject_cast<OvQApplication *>(QCoreApplication::instance());
}

void OvQApplication::setMainWidget(QWidget *widget)
{
  QWidget *previous = myMainWidget.data();
  myMainWidget = widget;
  if (widget != nullptr && widget != previous)
    emit mainWidgetSet();
}

QWidget *OvQApplication::mainWidget() const
{
  return myMainWidget.data();
}
