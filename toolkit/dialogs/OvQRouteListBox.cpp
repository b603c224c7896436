/*
 * Keeps a box of route names in step with a route list it does not own. The constructors and
 * setData() both go through followRouteList(), which connects the list and tells whether it is
 * ready: if so handleInitialized() is called directly, otherwise the list's signal calls it later.
 * From then on each change runs handleDataChanged(), which throws the items away and builds them
 * anew. The items are told apart by their text alone: currentRoute() looks the name up in the
 * list, and the entry for all routes is recognised by its wording.
 */
#include "OvQRouteListBox.h"

#include "OvQLabel.h"
#include "OvQListBox.h"
#include "OvQListBoxText.h"
#include "OvQRouteData.h"
#include "OvQRouteListData.h"

#include <QFocusEvent>
#include <QList>

namespace
{
/// Spacing and margin of the box.
constexpr int BOX_SPACING = 5;
} // namespace

// Leaves myTitle null, which is how createWidgets() knows to make no title label.
OvQRouteListBox::OvQRouteListBox(OvQRouteListData *routeList, QWidget *parent, const char *name,
                                 Qt::WindowFlags flags, bool isShowingAll)
  : OvQVBox(parent, name, flags),
    myIsFollowingList(false),
    myIsShowingAll(isShowingAll),
    myTitleLabel(nullptr),
    myListBox(nullptr)
{
  createWidgets(routeList);
}

OvQRouteListBox::OvQRouteListBox(const QString &title, OvQRouteListData *routeList, QWidget *parent,
                                 const char *name, Qt::WindowFlags flags, bool isShowingAll)
  : OvQVBox(parent, name, flags),
    myIsFollowingList(false),
    myTitle(title),
    myIsShowingAll(isShowingAll),
    myTitleLabel(nullptr),
    myListBox(nullptr)
{
  createWidgets(routeList);
}

OvQRouteListBox::~OvQRouteListBox()
{
  disconnectRouteList();
}

void OvQRouteListBox::createWidgets(OvQRouteListData *routeList)
{
  setEnabled(false);
  setSpacing(BOX_SPACING);
  setMargin(BOX_SPACING);
  // Must be set before the box is filled: insertAllEntry() shows this text, and isAllSelected()
  // compares items with the same translated string.
  myAllText = tr("< All >");

  // Tests for null, not for empty: an empty title still gets its label.
  if (!myTitle.isNull())
  {
    // The title may carry names from the map: plain text.
    myTitleLabel = new OvQLabel(this, "titleLabel");
    myTitleLabel->setTextFormat(Qt::PlainText);
    myTitleLabel->setText(myTitle);
  }
  myListBox = new OvQListBox(this, "routeListBox");
  if (myTitleLabel != nullptr)
    myTitleLabel->setBuddy(myListBox);

  // With a list that is ready, this runs inside the constructor: a derived class's override of
  // handleInitialized() is not reached, and initialized() goes out before the owner can connect to
  // it.
  if (followRouteList(routeList))
    handleInitialized();
}

// Does not let go of a list followed before; setData() calls disconnectRouteList() first for that.
bool OvQRouteListBox::followRouteList(OvQRouteListData *routeList)
{
  myRouteListData = routeList;
  myIsFollowingList = routeList != nullptr;
  if (routeList == nullptr)
    return false;
  return routeList->connectInitialized(this, SLOT(handleInitialized()), SLOT(handleDataDestroyed()));
}

void OvQRouteListBox::disconnectRouteList()
{
  // The null signal and slot stand for all of them, so the connection for data changes goes
  // together with those made in followRouteList().
  if (!myRouteListData.isNull())
    disconnect(myRouteListData, nullptr, this, nullptr);
}

OvQRouteListData *OvQRouteListBox::routeListData()
{
  return myRouteListData;
}

// Looking the route up by name at each call means that no route pointer is held across a change of
// the list.
OvQRouteData *OvQRouteListBox::currentRoute()
{
  OvQRouteListData *routeList = myRouteListData;
  QListWidgetItem *item = myListBox->currentItem();
  if (routeList == nullptr || item == nullptr || isAllSelected())
    return nullptr;
  return routeList->findRoute(item->text());
}

bool OvQRouteListBox::isAllSelected()
{
  QListWidgetItem *item = myListBox->currentItem();
  return item != nullptr && item->text() == myAllText;
}

bool OvQRouteListBox::isShowingAll()
{
  return myIsShowingAll;
}

OvQListBox *OvQRouteListBox::listBox()
{
  return myListBox;
}

OvQLabel *OvQRouteListBox::titleLabel()
{
  return myTitleLabel;
}

