/*
 * Moves button visibility from the tool bars into two lists and, on OK, back again. fillLists()
 * turns each customizable button into an entry that carries its bar and index; showEvent()
 * rebuilds the entries, and accept() reads them back by the list they ended in. Until then the
 * dialog leaves the bars and the main window untouched. The window's label and icon settings take
 * the same route through two check boxes, which exist only when the options were asked for and a
 * main window was found.
 */
#include "OvQCustomizeToolBarDialog.h"

#include "OvQApplication.h"
#include "OvQAssert.h"
#include "OvQCheckBox.h"
#include "OvQHBox.h"
#include "OvQHasToolButtons.h"
#include "OvQListBox.h"
#include "OvQListBoxToolButton2.h"
#include "OvQListDefnBox.h"
#include "OvQPushButton.h"
#include "OvQPushButtonBar.h"
#include "OvQTextUtil.h"

#include <QMainWindow>
#include <QShowEvent>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace
{
constexpr int DIALOG_WIDTH = 440;
constexpr int DIALOG_HEIGHT = 360;
constexpr int LAYOUT_MARGIN = 5;
constexpr int LAYOUT_SPACING = 8;
constexpr int CHOOSER_WIDTH = 420;
constexpr int CHOOSER_HEIGHT = 200;
constexpr int OPTION_MARGIN = 5;
constexpr int OPTION_SPACING = 5;

/// The side of a main window's small tool bar icons, and of its large ones
/// (never below the small side).
int smallIconSide(const QMainWindow *window)
{
  return window->style()->pixelMetric(QStyle::PM_ToolBarIconSize, nullptr, window);
}

int largeIconSide(const QMainWindow *window)
{
  // With metrics of 24 and 32 this gives 32; with 24 and 16 it gives 24.
  return std::max(smallIconSide(window), window->style()->pixelMetric(QStyle::PM_LargeIconSize, nullptr, window));
}

bool isUsingBigPixmaps(const QMainWindow *window)
{
  return window->iconSize().width() > smallIconSide(window);
}

void setUsingBigPixmaps(QMainWindow *window, bool isBig)
{
  const int side = isBig ? largeIconSide(window) : smallIconSide(window);
  window->setIconSize(QSize(side, side));
}
} // namespace

OvQCustomizeToolBarDialog::OvQCustomizeToolBarDialog(const QString &caption,
                                                     const QList<OvQHasToolButtons *> &toolBars,
                                                     QWidget *parent, const char *name,
                                                     bool isMainWindowOptions)
  : QDialog(parent),
    myCaption(caption),
    myToolBars(toolBars),
    myIsMainWindowOptions(isMainWindowOptions),
    myListDefnBox(nullptr),
    myLabelsCheckBox(nullptr),
    myLargeIconsCheckBox(nullptr)
{
  if (name != nullptr)
    setObjectName(QString::fromLatin1(name));
  setModal(true);
  resize(DIALOG_WIDTH, DIALOG_HEIGHT);
  setWindowTitle(myCaption);
  setSizeGripEnabled(true);

  QVBoxLayout *layout = new QVBoxLayout(this);
  layout->setContentsMargins(LAYOUT_MARGIN, LAYOUT_MARGIN, LAYOUT_MARGIN, LAYOUT_MARGIN);
  layout->setSpacing(LAYOUT_SPACING);

  // Entries moved between the lists come back to their place among their
  // neighbours: the lists keep the order of the bars.
  myListDefnBox = new OvQListDefnBox(tr("Available toolbar buttons:"), tr("Current toolbar buttons:"), this,
                                     "listDefnBox", Qt::WindowFlags(), true);
  myListDefnBox->resize(CHOOSER_WIDTH, CHOOSER_HEIGHT);
  layout->addWidget(myListDefnBox);

  QMainWindow *window = findMainWindow();
  // When this block is skipped both check box pointers stay null, which is why the handlers and
  // accept() test them.
  if (myIsMainWindowOptions && window != nullptr)
  {
    OvQVBox *optionBox = new OvQVBox(this, "optionBox");
    optionBox->setMargin(OPTION_MARGIN);
    optionBox->setSpacing(OPTION_SPACING);
    myLabelsCheckBox = new OvQCheckBox(tr("Show toolbar labels"), optionBox, "labelsCheckBox");
    myLabelsCheckBox->setChecked(OvQTextUtil::isTextShown(window->toolButtonStyle()));
    myLargeIconsCheckBox = new OvQCheckBox(tr("Show large icons"), optionBox, "largeIconsCheckBox");
    myLargeIconsCheckBox->setChecked(isUsingBigPixmaps(window));
    layout->addWidget(optionBox);

    // The dialog as context object ends both connections when it is destroyed, so a window that
    // outlives it never calls into a dead dialog. A change made elsewhere also overwrites a choice
    // the user has ticked but not yet accepted.
    connect(window, &QMainWindow::toolButtonStyleChanged, this,
            [this](Qt::ToolButtonStyle style) { handleUsesTextLabel(OvQTextUtil::isTextShown(style)); });
    connect(window, &QMainWindow::iconSizeChanged, this, [this, window](const QSize &) {
      handlePixmapSizeChanged(isUsingBigPixmaps(window));
    });
  }

  adjustSize();
  // Needs myListDefnBox, so it follows the making of the list box. Called from a constructor, it
  // runs this class's fillLists() even if a subclass overrides it; an override first takes part in
  // showEvent().
  fillLists();

  OvQPushButtonBar *buttonBar = new OvQPushButtonBar(this, "buttonBar", true, true);
  OvQPushButton *okButton = new OvQPushButton(tr("&OK"), buttonBar, "okButton");
  okButton->setDefault(true);
  connect(okButton, &QPushButton::clicked, this, &OvQCustomizeToolBarDialog::accept);
  OvQPushButton *cancelButton = new OvQPushButton(tr("&Cancel"), buttonBar, "cancelButton");
  // Keeps Cancel from becoming the default button when it has the focus, so Enter still triggers
  // OK.
  cancelButton->setAutoDefault(false);
  connect(cancelButton, &QPushButton::clicked, this, &OvQCustomizeToolBarDialog::reject);
  layout->addWidget(buttonBar);

  resize(DIALOG_WIDTH, DIALOG_HEIGHT);
}

