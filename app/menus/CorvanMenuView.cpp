/*
 * Builds a menu of check entries whose marks are passed on to the main window's preferences. Each
 * entry gets an id from registerItem(); a choice first undoes Qt's own toggle, then calls a slot
 * with that id, and the slot flips the mark through toggleItem() and hands the new state to the
 * preferences. Pane entries also map their id to a pane, and updatePaneItemsEnabled() runs after
 * each choice to keep one pane showing. The tool-bar submenu joins later, from
 * handleAboutToShow(), and is placed by the remembered id of the units entry.
 */
#include "CorvanMenuView.h"

#include "CorvanMainSplitterPane.h"
#include "CorvanMainWindow.h"
#include "CorvanMainWindowUserPrefs.h"
#include "OvQAction.h"
#include "OvQActionPlusInt.h"
#include "OvQActionsView.h"
#include "OvQAssert.h"
#include "OvQEnv.h"
#include "OvQRobotAuxTextData.h"
#include "OvQRobotToolkit.h"

#include <QAction>
#include <QMenu>

namespace
{
/// The coordinate display types the "&Units" submenu offers.
constexpr int UNIT_COUNT = 3;
}

CorvanMenuView::CorvanMenuView(OvQActionsView *viewActions, CorvanMainWindow *mainWindow, const char *name)
  : CorvanMainPopupMenu(0, mainWindow, mainWindow, name)
{
  // The tests run left to right, so the preferences are asked for only when there is a window.
  if (!OVQ_ASSERT((myMainWindow != NULL) && (myMainWindow->userPrefs() != NULL) && (viewActions != NULL)))
    return;
  CorvanMainWindowUserPrefs *prefs = myMainWindow->userPrefs();

  for (int paneIndex = 0; paneIndex < myMainWindow->paneCount(); ++paneIndex)
  {
    CorvanMainSplitterPane *pane = myMainWindow->getPane(paneIndex);
    // Skipped panes use up no item id, so ids and pane indexes can differ: with three panes and no
    // caption on pane 1, panes 0 and 2 get the ids 0 and 1.
    if (pane == nullptr || pane->caption().isNull())
      continue;
    QAction *action = addAction(OvQEnv::getIt()->getIconSet(pane->iconFile(), pane->iconDir()), pane->caption());
    action->setCheckable(true);
    action->setChecked(prefs->isPaneVisible(paneIndex));
    const int itemId = registerItem(action);
    connect(action, &QAction::triggered, this, [this, action, itemId](bool isChecked) {
      // The slot toggles the mark itself, as it does when called directly.
      action->setChecked(!isChecked);
      setPaneVisible(itemId);
    });
    addPaneItem(itemId, pane);
    myPaneItemIds << itemId;
    ++myPaneItemCount;
  }
  // Waits for the end of the loop because it counts the marks of all pane entries.
  updatePaneItemsEnabled();
  addSeparator();

  myDetailsItemId = addCheckItem(tr("&Details"), prefs->isDetailsVisible(), &CorvanMenuView::setDetailsVisible);

  OvQRobotToolkit *toolkit = OvQEnv::getIt()->getToolkit(myMainWindow->robotId());
  OvQRobotAuxTextData *auxTextData = toolkit != nullptr ? toolkit->getAuxTextData() : nullptr;
  // Without custom details the entry is not made and its id stays -1.
  if (auxTextData != nullptr && auxTextData->numItems() > 0)
    myCustomDetailsItemId =
        addCheckItem(tr("&Custom Details"), prefs->isCustomVisible(), &CorvanMenuView::setCustomDetailsVisible);

  viewActions->showLabelsAction()->addTo(this);

  auto *unitsMenu = new QMenu(tr("&Units"), this);
  for (int unit = 0; unit < UNIT_COUNT; ++unit)
    viewActions->coordDisplayAction(unit)->addTo(unitsMenu);
  myUnitsItemId = registerItem(addMenu(unitsMenu));

  connect(this, &QMenu::aboutToShow, this, &CorvanMenuView::handleAboutToShow);
}

CorvanMenuView::~CorvanMenuView() = default;

// Ids count up from 0 and are not reused, so the pane entries, registered first, hold the lowest
// ones.
int CorvanMenuView::registerItem(QAction *action)
{
  const int itemId = myNextItemId++;
  myItems.insert(itemId, action);
  return itemId;
}

int CorvanMenuView::addCheckItem(const QString &text, bool isChecked, void (CorvanMenuView::*slot)(int))
{
  QAction *action = addAction(text);
  action->setCheckable(true);
  action->setChecked(isChecked);
  const int itemId = registerItem(action);
  // A marked entry arrives here as false, is set back to true, and the slot's toggleItem() makes
  // it false. Calling through the member pointer still respects virtual functions, so a subclass's
  // override of the slot runs.
  connect(action, &QAction::triggered, this, [this, action, itemId, slot](bool isNowChecked) {
    action->setChecked(!isNowChecked);
    (this->*slot)(itemId);
  });
  return itemId;
}

