/*
 * Builds a column of check boxes from one table and binds them to a preferences object through
 * member function pointers. The constructor makes the boxes in table order and, as its last step,
 * hands over the object to show. A box and its table row share an index, so the list of boxes must
 * keep the table's order. After binding, a change of a box runs the setter of its row directly,
 * and the two buttons work only by changing the boxes.
 */
#include "CorvanMultiRobotPrefsBox.h"

#include "CorvanMainWindow.h"
#include "CorvanMultiRobotUserPrefs.h"
#include "OvQAssert.h"
#include "OvQCheckBox.h"
#include "OvQEnv.h"
#include "OvQLabel.h"
#include "OvQPushButton.h"
#include "OvQPushButtonBar.h"

#include <QBoxLayout>
#include <QPalette>
#include <QScrollArea>

namespace
{
/// A box of the page: its texts and the switch it shows and sets.
struct SwitchBox
{
  // Holds the untranslated source text; the constructor passes it to tr(). The context given in
  // the table must therefore stay equal to the class name, or the lookup finds no translation.
  const char *label;
  const char *toolTip; // null for none
  bool isAppNamed;     // the label's %1 is the application's name
  // The getters and setters are virtual, so a call through these pointers still reaches an
  // override in a derived preferences class.
  bool (CorvanMultiRobotUserPrefs::*get)() const;
  void (CorvanMultiRobotUserPrefs::*set)(bool);
};

/// The boxes top to bottom.
const SwitchBox SWITCH_BOXES[] = {
    {QT_TRANSLATE_NOOP("CorvanMultiRobotPrefsBox", "Message from robot pending"),
     QT_TRANSLATE_NOOP("CorvanMultiRobotPrefsBox", "Includes \"Message of the Day\" and other popups from server"),
     false, &CorvanMultiRobotUserPrefs::isNotifyPendingPopupMsg, &CorvanMultiRobotUserPrefs::setNotifyPendingPopupMsg},
    {QT_TRANSLATE_NOOP("CorvanMultiRobotPrefsBox", "%1 message pending"),
     QT_TRANSLATE_NOOP("CorvanMultiRobotPrefsBox",
                       "General status messages. Includes mapping, low voltage, extra features, etc."),
     true, &CorvanMultiRobotUserPrefs::isNotifyPendingSystemMsg, &CorvanMultiRobotUserPrefs::setNotifyPendingSystemMsg},
    {QT_TRANSLATE_NOOP("CorvanMultiRobotPrefsBox", "Robot disconnected"), nullptr, false,
     &CorvanMultiRobotUserPrefs::isNotifyDisconnect, &CorvanMultiRobotUserPrefs::setNotifyDisconnect},
    {QT_TRANSLATE_NOOP("CorvanMultiRobotPrefsBox", "Robot lost"), nullptr, false,
     &CorvanMultiRobotUserPrefs::isNotifyLost, &CorvanMultiRobotUserPrefs::setNotifyLost},
    {QT_TRANSLATE_NOOP("CorvanMultiRobotPrefsBox", "Robot motors disabled"), nullptr, false,
     &CorvanMultiRobotUserPrefs::isNotifyMotorsDisabled, &CorvanMultiRobotUserPrefs::setNotifyMotorsDisabled},
    {QT_TRANSLATE_NOOP("CorvanMultiRobotPrefsBox", "Robot paused"), nullptr, false,
     &CorvanMultiRobotUserPrefs::isNotifyPaused, &CorvanMultiRobotUserPrefs::setNotifyPaused},
    {QT_TRANSLATE_NOOP("CorvanMultiRobotPrefsBox", "Docking robot shutdown"), nullptr, false,
     &CorvanMultiRobotUserPrefs::isNotifyDockingShutdown, &CorvanMultiRobotUserPrefs::setNotifyDockingShutdown},
};
constexpr int SWITCH_BOX_COUNT = sizeof(SWITCH_BOXES) / sizeof(SWITCH_BOXES[0]);
} // namespace

