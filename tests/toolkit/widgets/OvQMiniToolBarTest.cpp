/*
 * Checks a bar of buttons and tools whose entries are addressed by index and carry one hidden flag
 * for the user and one for the application. Tests build a bar, change its flags, then look at
 * visibility, separators, signals, messages or stored settings. For persistence, one bar calls
 * saveState and a second bar with the same group calls readState. Separators are recomputed on an
 * explicit updateSeparators call after the flags have changed. Receiver declares Q_OBJECT in a
 * source file, which is why the generated moc file is included at the end.
 */
#include "OvQAction.h"
#include "OvQMiniToolBar.h"
#include "OvQSeparator.h"
#include "OvQTool.h"
#include "OvQToolBarUserPrefs.h"

#include "PrefsTestStore.h"

#include "QtMessageCapture.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QBoxLayout>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace {

// Prefix of the stored keys, such as GROUP + "/HiddenButtons". The saving and the reading bar must
// share it for the state to come back.
const QString GROUP = QStringLiteral("ToolBar/Camera");

/// A tool widget as the drive tools are: a line edit with a name and a
/// picture of its own.
class NamedTool : public QLineEdit, public OvQTool
{
public:
  NamedTool(const QString &name, QWidget *parent) : QLineEdit(parent), myName(name) {}
  QString getToolText() override { return myName; }
  QPixmap getToolPixmap() override
  {
    // The uneven 5 by 7 size lets a test recognise this picture and would expose swapped sides.
    QPixmap pixmap(5, 7);
    pixmap.fill(Qt::blue);
    return pixmap;
  }

private:
  QString myName;
};

/// Counts the calls of its slots.
class Receiver : public QObject
{
  Q_OBJECT

public:
  int clicks = 0;
  // States in order of arrival, so a test can check the sequence as well as the number of calls.
  QList<bool> toggles;

public slots:
  void handleClicked() { ++clicks; }
  void handleToggled(bool isOn) { toggles.append(isOn); }
};

/// Builds a bar with the entries named, in order; "|" stands for a
/// separator.
std::unique_ptr<OvQMiniToolBar> makeBar(const QStringList &layout, QWidget *parent = nullptr,
                                        const QString &group = GROUP)
{
  // The unique_ptr owns the bar even when it has a parent. The bar must therefore be destroyed
  // before that parent, or both would delete it.
  auto bar = std::make_unique<OvQMiniToolBar>(group, Qt::Horizontal, parent, "miniBar");
  for (const QString &item : layout)
  {
    // Only an item that is exactly "|" becomes a separator; "goal|dock" is an ordinary button.
    // Separators take no entry index, so in {"a", "|", "b"} the entry b has index 1.
    if (item == "|")
      bar->addSeparator();
    else
      bar->addButton("camera.png", "camera/", item, "Tip of " + item);
  }
  return bar;
}

QList<OvQSeparator *> separators(OvQMiniToolBar *bar)
{
  // Results come in the order of the bar's child list, which the tests compare with the order of
  // creation.
  return bar->findChildren<OvQSeparator *>(QString(), Qt::FindDirectChildrenOnly);
}

QList<bool> separatorsShown(OvQMiniToolBar *bar)
{
  QList<bool> shown;
  // isVisibleTo asks whether the separator would show if the bar did. Plain isVisible would be
  // false throughout, because these bars are never put on screen.
  for (OvQSeparator *separator : separators(bar))
    shown.append(separator->isVisibleTo(bar));
  return shown;
}

} // namespace

class OvQMiniToolBarTest : public PrefsStoreTest
{
};