OvQCustomizeToolBarDialog::~OvQCustomizeToolBarDialog() = default;

QMainWindow *OvQCustomizeToolBarDialog::findMainWindow()
{
  OvQApplication *app = OvQApplication::getApp();
  return app != nullptr ? qobject_cast<QMainWindow *>(app->mainWidget()) : nullptr;
}

void OvQCustomizeToolBarDialog::fillLists()
{
  if (myListDefnBox == nullptr)
  {
    ovqAssertFailed("myListDefnBox != NULL", __FILE__, __LINE__);
    return;
  }
  for (OvQHasToolButtons *toolBar : myToolBars)
  {
    if (!OVQ_ASSERT(toolBar != NULL))
      continue;
    for (int i = 0; i < toolBar->getButtonCount(); ++i)
    {
      // A button left out here is in neither list, so accept() never touches its hidden flag.
      if (!toolBar->isButtonCustomizable(i))
        continue;
      // The index counts all the bar's buttons, not just the listed ones: if button 1 of 0 to 2 is
      // not customizable, the entries carry 0 and 2, which accept() passes back unchanged.
      OvQListBoxToolButton2 *item =
          new OvQListBoxToolButton2(toolBar->getButtonPixmap(i), toolBar->getButtonName(i), toolBar, i);
      myListDefnBox->insertItem(toolBar->isButtonVisible(i) ? OvQListDefnBox::TO_LIST : OvQListDefnBox::FROM_LIST,
                                item);
    }
  }
}

void OvQCustomizeToolBarDialog::showEvent(QShowEvent *event)
{
  if (myListDefnBox == nullptr)
  {
    ovqAssertFailed("myListDefnBox != NULL", __FILE__, __LINE__);
    return;
  }
  // Edits of an earlier, cancelled showing are gone.
  myListDefnBox->clear();
  // fillLists() does not empty the lists itself and the constructor has already filled them once,
  // so without the clear() the buttons would be listed twice.
  fillLists();
  if (QMainWindow *window = findMainWindow())
  {
    handleUsesTextLabel(OvQTextUtil::isTextShown(window->toolButtonStyle()));
    handlePixmapSizeChanged(isUsingBigPixmaps(window));
  }
  QDialog::showEvent(event);
}

void OvQCustomizeToolBarDialog::accept()
{
  if (myListDefnBox == nullptr)
  {
    ovqAssertFailed("myListDefnBox != NULL", __FILE__, __LINE__);
    return;
  }
  for (int list : {OvQListDefnBox::FROM_LIST, OvQListDefnBox::TO_LIST})
  {
    // The list an entry ends in decides its flag, whether it was moved or not: button 2 among the
    // available ones gets setButtonHiddenByUser(2, true), among the current ones false.
    const bool isHidden = list == OvQListDefnBox::FROM_LIST;
    for (int row = 0; row < myListDefnBox->count(list); ++row)
    {
      OvQListBoxToolButton2 *item = dynamic_cast<OvQListBoxToolButton2 *>(myListDefnBox->item(list, row));
      if (item == nullptr || item->getToolButtons() == nullptr)
        continue;
      item->getToolButtons()->setButtonHiddenByUser(item->getButtonIndex(), isHidden);
    }
  }
  // A second pass, after every flag is set: whether a separator shows depends on which buttons are
  // visible, and the saved state has to include the final flags.
  for (OvQHasToolButtons *toolBar : myToolBars)
  {
    if (!OVQ_ASSERT(toolBar != NULL))
      continue;
    toolBar->updateSeparators();
    toolBar->saveState();
  }
  if (QMainWindow *window = findMainWindow())
  {
    if (myLabelsCheckBox != nullptr)
      window->setToolButtonStyle(myLabelsCheckBox->isChecked() ? Qt::ToolButtonTextUnderIcon
                                                                : Qt::ToolButtonIconOnly);
    if (myLargeIconsCheckBox != nullptr)
      setUsingBigPixmaps(window, myLargeIconsCheckBox->isChecked());
  }
  QDialog::accept();
}

void OvQCustomizeToolBarDialog::reject()
{
  QDialog::reject();
}

void OvQCustomizeToolBarDialog::handleUsesTextLabel(bool isOn)
{
  if (myLabelsCheckBox != nullptr && myLabelsCheckBox->isChecked() != isOn)
    myLabelsCheckBox->setChecked(isOn);
}

// isBig comes from comparing the window's icon width with the small side, not the large one, so an
// in-between width such as 28 against 24 ticks the box too.
void OvQCustomizeToolBarDialog::handlePixmapSizeChanged(bool isBig)
{
  if (myLargeIconsCheckBox != nullptr && myLargeIconsCheckBox->isChecked() != isBig)
    myLargeIconsCheckBox->setChecked(isBig);
}