void OvQRouteListBox::setTitle(const QString &title)
{
  myTitle = title;
  if (myTitleLabel == nullptr)
  {
    // Made after the list, so it joins the box below it.
    myTitleLabel = new OvQLabel(this, "titleLabel");
    myTitleLabel->setTextFormat(Qt::PlainText);
    myTitleLabel->setBuddy(myListBox);
    // A child made after its parent became visible stays hidden until it is shown explicitly.
    myTitleLabel->show();
  }
  myTitleLabel->setText(title);
  myTitleLabel->update();
}

void OvQRouteListBox::setData(OvQRouteListData *routeList)
{
  // Setting the same list again is no refresh: the items stay, and no signal is connected a second
  // time.
  if (routeList == myRouteListData)
    return;
  // The list shown before must neither rebuild nor empty the box later.
  disconnectRouteList();
  if (followRouteList(routeList))
  {
    handleInitialized();
    return;
  }
  clear();
  setEnabled(false);
}

bool OvQRouteListBox::setCurrentRoute(OvQRouteData *route)
{
  if (route == nullptr)
  {
    // The entry is always the top item while it is shown.
    if (myIsShowingAll && myListBox->count() > 0 && myListBox->item(0)->text() == myAllText)
    {
      myListBox->setCurrentRow(0);
      return true;
    }
    myListBox->setCurrentItem(nullptr);
    myListBox->clearSelection();
    return true;
  }
  // A fixed string matches without regard to case.
  const QList<QListWidgetItem *> found = myListBox->findItems(route->displayName(), Qt::MatchFixedString);
  if (found.isEmpty())
    return false;
  // The first match wins, so a route "Dock" may make an item "dock" current.
  myListBox->setCurrentItem(found.first());
  return true;
}

void OvQRouteListBox::setShowingAll(bool on)
{
  // Without this return, a second call with true would insert a second entry.
  if (on == myIsShowingAll)
    return;
  myIsShowingAll = on;
  if (on)
  {
    insertAllEntry();
    return;
  }
  const QList<QListWidgetItem *> found = myListBox->findItems(myAllText, Qt::MatchFixedString);
  // takeItem() only removes the item from the list and leaves its deletion to the caller.
  if (!found.isEmpty())
    delete myListBox->takeItem(myListBox->row(found.first()));
}

void OvQRouteListBox::insertAllEntry()
{
  myListBox->insertItem(0, new OvQListBoxText(myAllText));
  if (myListBox->currentItem() == nullptr)
    myListBox->setCurrentRow(0);
}

void OvQRouteListBox::handleInitialized()
{
  setEnabled(true);
  OvQRouteListData *routeList = myRouteListData;
  if (routeList != nullptr)
    routeList->connectDataChanged(this, SLOT(handleDataChanged()));
  handleDataChanged();
  // Emitted last, so a slot connected to it finds the box enabled and filled and can set the
  // current route.
  emit initialized();
}

void OvQRouteListBox::handleDataChanged()
{
  clear();
  OvQRouteListData *routeList = myRouteListData;
  if (routeList != nullptr)
  {
    const QList<OvQRouteData *> routes = routeList->routes();
    // Item texts are drawn as they are.
    for (OvQRouteData *route : routes)
    {
      if (route != nullptr)
        myListBox->addItem(new OvQListBoxText(route->displayName()));
    }
    // Sorts the routes alone; the entry for all routes goes in afterwards and so stays on top,
    // where a name such as "1st floor" could otherwise come before it.
    myListBox->sortItems(Qt::AscendingOrder);
    if (myIsShowingAll)
      insertAllEntry();
  }
  update();
}

// Returns early only when no list is followed and the pointer is null, as on a second notice.
// After an outright deletion the pointer is null but the flag still set, so the box is emptied all
// the same.
void OvQRouteListBox::handleDataDestroyed()
{
  // The guarded pointer is already null when the list was deleted outright.
  if (!myIsFollowingList && myRouteListData.isNull())
    return;
  qDebug("OvQRouteListBox::handleDataDestroyed() about to clear box");
  // Matters when the list still exists at this point: it can then no longer refill the box. With a
  // null pointer it does nothing.
  disconnectRouteList();
  myRouteListData = nullptr;
  myIsFollowingList = false;
  clear();
  setEnabled(false);
}

// Deletes the items, so item pointers taken earlier become invalid; the followed list and the
// enabled state stay as they are.
void OvQRouteListBox::clear()
{
  myListBox->clear();
}

void OvQRouteListBox::focusInEvent(QFocusEvent *event)
{
  qDebug("OvQRouteListBox::focusInEvent()");
  OvQVBox::focusInEvent(event);
}

void OvQRouteListBox::focusOutEvent(QFocusEvent *event)
{
  qDebug("OvQRouteListBox::focusOutEvent()");
  OvQVBox::focusOutEvent(event);
}