TEST_F(OvQMiniToolBarTest, ANewBarRestoresTheEntriesTheUserHid)
{
  {
    // Declared before the bar so that it is destroyed after it; the bar is its child but belongs
    // to the unique_ptr.
    QWidget window;
    std::unique_ptr<OvQMiniToolBar> bar = makeBar({"zoomIn", "zoomOut", "snapshot", "record"}, &window);
    bar->setButtonHiddenByUser(1, true);
    bar->setButtonHiddenByUser(3, true);
    bar->setButtonHiddenByApp(2, true);
    bar->saveState();
    std::unique_ptr<QSettings> settings = openNative();
    // Names hidden by the user are joined with "|" in entry order: indexes 1 and 3 give
    // "zoomOut|record". The entry "snapshot" is missing because only the application hid it.
    EXPECT_EQ("zoomOut|record", settings->value(GROUP + "/HiddenButtons").toString());
    EXPECT_TRUE(settings->value(GROUP + "/isVisible").toBool());
  }

  // The same names come back hidden; a renamed entry no longer is.
  std::unique_ptr<OvQMiniToolBar> bar = makeBar({"zoomIn", "zoomOut", "snapshot", "recordVideo"});
  // Building the bar does not load the stored state; the value turns true only after readState.
  EXPECT_FALSE(bar->isVisibleInPrefs());
  bar->readState();
  EXPECT_TRUE(bar->isVisibleInPrefs());
  EXPECT_FALSE(bar->isButtonHiddenByUser(0));
  EXPECT_TRUE(bar->isButtonHiddenByUser(1));
  EXPECT_FALSE(bar->isButtonVisible(1));
  // The application's flag was not saved, so entry 2 comes back with neither flag set.
  EXPECT_FALSE(bar->isButtonHiddenByUser(2));
  EXPECT_FALSE(bar->isButtonHiddenByApp(2));
  EXPECT_TRUE(bar->isButtonVisible(2));
  // Whole names are compared: the stored "record" does not hide "recordVideo", although one starts
  // with the other.
  EXPECT_FALSE(bar->isButtonHiddenByUser(3));
  EXPECT_TRUE(bar->isButtonVisible(3));
}

TEST_F(OvQMiniToolBarTest, ANameFromAServerIsStoredWithoutSplittingTheList)
{
  {
    // The name contains the character that separates names in the stored list.
    std::unique_ptr<OvQMiniToolBar> bar = makeBar({"goal|dock", "plain"});
    bar->setButtonHiddenByUser(0, true);
    bar->saveState();
  }
  // Had the name been stored as it is, the list would read as "goal" and "dock" and hide entries 0
  // and 1 instead of entry 2.
  std::unique_ptr<OvQMiniToolBar> bar = makeBar({"goal", "dock", "goal|dock"});
  bar->readState();
  EXPECT_FALSE(bar->isButtonHiddenByUser(0));
  EXPECT_FALSE(bar->isButtonHiddenByUser(1));
  EXPECT_TRUE(bar->isButtonHiddenByUser(2));
}

TEST_F(OvQMiniToolBarTest, WithoutAGroupTheBarIsOnlyARowOfButtons)
{
  // Must exist before the bar is built, since the first expected message appears during
  // construction.
  QtMessageCapture capture;
  std::unique_ptr<OvQMiniToolBar> bar = makeBar({"a", "b"}, nullptr, QString());
  EXPECT_TRUE(capture.contains("!OvQ::isStringEmpty(mySettingsGroup)"));
  EXPECT_EQ(2, bar->getButtonCount());
  bar->setButtonHiddenByUser(0, true);
  // Drops the earlier messages so that the count below covers saveState and readState alone, one
  // message from each.
  capture.clear();
  bar->saveState();
  bar->readState();
  EXPECT_EQ(2, capture.count("myUserPrefs != NULL"));
  // The refused readState leaves the flags in memory as they were.
  EXPECT_TRUE(bar->isButtonHiddenByUser(0));
  EXPECT_TRUE(openNative()->allKeys().isEmpty());
  EXPECT_TRUE(bar->findChildren<OvQToolBarUserPrefs *>().isEmpty());
}

