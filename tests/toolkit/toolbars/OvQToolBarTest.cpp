#include "OvQPaletteToolBar.h"
#include "OvQTool.h"
#include "OvQToolBar.h"
#include "OvQToolButton.h"

#include "PrefsTestStore.h"
#include "QtMessageCapture.h"
#include "QtWaitFor.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <vector>

namespace {

const QString TOOL_BAR_GROUP = QStringLiteral("ToolBar/Map");
const QString INDEX_WARNING = QStringLiteral("(index >= 0) && (index < (int) myButtons.count())");

/// A tool as the say and throttle tools are: a widget with a text and a
/// picture of its own.
class TextTool : public QLineEdit, public OvQTool
{
public:
  explicit TextTool(const QString &text) : myText(text) {}
  QString getToolText() override { return myText; }
  QPixmap getToolPixmap() override
  {
    QPixmap pixmap(6, 4);
    pixmap.fill(Qt::green);
    return pixmap;
  }

private:
  QString myText;
};

/// Counts the calls of its slots.
class Receiver : public QObject
{
  Q_OBJECT

public:
  int clicks = 0;
  QList<bool> toggles;

public slots:
  void handleClicked() { ++clicks; }
  void handleToggled(bool isOn) { toggles.append(isOn); }
};

/// A bar in its own main window; its entries are made from a layout in
/// which "|" stands for a separator and any other item for a button with
/// that text label.
class ToolBarTest : public PrefsStoreTest
{
protected:
  OvQToolBar *makeBar(const QStringList &layout, const QString &group = TOOL_BAR_GROUP)
  {
    bar = new OvQToolBar(group, &window, "mapBar");
    for (const QString &item : layout)
    {
      if (item == "|")
        bar->addSeparator();
      else
        bar->addButton("zoom.png", "map/", item, QString());
    }
    return bar;
  }

  /// Whether each separator of the bar is shown, in bar order: the bar
  /// shows a separator while its action is visible.
  std::vector<bool> separatorsShown() const
  {
    std::vector<bool> shown;
    for (QAction *action : bar->actions())
      if (action->isSeparator())
        shown.push_back(action->isVisible());
    return shown;
  }

  std::unique_ptr<QSettings> settings() const { return openNative(); }

  QMainWindow window;
  OvQToolBar *bar = nullptr; // owned by the window
};

} // namespace

TEST_F(ToolBarTest, AButtonHiddenByProgramAndUserStaysHiddenWhileEitherReasonHolds)
{
  makeBar({"Reduce"});
  // Each step sets one flag; the button shows only when neither is set.
  struct Step
  {
    bool isUser;
    bool isHidden;
    bool isVisibleAfter;
  };
  const std::vector<Step> steps = {
      {true, true, false},   // user hides
      {false, true, false},  // program hides too
      {true, false, false},  // user withdraws: the program's reason holds
      {true, true, false},   // user hides again
      {false, false, false}, // program withdraws: the user's reason holds
      {true, false, true},   // both withdrawn
      {false, true, false},  // program alone
      {false, false, true},
  };
  for (size_t i = 0; i < steps.size(); ++i)
  {
    if (steps[i].isUser)
      bar->setButtonHiddenByUser(0, steps[i].isHidden);
    else
      bar->setButtonHiddenByApp(0, steps[i].isHidden);
    EXPECT_EQ(steps[i].isVisibleAfter, bar->isButtonVisible(0)) << "step " << i;
  }
  EXPECT_FALSE(bar->isButtonHiddenByUser(0));
  EXPECT_FALSE(bar->isButtonHiddenByApp(0));
}

