/*
 * Moves a robot server's configuration from the data's copies into a section list and a parameter
 * table, and the modified rows back again. setConfigData() attaches the data, handleInitialized()
 * restores the saved section and level, and rebuildTable() fills the table and makes the list
 * items under the data's lock. After that mySectionName and myPriority decide what is shown, and
 * the operator's own choices change them only once the table accepts the value being edited.
 * Selection by code runs with the list box's signals blocked, so code that picks another section
 * sets mySectionName itself. updateConfigFromTable() writes back, and handleSaveFailure() leads
 * the operator to a refused parameter.
 */
#include "OvQConfigBox.h"

#include "OvQ.h"
#include "OvQArgDisplay.h"
#include "OvQArgTable.h"
#include "OvQAssert.h"
#include "OvQComboBox.h"
#include "OvQConfigData.h"
#include "OvQConfigUserPrefs.h"
#include "OvQEnv.h"
#include "OvQHBox.h"
#include "OvQLabel.h"
#include "OvQLabelComboBox.h"
#include "OvQListBox.h"
#include "OvQListBoxSection.h"
#include "OvQMessageBox.h"
#include "OvQScrollLabel.h"

#include "OvConfig.h"
#include "OvConfigArg.h"
#include "OvConfigSection.h"

#include <QComboBox>
#include <QFont>
#include <QFrame>
#include <QGridLayout>
#include <QIcon>
#include <QLabel>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>
#include <list>
#include <string>

namespace {
// Must match the size of myPriorityPixmaps in the header, which is written there as a plain 5; the
// constructor fills that array up to this count.
constexpr int PRIORITY_COUNT = 5;
constexpr int LOWEST_PRIORITY = PRIORITY_COUNT - 1;
const char *const PRIORITY_FOLDER = "priority/";
const char *const PRIORITY_ICONS[PRIORITY_COUNT] = {"important.png", "normal.png", "detailed.png",
                                                    "expert.png", "factory.png"};
// The condition as text for ovqAssertFailed(): the two methods that use it test its halves
// separately, since the second half can only be read under the data's lock.
const char *const USER_CONFIG_ASSERTION =
  "(myConfigDataPtr) && (myConfigDataPtr->config(OvQConfigData::USER_CONFIG) != NULL)";

// Pulls a level from the configuration or the preferences into 0 to 4, so that it can index
// myPriorityPixmaps: 7 becomes 4 and -1 becomes 0.
int clampPriority(int priority)
{
  return std::clamp(priority, 0, LOWEST_PRIORITY);
}

/// A section name that filters the table to that one section: never the
/// null text, which would show every section.
QString sectionFilter(const QString &sectionName)
{
  // Qt's == treats a null and an empty string as equal, so only isNull() can tell the two apart
  // here.
  return sectionName.isNull() ? QString(QLatin1String("")) : sectionName;
}

QLabel *makeBoldLabel(const QString &text, QWidget *parent)
{
  QLabel *label = new QLabel(text, parent);
  QFont font = label->font();
  font.setBold(true);
  label->setFont(font);
  return label;
}
} // namespace