TEST(OvQMiniToolBarFlagsTest, AnEntryShowsOnlyWhileNeitherUserNorApplicationHidesIt)
{
  std::unique_ptr<OvQMiniToolBar> bar = makeBar({"a"});
  bar->setButtonHiddenByUser(0, true);
  bar->setButtonHiddenByApp(0, true);
  // Clearing one flag must not show the entry while the other is set. The user's flag still hides
  // it here, and only clearing that one too brings it back.
  bar->setButtonHiddenByApp(0, false);
  EXPECT_FALSE(bar->isButtonVisible(0));
  bar->setButtonHiddenByUser(0, false);
  EXPECT_TRUE(bar->isButtonVisible(0));

  // Showing directly ignores the flags until a flag setter runs again.
  bar->setButtonHiddenByApp(0, true);
  bar->setButtonVisible(0, true);
  EXPECT_TRUE(bar->isButtonVisible(0));
  EXPECT_TRUE(bar->isButtonHiddenByApp(0));
  // The user's flag is already false, yet the setter must still recompute visibility from both
  // flags. If it returned early on an unchanged value, the entry would stay shown against the
  // application's flag.
  bar->setButtonHiddenByUser(0, false);
  EXPECT_FALSE(bar->isButtonVisible(0));
}

TEST(OvQMiniToolBarFlagsTest, SeparatorRules)
{
  // One row of the table: a label for failure output, a layout in makeBar's notation, the entry
  // indexes to hide (separators not counted), and the expected visibility of the separators in
  // order.
  struct Case
  {
    const char *what;
    QStringList layout;
    QList<int> hiddenEntries;
    QList<bool> expected;
  };
  // A separator shows when at least one shown entry lies between it and the previous shown
  // separator, or the start of the bar. In the third row, "a" precedes the first separator, so it
  // shows; "b" and "c" are hidden, so nothing shown lies before the second and it is hidden. What
  // follows a separator does not matter, hence the fourth row.
  const Case cases[] = {
    {"separator first", {"|", "a", "|", "b"}, {}, {false, true}},
    {"two separators in a row", {"a", "|", "|", "b"}, {}, {true, false}},
    {"all entries between two separators hidden", {"a", "|", "b", "c", "|", "d"}, {1, 2}, {true, false}},
    {"separator at the end after shown entries stays", {"a", "|", "b", "|"}, {}, {true, true}},
    {"separator at the end after hidden entries", {"a", "|", "b", "|"}, {1}, {true, false}},
    {"nothing shown before any", {"a", "|", "b", "|", "c"}, {0, 1}, {false, false}},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.what);
    std::unique_ptr<OvQMiniToolBar> bar = makeBar(c.layout);
    for (int index : c.hiddenEntries)
      bar->setButtonHiddenByApp(index, true);
    // Created after the entries are hidden, so it counts just the signal from updateSeparators:
    // one per call, however many separators change.
    QSignalSpy layoutChanged(bar.get(), &OvQMiniToolBar::layoutChanged);
    bar->updateSeparators();
    EXPECT_EQ(c.expected, separatorsShown(bar.get()));
    EXPECT_EQ(1, layoutChanged.count());
  }

  // Showing an entry again brings its separator back.
  std::unique_ptr<OvQMiniToolBar> bar = makeBar({"a", "|", "b", "|", "c"});
  bar->setButtonHiddenByApp(1, true);
  bar->updateSeparators();
  EXPECT_EQ((QList<bool>{true, false}), separatorsShown(bar.get()));
  // Visibility is worked out afresh from the entries, so a separator hidden by an earlier call can
  // return.
  bar->setButtonHiddenByApp(1, false);
  bar->updateSeparators();
  EXPECT_EQ((QList<bool>{true, true}), separatorsShown(bar.get()));
}

