#include "OvQApplication.h"

#include "OvQKeyRepeats.h"

OvQApplication::OvQApplication(int &argc, char **argv) : QApplication(argc, argv)
{
  // Every key from the start, the splash's and the first boxes' too: a held
  // key's repeats stay in the window of its press.
  OvQKeyRepeats::watchReleases();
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