// Builds the widgets in an order that matters: the icons and the combo box must exist before
// fillPriorities() runs. As there are no section items yet, that first filling keeps all the
// levels, and the box stays empty of sections until setConfigData() is called.
OvQConfigBox::OvQConfigBox(OvQConfigUserPrefs *prefs, QWidget *parent, const char *name)
  : QWidget(parent),
    myUnnamedText(tr("<Unnamed>")),
    myUserPrefs(prefs),
    mySectionName(QLatin1String("")),
    myPriority(0),
    myLayout(nullptr),
    mySectionDescriptionHeading(nullptr),
    myPriorityCombo(nullptr),
    mySectionListBox(nullptr),
    myIsUpdating(false),
    mySectionDescription(nullptr),
    myTable(nullptr),
    myParameterLabel(nullptr),
    myParameterDescription(nullptr),
    myStatusLabel(nullptr),
    myErrorBox(nullptr)
{
  if (name != nullptr)
    setObjectName(QString::fromLatin1(name));

  for (int priority = 0; priority < PRIORITY_COUNT; ++priority)
    myPriorityPixmaps[priority] = OvQEnv::getIt()->getPixmap(QString::fromLatin1(PRIORITY_ICONS[priority]),
                                                             QString::fromLatin1(PRIORITY_FOLDER));

  myLayout = new QGridLayout(this);
  myLayout->setContentsMargins(2, 2, 2, 2);
  myLayout->setSpacing(6);
  // Spare width goes to column 3 and spare height to row 6, so the argument table grows with the
  // window while the section list and the descriptions keep to their own needs.
  myLayout->setColumnStretch(3, 3);
  myLayout->setRowStretch(6, 3);
  myLayout->setRowStretch(0, 0);
  myLayout->setColumnMinimumWidth(1, 10);
  myLayout->setRowMinimumHeight(1, 10);

  OvQLabelComboBox *priorityBox = new OvQLabelComboBox(tr("Parameter Priority: "), this, "priorityBox", true);
  myPriorityCombo = priorityBox->getComboBox();
  // Refilled as the robot's parameters arrive: as wide as its longest level
  // each time, not as the levels it held when first shown.
  myPriorityCombo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  fillPriorities();
  // activated() comes only from the operator's choice, not from setCurrentIndex(). rebuildTable()
  // can therefore set the index without running the handler, and handleSaveFailure() has to call
  // the handler itself.
  connect(myPriorityCombo, qOverload<int>(&QComboBox::activated), this, &OvQConfigBox::handlePriorityActivated);
  myLayout->addWidget(priorityBox, 0, 0, 1, 4, Qt::AlignLeft);

  myLayout->addWidget(makeBoldLabel(tr("Sections:"), this), 2, 0);
  mySectionListBox = new OvQListBox(this, "sectionListBox");
  mySectionListBox->setSelectionMode(QAbstractItemView::SingleSelection);
  connect(mySectionListBox, qOverload<int>(&OvQListBox::highlighted), this, &OvQConfigBox::handleSectionHighlighted);
  // Spans rows 3 to 7, beside the section description, the table and the parameter frame.
  myLayout->addWidget(mySectionListBox, 3, 0, 5, 1);

  mySectionDescriptionHeading = makeBoldLabel(tr("Section Description:"), this);
  myLayout->addWidget(mySectionDescriptionHeading, 2, 2, 1, 2);
  mySectionDescription = new OvQScrollLabel(this);
  mySectionDescription->setObjectName(QStringLiteral("sectionDescription"));
  mySectionDescription->setText(QString());
  myLayout->addWidget(mySectionDescription, 3, 2, 1, 2);
  myLayout->setRowMinimumHeight(4, 2);

  myLayout->addWidget(makeBoldLabel(tr("Parameters:"), this), 5, 2, 1, 2);
  OvQHBox *tableBox = new OvQHBox(this, "tableBox");
  myTable = new OvQArgTable(tableBox, "argTable");
  // Signal to signal: the table's change of state is passed on as the box's own, with no slot in
  // between.
  connect(myTable, &OvQArgTable::modificationChanged, this, &OvQConfigBox::modificationChanged);
  connect(myTable, &OvQArgTable::argSelected, this, &OvQConfigBox::handleArgSelected);
  connect(myTable, &OvQArgTable::argSelectionCleared, this, &OvQConfigBox::handleArgSelectionCleared);
  myLayout->addWidget(tableBox, 6, 2, 1, 2);

  QFrame *parameterFrame = new QFrame(this);
  parameterFrame->setFrameStyle(QFrame::Box | QFrame::Sunken);
  QVBoxLayout *parameterLayout = new QVBoxLayout(parameterFrame);
  parameterLayout->setContentsMargins(4, 4, 4, 4);
  parameterLayout->setSpacing(4);
  // The parameter's name comes from the robot server: plain text. The label
  // keeps the height of one line while it is empty.
  myParameterLabel = makeBoldLabel(QString(), parameterFrame);
  myParameterLabel->setObjectName(QStringLiteral("parameterLabel"));
  myParameterLabel->setTextFormat(Qt::PlainText);
  myParameterLabel->setMinimumHeight(myParameterLabel->fontMetrics().height());
  parameterLayout->addWidget(myParameterLabel);
  myParameterDescription = new OvQScrollLabel(parameterFrame);
  myParameterDescription->setObjectName(QStringLiteral("parameterDescription"));
  myParameterDescription->setText(QString());
  parameterLayout->addWidget(myParameterDescription);
  myLayout->addWidget(parameterFrame, 7, 2, 1, 2);

  myStatusLabel = new OvQLabel(this, "statusLabel");
  myStatusLabel->setTextFormat(Qt::PlainText);
  myStatusLabel->setMinimumHeight(myStatusLabel->fontMetrics().height());
  myLayout->addWidget(myStatusLabel, 9, 0, 1, 5);

  adjustSize();
}

OvQConfigBox::~OvQConfigBox()
{
  // The pointer is a QPointer, so it is already null if the data was destroyed first, and there is
  // then nothing to disconnect.
  if (!myConfigDataPtr.isNull())
    disconnect(myConfigDataPtr, nullptr, this, nullptr);
  // Must happen here, while the list box still exists: as a child widget it is deleted by the
  // QWidget destructor, which runs after this body.
  deleteSectionItems();
}

