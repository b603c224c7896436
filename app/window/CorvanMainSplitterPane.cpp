/*
 * Tracks two preference flags for a pane and passes on only their changes. The constructor ties
 * the pane to robot changes and to prefsChanged(); handleMainWindowPrefsChanged() then compares
 * the flags with the remembered ones and calls hooks that are empty here, for subclasses to
 * override.
 */
#include "CorvanMainSplitterPane.h"

#include "CorvanMainWindowUserPrefs.h"
#include "OvQAssert.h"
#include "OvQEnv.h"

#include <QFrame>

CorvanMainSplitterPane::CorvanMainSplitterPane(int robotId, CorvanMainWindowUserPrefs *mainWindowPrefs,
                                               QWidget *parent, const char *name, Qt::WindowFlags flags,
                                               bool isFollowCurrentRobot)
  : OvQVBox(parent, name, flags), myRobotId(robotId), myMainWindowPrefs(mainWindowPrefs)
{
  if (isFollowCurrentRobot)
    OvQEnv::getIt()->addRobotIdListener(this);
  if (myMainWindowPrefs != nullptr)
    connect(myMainWindowPrefs, SIGNAL(prefsChanged()), this, SLOT(handleMainWindowPrefsChanged()));
}

CorvanMainSplitterPane::~CorvanMainSplitterPane() = default;

int CorvanMainSplitterPane::robotId() const
{
  return myRobotId;
}

bool CorvanMainSplitterPane::isAvailable() const
{
  return true;
}

void CorvanMainSplitterPane::saveState() {}

CorvanMainWindowUserPrefs *CorvanMainSplitterPane::mainWindowPrefs() const
{
  return myMainWindowPrefs;
}

void CorvanMainSplitterPane::handleMainWindowPrefsChanged()
{
  // Without preferences nothing is connected, but a direct call can still arrive; it then changes
  // nothing.
  if (!OVQ_ASSERT(myMainWindowPrefs != NULL))
    return;
  const bool isDetailsVisible = myMainWindowPrefs->isDetailsVisible();
  if (isDetailsVisible != myIsDetailsVisible)
  {
    // Stored before the hook runs, so an override reading the member sees the new value. With
    // details off and custom on, the first call runs only updateDetails(false).
    myIsDetailsVisible = isDetailsVisible;
    updateDetails(myIsDetailsVisible);
  }
  const bool isCustomVisible = myMainWindowPrefs->isCustomVisible();
  if (isCustomVisible != myIsCustomVisible)
  {
    myIsCustomVisible = isCustomVisible;
    updateCustomDetails(myIsCustomVisible);
  }
}

void CorvanMainSplitterPane::updateDetails(bool) {}

void CorvanMainSplitterPane::updateCustomDetails(bool) {}

QFrame *CorvanMainSplitterPane::createSeparator()
{
  auto *separator = new QFrame(this);
  separator->setFrameStyle(QFrame::HLine | QFrame::Sunken);
  // A sunken line has two edges, so its thickness is 2 * 1 + 0 = 2 pixels.
  separator->setLineWidth(1);
  separator->setMidLineWidth(0);
  return separator;
}

void CorvanMainSplitterPane::logSplitterSizes(const QString &, const QList<int> &) {}