TEST_F(ToolBarTest, AButtonCountsAsVisibleWhileOnlyTheBarIsHidden)
{
  makeBar({"Reduce", "|", "Enlarge", "|", "Pan Up"});
  bar->setButtonHiddenByApp(1, true);
  bar->updateSeparators();
  bar->hide();
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  EXPECT_TRUE(bar->isButtonVisible(0));
  EXPECT_FALSE(bar->isButtonVisible(1));

  // Shown and laid out, the bar shows exactly the widgets it counts as
  // visible, separators included.
  bar->show();
  ASSERT_TRUE(processEventsUntil([this] { return bar->isVisible(); }));
  QList<QWidget *> shown;
  for (QAction *action : bar->actions())
    if (bar->widgetForAction(action)->isVisible())
      shown.append(bar->widgetForAction(action));
  const QList<QAction *> actions = bar->actions();
  ASSERT_EQ(5, actions.size());
  EXPECT_EQ((QList<QWidget *>{bar->widgetForAction(actions[0]), bar->widgetForAction(actions[1]),
                              bar->widgetForAction(actions[4])}),
            shown);
  EXPECT_TRUE(bar->isButtonVisible(0));
  EXPECT_FALSE(bar->isButtonVisible(1));

  bar->setButtonHiddenByApp(1, false);
  bar->updateSeparators();
  ASSERT_TRUE(processEventsUntil([&] { return bar->widgetForAction(actions[2])->isVisible(); }));
  EXPECT_TRUE(bar->widgetForAction(actions[3])->isVisible());
}

TEST_F(ToolBarTest, SeparatorsShowOnlyBetweenVisibleButtons)
{
  struct Case
  {
    QStringList layout;
    QStringList hidden;
    std::vector<bool> shown;
  };
  const std::vector<Case> cases = {
      {{"|", "A", "|", "|", "B"}, {}, {false, true, false}},
      {{"|", "A", "|", "|", "B"}, {"A"}, {false, false, false}},
      {{"A", "|"}, {}, {true}},
      {{"A", "|", "B", "|", "C"}, {"B"}, {true, false}},
      {{"A", "|", "B", "|", "C"}, {"A", "B"}, {false, false}},
      {{"|", "|"}, {}, {false, false}},
  };
  for (const Case &c : cases)
  {
    const std::string name = c.layout.join(' ').toStdString() + " hidden " + c.hidden.join(' ').toStdString();
    makeBar(c.layout);
    bar->updateSeparators();
    const std::vector<bool> withAllShown = separatorsShown();
    for (int i = 0; i < bar->getButtonCount(); ++i)
      if (c.hidden.contains(bar->getButtonText(i)))
        bar->setButtonHiddenByApp(i, true);
    bar->updateSeparators();
    EXPECT_EQ(c.shown, separatorsShown()) << name;
    // Showing the buttons again brings back the separators between them.
    for (int i = 0; i < bar->getButtonCount(); ++i)
      bar->setButtonHiddenByApp(i, false);
    bar->updateSeparators();
    EXPECT_EQ(withAllShown, separatorsShown()) << name;
    delete bar;
  }
}

TEST_F(ToolBarTest, AnEmptyBarSavesAnEmptyHiddenListAndAHiddenBarSavesNotVisible)
{
  makeBar({});
  bar->saveState();
  std::unique_ptr<QSettings> stored = settings();
  ASSERT_TRUE(stored->contains(TOOL_BAR_GROUP + "/HiddenButtons"));
  EXPECT_EQ(QString(), stored->value(TOOL_BAR_GROUP + "/HiddenButtons").toString());
  EXPECT_TRUE(stored->value(TOOL_BAR_GROUP + "/isVisible").toBool());

  bar->hide();
  bar->saveState();
  EXPECT_FALSE(settings()->value(TOOL_BAR_GROUP + "/isVisible").toBool());
  bar->show();
  bar->saveState();
  EXPECT_TRUE(settings()->value(TOOL_BAR_GROUP + "/isVisible").toBool());
}

TEST_F(ToolBarTest, SavesTheTextsTheUserHidInButtonOrder)
{
  makeBar({"Reduce", "|", "Pan Up", "Enlarge", "Pan Down"});
  auto *nameless = new TextTool(QString());
  bar->addTool(nameless);
  bar->setButtonHiddenByUser(3, true);
  bar->setButtonHiddenByUser(0, true);
  bar->setButtonHiddenByApp(1, true); // the program's reason is not stored
  bar->setButtonHiddenByUser(4, true); // no text: not stored
  bar->saveState();
  EXPECT_EQ(QStringLiteral("Reduce|Pan Down"), settings()->value(TOOL_BAR_GROUP + "/HiddenButtons").toString());
}