// --- Data ---

OvQConfigData *OvQConfigBox::getConfigData()
{
  return myConfigDataPtr;
}

void OvQConfigBox::setConfigData(OvQConfigData *configData)
{
  if (configData == myConfigDataPtr)
    return;
  // Cuts every signal from the old data to this box; otherwise a change in the previous robot's
  // configuration would still rebuild the table that now shows another one.
  if (!myConfigDataPtr.isNull())
    disconnect(myConfigDataPtr, nullptr, this, nullptr);
  myConfigDataPtr = configData;
  if (configData == nullptr)
  {
    // Without data rebuildTable() stops after clearing the list, the table and the descriptions.
    // The chosen section and level are left as they were.
    rebuildTable();
    return;
  }
  // A true result runs the handler at once; otherwise the filling is left to the connected slot.
  if (configData->connectInitialized(this, SLOT(handleInitialized()), nullptr))
    handleInitialized();
}

// Prepares the table for the attached data, then restores the saved choice and only then fills.
// The order counts: rebuildTable(), reached through handleConfigChanged(), reads mySectionName and
// myPriority, so a later restore would not show.
void OvQConfigBox::handleInitialized()
{
  OvQConfigData *data = myConfigDataPtr;
  if (!OVQ_ASSERT(myConfigDataPtr))
    return;
  // This slot can run more than once for the same data. UniqueConnection keeps a second run from
  // doubling the connections, which would rebuild the table twice for one change.
  connect(data, &OvQConfigData::configChanged, this, &OvQConfigBox::handleConfigChanged, Qt::UniqueConnection);
  connect(data, &OvQConfigData::saveFailure, this, &OvQConfigBox::handleSaveFailure, Qt::UniqueConnection);

  myTable->setRobotId(data->robotId());
  data->lock("OvQConfigBox::handleInitialized() - 1");
  const bool hasDefaults = data->getConfig(OvQConfigData::DEFAULT_CONFIG) != nullptr;
  data->unlock("OvQConfigBox::handleInitialized() - 1");
  myTable->beginUpdate();
  myTable->setColumnVisible(OvQArgTable::PRIORITY_ICON_COLUMN, true);
  myTable->setColumnVisible(OvQArgTable::DEFAULT_COLUMN, hasDefaults);
  myTable->endUpdate();

  // The saved level is kept only together with the saved section. With level 3 saved and a section
  // that the server's configuration no longer has, or with no section saved, the box starts at
  // level 0.
  if (!myUserPrefs.isNull() && myUserPrefs->isRestoreDialogSettings())
  {
    myPriority = clampPriority(static_cast<int>(myUserPrefs->getPriority()));
    const QString section = myUserPrefs->getSection();
    QString restored;
    if (!section.isEmpty())
    {
      data->lock("OvQConfigBox::handleInitialized() - 2");
      OvConfig *server = data->getConfig(OvQConfigData::SERVER_CONFIG);
      OvConfigSection *found =
        server != nullptr ? server->findSection(OvQConfigData::sectionNameText(section).c_str()) : nullptr;
      // The name is taken from the section found rather than from the preferences, because
      // listedRow() later compares names exactly.
      if (found != nullptr)
        restored = OvQConfigData::sectionNameString(found->getName());
      data->unlock("OvQConfigBox::handleInitialized() - 2");
    }
    if (!restored.isNull())
      mySectionName = sectionFilter(restored);
    else
      myPriority = 0;
  }

  handleConfigChanged(OvQConfigData::USER_CONFIG);
  // Comes after the filling, so that the box starts out unmodified whatever the filling did to the
  // flag.
  resetConfigModified();
  setEnabled(true);
}

// A changed user copy rebuilds everything and so replaces the values in the table. A change of the
// defaults only shows or hides their column, and other types are ignored.
void OvQConfigBox::handleConfigChanged(int type)
{
  qDebug("OvQConfigBox::handleConfigChanged(%s)", qPrintable(OvQConfigData::configTypeText(type)));
  if (type == OvQConfigData::USER_CONFIG)
  {
    rebuildTable();
    return;
  }
  if (type != OvQConfigData::DEFAULT_CONFIG || myConfigDataPtr.isNull())
    return;
  OvQConfigData *data = myConfigDataPtr;
  data->lock("OvQConfigBox::handleConfigChanged()");
  const bool hasDefaults = data->getConfig(OvQConfigData::DEFAULT_CONFIG) != nullptr;
  data->unlock("OvQConfigBox::handleConfigChanged()");
  myTable->setColumnVisible(OvQArgTable::DEFAULT_COLUMN, hasDefaults);
}

