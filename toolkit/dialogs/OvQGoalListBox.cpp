/*
 * Fills a list widget with the names of a container's goals and leads from the current item back
 * to its goal. followContainer() connects the box; once the container is initialized, at once or
 * later by signal, handleInitialized() enables the box, refills it and tells listeners, and
 * handleDataDestroyed() undoes this. The box keeps no goal pointers with its items, so
 * currentGoal() asks the container again by name. Reads go through goalContainer(), since the raw
 * pointer can outlive its object.
 */
#include "OvQGoalListBox.h"

#include "OvQAssert.h"
#include "OvQCoordDataSubject.h"
#include "OvQGoalData.h"
#include "OvQGoalListContainer.h"
#include "OvQLabel.h"
#include "OvQListBox.h"
#include "OvQListBoxPixmap.h"
#include "OvQListBoxText.h"

#include <QList>

namespace
{
/// Spacing and margin of the box.
constexpr int BOX_SPACING = 5;
/// The list takes the room the title leaves.
constexpr int LIST_STRETCH = 3;

/// The palette of the disabled look: the active and inactive colours are the
/// disabled ones, but the selection keeps its inactive colours, so that the
/// current goal still shows.
QPalette disabledLook(const QPalette &normal)
{
  QPalette look = normal;
  // A list that is still enabled paints from these two groups, so changing them gives the look
  // without blocking input.
  for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
  {
    for (int role = 0; role < QPalette::NColorRoles; ++role)
    {
      const QPalette::ColorRole colorRole = static_cast<QPalette::ColorRole>(role);
      if (colorRole == QPalette::Highlight || colorRole == QPalette::HighlightedText)
        look.setBrush(group, colorRole, normal.brush(QPalette::Inactive, colorRole));
      else
        look.setBrush(group, colorRole, normal.brush(QPalette::Disabled, colorRole));
    }
  }
  return look;
}
} // namespace

OvQGoalListBox::OvQGoalListBox(OvQGoalListContainer *container, QWidget *parent, const char *name,
                               Qt::WindowFlags flags)
  : OvQVBox(parent, name, flags),
    myGoalContainer(nullptr),
    myIsContainerGuarded(false),
    myHasTitle(false),
    myTitleLabel(nullptr),
    myListBox(nullptr),
    myIsGoalsEnabled(true),
    myIsEnabledPaletteOwn(false)
{
  createWidgets(container);
}

OvQGoalListBox::OvQGoalListBox(const QString &title, OvQGoalListContainer *container, QWidget *parent,
                               const char *name, Qt::WindowFlags flags)
  : OvQVBox(parent, name, flags),
    myGoalContainer(nullptr),
    myIsContainerGuarded(false),
    myHasTitle(true),
    myTitle(title),
    myDefaultTitle(title),
    myTitleLabel(nullptr),
    myListBox(nullptr),
    myIsGoalsEnabled(true),
    myIsEnabledPaletteOwn(false)
{
  createWidgets(container);
}

OvQGoalListBox::~OvQGoalListBox()
{
  disconnectContainer();
}

void OvQGoalListBox::createWidgets(OvQGoalListContainer *container)
{
  setEnabled(false);
  setSpacing(BOX_SPACING);
  setMargin(BOX_SPACING);

  if (myHasTitle)
  {
    // The title may carry a route's name: plain text.
    myTitleLabel = new OvQLabel(this, "titleLabel");
    myTitleLabel->setTextFormat(Qt::PlainText);
    myTitleLabel->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    myTitleLabel->setWordWrap(true);
    myTitleLabel->setText(myTitle);
  }
  myListBox = new OvQListBox(this, "goalListBox");
  setStretchFactor(myListBox, LIST_STRETCH);
  if (myTitleLabel != nullptr)
    myTitleLabel->setBuddy(myListBox);
  myDisabledPalette = disabledLook(myListBox->palette());

  // This runs during construction: a container that is already initialized fills the box here, but
  // initialized() is emitted before a caller can connect to it, and a subclass's override of
  // handleInitialized() is not reached.
  if (followContainer(container))
    handleInitialized();
}

bool OvQGoalListBox::followContainer(OvQGoalListContainer *container)
{
  myGoalContainer = container;
  QObject *object = dynamic_cast<QObject *>(container);
  myGoalContainerObject = object;
  // An empty QPointer alone cannot tell a container that never was a QObject from one that has
  // been deleted; this flag can.
  myIsContainerGuarded = object != nullptr;
  if (container == nullptr)
    return false;
  return container->connectInitialized(this, SLOT(handleInitialized()), SLOT(handleDataDestroyed()));
}

void OvQGoalListBox::disconnectContainer()
{
  if (!myGoalContainerObject.isNull())
    disconnect(myGoalContainerObject, nullptr, this, nullptr);
}

OvQGoalListContainer *OvQGoalListBox::goalContainer()
{
  // A container deleted outright is gone before its destroyed() arrives.
  if (myIsContainerGuarded && myGoalContainerObject.isNull())
    return nullptr;
  return myGoalContainer;
}

