#include "CorvanToolkitInitStatusMonitor.h"

#include "CorvanMainWindow.h"

#include <QStatusBar>

CorvanToolkitInitStatusMonitor::CorvanToolkitInitStatusMonitor(QObject *parent) : QObject(parent)
{
  setObjectName(QStringLiteral("ToolkitInitStatusMonitor"));
}

CorvanToolkitInitStatusMonitor::~CorvanToolkitInitStatusMonitor() = default;

void CorvanToolkitInitStatusMonitor::showInStatusBar(const QString &text)
{
  CorvanMainWindow *window = CorvanMainWindow::findIt();
  if (window == nullptr)
    return;
  QStatusBar *bar = window->statusBar();
  if (bar == nullptr)
    return;
  if (text.isNull())
    bar->clearMessage();
  else
    bar->showMessage(text);
}

void CorvanToolkitInitStatusMonitor::handleStatusMessageChanged(const QString &text)
{
  showInStatusBar(text.isNull() ? QString(QLatin1String("")) : text);
}

void CorvanToolkitInitStatusMonitor::handleErrorMessageChanged(const QString &text)
{
  showInStatusBar(text.isNull() ? QString(QLatin1String("")) : text);
}

void CorvanToolkitInitStatusMonitor::handleExitErrorCodeChanged(const QString &text)
{
  showInStatusBar(text);
}

void CorvanToolkitInitStatusMonitor::handleExitErrorCodeChanged()
{
  showInStatusBar(QString());
}

void CorvanToolkitInitStatusMonitor::reset()
{
  showInStatusBar(QString());
}

void CorvanToolkitInitStatusMonitor::clear()
{
  showInStatusBar(QString());
}