QAction *CorvanMenuView::itemAction(int itemId) const
{
  return myItems.value(itemId, nullptr);
}

bool CorvanMenuView::toggleItem(int itemId)
{
  QAction *action = itemAction(itemId);
  // False for an unknown id looks the same as an entry that was just unmarked.
  if (action == nullptr)
    return false;
  action->setChecked(!action->isChecked());
  return action->isChecked();
}

void CorvanMenuView::addPaneItem(int itemId, CorvanMainSplitterPane *pane)
{
  myPanes.insert(itemId, pane);
}

CorvanMainSplitterPane *CorvanMenuView::getPane(int itemId) const
{
  // Null both for an id without a pane and for a pane that has been destroyed since, as the map
  // holds QPointers.
  return myPanes.value(itemId).data();
}

// Goes through the whole map, since it is keyed by item id and not by pane id. setChecked() emits
// no triggered(), so no slot runs and nothing is stored.
void CorvanMenuView::setPaneChecked(int paneId, bool isChecked)
{
  for (auto iter = myPanes.cbegin(); iter != myPanes.cend(); ++iter)
  {
    if (iter.value().isNull() || iter.value()->paneId() != paneId)
      continue;
    if (QAction *action = itemAction(iter.key()))
      action->setChecked(isChecked);
  }
}

void CorvanMenuView::setPaneVisible(int itemId)
{
  if (!OVQ_ASSERT((myMainWindow != NULL) && (myMainWindow->userPrefs() != NULL) && (getPane(itemId) != NULL)))
    return;
  CorvanMainWindowUserPrefs *prefs = myMainWindow->userPrefs();
  CorvanMainSplitterPane *pane = getPane(itemId);

  // The mark flips before the preferences are told, so code that reacts to them finds the entry in
  // its new state.
  const bool isChecked = toggleItem(itemId);
  if (pane->isAvailable())
    prefs->setPaneVisible(pane->paneId(), isChecked);
  else
    prefs->notifyPaneVisible(pane->paneId(), isChecked);
  updatePaneItemsEnabled();
}

void CorvanMenuView::updatePaneItemsEnabled()
{
  QAction *lastChecked = nullptr;
  int checkedCount = 0;
  for (int itemId : myPaneItemIds)
  {
    QAction *action = itemAction(itemId);
    if (action == nullptr)
      continue;
    // Enabling comes first so that an entry locked earlier is released. With two marks, removing
    // one locks the other; marking a second again frees both.
    action->setEnabled(true);
    if (action->isChecked())
    {
      lastChecked = action;
      ++checkedCount;
    }
  }
  // The last visible pane cannot be hidden.
  if (checkedCount == 1)
    lastChecked->setEnabled(false);
}

void CorvanMenuView::setDetailsVisible(int itemId)
{
  if (!OVQ_ASSERT(myMainWindow != NULL))
    return;
  CorvanMainWindowUserPrefs *userPrefs = myMainWindow->userPrefs();
  if (!OVQ_ASSERT(userPrefs != NULL))
    return;
  // toggleItem() is reached only after both checks, so a failed check leaves the mark as it was.
  userPrefs->setDetailsVisible(toggleItem(itemId));
}

void CorvanMenuView::setCustomDetailsVisible(int itemId)
{
  if (!OVQ_ASSERT(myMainWindow != NULL))
    return;
  CorvanMainWindowUserPrefs *userPrefs = myMainWindow->userPrefs();
  if (!OVQ_ASSERT(userPrefs != NULL))
    return;
  userPrefs->setCustomVisible(toggleItem(itemId));
}

void CorvanMenuView::handleAboutToShow()
{
  // The early returns leave myToolBarMenu null, so an opening that found no window or no tool-bar
  // menu is followed by another try at the next one.
  if (myToolBarMenu != nullptr)
    return;
  CorvanMainWindow *window = CorvanMainWindow::findIt();
  if (window == nullptr)
    return;
  QMenu *toolBarMenu = window->createPopupMenu();
  if (toolBarMenu == nullptr)
    return;
  // Owned by this menu from now on; it stays a popup.
  toolBarMenu->setParent(this, toolBarMenu->windowFlags());
  toolBarMenu->setTitle(tr("Toolbars"));
  myToolBarMenu = toolBarMenu;
  QAction *unitsAction = itemAction(myUnitsItemId);
  // insertMenu() places the submenu before the units entry; without that entry it goes to the end.
  QAction *toolBarsAction = unitsAction != nullptr ? insertMenu(unitsAction, toolBarMenu) : addMenu(toolBarMenu);
  myToolBarsItemId = registerItem(toolBarsAction);
}
