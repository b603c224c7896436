/*
 * Ties a worker thread's end to the application's: aboutToQuit runs handleQuit(), which sets an
 * atomic flag, and the run loop finds it at its next isQuitting() call.
 */
#include "OvQThread.h"

#include "OvLog.h"

#include <QCoreApplication>

OvQThread::OvQThread(const char *name)
{
  if (name != nullptr)
    setObjectName(QString::fromLatin1(name));
  OvLog::log(OvLog::Normal, "Creating thread %s", name != nullptr ? name : "<unnamed>");
  // A direct connection runs the slot in the emitting thread, so the worker needs no event loop;
  // without an application object nothing is connected.
  if (QCoreApplication *app = QCoreApplication::instance())
    connect(app, &QCoreApplication::aboutToQuit, this, &OvQThread::handleQuit, Qt::DirectConnection);
}

OvQThread::~OvQThread()
{
  QByteArray name = objectName().toLatin1();
  OvLog::log(OvLog::Normal, "Destroying thread %s", name.isEmpty() ? "<unnamed>" : name.constData());
}

bool OvQThread::isQuitting()
{
  if (!myIsQuitting.load())
    return false;
  QByteArray name = objectName().toLatin1();
  OvLog::log(OvLog::Normal, "%s thread quitting...", name.constData());
  return true;
}

void OvQThread::handleQuit()
{
  myIsQuitting.store(true);
}
