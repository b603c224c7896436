/*
 * Checks a factory for toolbar and menu actions: what each creation function sets on the action,
 * which slot a triggered action reaches and with what arguments, and who owns it. The fixture
 * gives the set a parent object, and the actions become children of that parent, or of the set
 * itself when it has none. A test subclass makes the creation functions callable and supplies the
 * slots, which write what they receive into one shared record. The slots are found by their SLOT()
 * signature text, so that text and the declarations have to agree.
 */
#include "OvQActionSet.h"

#include "OvQAction.h"
#include "OvQActionPlusInt.h"
#include "OvQActionPlusString.h"
#include "TestIconFolders.h"

#include <gtest/gtest.h>

#include <QPointer>
#include <QSignalSpy>

#include <functional>
#include <memory>
#include <string>
#include <vector>

/// A set that opens the creation functions and records what reaches its
/// slots as "<slot>[ <arguments>]".
class TestActionSet : public OvQActionSet
{
  Q_OBJECT

public:
  explicit TestActionSet(QObject *parent) : OvQActionSet(parent) {}

  using OvQActionSet::createAction;
  using OvQActionSet::createActionPlusString;
  using OvQActionSet::createToggleAction;
  using OvQActionSet::createToggleActionPlusInt;
  using OvQActionSet::createToggleActionPlusString;

  // One record for all the slots, so comparing it with a list checks the order of the calls as
  // well as their arguments.
  std::vector<std::string> calls;

public slots:
  void handleActivated() { calls.push_back("activated"); }
  void handleToggled(bool isOn) { calls.push_back(std::string("toggled ") + (isOn ? "on" : "off")); }
  void handleString(const QString &text) { calls.push_back("string " + text.toStdString()); }
  void handleToggledString(bool isOn, const QString &text)
  {
    calls.push_back(std::string("toggled ") + (isOn ? "on " : "off ") + text.toStdString());
  }
  void handleToggledInt(bool isOn, int value)
  {
    calls.push_back(std::string("toggled ") + (isOn ? "on " : "off ") + std::to_string(value));
  }
};

namespace {

/// A main window's stand-in owning a set, with the map icon of the tests in
/// the icon folder.
class ActionSetTest : public ::testing::Test
{
protected:
  ActionSetTest()
  {
    // The icon is registered and its folder put in use before a test creates an action, since the
    // creation functions are given just a file name and a subfolder.
    icons.addIcon("map/", "map_show_grid.png");
    icons.use(TestIconFolders::FIRST);
  }

  // Draws the icon in its On state, the one a checked action shows. Qt falls back to the Off image
  // when an icon has none for On, which is how a plain action ends up with the normal colour here.
  static QColor onColor(const QIcon &icon)
  {
    const int size = TestIconFolders::ICON_SIZE;
    return TestIconFolders::colorOf(icon.pixmap(QSize(size, size), QIcon::Normal, QIcon::On));
  }