TEST(OvQMiniToolBarFlagsTest, SeparatorsStandAcrossTheBarAndTurnWithIt)
{
  std::unique_ptr<OvQMiniToolBar> bar = makeBar({"a", "|", "b"});
  // value(0) gives a null pointer for an empty list, which the assertion then reports; indexing
  // would go out of range.
  OvQSeparator *separator = separators(bar.get()).value(0);
  ASSERT_NE(nullptr, separator);
  EXPECT_EQ(Qt::Vertical, separator->orientation());

  QSignalSpy orientation(bar.get(), &OvQMiniToolBar::orientationChanged);
  // Setting the orientation the bar already has must not emit the signal.
  bar->setOrientation(Qt::Horizontal);
  EXPECT_EQ(0, orientation.count());

  bar->setOrientation(Qt::Vertical);
  ASSERT_EQ(1, orientation.count());
  EXPECT_EQ(Qt::Vertical, orientation.at(0).at(0).value<Qt::Orientation>());
  EXPECT_EQ(Qt::Vertical, bar->orientation());
  EXPECT_EQ(Qt::Horizontal, separator->orientation());
  EXPECT_EQ(QBoxLayout::TopToBottom, bar->boxLayout()->direction());

  // Positions are meaningful only once the bar is shown and its pending layout events have run.
  bar->show();
  QApplication::processEvents();
  // The lookup works because addButton uses the entry name as the button's object name.
  QWidget *a = bar->findChild<QWidget *>("a");
  QWidget *b = bar->findChild<QWidget *>("b");
  EXPECT_LT(a->y(), separator->y());
  EXPECT_LT(separator->y(), b->y());
  EXPECT_EQ(3, separator->height());

  // Passing the orientation to the constructor must set the layout direction too, without a call
  // of setOrientation.
  OvQMiniToolBar column(GROUP, Qt::Vertical);
  EXPECT_EQ(QBoxLayout::TopToBottom, column.boxLayout()->direction());
}

TEST(OvQMiniToolBarFlagsTest, ButtonsToolsAndTheirAnswers)
{
  // Declared before the bar so that it outlives the buttons connected to it.
  Receiver receiver;
  OvQMiniToolBar bar(GROUP, Qt::Horizontal);
  QToolButton *plain = bar.addButton("camera.png", "camera/", "zoomIn", "Zoom in", &receiver,
                                     SLOT(handleClicked()));
  QToolButton *toggle = bar.addToggleButton("camera.png", "camera/", "record", QString(), &receiver,
                                            SLOT(handleToggled(bool)));
  NamedTool *tool = new NamedTool("speed", &bar);
  bar.addTool(tool);
  // A child of the bar that is never registered. Being a child does not make it an entry, so its
  // index is -1.
  QWidget *stranger = new QWidget(&bar);

  ASSERT_EQ(3, bar.getButtonCount());
  EXPECT_EQ("zoomIn", bar.getButtonName(0));
  EXPECT_EQ("record", bar.getButtonName(1));
  EXPECT_EQ("speed", bar.getButtonName(2));
  // For a tool, name and picture come from its own getToolText and getToolPixmap.
  EXPECT_EQ(QSize(5, 7), bar.getButtonPixmap(2).size());
  EXPECT_EQ(2, bar.getButtonIndex(tool));
  EXPECT_EQ(-1, bar.getButtonIndex(stranger));
  EXPECT_EQ(-1, bar.getButtonIndex(nullptr));
  EXPECT_EQ("Zoom in", plain->toolTip());
  EXPECT_TRUE(toggle->toolTip().isEmpty());
  EXPECT_TRUE(plain->autoRaise());
  EXPECT_TRUE(toggle->isCheckable());
  EXPECT_FALSE(plain->isCheckable());
  for (int i = 0; i < 3; ++i)
  {
    EXPECT_FALSE(bar.isButtonHiddenByUser(i));
    EXPECT_FALSE(bar.isButtonHiddenByApp(i));
    EXPECT_TRUE(bar.isButtonCustomizable(i));
  }
  bar.setButtonCustomizable(2, false);
  EXPECT_FALSE(bar.isButtonCustomizable(2));

  bar.show();
  QApplication::processEvents();
  QTest::mouseClick(plain, Qt::LeftButton);
  QTest::mouseClick(toggle, Qt::LeftButton);
  // The second click switches the toggle off again, so the recorded states are true, then false.
  QTest::mouseClick(toggle, Qt::LeftButton);
  EXPECT_EQ(1, receiver.clicks);
  EXPECT_EQ((QList<bool>{true, false}), receiver.toggles);

  bar.setButtonEnabled(0, false);
  EXPECT_FALSE(bar.isButtonEnabled(0));
  EXPECT_FALSE(plain->isEnabled());
  bar.setButtonEnabled(0, true);
  EXPECT_TRUE(bar.isButtonEnabled(0));
}