// --- Rebuilding ---

void OvQConfigBox::createTable()
{
  resetConfigModified();
  mySectionName = QLatin1String("");
  qDebug("OvQConfigBox::createTable() section = %s", qPrintable(mySectionName));
  myPriority = 0;
  rebuildTable();
}

// Clears the view and fills it again from the user's copy. The steps depend on each other: the
// items must exist before they are sorted, fillPriorities() needs their highest levels,
// updateEnabledSections() lists them in sorted order and may choose another section, and
// filterRows() needs that final choice. beginUpdate() has to be matched by endUpdate() on both
// ways out.
void OvQConfigBox::rebuildTable()
{
  myParameterLabel->clear();
  myParameterDescription->setText(QString());
  deleteSectionItems();
  mySectionDescription->setText(QString());
  myTable->beginUpdate();
  myTable->removeAllRows();

  OvQConfigData *data = myConfigDataPtr;
  if (data == nullptr)
  {
    myTable->endUpdate();
    return;
  }

  {
    // The items go into the list box for its width; signals stay off until
    // the shown sections are put back.
    const QSignalBlocker blocker(mySectionListBox);
    data->lock("OvQConfigBox::rebuildTable()");
    OvConfig *user = data->getConfig(OvQConfigData::USER_CONFIG);
    OvConfig *defaults = data->getConfig(OvQConfigData::DEFAULT_CONFIG);
    if (user != nullptr)
    {
      for (OvConfigSection *section : *user->getSections())
      {
        if (!OVQ_ASSERT(section != NULL))
          continue;
        const QString sectionName = sectionFilter(OvQConfigData::sectionNameString(section->getName()));
        if (!data->isSectionEditable(sectionName))
          continue;
        addSection(section);
        // Defaults are optional, both as a whole and for a single section; the rows are then added
        // with a null list of defaults.
        OvConfigSection *defaultSection = defaults != nullptr ? defaults->findSection(section->getName()) : nullptr;
        myTable->addArgs(section->getParams(), sectionName,
                         defaultSection != nullptr ? defaultSection->getParams() : nullptr);
      }
    }
    data->unlock("OvQConfigBox::rebuildTable()");
  }

  myTable->adjustColumns();
  sortSections();

  fillPriorities();
  // Refilling has cleared the combo box, so the index is set again. It may have fewer levels than
  // myPriority: at level 4 with three entries, index 2 is shown while myPriority itself stays 4.
  if (myPriorityCombo->count() > 0)
    myPriorityCombo->setCurrentIndex(std::min(myPriority, myPriorityCombo->count() - 1));

  // Measured here, while the list box still holds an item for every section added;
  // updateEnabledSections() next takes out those beyond the filter, and the width should not
  // follow the filter.
  if (mySectionListBox->count() > 0)
  {
    // Wide enough for every section, with room for a scroll bar, and no
    // wider: the room left goes to the table.
    const int width = mySectionListBox->sizeHintForColumn(0) + 2 * mySectionListBox->frameWidth() +
                      mySectionListBox->verticalScrollBar()->sizeHint().width() + 4;
    mySectionListBox->setFixedWidth(width);
  }
  updateEnabledSections();

  myTable->filterRows(myPriority, sectionFilter(mySectionName), true);
  myTable->endUpdate();
  // The refill (another robot's configuration, or the server's) puts the
  // cursor on the first parameter; it opens no editor there by itself: an
  // edit starts with the operator.
  if (myTable->isEditing())
  {
    // closeEditor() is a protected slot of Qt's item views, so it is called by name through the
    // meta-object system. The direct connection closes the editor before this method returns.
    QWidget *editor = myTable->cellWidget(myTable->currentRow(), myTable->currentColumn());
    if (editor != nullptr)
      QMetaObject::invokeMethod(myTable, "closeEditor", Qt::DirectConnection, Q_ARG(QWidget *, editor),
                                Q_ARG(QAbstractItemDelegate::EndEditHint, QAbstractItemDelegate::RevertModelCache));
  }
  update();
}

