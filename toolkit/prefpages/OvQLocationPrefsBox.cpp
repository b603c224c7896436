/*
 * Lets the user edit a computer name and a nearest goal, offering the goal names found in the
 * robots' maps. setUserPrefs() carries stored values into the fields, words the explanation and
 * refills the goal list; savePrefs() carries the fields back and then hands over to the base
 * class. Until then edits live only in the widgets. Robot and map data are read between lock() and
 * unlock() of the shared OvQEnv, and the widgets are filled after the unlock.
 */
#include "OvQLocationPrefsBox.h"

#include "OvQ.h"
#include "OvQAssert.h"
#include "OvQComboBox.h"
#include "OvQEnv.h"
#include "OvQGoalData.h"
#include "OvQLineEdit.h"
#include "OvQListBox.h"
#include "OvQLocationUserPrefs.h"
#include "OvQMapData.h"
#include "OvQRobotToolkit.h"

#include <QGridLayout>
#include <QLabel>
#include <QSet>

OvQLocationPrefsBox::OvQLocationPrefsBox(OvQUserPrefs *prefs, QWidget *parent, const char *name)
  : OvQUserPrefsBox(prefs, parent, name),
    myExplanationLabel(nullptr),
    myComputerNameEdit(nullptr),
    myNearestGoalCombo(nullptr),
    myGoalListBox(nullptr)
{
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  if (prefs == nullptr)
    prefs = copyOfAppPrefs(new OvQLocationUserPrefs(false, this));

  QWidget *grid = new QWidget(this);
  QGridLayout *layout = new QGridLayout(grid);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(6);
  layout->setColumnStretch(1, 3);

  layout->setRowMinimumHeight(0, 6);

  // Two blank lines hold the place of the explanation while adjustSize() runs; setUserPrefs() puts
  // in the real text afterwards.
  myExplanationLabel = new QLabel(QStringLiteral("\n"), grid);
  myExplanationLabel->setTextFormat(Qt::PlainText);
  myExplanationLabel->setWordWrap(true);
  myExplanationLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  layout->addWidget(myExplanationLabel, 1, 0, 1, 2);

  layout->setRowMinimumHeight(2, 10);

  QLabel *nameLabel = new QLabel(tr("Computer Name:"), grid);
  myComputerNameEdit = new OvQLineEdit(grid, "computerNameEdit");
  nameLabel->setBuddy(myComputerNameEdit);
  layout->addWidget(nameLabel, 3, 0);
  layout->addWidget(myComputerNameEdit, 3, 1);

  QLabel *noteLabel = new QLabel(
      tr("This does not need to match the operating system's computer name.  It is simply a "
         "description of this computer for the connection to the robots (e.g. \"John Doe's "
         "Laptop\")."),
      grid);
  noteLabel->setWordWrap(true);
  layout->addWidget(noteLabel, 4, 1);

  layout->setRowMinimumHeight(5, 7);

  QLabel *goalLabel = new QLabel(tr("Nearest Goal:"), grid);
  myNearestGoalCombo = new OvQComboBox(true, grid, "nearestGoalCombo");
  // What the user types is the answer; it never joins the list of goals.
  myNearestGoalCombo->setInsertPolicy(QComboBox::NoInsert);
  myGoalListBox = new OvQListBox(nullptr, "goalListBox");
  // The model has to be shared before setView(), which gives the view the combo box's model and
  // would otherwise cut the list box off from its own items. With one model, whatever is added to
  // the list box appears in the combo box.
  myNearestGoalCombo->setModel(myGoalListBox->model());
  myNearestGoalCombo->setView(myGoalListBox); // the combo box owns the list
  goalLabel->setBuddy(myNearestGoalCombo);
  layout->addWidget(goalLabel, 6, 0);
  layout->addWidget(myNearestGoalCombo, 6, 1);

  adjustSize();
  // Preferences of another class become null in the cast and leave the page disabled.
  setUserPrefs(qobject_cast<OvQLocationUserPrefs *>(prefs));
}

OvQLocationPrefsBox::~OvQLocationPrefsBox() = default;

QString OvQLocationPrefsBox::getTabLabel()
{
  return tr("Computer ID");
}

OvQUserPrefs *OvQLocationPrefsBox::getAppUserPrefs()
{
  return OvQEnv::getIt()->getLocationUserPrefs();
}

void OvQLocationPrefsBox::setUserPrefs(OvQUserPrefs *prefs)
{
  setUserPrefs(qobject_cast<OvQLocationUserPrefs *>(prefs));
}