TEST_F(ToolBarTest, ReadStateHidesByTextAndLeavesButtonsWithoutText)
{
  settings()->setValue(TOOL_BAR_GROUP + "/HiddenButtons", QStringLiteral("Reduce|Pan Up"));
  settings()->setValue(TOOL_BAR_GROUP + "/isVisible", true);

  // Another order than any saved one, a text twice, and two entries without
  // a text, one of them hidden by the user before.
  makeBar({"Pan Up", "Enlarge", "|", "Reduce", "Reduce"});
  auto *namelessHidden = new TextTool(QString());
  auto *namelessShown = new TextTool(QString());
  auto *tool = new TextTool(QStringLiteral("Enlarge"));
  bar->addTool(namelessHidden);
  bar->addTool(namelessShown);
  bar->addTool(tool);
  bar->setButtonHiddenByUser(4, true);
  bar->setButtonHiddenByUser(1, true); // shown again: its text is not stored
  EXPECT_FALSE(bar->isVisibleInPrefs());

  bar->readState();
  EXPECT_TRUE(bar->isVisibleInPrefs());
  const std::vector<bool> hiddenByUser = {true, false, true, true, true, false, false};
  for (int i = 0; i < bar->getButtonCount(); ++i)
  {
    EXPECT_EQ(hiddenByUser[i], bar->isButtonHiddenByUser(i)) << i;
    EXPECT_EQ(!hiddenByUser[i], bar->isButtonVisible(i)) << i;
  }
  // The separator follows the shown Enlarge, and shown tools follow it.
  EXPECT_EQ(std::vector<bool>{true}, separatorsShown());
}

TEST_F(ToolBarTest, StateSavedByOneBarIsReadByTheNextByText)
{
  makeBar({"Reduce", "|", "Pan Up", "Enlarge"});
  bar->setButtonHiddenByUser(0, true);
  bar->setButtonHiddenByUser(2, true);
  bar->hide();
  bar->saveState();
  delete bar;

  makeBar({"Enlarge", "Pan Up", "|", "Reduce"});
  bar->readState();
  EXPECT_FALSE(bar->isVisibleInPrefs());
  EXPECT_TRUE(bar->isButtonHiddenByUser(0));
  EXPECT_FALSE(bar->isButtonHiddenByUser(1));
  EXPECT_TRUE(bar->isButtonHiddenByUser(2));
  // readState() leaves the bar itself as it was.
  EXPECT_TRUE(bar->isVisibleTo(&window));
  // The separator after Pan Up stays, though only the hidden Reduce follows.
  EXPECT_EQ(std::vector<bool>{true}, separatorsShown());
}

TEST_F(ToolBarTest, IndexesOutsideTheEntriesAreRefusedWithAWarning)
{
  makeBar({"Reduce"});
  QWidget stranger;
  QAction *action = bar->addAction(QStringLiteral("From an action"));
  ASSERT_NE(nullptr, bar->widgetForAction(action));
  EXPECT_EQ(-1, bar->getButtonIndex(&stranger));
  EXPECT_EQ(-1, bar->getButtonIndex(bar->widgetForAction(action)));
  EXPECT_EQ(-1, bar->getButtonIndex(nullptr));
  EXPECT_EQ(1, bar->getButtonCount());

  for (int index : {-1, 1})
  {
    QtMessageCapture capture;
    EXPECT_FALSE(bar->isButtonVisible(index));
    EXPECT_FALSE(bar->isButtonHiddenByUser(index));
    EXPECT_FALSE(bar->isButtonHiddenByApp(index));
    EXPECT_FALSE(bar->isButtonEnabled(index));
    EXPECT_FALSE(bar->isButtonCustomizable(index));
    EXPECT_TRUE(bar->getButtonPixmap(index).isNull());
    EXPECT_TRUE(bar->getButtonText(index).isNull());
    bar->setButtonHiddenByUser(index, true);
    bar->setButtonHiddenByApp(index, true);
    bar->setButtonVisible(index, false);
    bar->setButtonEnabled(index, false);
    bar->setButtonCustomizable(index, false);
    EXPECT_EQ(12, capture.count(INDEX_WARNING)) << index;
  }
  EXPECT_TRUE(bar->isButtonVisible(0));
  EXPECT_TRUE(bar->isButtonEnabled(0));
  EXPECT_TRUE(bar->isButtonCustomizable(0));
}