// Finds the range of levels the section's parameters cover: the lowest decides when the section is
// listed, its icon and its place, the highest how many levels the filter offers. Priorities 1, 3
// and 7 give a lowest of 1 and a highest of 4, since 7 is clamped.
int OvQConfigBox::addSection(OvConfigSection *section)
{
  if (!OVQ_ASSERT(mySectionListBox != NULL))
    return 2;
  if (section == nullptr)
    return LOWEST_PRIORITY;
  // Both start at the opposite end of the range, so the first parameter sets both.
  int minPriority = LOWEST_PRIORITY;
  int maxPriority = 0;
  bool hasParams = false;
  for (const OvConfigArg &param : *section->getParams())
  {
    // Separators do not count: a section made up of nothing else gets no item.
    if (param.getType() == OvConfigArg::SEPARATOR)
      continue;
    const int priority = clampPriority(param.getConfigPriority());
    minPriority = std::min(minPriority, priority);
    maxPriority = std::max(maxPriority, priority);
    hasParams = true;
  }
  if (!hasParams)
    return LOWEST_PRIORITY;
  const QString sectionName = sectionFilter(OvQConfigData::sectionNameString(section->getName()));
  OvQListBoxSection *item =
    new OvQListBoxSection(mySectionListBox, myPriorityPixmaps[minPriority], displayText(sectionName), sectionName,
                          QString::fromUtf8(section->getComment()), minPriority, maxPriority);
  // From here the box owns the item, also while the filter keeps it out of the list box.
  mySectionItems.append(item);
  return minPriority;
}

// Orders the items and marks where each group of equal lowest level begins. With "alpha" at 0,
// "Zeta" at 0 and "Beta" at 1 the order is Zeta, alpha, Beta, and Zeta and Beta start groups. The
// list box is not touched; updateEnabledSections() has to follow.
void OvQConfigBox::sortSections()
{
  std::stable_sort(mySectionItems.begin(), mySectionItems.end(),
                   [](const OvQListBoxSection *first, const OvQListBoxSection *second) {
                     if (first->getMinPriority() != second->getMinPriority())
                       return first->getMinPriority() < second->getMinPriority();
                     // By character code: upper case before lower case.
                     return first->getSectionName() < second->getSectionName();
                   });
  // No item has level -1, because levels are clamped to 0 or more, so the first item starts a
  // group.
  int groupPriority = -1;
  for (OvQListBoxSection *item : mySectionItems)
  {
    item->setGroupStart(item->getMinPriority() != groupPriority);
    groupPriority = item->getMinPriority();
  }
}

// Refills the combo box, which loses its current index; a caller with a level to show must set it
// again, as rebuildTable() does.
void OvQConfigBox::fillPriorities()
{
  myPriorityCombo->clear();
  for (int level = 0; level < PRIORITY_COUNT; ++level)
  {
    const QString priorityText = OvQArgDisplay::getIt()->getPriorityText(level);
    if (!OVQ_ASSERT(!OvQ::isStringEmpty(priorityText)))
      continue;
    myPriorityCombo->addItem(QIcon(myPriorityPixmaps[level]), priorityText);
  }
  if (!mySectionItems.isEmpty())
  {
    // Only the levels up to the highest that some parameter has.
    for (int level = LOWEST_PRIORITY; level >= 1; --level)
    {
      const bool isReached = std::any_of(mySectionItems.begin(), mySectionItems.end(),
                                         [level](const OvQListBoxSection *item) {
                                           return item->getMaxPriority() >= level;
                                         });
      if (isReached)
        break;
      if (level < myPriorityCombo->count())
        myPriorityCombo->removeItem(level);
    }
  }
  myPriorityCombo->adjustSize();
  myPriorityCombo->setMinimumWidth(myPriorityCombo->sizeHint().width() + 5);
}

// Refills the list box from mySectionItems for the current level. If the chosen section drops out,
// the first listed one takes its place in mySectionName, so a caller must run filterRows()
// afterwards or the table would still show the old section.
void OvQConfigBox::updateEnabledSections()
{
  OvQConfigData *data = myConfigDataPtr;
  if (data == nullptr)
  {
    ovqAssertFailed(USER_CONFIG_ASSERTION, __FILE__, __LINE__);
    return;
  }
  data->lock("OvQConfigBox::updateEnabledSections()");
  if (data->getConfig(OvQConfigData::USER_CONFIG) == nullptr)
  {
    // Released before the failure is reported, as this path returns without reaching the unlock at
    // the end.
    data->unlock("OvQConfigBox::updateEnabledSections()");
    ovqAssertFailed(USER_CONFIG_ASSERTION, __FILE__, __LINE__);
    return;
  }
  // While this is set, handleSectionHighlighted() only shows a description and neither changes the
  // section nor filters the table.
  myIsUpdating = true;
  mySectionListBox->setUpdatesEnabled(false);
  {
    const QSignalBlocker blocker(mySectionListBox);
    mySectionListBox->clearSelection();
    // takeItem() only detaches the items; they still belong to mySectionItems and are added again
    // below.
    while (mySectionListBox->count() > 0)
      mySectionListBox->takeItem(0);
    for (OvQListBoxSection *item : mySectionItems)
    {
      if (!OVQ_ASSERT(item != NULL))
        continue;
      // At level 1, sections whose lowest level is 0 or 1 are listed and one that starts at 2 is
      // not. Editability is asked again here, under the same lock.
      if (item->getMinPriority() <= myPriority && data->isSectionEditable(item->getSectionName()))
        mySectionListBox->addItem(item);
    }
    const int row = listedRow(mySectionName);
    if (row >= 0)
    {
      selectListRow(row);
    }
    else
    {
      if (mySectionListBox->count() > 0)
      {
        selectListRow(0);
        mySectionName = static_cast<OvQListBoxSection *>(mySectionListBox->item(0))->getSectionName();
      }
      else
      {
        mySectionName = QLatin1String("");
        mySectionDescription->setText(QString());
      }
      qDebug("OvQConfigBox::updateEnabledSections() section = %s", qPrintable(mySectionName));
    }
  }
  data->unlock("OvQConfigBox::updateEnabledSections()");
  mySectionListBox->setUpdatesEnabled(true);
  myIsUpdating = false;
  mySectionListBox->viewport()->update();
}

