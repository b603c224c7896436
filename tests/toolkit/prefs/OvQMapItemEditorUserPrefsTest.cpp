// Map item editor preferences: one set of item preferences per editing state,
// reached through the current state; states outside the three are refused;
// copying, cloning and what happens when a state's preferences are gone.
#include <gtest/gtest.h>

#include "MapItemFontStatics.h"
#include "OvQMapItemEditorUserPrefs.h"

#include "QtMessageCapture.h"

#include <QSignalSpy>

#include <memory>

namespace {

// The normal preferences here differ from those of a plain object in group, colour, dimension and
// pen style, so a copy of them can be recognised.
class MapItemEditorPrefsTest : public MapItemFontTest
{
protected:
  MapItemEditorPrefsTest() : myNormal(QStringLiteral("/Goal"), QColor(Qt::blue), 4, false)
  {
    // Set in the body because the constructor used above takes no pen style.
    myNormal.setPenStyle(Qt::DashLine);
  }

  // Editors receive its address. As a fixture member it outlives the editors, which are locals of
  // the tests.
  OvQMapItemUserPrefs myNormal;
};

TEST_F(MapItemEditorPrefsTest, EveryStateStartsAsACopyOfTheNormalPrefs)
{
  OvQMapItemEditorUserPrefs editor(&myNormal, false);
  EXPECT_EQ(0, editor.getCurrentState());
  EXPECT_TRUE(editor.getGroupName().isEmpty());
  for (int state = 0; state < OvQMapItemEditorUserPrefs::STATE_COUNT; ++state)
  {
    SCOPED_TRACE(state);
    OvQMapItemUserPrefs *prefs = editor.getItemPrefs(state);
    ASSERT_NE(nullptr, prefs);
    // Each state has an object of its own, and the editor is its QObject parent, so the editor
    // deletes it.
    EXPECT_NE(&myNormal, prefs);
    EXPECT_EQ(&editor, prefs->parent());
    EXPECT_EQ(QStringLiteral("/Goal"), prefs->getGroupName());
    EXPECT_EQ(QColor(Qt::blue), prefs->getColor(OvQMapItemUserPrefs::SECONDARY_COLOR));
    EXPECT_EQ(Qt::DashLine, prefs->getPenStyle());
    EXPECT_EQ(4, prefs->getDimension());
  }
}

TEST_F(MapItemEditorPrefsTest, GettersAndSettersActOnTheCurrentState)
{
  OvQMapItemEditorUserPrefs editor(&myNormal, false);
  // Changes state 1 while state 0 is current; the editor's getters must not show any of it until
  // the switch.
  editor.getItemPrefs(1)->setColor(OvQMapItemUserPrefs::COLOR, QColor(Qt::yellow));
  editor.getItemPrefs(1)->setDimension(9);
  editor.getItemPrefs(1)->setBrushStyle(Qt::NoBrush);

  EXPECT_EQ(QColor(Qt::blue), editor.getColor(OvQMapItemUserPrefs::COLOR));
  QSignalSpy spy(&editor, &OvQUserPrefs::prefsChanged);
  editor.setCurrentState(1);
  EXPECT_EQ(1, spy.count());
  EXPECT_EQ(QColor(Qt::yellow), editor.getColor(OvQMapItemUserPrefs::COLOR));
  EXPECT_EQ(9, editor.getDimension());
  EXPECT_EQ(Qt::NoBrush, editor.getBrushStyle());
  // Nobody changed the pen of state 1, so this is still the value copied from the normal
  // preferences.
  EXPECT_EQ(Qt::DashLine, editor.getPenStyle());

  // The same state again still signals.
  editor.setCurrentState(1);
  EXPECT_EQ(2, spy.count());

  editor.setPenStyle(Qt::DotLine);
  editor.setDimension(11);
  editor.setColor(OvQMapItemUserPrefs::TERTIARY_COLOR, QColor(Qt::cyan));
  EXPECT_EQ(Qt::DotLine, editor.getItemPrefs(1)->getPenStyle());
  EXPECT_EQ(11, editor.getItemPrefs(1)->getDimension());
  EXPECT_EQ(QColor(Qt::cyan), editor.getItemPrefs(1)->getColor(OvQMapItemUserPrefs::TERTIARY_COLOR));
  // The setters reached state 1 alone: state 0 keeps its dashes, and state 2 its dimension of 4.
  EXPECT_EQ(Qt::DashLine, editor.getItemPrefs(0)->getPenStyle());
  EXPECT_EQ(4, editor.getItemPrefs(2)->getDimension());
}

TEST_F(MapItemEditorPrefsTest, AStateOutsideTheThreeIsRefusedAndTheOldOneStays)
{
  OvQMapItemEditorUserPrefs editor(&myNormal, false);
  // Marks state 2, as the others hold 4. If a refused call moved the current state, the dimension
  // would show it.
  editor.getItemPrefs(2)->setDimension(20);
  editor.setCurrentState(2);
  QSignalSpy spy(&editor, &OvQUserPrefs::prefsChanged);
  for (int state : {3, -1, 1000})
  {
    SCOPED_TRACE(state);
    QtMessageCapture qt;
    editor.setCurrentState(state);
    // Counted before getItemPrefs is called with the same bad state, so the single message belongs
    // to setCurrentState.
    EXPECT_EQ(1, qt.count(QStringLiteral("ASSERT: \"state >= 0 && state < STATE_COUNT\"")));
    EXPECT_EQ(2, editor.getCurrentState());
    EXPECT_EQ(20, editor.getDimension());
    EXPECT_EQ(nullptr, editor.getItemPrefs(state));
  }
  EXPECT_EQ(0, spy.count());
}

TEST_F(MapItemEditorPrefsTest, CopiesTakeEachStateButNotTheCurrentOne)
{
  OvQMapItemEditorUserPrefs source(&myNormal, false);
  source.getItemPrefs(1)->setDimension(7);
  source.getItemPrefs(2)->setColor(OvQMapItemUserPrefs::COLOR, QColor(Qt::red));
  source.setCurrentState(2);

  OvQMapItemUserPrefs otherNormal(QStringLiteral("/Other"), false);
  OvQMapItemEditorUserPrefs target(&otherNormal, false);
  QSignalSpy spy(&target, &OvQUserPrefs::prefsChanged);
  ASSERT_TRUE(target.setPrefs(&source));
  // One signal for the whole copy, although three states were taken over.
  EXPECT_EQ(1, spy.count());
  // The source stood at state 2; the target stays where it was.
  EXPECT_EQ(0, target.getCurrentState());
  EXPECT_EQ(7, target.getItemPrefs(1)->getDimension());
  EXPECT_EQ(QColor(Qt::red), target.getItemPrefs(2)->getColor(OvQMapItemUserPrefs::COLOR));
  // The group name of each item travels with its values, replacing "/Other".
  EXPECT_EQ(QStringLiteral("/Goal"), target.getItemPrefs(0)->getGroupName());

  // Only an editor is copied into an editor.
  EXPECT_FALSE(target.setPrefs(&myNormal));
  EXPECT_FALSE(target.setPrefs(nullptr));

  std::unique_ptr<OvQUserPrefs> cloned(source.clone());
  auto *clone = qobject_cast<OvQMapItemEditorUserPrefs *>(cloned.get());
  ASSERT_NE(nullptr, clone);
  EXPECT_EQ(0, clone->getCurrentState());
  EXPECT_EQ(7, clone->getItemPrefs(1)->getDimension());
  EXPECT_EQ(QColor(Qt::red), clone->getItemPrefs(2)->getColor(OvQMapItemUserPrefs::COLOR));
  // Without a parent the clone belongs to the caller, so the smart pointer may delete it.
  EXPECT_EQ(nullptr, clone->parent());

  // State 0 is the one a new default editor is built from. State 1 of the result therefore holds
  // 30 and not the source's 7, and state 2 is blue and not red.
  source.getItemPrefs(0)->setDimension(30);
  std::unique_ptr<OvQUserPrefs> defaults(source.createDefault());
  auto *fresh = qobject_cast<OvQMapItemEditorUserPrefs *>(defaults.get());
  ASSERT_NE(nullptr, fresh);
  // Every state of the new editor starts from the source's normal prefs.
  EXPECT_EQ(30, fresh->getItemPrefs(1)->getDimension());
  EXPECT_EQ(QColor(Qt::blue), fresh->getItemPrefs(2)->getColor(OvQMapItemUserPrefs::COLOR));
}

TEST_F(MapItemEditorPrefsTest, AMissingStatePrefsAnswersPlainValues)
{
  OvQMapItemEditorUserPrefs editor(&myNormal, false);
  // Deleting a QObject child also takes it off its parent's list, so the editor will not delete it
  // twice. The editor sees a null pointer for this state from here on.
  delete editor.getItemPrefs(0);
  QtMessageCapture qt;
  EXPECT_EQ(QColor(Qt::black), editor.getColor(OvQMapItemUserPrefs::SECONDARY_COLOR));
  EXPECT_EQ(Qt::SolidPattern, editor.getBrushStyle());
  EXPECT_EQ(Qt::SolidLine, editor.getPenStyle());
  EXPECT_EQ(0, editor.getDimension());
  editor.setDimension(5);
  // Four getters and one setter, each reporting once.
  EXPECT_EQ(5, qt.count(QStringLiteral("ASSERT: \"myItemPrefsArray[myCurrentState] != NULL\"")));

  // Both build the new editor from state 0, so without it they report and return null, even though
  // states 1 and 2 still exist.
  EXPECT_EQ(nullptr, editor.clone());
  EXPECT_EQ(nullptr, editor.createDefault());
  EXPECT_EQ(2, qt.count(QStringLiteral("ASSERT: \"normalPrefs != NULL\"")));

  // Copying into it skips the missing state.
  OvQMapItemEditorUserPrefs source(&myNormal, false);
  source.getItemPrefs(1)->setDimension(3);
  // A skipped state does not make the copy fail: the result is true and state 1 is taken.
  EXPECT_TRUE(editor.setPrefs(&source));
  EXPECT_EQ(3, editor.getItemPrefs(1)->getDimension());
}

TEST_F(MapItemEditorPrefsTest, TheFontIsTheEditorsOwn)
{
  MapItemFontStatics::setScalable(false);
  OvQMapItemEditorUserPrefs editor(&myNormal, false);
  // A fixed size of 30 is within the limit and stays unchanged. It goes to the editor itself and,
  // unlike colour or dimension, is not passed on to the current state.
  editor.setFont(QFont(QStringLiteral("Helvetica"), 30), false);
  EXPECT_EQ(30, editor.getFont().pointSize());
  EXPECT_NE(30, editor.getItemPrefs(0)->getFont().pointSize());
}

} // namespace