OvQGoalData *OvQGoalListBox::currentGoal()
{
  OvQGoalListContainer *container = goalContainer();
  QListWidgetItem *item = myListBox->currentItem();
  if (container == nullptr || item == nullptr)
    return nullptr;
  return container->findGoal(item->text());
}

OvQListBox *OvQGoalListBox::listBox()
{
  return myListBox;
}

OvQLabel *OvQGoalListBox::titleLabel()
{
  return myTitleLabel;
}

void OvQGoalListBox::setTitle(const QString &title)
{
  if (!OVQ_ASSERT(myTitleLabel != NULL))
    return;
  myTitle = title;
  // In a box made with the title "Goals:", setTitle("Route A") leaves this default alone, so
  // clear() brings "Goals:" back.
  if (myDefaultTitle.isEmpty())
    myDefaultTitle = title;
  myTitleLabel->setText(title);
  myTitleLabel->adjustSize();
  myTitleLabel->updateGeometry();
}

void OvQGoalListBox::setPixmap(const QPixmap &pixmap)
{
  myPixmap = pixmap;
}

void OvQGoalListBox::setGoalContainer(OvQGoalListContainer *container)
{
  // Compared through goalContainer(), so a new container at the address of a deleted one is not
  // mistaken for it.
  if (container == goalContainer())
    return;
  // The container shown before must neither refill nor empty the box later.
  disconnectContainer();
  if (followContainer(container))
  {
    handleInitialized();
    return;
  }
  clear();
  setEnabled(false);
}

bool OvQGoalListBox::setCurrentGoal(OvQGoalData *goal)
{
  if (goal == nullptr)
  {
    // The current item and the selection are separate states in Qt's item views, so both are reset
    // to leave no row highlighted.
    myListBox->setCurrentItem(nullptr);
    myListBox->clearSelection();
    return true;
  }
  // A fixed string matches without regard to case.
  const QList<QListWidgetItem *> found = myListBox->findItems(goal->displayName(), Qt::MatchFixedString);
  if (found.isEmpty())
    return false;
  myListBox->setCurrentItem(found.first());
  return true;
}

void OvQGoalListBox::handleInitialized()
{
  // The signal comes last, so its listeners find the box enabled and the list already filled.
  setEnabled(true);
  refill();
  emit initialized();
}

void OvQGoalListBox::handleDataDestroyed()
{
  if (myGoalContainer == nullptr)
    return;
  qDebug("OvQGoalListBox::handleDataDestroyed() about to clear box");
  // The container is forgotten before the list is emptied, so a slot set off by the list's signals
  // gets null from currentGoal() instead of reading a container that is going away.
  disconnectContainer();
  myGoalContainer = nullptr;
  myGoalContainerObject = nullptr;
  myIsContainerGuarded = false;
  clear();
  setEnabled(false);
}

void OvQGoalListBox::clear()
{
  myListBox->clear();
  if (myTitleLabel != nullptr)
  {
    myTitle = myDefaultTitle;
    myTitleLabel->setText(myDefaultTitle);
  }
}

void OvQGoalListBox::setGoalsEnabled(bool on)
{
  if (!OVQ_ASSERT(myListBox != NULL))
    return;
  // Without this check, a second call with false would save the disabled palette as the one to
  // restore.
  if (on == myIsGoalsEnabled)
    return;
  myIsGoalsEnabled = on;
  if (on)
  {
    // An empty palette lets the list box inherit its parent's again.
    myListBox->setPalette(myIsEnabledPaletteOwn ? myEnabledPalette : QPalette());
    return;
  }
  // Must be read before setPalette() below, which sets this attribute itself. It tells a palette
  // of the list's own from an inherited one, and so decides what enabling restores.
  myIsEnabledPaletteOwn = myListBox->testAttribute(Qt::WA_SetPalette);
  myEnabledPalette = myListBox->palette();
  myListBox->setPalette(myDisabledPalette);
}

void OvQGoalListBox::refill()
{
  // Empties only the list; the box's own clear() would also replace a title given by setTitle()
  // with the default one.
  myListBox->clear();
  OvQGoalListContainer *container = goalContainer();
  if (container != nullptr)
  {
    const QList<OvQCoordDataSubject *> goals = container->goals();
    for (OvQCoordDataSubject *goal : goals)
    {
      if (goal == nullptr)
        continue;
      // Both kinds of item draw their text as it is.
      if (myPixmap.isNull())
        myListBox->addItem(new OvQListBoxText(goal->name()));
      else
        myListBox->addItem(new OvQListBoxPixmap(myPixmap, goal->name()));
    }
    // The map's goals by name, a route's in the order they are driven to.
    if (!container->isRoute())
      myListBox->sortItems(Qt::AscendingOrder);
    // Chosen after the sorting: goals delivered as Lab, Dock make Dock current for a map, but Lab
    // for a route.
    if (myListBox->count() > 0)
      myListBox->setCurrentRow(0);
  }
  update();
}