// The items are detached before they are deleted, so the list box never holds a dangling one.
// Blocking its signals keeps the highlight handler from running as the current row moves during
// the removal.
void OvQConfigBox::deleteSectionItems()
{
  const QSignalBlocker blocker(mySectionListBox);
  while (mySectionListBox->count() > 0)
    mySectionListBox->takeItem(0);
  qDeleteAll(mySectionItems);
  mySectionItems.clear();
}

// --- Choosing ---

void OvQConfigBox::handlePriorityActivated(int level)
{
  // A level outside 0 to 4 is replaced by the current one, so the next test returns with nothing
  // changed.
  if (level < 0 || level > LOWEST_PRIORITY)
    level = myPriority;
  if (level == myPriority)
    return;
  if (myTable->checkCurrentValue())
  {
    myPriority = level;
    updateEnabledSections();
    myTable->filterRows(myPriority, sectionFilter(mySectionName), false);
    if (isVisible())
      myPriorityCombo->setFocus();
    myTable->viewport()->update();
  }
  else
  {
    myPriorityCombo->setCurrentIndex(std::min(myPriority, myPriorityCombo->count() - 1));
    if (isVisible())
      myTable->setFocus();
  }
}

// Shows the highlighted section's parameters, provided the table accepts the value being edited.
// The description is set before that is known; on a refusal selectListRow() puts back both the old
// row and its description.
void OvQConfigBox::handleSectionHighlighted(int index)
{
  if (!OVQ_ASSERT(myConfigDataPtr))
    return;
  OvQListBoxSection *item = dynamic_cast<OvQListBoxSection *>(mySectionListBox->item(index));
  if (!OVQ_ASSERT(item != NULL))
    return;
  mySectionDescription->setText(item->getDescription());
  // Highlighting the section already chosen must not check the edited value or filter again.
  if (item->getSectionName() == mySectionName || myIsUpdating)
    return;
  if (myTable->checkCurrentValue())
  {
    mySectionName = item->getSectionName();
    myTable->filterRows(myPriority, sectionFilter(mySectionName), false);
    if (isVisible())
      mySectionListBox->setFocus();
    myTable->viewport()->update();
    return;
  }
  // The value stays: so does the section.
  const QString shown = displayText(mySectionName);
  for (int row = 0; row < mySectionListBox->count(); ++row)
  {
    if (mySectionListBox->item(row)->text().compare(shown, Qt::CaseInsensitive) == 0)
    {
      selectListRow(row);
      break;
    }
  }
  if (isVisible())
    myTable->setFocus();
}

void OvQConfigBox::handleArgSelected(const QString &name, const QString &description, const QString &type,
                                     const QString &priority, const QString &section)
{
  Q_UNUSED(priority);
  Q_UNUSED(section);
  // Both texts go through a single arg() call, which replaces the two markers in one pass. With
  // chained calls a "%2" inside a description would itself be replaced by the type.
  myParameterDescription->setText(tr("%1 (%2)").arg(description, type));
  myParameterLabel->setText(name);
}

void OvQConfigBox::handleArgSelectionCleared()
{
  myParameterDescription->setText(QString());
  myParameterLabel->clear();
}

// --- Writing back ---

bool OvQConfigBox::updateConfigFromTable()
{
  bool isChanged = false;
  return updateConfigFromTable(&isChanged);
}