TEST(OvQMiniToolBarFlagsTest, AnEntryThatIsGoneIsNeverTouched)
{
  OvQMiniToolBar bar(GROUP, Qt::Horizontal);
  QToolButton *button = bar.addButton("camera.png", "camera/", "gone", QString());
  // The entry stays in the list after its button is destroyed, so the count remains 1 and later
  // indexes would not shift.
  delete button;
  ASSERT_EQ(1, bar.getButtonCount());
  EXPECT_FALSE(bar.isButtonVisible(0));
  EXPECT_FALSE(bar.isButtonEnabled(0));
  EXPECT_TRUE(bar.getButtonName(0).isNull());
  // These calls have no result to check; they must simply return without using the destroyed
  // button.
  bar.setButtonHiddenByUser(0, true);
  bar.setButtonEnabled(0, true);
  bar.updateSeparators();
}

TEST(OvQMiniToolBarFlagsTest, IndexesOutsideTheEntriesAreRefused)
{
  OvQMiniToolBar bar(GROUP, Qt::Horizontal);
  bar.addButton("camera.png", "camera/", "only", QString());
  QtMessageCapture capture;
  // With one entry, only index 0 is valid; 1 and -1 lie just outside on either side.
  EXPECT_FALSE(bar.isButtonVisible(1));
  EXPECT_FALSE(bar.isButtonHiddenByUser(-1));
  EXPECT_FALSE(bar.isButtonHiddenByApp(1));
  EXPECT_FALSE(bar.isButtonEnabled(1));
  EXPECT_FALSE(bar.isButtonCustomizable(1));
  EXPECT_TRUE(bar.getButtonPixmap(1).isNull());
  EXPECT_TRUE(bar.getButtonName(1).isNull());
  bar.setButtonVisible(1, false);
  bar.setButtonHiddenByUser(1, true);
  bar.setButtonHiddenByApp(1, true);
  bar.setButtonCustomizable(1, false);
  bar.setButtonEnabled(1, false);
  // Seven getters and five setters are called with a bad index, and each must report it exactly
  // once.
  EXPECT_EQ(12, capture.count("(index >= 0) && (index < (int) myButtons.count())"));

  // Null pointers are reported and add no entry, so the count below is still 1.
  bar.registerToolButton(nullptr);
  bar.addTool(nullptr);
  EXPECT_TRUE(capture.contains("btn != NULL"));
  EXPECT_TRUE(capture.contains("widget != NULL"));
  EXPECT_EQ(1, bar.getButtonCount());
}

TEST(OvQMiniToolBarFlagsTest, AnActionAddedToTheBarRegistersItsButton)
{
  OvQMiniToolBar bar(GROUP, Qt::Horizontal);
  OvQAction action(nullptr, "snapshotAction");
  // The test never registers the button itself; adding the action to the bar must do so.
  ASSERT_TRUE(action.addTo(&bar));
  ASSERT_EQ(1, bar.getButtonCount());
  QWidget *button = bar.findChild<QToolButton *>();
  EXPECT_EQ(0, bar.getButtonIndex(button));
  EXPECT_TRUE(bar.isButtonCustomizable(0));
}

#include "OvQMiniToolBarTest.moc"
