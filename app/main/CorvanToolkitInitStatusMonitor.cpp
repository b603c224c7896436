#include "CorvanToolkitInitStatusMonitor.h"

#include "CorvanMainWindow.h"

#include <QStatusBar>
#include <QTimer>

#include <algorithm>

CorvanToolkitInitStatusMonitor::CorvanToolkitInitStatusMonitor(QObject *parent)
  : QObject(parent), myHoldTimer(new QTimer(this))
{
  setObjectName(QStringLiteral("ToolkitInitStatusMonitor"));
  myHoldTimer->setSingleShot(true);
  connect(myHoldTimer, &QTimer::timeout, this, &CorvanToolkitInitStatusMonitor::endHold);
}

CorvanToolkitInitStatusMonitor::~CorvanToolkitInitStatusMonitor() = default;

namespace
{
/// The main window's status bar; null with no main window (or one still
/// being built).
QStatusBar *mainStatusBar()
{
  CorvanMainWindow *window = CorvanMainWindow::findIt();
  return window != nullptr ? window->statusBar() : nullptr;
}
} // namespace

void CorvanToolkitInitStatusMonitor::showInStatusBar(const QString &text)
{
  QStatusBar *bar = mainStatusBar();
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
  // Why something failed is held as long as the one it replaces was.
  if (isHolding() && !text.isEmpty())
  {
    showHeldMessage(text, myHoldMs);
    return;
  }
  showInStatusBar(text.isNull() ? QString(QLatin1String("")) : text);
}

void CorvanToolkitInitStatusMonitor::showHeldMessage(const QString &text, int msecs)
{
  endHold();
  QStatusBar *bar = mainStatusBar();
  if (bar == nullptr)
    return;
  myHeldBar = bar;
  myHeldText = text;
  myHoldMs = msecs;
  // Without a time-out of its own: once the hold ends it stays until the
  // next text, as every text here does.
  bar->showMessage(text);
  connect(bar, &QStatusBar::messageChanged, this, &CorvanToolkitInitStatusMonitor::handleMessageChanged,
          Qt::UniqueConnection);
  myHoldTimer->start(std::max(0, msecs));
}

bool CorvanToolkitInitStatusMonitor::isHolding() const
{
  return myHoldTimer->isActive() && !myHeldBar.isNull();
}

void CorvanToolkitInitStatusMonitor::handleMessageChanged(const QString &text)
{
  // Called inside the status bar's own change, before it paints: the text
  // that came is never seen. Putting the held one back also ends any
  // time-out the other text brought.
  if (!isHolding() || text == myHeldText)
    return;
  myHeldBar->showMessage(myHeldText);
}

void CorvanToolkitInitStatusMonitor::endHold()
{
  myHoldTimer->stop();
  if (!myHeldBar.isNull())
    disconnect(myHeldBar.data(), &QStatusBar::messageChanged, this,
               &CorvanToolkitInitStatusMonitor::handleMessageChanged);
  myHeldBar.clear();
  myHeldText.clear();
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