// Writes the modified rows into the user's copy and stops at the first refused one. With rows 0, 2
// and 5 modified and row 2 refused, row 0 has already been taken, row 5 is not read, *isChanged is
// true and the result is false. So a false result does not mean that the copy is untouched. The
// table's modified flag is not reset here.
bool OvQConfigBox::updateConfigFromTable(bool *isChanged)
{
  bool changed = false;
  // A null pointer is redirected to a local, so the code below can write through it without
  // testing.
  if (isChanged == nullptr)
    isChanged = &changed;
  *isChanged = false;
  OvQConfigData *data = myConfigDataPtr;
  if (data == nullptr)
  {
    ovqAssertFailed(USER_CONFIG_ASSERTION, __FILE__, __LINE__);
    return false;
  }
  data->lock("OvQConfigBox::updateConfigFromTable()");
  OvConfig *user = data->getConfig(OvQConfigData::USER_CONFIG);
  if (user == nullptr)
  {
    data->unlock("OvQConfigBox::updateConfigFromTable()");
    ovqAssertFailed(USER_CONFIG_ASSERTION, __FILE__, __LINE__);
    return false;
  }

  // The values are read quietly under the lock; a refused one is read again
  // into a copy of its parameter once the lock is released, to show the
  // message: the connection's loop thread waits for this lock, and must
  // not wait for as long as a message box is up.
  int failedRow = -1;
  int failedType = 0;
  OvConfigArg failedParam;
  const int rows = myTable->rowCount();
  for (int row = 0; row < rows && failedRow < 0; ++row)
  {
    if (!myTable->isRowModified(row))
      continue;
    const QString sectionName = myTable->rowSection(row);
    OvConfigSection *section = user->findSection(OvQConfigData::sectionNameText(sectionName).c_str());
    // A row whose section or parameter is missing from the copy is logged and passed over; it does
    // not make the result false.
    if (section == nullptr)
    {
      qDebug("OvQConfigBox::updateConfigFromTable() could not find section row = %i name = %s", row,
             qPrintable(sectionName));
      continue;
    }
    const QString paramName = myTable->rowText(row);
    OvConfigArg *param = section->findParam(paramName.toUtf8().constData());
    if (param == nullptr)
    {
      qDebug("OvQConfigBox::updateConfigFromTable() could not find param row = %i section = %s name = %s", row,
             qPrintable(sectionName), qPrintable(paramName));
      continue;
    }
    // The last argument chooses between the quiet reading under the lock and the reading with a
    // message further down. An accepted value counts as a change without being compared with the
    // old one.
    if (myTable->readValue(row, param->getType(), param, false))
    {
      *isChanged = true;
    }
    else
    {
      failedRow = row;
      failedType = param->getType();
      failedParam = *param;
    }
  }
  data->unlock("OvQConfigBox::updateConfigFromTable()");

  if (failedRow < 0)
    return true;
  myTable->readValue(failedRow, failedType, &failedParam, true);
  return false;
}

// --- Save failure ---

void OvQConfigBox::handleSaveFailure(const QString &param, const QString &text)
{
  qDebug("OvQConfigBox::handleSaveFailure(%s, %s)", qPrintable(param), qPrintable(text));
  clearStatus();
  if (!OVQ_ASSERT(myTable != NULL))
    return;

  QString paramName = param;
  // The server's word for a failure it cannot pin on a parameter, in any case.
  if (text.compare(QLatin1String("Error processing"), Qt::CaseInsensitive) == 0)
    paramName = QString();

  QString message;
  int row = -1;
  if (paramName.isEmpty())
  {
    message = tr("Unable to determine which parameter is in error.");
  }
  else
  {
    // The failure names only the parameter, so no section can be given for the search; the section
    // is read from the row found.
    row = myTable->findRow(paramName, QString());
    if (row < 0)
    {
      message = tr("Parameter %1 is in error, but it was not found in the edit table.").arg(paramName);
    }
    else
    {
      const QString section = myTable->rowSection(row);
      const int priority = myTable->rowPriority(row);
      qDebug("OvQConfigBox::handleSaveFailure() section = %s, priority = %s", qPrintable(section),
             qPrintable(OvQArgDisplay::getIt()->getPriorityText(priority)));
      // The filter is only ever raised here: from level 1 to 3 for a parameter of level 3, but not
      // down from 4. setCurrentIndex() does not emit activated(), so the handler is called
      // directly. It may still refuse, if the table rejects the value being edited.
      if (myPriorityCombo->currentIndex() < priority && priority < myPriorityCombo->count())
      {
        myPriorityCombo->setCurrentIndex(priority);
        handlePriorityActivated(priority);
      }
      const int listRow = listedRow(section);
      // The section can be unlisted, for example when the change of level was refused; the first
      // listed section is then shown instead.
      if (listRow >= 0)
      {
        selectListRow(listRow);
        mySectionName = section;
      }
      else if (mySectionListBox->count() > 0)
      {
        selectListRow(0);
        mySectionName = static_cast<OvQListBoxSection *>(mySectionListBox->item(0))->getSectionName();
      }
      else
      {
        mySectionName = QLatin1String("");
      }
      qDebug("OvQConfigBox::handleSaveFailure() section = %s", qPrintable(mySectionName));
      myTable->filterRows(myPriority, sectionFilter(mySectionName), true);
      // A value the table refuses has been reported by the table itself.
      if (!myTable->checkValue(row))
        return;
      message = tr("The server has reported a problem with parameter %1.").arg(paramName);
    }
  }

  const QString detail = text.isEmpty() ? QString(QLatin1String("")) : tr("(%1)\n").arg(text);
  // One arg() call fills both markers, so a percent sign with a digit in the server's text is left
  // as it is.
  showError(tr("An unexpected error occurred while saving the configuration\ndata on the robot server.  "
               "\n\n%1  \n%2")
              .arg(message, detail));
  // The error box is not modal, so showError() returns at once and the row becomes current while
  // the message is still up.
  myTable->makeRowCurrent(row);
}