  TestIconFolders icons;
  std::unique_ptr<QObject> owner = std::make_unique<QObject>();
  // Not owned by the fixture: the parent deletes it. A test may also delete the set early, since a
  // QObject takes itself off its parent's list of children.
  TestActionSet *set = new TestActionSet(owner.get());
};

struct CreationCase
{
  const char *label;
  std::function<OvQAction *(TestActionSet *)> make;
  bool isToggle;
  // Kept apart from isToggle because the two differ in one case: the plain action with a string is
  // no toggle and yet has an on image.
  bool hasOnImage;
};

TEST_F(ActionSetTest, EveryCreationFunctionGivesIconTextsKeyAndToggleProperty)
{
  const CreationCase cases[] = {
      {"plain",
       [](TestActionSet *s) {
         return s->createAction("map_show_grid.png", "map/", "Show &Grid", "Show grid", nullptr, "/showGrid");
       },
       false, false},
      {"toggle",
       [](TestActionSet *s) {
         return s->createToggleAction("map_show_grid.png", "map/", "Show &Grid", "Show grid", nullptr,
                                      "/showGrid");
       },
       true, true},
      {"plain with a string",
       [](TestActionSet *s) {
         return s->createActionPlusString("laserCurrent", "map_show_grid.png", "map/", "Show &Grid",
                                          "Show grid", nullptr, "/showGrid");
       },
       false, true},
      {"toggle with a string",
       [](TestActionSet *s) {
         return s->createToggleActionPlusString("laserCurrent", "map_show_grid.png", "map/", "Show &Grid",
                                                "Show grid", nullptr, "/showGrid");
       },
       true, true},
      {"toggle with an int",
       [](TestActionSet *s) {
         return s->createToggleActionPlusInt(3, "map_show_grid.png", "map/", "Show &Grid", "Show grid",
                                             nullptr, "/showGrid");
       },
       true, true},
  };
  for (const CreationCase &c : cases)
  {
    SCOPED_TRACE(c.label);
    // Each case passes the same key and texts through its own function, so the expectations below
    // can be shared and just the two flags vary.
    OvQAction *action = c.make(set);
    ASSERT_NE(nullptr, action);
    // A child of the set's parent, named after its settings key.
    EXPECT_EQ(owner.get(), action->parent());
    EXPECT_EQ(QStringLiteral("/showGrid"), action->objectName());
    EXPECT_EQ(QStringLiteral("/showGrid"), action->getKey());
    EXPECT_EQ(QStringLiteral("Show &Grid"), action->text());
    EXPECT_EQ(QStringLiteral("Show grid"), action->toolTip());
    EXPECT_TRUE(action->shortcut().isEmpty());
    EXPECT_EQ(c.isToggle, action->isToggleAction());

    EXPECT_EQ(TestIconFolders::color(TestIconFolders::FIRST), TestIconFolders::colorOf(action->icon()));
    EXPECT_EQ(TestIconFolders::activeColor(TestIconFolders::FIRST),
              TestIconFolders::colorOf(action->icon(), QIcon::Active));
    // The toggle takes its on image from "map/on/on_map_show_grid.png"; the
    // plain action has none, so its on state shows the normal image.
    EXPECT_EQ(c.hasOnImage ? QColor(40, 120, 40) : TestIconFolders::color(TestIconFolders::FIRST),
              onColor(action->icon()));
    // Deletes the action before the next case creates another with the same parent and the same
    // object name.
    delete action;
  }
}

TEST_F(ActionSetTest, EachActionReachesItsSlotWithWhatItCarries)
{
  OvQAction *plain = set->createAction("map_show_grid.png", "map/", "Plain", "", SLOT(handleActivated()),
                                       "/plain");
  OvQAction *toggle = set->createToggleAction("map_show_grid.png", "map/", "Toggle", "",
                                              SLOT(handleToggled(bool)), "/toggle");
  OvQActionPlusString *text = set->createActionPlusString(
      "laserCurrent", "map_show_grid.png", "map/", "Text", "", SLOT(handleString(const QString &)), "/text");
  OvQActionPlusString *toggleText = set->createToggleActionPlusString(
      "laserCurrent", "map_show_grid.png", "map/", "Toggle text", "",
      SLOT(handleToggledString(bool, const QString &)), "/toggleText");
  OvQActionPlusInt *toggleInt = set->createToggleActionPlusInt(
      3, "map_show_grid.png", "map/", "Toggle int", "", SLOT(handleToggledInt(bool, int)), "/toggleInt");

  plain->trigger();
  // trigger() flips a toggle that starts off, so it reports on, and setOn(false) then reports off.
  // The toggle with a string is triggered twice and gives on, then off, each time with its string;
  // the integer one is switched on directly and delivers its 3.
  toggle->trigger();
  toggle->setOn(false);
  text->trigger();
  toggleText->trigger();
  toggleText->trigger();
  toggleInt->setOn(true);
  EXPECT_EQ((std::vector<std::string>{"activated", "toggled on", "toggled off", "string laserCurrent",
                                      "toggled on laserCurrent", "toggled off laserCurrent",
                                      "toggled on 3"}),
            set->calls);
}

TEST_F(ActionSetTest, AnActionWithoutSlotOrIconStillWorks)
{
  // An empty file name gives a null icon and a null slot leaves the action unconnected to the set.
  // The action still emits triggered(), so other code can connect to it.
  OvQAction *action = set->createAction("", "map/", "Text only", "Tip", nullptr, "/textOnly");
  EXPECT_TRUE(action->icon().isNull());
  QSignalSpy triggered(action, SIGNAL(triggered()));
  action->trigger();
  EXPECT_EQ(1, triggered.count());
  EXPECT_TRUE(set->calls.empty());
}

TEST_F(ActionSetTest, TheActionsGoWithTheSetsParent)
{
  // A QPointer turns null when its object is destroyed, so the guards can be read after the
  // deletes without touching freed memory.
  QPointer<QObject> setGuard(set);
  QPointer<QAction> plain(set->createAction("map_show_grid.png", "map/", "Plain", "", nullptr, "/plain"));
  QPointer<QAction> toggle(set->createToggleActionPlusInt(1, "map_show_grid.png", "map/", "Toggle", "",
                                                         SLOT(handleToggledInt(bool, int)), "/toggle"));
  // The actions outlive the set when it goes first.
  delete set;
  EXPECT_FALSE(setGuard);
  EXPECT_TRUE(plain);
  // This toggle was connected to a slot of the set just deleted. Qt drops a receiver's connections
  // when it is destroyed, so the change of state has nothing left to call.
  toggle->setChecked(true);

  owner.reset();
  EXPECT_FALSE(plain);
  EXPECT_FALSE(toggle);
}

TEST_F(ActionSetTest, ASetWithoutParentOwnsItsActions)
{
  auto *orphanSet = new TestActionSet(nullptr);
  QPointer<QAction> action(
      orphanSet->createToggleAction("map_show_grid.png", "map/", "Toggle", "", nullptr, "/toggle"));
  // With no parent to hand the action to, the set becomes the parent itself; deleting the set then
  // deletes the action.
  EXPECT_EQ(orphanSet, action->parent());
  delete orphanSet;
  EXPECT_FALSE(action);
}

} // namespace

#include "OvQActionSetTest.moc"