TEST_F(ToolBarTest, AddedButtonsCallTheirSlotsAndCarryTheirTexts)
{
  makeBar({});
  Receiver receiver;
  OvQToolButton *plain =
      bar->addButton("zoom.png", "map/", "Reduce", QString(), &receiver, SLOT(handleClicked()));
  OvQToolButton *tipped = bar->addButton("zoom.png", "map/", "Enlarge", "Zoom in on the map");
  OvQToolButton *toggle =
      bar->addToggleButton("grid.png", "map/", "Grid", QString(), &receiver, SLOT(handleToggled(bool)));
  OvQToolButton *repeating =
      bar->addAutoRepeatButton("pan.png", "map/", "Pan Up", QString(), &receiver, SLOT(handleClicked()));
  auto *tool = new TextTool(QStringLiteral("Say"));
  bar->addTool(tool);

  EXPECT_EQ(5, bar->getButtonCount());
  const std::vector<QWidget *> entries = {plain, tipped, toggle, repeating, tool};
  const QStringList texts = {"Reduce", "Enlarge", "Grid", "Pan Up", "Say"};
  for (int i = 0; i < 5; ++i)
  {
    EXPECT_EQ(i, bar->getButtonIndex(entries[i]));
    EXPECT_EQ(texts[i], bar->getButtonText(i));
    EXPECT_EQ(texts[i], bar->getButtonName(i));
    // Each entry is laid out by the bar.
    bool isInBar = false;
    for (QAction *action : bar->actions())
      isInBar = isInBar || bar->widgetForAction(action) == entries[i];
    EXPECT_TRUE(isInBar) << i;
  }
  EXPECT_EQ(QStringLiteral("Reduce"), plain->toolTip());
  EXPECT_EQ(QStringLiteral("Zoom in on the map"), tipped->toolTip());
  EXPECT_EQ(QSize(6, 4), bar->getButtonPixmap(4).size());

  plain->click();
  EXPECT_EQ(1, receiver.clicks);
  toggle->click();
  toggle->click();
  EXPECT_EQ((QList<bool>{true, false}), receiver.toggles);
  EXPECT_EQ(1, receiver.clicks); // a toggle button is not connected by its click
  EXPECT_TRUE(toggle->isCheckable());
  EXPECT_TRUE(repeating->autoRepeat());
  EXPECT_FALSE(plain->autoRepeat());

  bar->setButtonEnabled(0, false);
  EXPECT_FALSE(bar->isButtonEnabled(0));
  bar->setButtonEnabled(0, true);
  EXPECT_TRUE(bar->isButtonEnabled(0));
  bar->setButtonCustomizable(2, false);
  EXPECT_FALSE(bar->isButtonCustomizable(2));
  EXPECT_TRUE(bar->isButtonVisible(2)); // the flag decides only the listing
}

TEST_F(ToolBarTest, ButtonsFollowTheWindowsTextLabelStyle)
{
  // The window's "labels under icons" choice reaches the buttons the bar
  // made itself, before and after they were added.
  window.setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  makeBar({});
  OvQToolButton *before = bar->addButton("zoom.png", "map/", "Reduce", QString());
  EXPECT_EQ(Qt::ToolButtonTextUnderIcon, before->toolButtonStyle());

  window.setToolButtonStyle(Qt::ToolButtonIconOnly);
  OvQToolButton *after = bar->addToggleButton("grid.png", "map/", "Grid", QString());
  EXPECT_EQ(Qt::ToolButtonIconOnly, before->toolButtonStyle());
  EXPECT_EQ(Qt::ToolButtonIconOnly, after->toolButtonStyle());
}