CorvanMultiRobotPrefsBox::CorvanMultiRobotPrefsBox(CorvanMultiRobotUserPrefs *prefs, QWidget *parent,
                                                   const char *name)
  : OvQUserPrefsBox(prefs, parent, name), mySelectAllButton(nullptr), myClearAllButton(nullptr)
{
  // The object made here neither reads the settings nor saves on quit, because it is built with
  // the read-now flag off. The page is its parent and deletes it.
  if (prefs == nullptr)
    prefs = copyOfAppPrefs(new CorvanMultiRobotUserPrefs(false, this));

  setMargin(8);
  setSpacing(10);
  new OvQLabel(tr("Highlight robot list items when..."), this, "highlightLabel");

  auto *scrollArea = new QScrollArea(this);
  scrollArea->setObjectName(QStringLiteral("switchScrollArea"));
  scrollArea->setWidgetResizable(true);
  // Made without a parent because setWidget() below hands the column to the scroll area, which
  // then owns it.
  auto *switchColumn = new OvQVBox(nullptr, "switchColumn");
  switchColumn->setMargin(6);
  switchColumn->setSpacing(2);
  switchColumn->setAutoFillBackground(true);
  QPalette white = switchColumn->palette();
  white.setColor(QPalette::Window, Qt::white);
  switchColumn->setPalette(white);
  for (const SwitchBox &switchBox : SWITCH_BOXES)
  {
    // Only a row marked as app-named goes through arg(); the other labels have no %1 to fill.
    const QString label = tr(switchBox.label);
    auto *checkBox = new OvQCheckBox(switchBox.isAppNamed ? label.arg(OvQEnv::getIt()->getAppName()) : label,
                                     switchColumn);
    if (switchBox.toolTip != nullptr)
      checkBox->setToolTip(tr(switchBox.toolTip));
    // The position in this list is what later picks the row of SWITCH_BOXES, so each box is
    // appended in the order of the table.
    myCheckBoxList.append(checkBox);
  }
  // Takes up spare height at the bottom, so the boxes stay together at the top when the page
  // grows.
  switchColumn->boxLayout()->addStretch();
  scrollArea->setWidget(switchColumn);
  // Every box is in sight without scrolling.
  scrollArea->setMinimumHeight(switchColumn->sizeHint().height() + 2 * scrollArea->frameWidth());
  setStretchFactor(scrollArea, 3);

  auto *buttonBar = new OvQPushButtonBar(this, "buttonBar");
  mySelectAllButton = new OvQPushButton(tr("Select All"), buttonBar, "selectAllButton");
  connect(mySelectAllButton, &QPushButton::clicked, this, &CorvanMultiRobotPrefsBox::handleSelectAllClicked);
  myClearAllButton = new OvQPushButton(tr("Clear All"), buttonBar, "clearAllButton");
  connect(myClearAllButton, &QPushButton::clicked, this, &CorvanMultiRobotPrefsBox::handleClearAllClicked);

  // The dialog grows to the whole page rather than squeezing it below the
  // base's minimum.
  setMinimumSize(minimumSize().expandedTo(minimumSizeHint()));
  adjustSize();
  // Comes last because binding walks the finished list of boxes. Called from a constructor, it
  // runs this class's version even if a derived class overrides it.
  setMultiRobotUserPrefs(prefs);
}

CorvanMultiRobotPrefsBox::~CorvanMultiRobotPrefsBox() = default;

QString CorvanMultiRobotPrefsBox::getTabLabel()
{
  return tr("&Multi-Robot");
}

void CorvanMultiRobotPrefsBox::setUserPrefs(OvQUserPrefs *prefs)
{
  // An object of another class becomes null in the cast and so takes the same path as no object:
  // boxes cleared, page disabled.
  setMultiRobotUserPrefs(qobject_cast<CorvanMultiRobotUserPrefs *>(prefs));
}

OvQUserPrefs *CorvanMultiRobotPrefsBox::getAppUserPrefs()
{
  CorvanMainWindow *mainWindow = CorvanMainWindow::findIt();
  return mainWindow != nullptr ? mainWindow->multiRobotPrefs() : nullptr;
}

void CorvanMultiRobotPrefsBox::setMultiRobotUserPrefs(CorvanMultiRobotUserPrefs *prefs)
{
  // Every box drops the object it wrote into, so that binding one object
  // twice still leaves each box one connection.
  if (!myConnectedPrefs.isNull())
  {
    // Cuts only the connections from this box to the old object; other receivers of the box keep
    // theirs. If the old object is already gone, the pointer is null and Qt has removed the
    // connections itself.
    for (OvQCheckBox *checkBox : std::as_const(myCheckBoxList))
      disconnect(checkBox, nullptr, myConnectedPrefs.data(), nullptr);
    myConnectedPrefs = nullptr;
  }
  OvQUserPrefsBox::setUserPrefs(prefs);

  for (int index = 0; index < myCheckBoxList.size() && index < SWITCH_BOX_COUNT; ++index)
  {
    OvQCheckBox *checkBox = myCheckBoxList.at(index);
    if (prefs == nullptr)
    {
      // The old object was disconnected above, so clearing the box does not switch anything off in
      // it.
      checkBox->setChecked(false);
      continue;
    }
    // Shown first and connected only then: binding writes nothing back.
    checkBox->setChecked((prefs->*SWITCH_BOXES[index].get)());
    // Uses toggled and not clicked, so that a change made by setAllChecked() reaches the object as
    // well as a change by hand.
    connect(checkBox, &QCheckBox::toggled, prefs, SWITCH_BOXES[index].set);
  }
  myConnectedPrefs = prefs;
  setEnabled(prefs != nullptr);
}

void CorvanMultiRobotPrefsBox::handleSelectAllClicked()
{
  setAllChecked(true);
}

void CorvanMultiRobotPrefsBox::handleClearAllClicked()
{
  setAllChecked(false);
}

CorvanMultiRobotUserPrefs *CorvanMultiRobotPrefsBox::getMultiRobotUserPrefs()
{
  return qobject_cast<CorvanMultiRobotUserPrefs *>(getUserPrefs());
}

void CorvanMultiRobotPrefsBox::setAllChecked(bool isChecked)
{
  for (OvQCheckBox *checkBox : std::as_const(myCheckBoxList))
  {
    if (!OVQ_ASSERT(checkBox != NULL))
      continue;
    // A box that already has the wanted state emits nothing. With seven boxes of which three are
    // off, "Select All" runs three setters, and the bound object announces three changes.
    checkBox->setChecked(isChecked);
  }
}