// Creates the box on first use and keeps it as a child. A further error while it is open replaces
// the text in the same box and raises it, instead of stacking a second one.
void OvQConfigBox::showError(const QString &text)
{
  if (myErrorBox == nullptr)
  {
    myErrorBox = new OvQMessageBox(this, "errorBox", Qt::Dialog);
    myErrorBox->setWindowTitle(OvQEnv::getIt()->getAppName());
    myErrorBox->setModal(false);
    myErrorBox->setButtonText(0, tr("OK"));
    myErrorBox->setDefaultButton(0);
    myErrorBox->setEscapeButton(0);
  }
  // The server's texts inside are never read as markup.
  myErrorBox->setTextFormat(Qt::PlainText);
  myErrorBox->setText(text);
  myErrorBox->setIcon(2);
  myErrorBox->adjustSize();
  myErrorBox->show();
  myErrorBox->raise();
}

// --- Small operations ---

QString OvQConfigBox::getSectionName()
{
  return mySectionName;
}

int OvQConfigBox::getPriority()
{
  return myPriority;
}

QString OvQConfigBox::getParameterName()
{
  return myParameterLabel != nullptr ? myParameterLabel->text() : QString();
}

bool OvQConfigBox::isModified()
{
  return myTable != nullptr && myTable->isModified();
}

QStringList OvQConfigBox::getSectionNames()
{
  QStringList names;
  for (const OvQListBoxSection *item : mySectionItems)
    names << item->getSectionName();
  return names;
}

QStringList OvQConfigBox::getGroupStartSectionNames()
{
  QStringList names;
  for (const OvQListBoxSection *item : mySectionItems)
  {
    if (item->isGroupStart())
      names << item->getSectionName();
  }
  return names;
}

void OvQConfigBox::setEditable(bool isEditable)
{
  if (!OVQ_ASSERT(myTable != NULL))
    return;
  myTable->setEditable(isEditable);
}

void OvQConfigBox::setStatus(const QString &text)
{
  myStatusLabel->setText(text);
}

void OvQConfigBox::clearStatus()
{
  myStatusLabel->clear();
}

void OvQConfigBox::setConfigModified()
{
  if (!OVQ_ASSERT(myTable != NULL))
    return;
  myTable->setModified(true);
}

void OvQConfigBox::resetConfigModified()
{
  if (!OVQ_ASSERT(myTable != NULL))
    return;
  myTable->setModified(false);
}

QString OvQConfigBox::displayText(const QString &sectionName) const
{
  return sectionName.isEmpty() ? myUnnamedText : sectionName;
}

// Compares names exactly, including case. -1 also results for a section that exists but lies
// beyond the filter, as only the list box is searched, not mySectionItems.
int OvQConfigBox::listedRow(const QString &sectionName) const
{
  for (int row = 0; row < mySectionListBox->count(); ++row)
  {
    const OvQListBoxSection *item = dynamic_cast<const OvQListBoxSection *>(mySectionListBox->item(row));
    if (item != nullptr && item->getSectionName() == sectionName)
      return row;
  }
  return -1;
}

// A row without a section item changes nothing. mySectionName is left to the caller, because the
// blocked signal would otherwise have led to handleSectionHighlighted(), which checks the edited
// value and filters the table.
void OvQConfigBox::selectListRow(int row)
{
  OvQListBoxSection *item = dynamic_cast<OvQListBoxSection *>(mySectionListBox->item(row));
  if (item == nullptr)
    return;
  {
    const QSignalBlocker blocker(mySectionListBox);
    mySectionListBox->setCurrentRow(row);
  }
  // The blocked highlight handler would have set the description, so it is set here.
  mySectionDescription->setText(item->getDescription());
}
