/*
 * Makes the label and coordinate toggles on demand and carries their switches to the main window
 * and the main-window preferences. Each action is cached in a guarded pointer, so a repeated
 * request returns the same object while it lives. For the labels, the action sets the window's
 * tool button style, the window reports the new style, and that report stores the preference. For
 * the coordinates, the action's own signal leads to the preference directly, with an exclusive
 * group keeping the actions apart.
 */
#include "OvQActionsView.h"

#include "OvQ.h"
#include "OvQAction.h"
#include "OvQActionPlusInt.h"
#include "OvQAssert.h"
#include "OvQEnv.h"
#include "OvQMainWindowUserPrefs.h"
#include "OvQTextUtil.h"

#include <QActionGroup>
#include <QIcon>
#include <QKeySequence>
#include <QMainWindow>
#include <QPointer>

#include <map>

struct OvQActionsView::Impl
{
  /// The parent, when it is a main window; not owned.
  QPointer<QMainWindow> myMainWindow;
  // Empty until showLabelsAction() is first called, and null again if the action is deleted
  // elsewhere.
  QPointer<OvQAction> myShowLabelsAction;
  /// A child of the main window (of the set without one); deleted by the set.
  QPointer<QActionGroup> myCoordDisplayGroup;
  /// By coordinate display type; deleted by the set.
  std::map<int, QPointer<OvQActionPlusInt>> myCoordDisplayActions;
};

OvQActionsView::OvQActionsView(QObject *parent)
  : OvQActionSet(parent), myImpl(std::make_unique<Impl>())
{
  OVQ_ASSERT((parent != NULL));
  myImpl->myMainWindow = qobject_cast<QMainWindow *>(parent);
  // A parent that is not a main window leaves myMainWindow null, so the group then falls to the
  // set itself.
  QObject *groupParent = myImpl->myMainWindow != nullptr ? static_cast<QObject *>(myImpl->myMainWindow.data())
                                                         : static_cast<QObject *>(this);
  myImpl->myCoordDisplayGroup = new QActionGroup(groupParent);
  myImpl->myCoordDisplayGroup->setExclusive(true);
}

OvQActionsView::~OvQActionsView()
{
  // The main window may have deleted these children before the set goes. Their guarded pointers
  // are then null and deleting them does nothing, where plain pointers would be deleted twice.
  for (auto &entry : myImpl->myCoordDisplayActions)
    delete entry.second.data();
  myImpl->myCoordDisplayActions.clear();
  delete myImpl->myCoordDisplayGroup.data();
  delete myImpl->myShowLabelsAction.data();
}

QActionGroup *OvQActionsView::coordDisplayGroup() const
{
  return myImpl->myCoordDisplayGroup;
}

OvQAction *OvQActionsView::showLabelsAction()
{
  if (myImpl->myShowLabelsAction != nullptr)
    return myImpl->myShowLabelsAction;

  OvQAction *action = createToggleAction(QString(), QString(), tr("&Toolbar Labels"), tr("Show toolbar labels"),
                                         SLOT(handleShowLabelsToggled(bool)), QStringLiteral("/ShowLabels"));
  action->setToggleToolTips(tr("Hide toolbar labels"), tr("Show toolbar labels"));
  // Stored before the window's state is taken over below, because handleUsesTextLabelChanged()
  // finds the action through this pointer and returns early while it is null.
  myImpl->myShowLabelsAction = action;

  if (QMainWindow *window = myImpl->myMainWindow.data())
  {
    connect(window, &QMainWindow::toolButtonStyleChanged, this,
            [this](Qt::ToolButtonStyle style) { handleUsesTextLabelChanged(OvQTextUtil::isTextShown(style)); });
    // The signal reports later changes only, so the present style is passed on once by hand. This
    // also writes it to the preferences.
    handleUsesTextLabelChanged(OvQTextUtil::isTextShown(window->toolButtonStyle()));
  }
  return action;
}

OvQActionPlusInt *OvQActionsView::coordDisplayAction(int coordDisplay)
{
  auto found = myImpl->myCoordDisplayActions.find(coordDisplay);
  if (found != myImpl->myCoordDisplayActions.end() && found->second != nullptr)
    return found->second;

  QString menuText;
  switch (coordDisplay)
  {
  case OvQ::COORD_DISPLAY_MILLIMETERS: menuText = tr("&Millimeters"); break;
  case OvQ::COORD_DISPLAY_METERS: menuText = tr("M&eters"); break;
  case OvQ::COORD_DISPLAY_FEET_INCHES: menuText = tr("&Feet/Inches"); break;
  default: menuText = tr("Unknown"); break;
  }
  // The actions go with the main window, like those the creation functions
  // make; a set without a parent keeps them itself.
  QObject *actionParent = parent() != nullptr ? parent() : this;
  OvQActionPlusInt *action = new OvQActionPlusInt(coordDisplay, QIcon(), menuText, QKeySequence(), actionParent);
  action->setToggleAction(true);
  connect(action, SIGNAL(toggled(bool, int)), this, SLOT(handleCoordDisplay(bool, int)));

  myImpl->myCoordDisplayActions[coordDisplay] = action;
  // Joining the group comes before the switching on below, so that the group already sees this
  // action when it becomes the one that is on.
  if (myImpl->myCoordDisplayGroup != nullptr)
    myImpl->myCoordDisplayGroup->addAction(action);

  // The action of the current type starts switched on. The slot finds the type already current and
  // stores nothing.
  if (coordDisplay == OvQ::getCoordDisplay())
  {
    action->setOn(true);
    handleCoordDisplay(true, coordDisplay);
  }
  return action;
}

void OvQActionsView::handleShowLabelsToggled(bool isOn)
{
  QMainWindow *window = myImpl->myMainWindow.data();
  if (window == nullptr)
  {
    ovqAssertFailed("myImpl->myMainWindow != NULL", __FILE__, __LINE__);
    return;
  }
  // A changed style comes back through toolButtonStyleChanged to handleUsesTextLabelChanged(),
  // which finds the action already in that state and stores the preference.
  window->setToolButtonStyle(isOn ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonIconOnly);
}

void OvQActionsView::handleUsesTextLabelChanged(bool isOn)
{
  OvQAction *action = myImpl->myShowLabelsAction.data();
  if (action == nullptr)
    return;
  // Setting the action only on a difference ends the round trip between action and window. The
  // preference below is stored in either case.
  if (action->isOn() != isOn)
    action->setOn(isOn);
  if (OvQMainWindowUserPrefs *prefs = OvQEnv::getIt()->getMainWindowUserPrefs())
    prefs->setShowToolBarLabels(isOn);
}

void OvQActionsView::handleCoordDisplay(bool isOn, int coordDisplay)
{
  // Stops the number of an "Unknown" action, such as -1, before it is cast to the enumeration.
  if (!OVQ_ASSERT((coordDisplay >= 0) && (coordDisplay < OvQ::COORD_DISPLAY_COUNT)))
    return;
  // The exclusive group switches the previous type off: that notice is
  // ignored.
  if (!isOn || coordDisplay == OvQ::getCoordDisplay())
    return;
  if (OvQMainWindowUserPrefs *prefs = OvQEnv::getIt()->getMainWindowUserPrefs())
    prefs->setCoordDisplay(static_cast<OvQ::CoordDisplay>(coordDisplay));
}