void OvQLocationPrefsBox::setUserPrefs(OvQLocationUserPrefs *prefs)
{
  OvQUserPrefsBox::setUserPrefs(prefs);

  OvQEnv *env = OvQEnv::getIt();
  bool isCentral = false;
  env->lock();
  const QList<int> robotIds = env->getRobotIdList(true);
  for (int robotId : robotIds)
  {
    OvQRobotToolkit *toolkit = env->getToolkit(robotId);
    // One central server or sub-robot among the robots is enough to change the wording for the
    // whole page.
    if (toolkit != nullptr && (toolkit->isCentralServer() || toolkit->isSubRobot()))
      isCentral = true;
  }
  env->unlock();

  if (myExplanationLabel != nullptr)
  {
    const QString text =
        isCentral ? tr("The central server uses the following information to identify this "
                       "installation of %1.")
                  : tr("The robot server uses the following information to identify this "
                       "installation of %1.");
    myExplanationLabel->setText(text.arg(env->getAppName()));
  }

  if (prefs != nullptr)
  {
    if (myComputerNameEdit != nullptr)
      myComputerNameEdit->setText(prefs->getComputerName());
    // Refill first, then set the stored goal: the refill puts back the text shown before, which
    // would otherwise win. The stored name is shown even if no map has a goal of that name.
    updateGoalNames();
    if (myNearestGoalCombo != nullptr)
      myNearestGoalCombo->setEditText(prefs->getNearestGoalName());
  }
  setEnabled(prefs != nullptr);
}

OvQLocationUserPrefs *OvQLocationPrefsBox::getLocationUserPrefs()
{
  return qobject_cast<OvQLocationUserPrefs *>(getUserPrefs());
}

void OvQLocationPrefsBox::updateGoalNames()
{
  QStringList names;
  OvQEnv *env = OvQEnv::getIt();
  env->lock();
  // Several robots can share one map object, so maps are told apart by pointer and each is read
  // once.
  QSet<OvQMapData *> maps;
  const QList<int> robotIds = env->getRobotIdList(true);
  for (int robotId : robotIds)
  {
    OvQMapData *mapData = env->getMapData(robotId);
    if (mapData == nullptr || maps.contains(mapData))
      continue;
    maps.insert(mapData);
    // Names are made unique within one map only. A map with Dock, Dock and Lab plus a second map
    // with Dock gives Dock twice and Lab once.
    QSet<QString> mapNames;
    const QList<OvQCoordDataSubject *> goals = mapData->goals();
    for (OvQCoordDataSubject *goal : goals)
    {
      OvQGoalData *goalData = dynamic_cast<OvQGoalData *>(goal);
      if (!OVQ_ASSERT(goalData != NULL))
        continue;
      const QString name = goalData->name();
      if (mapNames.contains(name))
        continue;
      mapNames.insert(name);
      names.append(name);
    }
  }
  env->unlock();

  OvQ::sortStringList(&names);
  // Added after sorting so that the empty entry, the choice of no goal, stays at the top.
  names.prepend(QString());
  if (myGoalListBox == nullptr)
    return;
  // Refilling the list must not take away what the field shows.
  const QString text = myNearestGoalCombo != nullptr ? myNearestGoalCombo->currentText() : QString();
  // Clearing and refilling the shared model moves the combo box's current item and changes its
  // text with it, hence the copy taken above.
  myGoalListBox->clear();
  myGoalListBox->addItems(names);
  if (myNearestGoalCombo != nullptr)
    myNearestGoalCombo->setEditText(text);
}

void OvQLocationPrefsBox::savePrefs()
{
  OvQLocationUserPrefs *prefs = getLocationUserPrefs();
  if (prefs == nullptr)
    return;
  if (myComputerNameEdit != nullptr)
    prefs->setComputerName(myComputerNameEdit->text());
  if (myNearestGoalCombo != nullptr)
    prefs->setNearestGoalName(myNearestGoalCombo->currentText());
  // Has to precede the base class call, so that the flag is saved together with the two texts.
  prefs->setUserPrompted(true);
  OvQUserPrefsBox::savePrefs();
}

void OvQLocationPrefsBox::showEvent(QShowEvent *event)
{
  // The robots and their maps may have changed while the page was hidden. Text typed but not yet
  // saved survives the refill.
  updateGoalNames();
  OvQUserPrefsBox::showEvent(event);
}
