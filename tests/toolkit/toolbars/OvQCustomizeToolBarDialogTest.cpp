/*
 * Exercises the customize dialog on tool bars built in each test. A test sets which buttons are
 * hidden by the user or by the program, opens the dialog, moves entries between its two lists and
 * then accepts or rejects. What follows is read back from three places: the flags of the bars, the
 * HiddenButtons values in the settings, and the icon size and label style of the main window. The
 * fixture makes its own window the application's main widget, because the option boxes act on that
 * window. Bars are declared before the dialog that is given their raw pointers, so they outlive
 * it.
 */
#include "OvQCustomizeToolBarDialog.h"

#include "OvQActionsView.h"
#include "OvQAction.h"
#include "OvQApplication.h"
#include "OvQCheckBox.h"
#include "OvQLabel.h"
#include "OvQListBox.h"
#include "OvQListBoxToolButton2.h"
#include "OvQListDefnBox.h"
#include "OvQMiniToolBar.h"
#include "OvQPushButton.h"
#include "OvQToolBar.h"
#include "OvQToolBarMapPan.h"
#include "OvQToolButton.h"

#include "PrefsTestStore.h"
#include "QtMessageCapture.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMainWindow>
#include <QPointer>
#include <QSettings>
#include <QStyle>

#include <memory>

namespace
{
// Seen from the chooser, entries travel from the hidden buttons to the shown ones, so an add
// leaves AVAILABLE and a remove leaves CURRENT.
constexpr int AVAILABLE = OvQListDefnBox::FROM_LIST;
constexpr int CURRENT = OvQListDefnBox::TO_LIST;

// Builds a bar without a parent, so the returned pointer is its sole owner. Button indexes follow
// the order of the names: {"zoom", "snap"} gives zoom index 0 and snap index 1. The group is also
// the settings path under which the tests later look for HiddenButtons.
std::unique_ptr<OvQMiniToolBar> makeBar(const QString &group, const QStringList &names)
{
  auto bar = std::make_unique<OvQMiniToolBar>(group, Qt::Horizontal);
  for (const QString &name : names)
    bar->addButton(QStringLiteral("camera.png"), QStringLiteral("camera/"), name, name);
  return bar;
}

// Collects the texts in row order, so comparing the result with a list checks the order of the
// entries as well as their presence.
QStringList listTexts(OvQCustomizeToolBarDialog &dialog, int list)
{
  QStringList texts;
  for (int row = 0; row < dialog.listDefnBox()->count(list); ++row)
    texts << dialog.listDefnBox()->item(list, row)->text();
  return texts;
}

/// Selects the entry of that text in one list and moves it over with the
/// chooser's button, as the user does.
void move(OvQCustomizeToolBarDialog &dialog, const QString &text, int fromList)
{
  OvQListDefnBox *box = dialog.listDefnBox();
  // Clearing first matters because the button moves the whole selection; an entry still selected
  // from an earlier step would travel along.
  box->getList(fromList)->clearSelection();
  for (int row = 0; row < box->count(fromList); ++row)
    if (box->item(fromList, row)->text() == text)
      box->item(fromList, row)->setSelected(true);
  // An unknown text gives 0 here and a text shared by two bars gives 2, so entries used with this
  // helper need distinct texts. A fatal assertion leaves just this helper: the button is not
  // clicked, but the calling test runs on.
  ASSERT_EQ(1, box->getSelectedCount(fromList)) << text.toStdString();
  (fromList == CURRENT ? box->getRemoveButton() : box->getAddButton())->click();
}

/// The settings and the application's main widget of the test's own; the
/// main widget is put back afterwards.
class CustomizeDialogTest : public PrefsStoreTest
{
protected:
  // The old main widget is read in the initialiser, before the body replaces it with the fixture's
  // window.
  CustomizeDialogTest() : myPreviousMainWidget(OvQApplication::getApp()->mainWidget())
  {
    OvQApplication::getApp()->setMainWidget(&window);
  }
  // This body runs before the members are destroyed, so the application has let go of the window
  // by the time it dies.
  ~CustomizeDialogTest() override { OvQApplication::getApp()->setMainWidget(myPreviousMainWidget); }