TEST_F(ToolBarTest, NullEntriesAndAnEmptyGroupAreRefusedWithWarnings)
{
  QtMessageCapture capture;
  makeBar({"Reduce"}, QString());
  EXPECT_TRUE(capture.contains(QStringLiteral("!OvQ::isStringEmpty(mySettingsGroup)")));
  bar->addToolButton(nullptr);
  EXPECT_TRUE(capture.contains(QStringLiteral("btn != NULL")));
  bar->addTool(nullptr);
  EXPECT_TRUE(capture.contains(QStringLiteral("widget != NULL")));
  EXPECT_EQ(1, bar->getButtonCount());

  bar->setButtonHiddenByUser(0, true);
  bar->saveState();
  bar->readState();
  EXPECT_EQ(2, capture.count(QStringLiteral("myUserPrefs != NULL")));
  // Without preferences the bar keeps working, and the user's flag stays.
  EXPECT_TRUE(bar->isButtonHiddenByUser(0));
  EXPECT_TRUE(settings()->allKeys().isEmpty());
}

namespace {

/// A palette whose keyboard goes to one line edit.
class EditPalette : public OvQPaletteToolBar
{
public:
  explicit EditPalette(QMainWindow *window) : OvQPaletteToolBar(TOOL_BAR_GROUP, window, "palette")
  {
    edit = new QLineEdit(this);
    addWidget(edit);
  }
  QWidget *getFocusWidget() override { return edit; }

  QLineEdit *edit;
};

} // namespace

TEST_F(ToolBarTest, APaletteReportsEveryKeyWithItsStoredCodesAndRepeatFlag)
{
  auto *palette = new EditPalette(&window);
  QSignalSpy pressed(palette, SIGNAL(keyPressed(const QString &, int, int)));
  QSignalSpy released(palette, SIGNAL(keyReleased(const QString &, int, int)));
  std::vector<bool> repeatSeen;
  QObject::connect(palette, &OvQPaletteToolBar::keyPressed,
                   [&](const QString &, int, int) { repeatSeen.push_back(palette->isKeyAutoRepeat()); });

  // A held Shift+Up: the first press, two repeats, the release.
  for (bool isRepeat : {false, true, true})
  {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Up, Qt::ShiftModifier, QString(), isRepeat);
    QApplication::sendEvent(palette, &press);
  }
  QKeyEvent release(QEvent::KeyRelease, Qt::Key_Up, Qt::ShiftModifier, QString(), false);
  QApplication::sendEvent(palette, &release);
  QKeyEvent letter(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"), false);
  QApplication::sendEvent(palette, &letter);

  ASSERT_EQ(4, pressed.count());
  EXPECT_EQ((std::vector<bool>{false, true, true, false}), repeatSeen);
  EXPECT_EQ(0x1013, pressed.at(0).at(2).toInt());
  EXPECT_EQ(0x100, pressed.at(0).at(1).toInt());
  EXPECT_EQ(QStringLiteral("a"), pressed.at(3).at(0).toString());
  EXPECT_EQ(int('A'), pressed.at(3).at(2).toInt());
  ASSERT_EQ(1, released.count());
  EXPECT_EQ(0x1013, released.at(0).at(2).toInt());
  EXPECT_FALSE(palette->isAutoRepeat());
}

TEST_F(ToolBarTest, APaletteReportsFocusAndHandsAClickToItsFocusWidget)
{
  auto *palette = new EditPalette(&window);
  QSignalSpy focus(palette, SIGNAL(focusChanged(bool)));
  EXPECT_EQ(Qt::ClickFocus, palette->focusPolicy());

  QFocusEvent focusIn(QEvent::FocusIn);
  QApplication::sendEvent(palette, &focusIn);
  QFocusEvent focusOut(QEvent::FocusOut);
  QApplication::sendEvent(palette, &focusOut);
  ASSERT_EQ(2, focus.count());
  EXPECT_TRUE(focus.at(0).at(0).toBool());
  EXPECT_FALSE(focus.at(1).at(0).toBool());

  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  EXPECT_EQ(palette->edit, palette->focusProxy()); // made when polished
  QWidget *other = new QLineEdit(&window);
  window.setCentralWidget(other);
  other->setFocus();
  ASSERT_TRUE(processEventsUntil([other] { return other->hasFocus(); }));
  // The palette hands the focus on itself, even when it takes none.
  palette->setFocusPolicy(Qt::NoFocus);
  QTest::mouseClick(palette, Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
  EXPECT_TRUE(palette->edit->hasFocus());
}

#include "OvQToolBarTest.moc"