  // Both sizes are asked of the window's style rather than written as numbers, so the expectations
  // hold under whatever style the tests run with.
  int smallIconSide() const { return window.style()->pixelMetric(QStyle::PM_ToolBarIconSize, nullptr, &window); }
  int largeIconSide() const
  {
    // Keeps the large size from falling below the small one. With a tool bar size of 24 and a
    // large size of 32 the result is 32; with 40 and 32 it is 40.
    return std::max(smallIconSide(), window.style()->pixelMetric(QStyle::PM_LargeIconSize, nullptr, &window));
  }

  // Bars created with this window as parent are deleted with it, which is why some tests use a
  // plain new.
  QMainWindow window;

private:
  // Turns null if the earlier main widget is deleted during a test, so the destructor then
  // restores null instead of a dangling pointer.
  QPointer<QWidget> myPreviousMainWidget;
};

TEST_F(CustomizeDialogTest, ListsEveryCustomizableButtonAsCurrentWhileItShowsElseAsAvailable)
{
  auto first = makeBar(QStringLiteral("ToolBar/First"), {QStringLiteral("zoom"), QStringLiteral("snap")});
  auto second = makeBar(QStringLiteral("ToolBar/Second"),
                        {QStringLiteral("fixed"), QStringLiteral("record"), QStringLiteral("light")});
  first->setButtonHiddenByUser(1, true);
  // A button the user may not customize belongs in neither list, so "fixed" is missing from both
  // expectations below although it shows on its bar.
  second->setButtonCustomizable(0, false);
  // Hidden by the program, not by the user: still not shown.
  second->setButtonHiddenByApp(2, true);

  OvQCustomizeToolBarDialog dialog(QStringLiteral("Tolvane - Customize Toolbar"), {first.get(), second.get()});
  EXPECT_EQ(QStringLiteral("Tolvane - Customize Toolbar"), dialog.windowTitle());
  EXPECT_TRUE(dialog.isModal());
  EXPECT_EQ(QStringLiteral("Available toolbar buttons:"), dialog.listDefnBox()->getFromLabel()->text());
  EXPECT_EQ(QStringLiteral("Current toolbar buttons:"), dialog.listDefnBox()->getToLabel()->text());
  // Five buttons were made. "snap" is hidden by the user and "light" by the program, and both land
  // here; "zoom" and "record" remain for the other list. Within a list the entries follow the
  // order of the bars, then of the buttons.
  EXPECT_EQ((QStringList{QStringLiteral("snap"), QStringLiteral("light")}), listTexts(dialog, AVAILABLE));
  EXPECT_EQ((QStringList{QStringLiteral("zoom"), QStringLiteral("record")}), listTexts(dialog, CURRENT));

  // Row 1 of the current list is "record", after "zoom" from the first bar.
  auto *record = dynamic_cast<OvQListBoxToolButton2 *>(dialog.listDefnBox()->item(CURRENT, 1));
  ASSERT_NE(nullptr, record);
  EXPECT_EQ(second.get(), record->getToolButtons());
  // The entry keeps the index within its own bar, counting buttons that are not listed: "fixed"
  // has index 0, so "record" has 1. Accepting needs this index to reach the right button.
  EXPECT_EQ(1, record->getButtonIndex());
  // Without the option the dialog offers no main-window switches.
  EXPECT_EQ(nullptr, dialog.labelsCheckBox());
  EXPECT_EQ(nullptr, dialog.largeIconsCheckBox());
}

TEST_F(CustomizeDialogTest, OkHandsTheChoiceToTheBarsAndCancelOrAnotherShowingForgetsIt)
{
  auto first = makeBar(QStringLiteral("ToolBar/First"), {QStringLiteral("zoom"), QStringLiteral("snap")});
  auto second = makeBar(QStringLiteral("ToolBar/Second"), {QStringLiteral("fixed"), QStringLiteral("record")});
  first->setButtonHiddenByUser(1, true);
  second->setButtonCustomizable(0, false);
  OvQCustomizeToolBarDialog dialog(QString(), {first.get(), second.get()});
  dialog.show();

  // Both moves change just the lists. The checks after reject() show that the bars' flags are as
  // they were before the dialog opened.
  move(dialog, QStringLiteral("zoom"), CURRENT);
  move(dialog, QStringLiteral("record"), CURRENT);
  dialog.reject();
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_FALSE(first->isButtonHiddenByUser(0));
  EXPECT_TRUE(first->isButtonHiddenByUser(1));
  EXPECT_FALSE(second->isButtonHiddenByUser(1));
  // No key exists at all: neither the direct setButtonHiddenByUser() call above nor the cancelled
  // dialog wrote to the settings.
  EXPECT_FALSE(openNative()->contains(QStringLiteral("ToolBar/First/HiddenButtons")));

  // Each showing starts from the bars as they are.
  dialog.show();
  EXPECT_EQ((QStringList{QStringLiteral("snap")}), listTexts(dialog, AVAILABLE));
  EXPECT_EQ((QStringList{QStringLiteral("zoom"), QStringLiteral("record")}), listTexts(dialog, CURRENT));

  // These three moves swap the roles of the buttons: "zoom" and "record" become hidden and "snap"
  // becomes shown, so accepting has to both set and clear flags.
  move(dialog, QStringLiteral("zoom"), CURRENT);
  move(dialog, QStringLiteral("record"), CURRENT);
  move(dialog, QStringLiteral("snap"), AVAILABLE);
  // Entries keep the order of the bars whichever way they moved.
  EXPECT_EQ((QStringList{QStringLiteral("zoom"), QStringLiteral("record")}), listTexts(dialog, AVAILABLE));
  dialog.accept();
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_TRUE(first->isButtonHiddenByUser(0));
  EXPECT_FALSE(first->isButtonVisible(0));
  EXPECT_FALSE(first->isButtonHiddenByUser(1));
  EXPECT_TRUE(first->isButtonVisible(1));
  // "fixed" was not offered for choice, so accepting must leave it shown.
  EXPECT_FALSE(second->isButtonHiddenByUser(0));
  EXPECT_TRUE(second->isButtonHiddenByUser(1));
  // Opened after accept(), which is the step that saves. Each bar stores the texts of its own
  // hidden buttons under its own group, so "zoom" and "record" end up in separate values.
  std::unique_ptr<QSettings> settings = openNative();
  EXPECT_EQ(QStringLiteral("zoom"), settings->value(QStringLiteral("ToolBar/First/HiddenButtons")).toString());
  EXPECT_EQ(QStringLiteral("record"), settings->value(QStringLiteral("ToolBar/Second/HiddenButtons")).toString());
}

TEST_F(CustomizeDialogTest, AButtonTheProgramHidesStaysHiddenByTheUserAfterOkUntilMovedBack)
{
  auto bar = makeBar(QStringLiteral("ToolBar/Robot"), {QStringLiteral("Dock"), QStringLiteral("Stop")});
  // Sets just the program's flag. The user's flag is still clear, which is what makes the change
  // after accept() below visible.
  bar->setButtonHiddenByApp(0, true);
  OvQCustomizeToolBarDialog dialog(QString(), {bar.get()});
  dialog.show();
  EXPECT_EQ((QStringList{QStringLiteral("Dock")}), listTexts(dialog, AVAILABLE));

  // Accepting without a move still applies both lists: "Dock" stands among the available entries,
  // so it gains the user's flag too.
  dialog.accept();
  EXPECT_TRUE(bar->isButtonHiddenByUser(0));
  // The two flags are independent and either one hides the button. With the program's flag gone,
  // the user's flag alone keeps "Dock" hidden.
  bar->setButtonHiddenByApp(0, false);
  EXPECT_FALSE(bar->isButtonVisible(0));

  dialog.show();
  // Moving the entry back is what clears the user's flag; the program's flag is already clear, so
  // the button shows again.
  move(dialog, QStringLiteral("Dock"), AVAILABLE);
  dialog.accept();
  EXPECT_FALSE(bar->isButtonHiddenByUser(0));
  EXPECT_TRUE(bar->isButtonVisible(0));
}

TEST_F(CustomizeDialogTest, HidingReduceHidesTheSeparatorLeftWithoutAButtonBeforeItAndSavesIt)
{
  // Owned by the window, unlike the mini bars of the other tests.
  auto *bar = new OvQToolBar(QStringLiteral("ToolBar/Map"), &window, "map");
  bar->addButton(QStringLiteral("map_zoom_out.png"), QStringLiteral("map/"), QStringLiteral("Reduce"), QString());
  // The separator takes no button index, so "Reduce" is 0 and "Magnify" is 1 in the checks below.
  QAction *separator = bar->addSeparator();
  bar->addButton(QStringLiteral("map_zoom_in.png"), QStringLiteral("map/"), QStringLiteral("Magnify"), QString());
  window.show();
  OvQCustomizeToolBarDialog dialog(QStringLiteral("Tolvane - Customize Toolbar"), {bar}, &window, "customize", true);
  dialog.show();

  move(dialog, QStringLiteral("Reduce"), CURRENT);
  dialog.accept();
  EXPECT_FALSE(bar->isButtonVisible(0));
  // Once "Reduce" is hidden nothing stands before the separator, so it has to go as well, although
  // it is no entry in the dialog.
  EXPECT_FALSE(separator->isVisible());
  EXPECT_TRUE(bar->isButtonVisible(1));
  std::unique_ptr<QSettings> settings = openNative();
  // The value names the button alone. The hidden separator leaves no trace in it, and the bar's
  // own visibility is saved beside it under isVisible.
  EXPECT_EQ(QStringLiteral("Reduce"), settings->value(QStringLiteral("ToolBar/Map/HiddenButtons")).toString());
  EXPECT_TRUE(settings->value(QStringLiteral("ToolBar/Map/isVisible")).toBool());
}

TEST_F(CustomizeDialogTest, APaletteOfUnheldButtonsAndANullBarContributeNothing)
{
  auto bar = makeBar(QStringLiteral("ToolBar/Robot"), {QStringLiteral("Stop")});
  QtMessageCapture capture;
  // Without map actions the palette has no view; it still reports its four
  // arrows, none of them an entry.
  auto *palette = new OvQToolBarMapPan(nullptr, QStringLiteral("ToolBar/MapPan"), &window, "mapPan");
  // The message count below relies on this number: one failed index check for each arrow the
  // palette reports.
  ASSERT_EQ(4, palette->getButtonCount());
  // Drops whatever was logged while the palette was built without map actions, so the counts that
  // follow belong to the dialog.
  capture.clear();

  // The null bar and the palette come first, so finding "Stop" in the list shows that neither of
  // them ends the walk over the bars.
  OvQCustomizeToolBarDialog dialog(QString(), {nullptr, palette, bar.get()});
  // The palette reports four buttons but holds none in myButtons, so indexes 0 to 3 each fail the
  // range check once.
  EXPECT_EQ(4, capture.count(QStringLiteral("ASSERT: \"(index >= 0) && (index < (int) myButtons.count())\"")));
  EXPECT_EQ(1, capture.count(QStringLiteral("ASSERT: \"toolBar != NULL\"")));
  EXPECT_TRUE(listTexts(dialog, AVAILABLE).isEmpty());
  EXPECT_EQ((QStringList{QStringLiteral("Stop")}), listTexts(dialog, CURRENT));

  capture.clear();
  move(dialog, QStringLiteral("Stop"), CURRENT);
  dialog.accept();
  EXPECT_TRUE(bar->isButtonHiddenByUser(0));
  // Accepting walks the bars again and meets the null one again, hence one new warning after the
  // clear. The bar behind it is still updated and saved.
  EXPECT_EQ(1, capture.count(QStringLiteral("ASSERT: \"toolBar != NULL\"")));
  EXPECT_EQ(QStringLiteral("Stop"), openNative()->value(QStringLiteral("ToolBar/Robot/HiddenButtons")).toString());
}

TEST_F(CustomizeDialogTest, TheOptionBoxesFollowTheWindowWhileOpenAndSetItOnOk)
{
  // A known start, icons without text at the small size, so that both boxes are expected to be
  // clear when the dialog is built.
  window.setToolButtonStyle(Qt::ToolButtonIconOnly);
  window.setIconSize(QSize(smallIconSide(), smallIconSide()));
  auto bar = makeBar(QStringLiteral("ToolBar/Robot"), {QStringLiteral("Stop")});
  // Shares the window with the dialog, so the menu's action and the labels box are two views of
  // one tool button style.
  OvQActionsView viewActions(&window);
  OvQCustomizeToolBarDialog dialog(QStringLiteral("Tolvane - Customize Toolbar"), {bar.get()}, &window, nullptr,
                                   true);
  OvQCheckBox *labels = dialog.labelsCheckBox();
  OvQCheckBox *largeIcons = dialog.largeIconsCheckBox();
  // Fatal, because everything below dereferences both boxes.
  ASSERT_NE(nullptr, labels);
  ASSERT_NE(nullptr, largeIcons);
  EXPECT_EQ(QStringLiteral("Show toolbar labels"), labels->text());
  EXPECT_EQ(QStringLiteral("Show large icons"), largeIcons->text());
  EXPECT_FALSE(labels->isChecked());
  EXPECT_FALSE(largeIcons->isChecked());
  dialog.show();

  // The View menu switches the labels while the dialog is open.
  viewActions.showLabelsAction()->trigger();
  // The style of the window links the two: the action changes it, and the open dialog's box
  // follows without being shown again.
  EXPECT_EQ(Qt::ToolButtonTextUnderIcon, window.toolButtonStyle());
  EXPECT_TRUE(labels->isChecked());
  // One pixel above the large size still ticks the box, so it cannot be waiting for an exact match
  // with that size.
  window.setIconSize(QSize(largeIconSide() + 1, largeIconSide() + 1));
  EXPECT_TRUE(largeIcons->isChecked());

  // A cancelled edit is gone at the next showing.
  labels->setChecked(false);
  dialog.reject();
  // The cleared box was not applied, because rejecting leaves the window's style alone.
  EXPECT_EQ(Qt::ToolButtonTextUnderIcon, window.toolButtonStyle());
  dialog.show();
  EXPECT_TRUE(labels->isChecked());

  labels->setChecked(false);
  largeIcons->setChecked(false);
  dialog.accept();
  EXPECT_EQ(Qt::ToolButtonIconOnly, window.toolButtonStyle());
  // The window stood at the large size plus one; clearing the box brings it to exactly the small
  // size.
  EXPECT_EQ(QSize(smallIconSide(), smallIconSide()), window.iconSize());
  // The change also reaches the menu's action, which would otherwise still show the labels as on.
  EXPECT_FALSE(viewActions.showLabelsAction()->isOn());

  dialog.show();
  // Changes one box and leaves the other, to show that accepting sets the icon size while the
  // label style stays as it was.
  largeIcons->setChecked(true);
  dialog.accept();
  EXPECT_EQ(QSize(largeIconSide(), largeIconSide()), window.iconSize());
  EXPECT_EQ(Qt::ToolButtonIconOnly, window.toolButtonStyle());
}

TEST_F(CustomizeDialogTest, WithoutTheOptionOrAMainWindowOkLeavesTheWindowAlone)
{
  struct Case
  {
    const char *name;
    bool isOptionOn;
    bool isMainWidgetAWindow;
  };
  // Each case lacks one of the two things the boxes need: the option itself, or a main widget that
  // is a QMainWindow.
  const Case cases[] = {{"option off", false, true}, {"main widget no main window", true, false}};
  QWidget plainWidget;
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.name);
    OvQApplication::getApp()->setMainWidget(c.isMainWidgetAWindow ? static_cast<QWidget *>(&window) : &plainWidget);
    // Labels on and large icons are the opposite of what two clear boxes would apply, so an accept
    // that touched the window would show up in the last two checks.
    window.setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    window.setIconSize(QSize(largeIconSide(), largeIconSide()));
    auto bar = makeBar(QStringLiteral("ToolBar/Robot"), {QStringLiteral("Stop")});
    // The dialog gets no parent here, so the main widget set above is what decides whether there
    // is a window to switch.
    OvQCustomizeToolBarDialog dialog(QString(), {bar.get()}, nullptr, nullptr, c.isOptionOn);
    EXPECT_EQ(nullptr, dialog.labelsCheckBox());
    EXPECT_EQ(nullptr, dialog.largeIconsCheckBox());
    dialog.show();
    dialog.accept();
    EXPECT_EQ(Qt::ToolButtonTextUnderIcon, window.toolButtonStyle());
    EXPECT_EQ(QSize(largeIconSide(), largeIconSide()), window.iconSize());
  }
}
} // namespace
