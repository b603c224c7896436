// String histories, the robot server and user name preferences with the
// former "/Robot" layout, and the tool bar preferences.
#include <gtest/gtest.h>

#include "OvQRobotServerUserPrefs.h"
#include "OvQStringHistoryUserPrefs.h"
#include "OvQToolBarUserPrefs.h"
#include "OvQUserNameUserPrefs.h"

#include "PrefsTestStore.h"
#include "QtMessageCapture.h"

#include <QCoreApplication>
#include <QSettings>
#include <QSignalSpy>

#include <memory>

namespace {

// Exercises preferences that hold a current text and a list of former ones, newest first, together
// with the server, user name and tool bar classes. The in-memory tests change the current text and
// watch the list and the prefsChanged count. The store tests seed raw keys in a block of their
// own, so that the settings object is destroyed and its values are written before a preferences
// object reads them; after a save they look at the raw keys again. History objects read the store
// when built with true, while the tool bar ones wait for a call to readState().
QStringList history(const OvQStringHistoryUserPrefs &prefs)
{
  return prefs.getHistory();
}

TEST(OvQStringHistoryUserPrefsTest, SetCurrentKeepsTheHistoryRules)
{
  OvQStringHistoryUserPrefs prefs(QStringLiteral("/Test"), false);
  QSignalSpy spy(&prefs, &OvQUserPrefs::prefsChanged);
  prefs.setCurrent("A");
  // The text replaced here was empty, and an empty text does not enter the history.
  EXPECT_EQ(QStringList(), history(prefs));
  prefs.setCurrent("B");
  EXPECT_EQ("B", prefs.getCurrent());
  EXPECT_EQ(QStringList{"A"}, history(prefs));
  prefs.setCurrent("A");
  EXPECT_EQ("A", prefs.getCurrent());
  // Choosing "A" takes it out of the list while "B" moves in, so the current text is not also
  // offered as a former one.
  EXPECT_EQ(QStringList{"B"}, history(prefs));
  EXPECT_EQ(3, spy.count());

  prefs.setCurrent("A"); // already current: nothing
  EXPECT_EQ(3, spy.count());

  prefs.setCurrent(QString()); // the old text goes to the front
  EXPECT_EQ((QStringList{"A", "B"}), history(prefs));
  EXPECT_EQ(4, spy.count());

  // The list still holds "A", which would have been removed if case were ignored. The next call
  // pushes "a" to the front, and both spellings remain.
  prefs.setCurrent("a"); // texts compare exactly
  prefs.setCurrent("C");
  EXPECT_EQ((QStringList{"a", "A", "B"}), history(prefs));
}

TEST(OvQStringHistoryUserPrefsTest, HistoryIsBoundedByTheMaximum)
{
  OvQStringHistoryUserPrefs prefs(QStringLiteral("/Test"), false);
  EXPECT_EQ(5, prefs.getMaxHistoryCount());
  for (const char *text : {"1", "2", "3", "4", "5", "6"})
    prefs.setCurrent(text);
  // Six texts fit under a maximum of 5 because the current one, "6", is not counted as history.
  EXPECT_EQ((QStringList{"5", "4", "3", "2", "1"}), history(prefs));
  prefs.setCurrent("7"); // the oldest goes
  EXPECT_EQ((QStringList{"6", "5", "4", "3", "2"}), history(prefs));

  QSignalSpy spy(&prefs, &OvQUserPrefs::prefsChanged);
  // Lowering the maximum cuts the list at once, from the old end, and counts as one change.
  // Setting 2 again changes nothing and stays silent.
  prefs.setMaxHistoryCount(2);
  EXPECT_EQ((QStringList{"6", "5"}), history(prefs));
  EXPECT_EQ(1, spy.count());
  prefs.setMaxHistoryCount(2);
  EXPECT_EQ(1, spy.count());

  QtMessageCapture messages;
  // A negative maximum is refused with an assertion message; the old maximum of 2 and the signal
  // count stay as they were.
  prefs.setMaxHistoryCount(-1);
  EXPECT_EQ(2, prefs.getMaxHistoryCount());
  EXPECT_TRUE(messages.contains("maxCount >= 0"));
  EXPECT_EQ(1, spy.count());
}

TEST(OvQStringHistoryUserPrefsTest, CopiesKeepTheGroup)
{
  OvQStringHistoryUserPrefs prefs(QStringLiteral("/Test"), false);
  prefs.setCurrent("A");
  prefs.setCurrent("B");
  std::unique_ptr<OvQUserPrefs> clone(prefs.clone());
  auto *copy = qobject_cast<OvQStringHistoryUserPrefs *>(clone.get());
  ASSERT_NE(nullptr, copy);
  // The group decides where an object saves, so a copy without it would write to another place in
  // the store.
  EXPECT_EQ("/Test", copy->getGroupName());
  EXPECT_EQ("B", copy->getCurrent());
  EXPECT_EQ(QStringList{"A"}, history(*copy));
  // Keeps the group but not the texts: the new object is empty although the source has "B" as its
  // current text.
  std::unique_ptr<OvQUserPrefs> defaults(prefs.createDefault());
  EXPECT_EQ("/Test", defaults->getGroupName());
  EXPECT_TRUE(qobject_cast<OvQStringHistoryUserPrefs *>(defaults.get())->getCurrent().isEmpty());
  EXPECT_FALSE(prefs.setPrefs(nullptr));

  OvQUserNameUserPrefs users(false);
  EXPECT_EQ("Users", users.getGroupName());
  std::unique_ptr<OvQUserPrefs> userClone(users.clone());
  EXPECT_EQ("Users", userClone->getGroupName());
  // The clone keeps the "Users" group but is not an OvQUserNameUserPrefs, so code that clones such
  // an object cannot cast the result back to that class.
  EXPECT_EQ(nullptr, qobject_cast<OvQUserNameUserPrefs *>(userClone.get()));
}

using StringHistoryStoreTest = PrefsStoreTest;

TEST_F(StringHistoryStoreTest, SaveRemovesTheKeysOfALongerFormerList)
{
  {
    // Leaves five entries behind, as from an earlier and longer list, for the save below to clean
    // up.
    std::unique_ptr<QSettings> store = openNative();
    for (int i = 0; i < 5; ++i)
      store->setValue(QStringLiteral("Test/History/history_%1").arg(i), QStringLiteral("old%1").arg(i));
  }
  // Built without reading, so none of the "old" texts can reach the new list.
  OvQStringHistoryUserPrefs prefs(QStringLiteral("/Test"), false);
  for (const char *text : {"A", "B", "C"})
    prefs.setCurrent(text);
  prefs.saveState();

  std::unique_ptr<QSettings> store = openNative();
  store->beginGroup("Test");
  EXPECT_EQ("C", store->value("current").toString());
  // Three texts were set, but "C" is the current one and has its own key, which leaves two to
  // count.
  EXPECT_EQ(2, store->value("History/count").toInt());
  EXPECT_EQ(5, store->value("History/maxCount").toInt());
  EXPECT_EQ("B", store->value("History/history_0").toString());
  EXPECT_EQ("A", store->value("History/history_1").toString());
  // Entries 2 to 4 lie between the new count of 2 and the maximum of 5. If the save left them, a
  // later read with a larger count could bring old texts back.
  for (int i = 2; i < 5; ++i)
    EXPECT_FALSE(store->contains(QStringLiteral("History/history_%1").arg(i))) << i;
}

TEST_F(StringHistoryStoreTest, ReadSkipsRepeatsAndEmptiesAndBoundsTheCount)
{
  {
    std::unique_ptr<QSettings> store = openNative();
    store->beginGroup("Test");
    store->setValue("current", "X");
    store->setValue("History/count", 8);
    store->setValue("History/maxCount", 3);
    // Of the eight entries, the second "A" and the empty one are dropped when read, which leaves
    // six.
    const char *entries[] = {"A", "A", "", "B", "C", "D", "E", "F"};
    for (int i = 0; i < 8; ++i)
      store->setValue(QStringLiteral("History/history_%1").arg(i), entries[i]);
  }
  OvQStringHistoryUserPrefs prefs(QStringLiteral("/Test"), true);
  EXPECT_EQ("X", prefs.getCurrent());
  EXPECT_EQ(3, prefs.getMaxHistoryCount());
  // A count above the maximum keeps every stored entry until the next change.
  EXPECT_EQ((QStringList{"A", "B", "C", "D", "E", "F"}), history(prefs));
  // The first change applies the maximum of 3: "X" goes to the front of the six entries and
  // everything after "B" is cut.
  prefs.setCurrent("Y");
  EXPECT_EQ((QStringList{"X", "A", "B"}), history(prefs));

  // A broken count reads what there is, and quickly.
  {
    std::unique_ptr<QSettings> store = openNative();
    // Trying two billion keys one by one would seem to hang, so the reader must limit the count.
    // The one entry that exists still has to be found.
    store->setValue("Broken/History/count", 2000000000);
    store->setValue("Broken/History/history_0", "only");
    store->setValue("Other/History/count", "many");
  }
  QtMessageCapture messages;
  OvQStringHistoryUserPrefs broken(QStringLiteral("/Broken"), true);
  EXPECT_EQ(QStringList{"only"}, history(broken));
  OvQStringHistoryUserPrefs other(QStringLiteral("/Other"), true);
  // A count that is no number reads as an empty list and leaves a message instead of failing.
  EXPECT_TRUE(history(other).isEmpty());
  EXPECT_TRUE(messages.contains("out of range"));
  EXPECT_TRUE(messages.contains("not a number"));
}

TEST_F(StringHistoryStoreTest, AStoredMaximumIsBoundedBeforeASaveWalksIt)
{
  // Saving removes the keys from the count up to the maximum, so a broken
  // maximum must be bounded when read, in both layouts: by the keys there
  // are, or the maximum already held when that is larger.
  struct Case
  {
    const char *what;
    bool isFormerLayout;
    // The maximum as written in the store, compared with expectedMax to tell whether a message is
    // due.
    int storedMax;
    int entries;
    // For two billion stored with one entry, the larger of 1 and the default 5 is the limit,
    // giving 5. For 7 with seven entries the limit is 7, so it stays. A stored 4 is below the
    // limit and is kept, not raised to 5.
    int expectedMax;
  };
  const Case cases[] = {
    {"broken maximum", false, 2000000000, 1, 5},
    {"broken maximum, former layout", true, 2000000000, 1, 5},
    {"maximum of a full list", false, 7, 7, 7},
    {"maximum of a full list, former layout", true, 7, 7, 7},
    {"maximum below the default", false, 4, 1, 4},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.what);
    {
      std::unique_ptr<QSettings> store = openNative();
      // With no group open, this clears the whole store. Each row ends by saving to "Robots", and
      // that group would otherwise be read in place of the former layout seeded for the next row.
      store->remove(QString());
      store->beginGroup(c.isFormerLayout ? "Robot" : "Robots");
      if (!c.isFormerLayout)
        store->setValue("isAutoConnect", false);
      store->setValue("History/count", c.entries);
      store->setValue("History/maxCount", c.storedMax);
      for (int i = 0; i < c.entries; ++i)
      {
        const QString host = QStringLiteral("host%1").arg(i);
        if (c.isFormerLayout)
        {
          // The former layout splits an entry into a name and a port, and both are needed: an
          // entry without its port is skipped. The newer layout keeps one text for each entry.
          store->setValue(QStringLiteral("History/serverName_%1").arg(i), host);
          store->setValue(QStringLiteral("History/port_%1").arg(i), 7272);
        }
        else
        {
          store->setValue(QStringLiteral("History/history_%1").arg(i), host);
        }
      }
    }
    QtMessageCapture messages;
    OvQRobotServerUserPrefs prefs(true);
    EXPECT_EQ(c.entries, history(prefs).size());
    // A maximum left unbounded would make the save below walk it.
    ASSERT_EQ(c.expectedMax, prefs.getMaxHistoryCount());
    // Only a maximum that was cut down may be reported, so the rows with 7 and 4 must not produce
    // this message.
    EXPECT_EQ(c.storedMax != c.expectedMax,
              messages.contains(QStringLiteral("maxCount %1 out of range").arg(c.storedMax)));

    // Saving goes to "Robots" even when the values came from the former group, which is why the
    // checks below use one path for both layouts.
    prefs.saveState();
    std::unique_ptr<QSettings> store = openNative();
    EXPECT_EQ(c.expectedMax, store->value("Robots/History/maxCount").toInt());
    EXPECT_EQ(c.entries, store->value("Robots/History/count").toInt());
  }
}

TEST_F(StringHistoryStoreTest, ServerPrefsRoundTripTheirOwnKeys)
{
  {
    OvQRobotServerUserPrefs prefs(false);
    prefs.setCurrent("alpha");
    prefs.setCurrent("beta:7000");
    prefs.setAutoConnect(true);
    prefs.setShowAndLogPassword(true);
    prefs.saveState();
  }
  std::unique_ptr<QSettings> store = openNative();
  store->beginGroup("Robots");
  EXPECT_EQ("beta:7000", store->value("current").toString());
  EXPECT_EQ("alpha", store->value("History/history_0").toString());
  EXPECT_EQ("true", store->value("isAutoConnect").toString());
  // The timeouts were not set above, yet the save writes their defaults, so the keys are there to
  // be edited by hand.
  EXPECT_EQ(30000, store->value("Timeouts/normalConn").toInt());
  EXPECT_EQ(300000, store->value("Timeouts/longConn").toInt());
  // The key is named differently from setShowAndLogPassword(), which fills it; a search for the
  // setter's name will not find it in the store.
  EXPECT_EQ("true", store->value("showAndLogUserDetails").toString());
  EXPECT_EQ("false", store->value("delaySubRobotChanges").toString());
  // Differs from the default of 30000, so the check further down can tell a value that was read
  // from one that was never touched.
  store->setValue("Timeouts/normalConn", 1234);
  store->setValue("delaySubRobotChanges", true);
  store->endGroup();
  // Destroying the settings object writes the two edits out before the next object reads the
  // store.
  store.reset();

  OvQRobotServerUserPrefs read(true);
  EXPECT_EQ("beta:7000", read.getCurrent());
  EXPECT_EQ(QStringList{"alpha"}, history(read));
  EXPECT_TRUE(read.isAutoConnect());
  EXPECT_TRUE(read.isShowAndLogPassword());
  EXPECT_TRUE(read.isDelaySubRobotChanges());
  EXPECT_EQ(1234, read.getNormalConnTimeout());
  EXPECT_EQ(300000, read.getLongConnTimeout());

  // Copies take the six own values only.
  OvQRobotServerUserPrefs target(false);
  target.setCurrent("gamma");
  QSignalSpy spy(&target, &OvQUserPrefs::prefsChanged);
  EXPECT_TRUE(target.setPrefs(&read));
  // The copied values do change here, but no signal is sent, so code that calls setPrefs() on
  // server preferences cannot rely on one to notice.
  EXPECT_EQ(0, spy.count());
  EXPECT_EQ("gamma", target.getCurrent());
  EXPECT_TRUE(target.isDelaySubRobotChanges());
  std::unique_ptr<OvQUserPrefs> clone(read.clone());
  auto *copy = qobject_cast<OvQRobotServerUserPrefs *>(clone.get());
  ASSERT_NE(nullptr, copy);
  // The clone likewise leaves out the current text and the history, although the object it comes
  // from holds both.
  EXPECT_TRUE(copy->getHistory().isEmpty());
  EXPECT_TRUE(copy->getCurrent().isEmpty());
  EXPECT_EQ(1234, copy->getNormalConnTimeout());
  EXPECT_FALSE(target.setPrefs(nullptr));
  // Has the same group as the server preferences but is of the base class; the type decides, so it
  // is refused.
  OvQStringHistoryUserPrefs plain(QStringLiteral("/Robots"), false);
  EXPECT_FALSE(target.setPrefs(&plain));
}

TEST_F(StringHistoryStoreTest, AutoConnectForThisRunIsNeverSaved)
{
  OvQRobotServerUserPrefs prefs(false);
  prefs.setAutoConnectThisSession(true);
  // The choice for this run shows in the getter but is kept apart from the saved setting, which
  // stays at its default of false.
  EXPECT_TRUE(prefs.isAutoConnect());
  prefs.saveState();
  EXPECT_EQ("false", openNative()->value("Robots/isAutoConnect").toString());
}

TEST_F(StringHistoryStoreTest, FormerRobotGroupMigratesIntoRobots)
{
  {
    std::unique_ptr<QSettings> store = openNative();
    store->beginGroup("Robot");
    store->setValue("serverName", "alpha");
    // This port is left out of the text, so "alpha" comes back bare, while port 7000 below gives
    // "beta:7000".
    store->setValue("port", 7272);
    store->setValue("isAutoConnect", true);
    store->setValue("History/count", 3);
    store->setValue("History/maxCount", 4);
    store->setValue("History/serverName_0", "beta");
    store->setValue("History/port_0", 7000);
    store->setValue("History/serverName_1", "gamma"); // no port: skipped
    store->setValue("History/serverName_2", "beta");
    store->setValue("History/port_2", 7000);
  }
  QtMessageCapture messages;
  OvQRobotServerUserPrefs prefs(true);
  EXPECT_EQ("alpha", prefs.getCurrent());
  EXPECT_TRUE(prefs.isAutoConnect());
  EXPECT_EQ(4, prefs.getMaxHistoryCount());
  // Reading the former layout skips the entry without a port but keeps the repeated one, so two
  // equal texts remain.
  EXPECT_EQ((QStringList{"beta:7000", "beta:7000"}), history(prefs));
  EXPECT_TRUE(messages.contains("OvQRobotServerUserPrefs::readState() error reading history 1"));

  prefs.saveState();
  std::unique_ptr<QSettings> store = openNative();
  EXPECT_EQ("alpha", store->value("Robots/current").toString());
  EXPECT_EQ("true", store->value("Robots/isAutoConnect").toString());
  // Both equal entries are saved. The repeat disappears only at the next read, because the reader
  // of the newer layout drops repeats, and the last check finds one.
  EXPECT_EQ(2, store->value("Robots/History/count").toInt());
  store.reset();

  // From now on "/Robots" is read, the former group left alone.
  OvQRobotServerUserPrefs again(true);
  EXPECT_EQ("alpha", again.getCurrent());
  EXPECT_EQ((QStringList{"beta:7000"}), history(again));
}

TEST_F(StringHistoryStoreTest, ToolBarPrefsKeepVisibilityAndHiddenButtons)
{
  OvQToolBarUserPrefs prefs(QStringLiteral("ToolBar/Map"));
  EXPECT_FALSE(prefs.isVisible());
  QSignalSpy spy(&prefs, &OvQUserPrefs::prefsChanged);
  prefs.setVisible(false);
  prefs.setHiddenButtons(QStringList());
  // Neither call changes a value, yet both are announced; unlike the history setters, these do not
  // compare with the old value first.
  EXPECT_EQ(2, spy.count());

  // Drawing names from a server may hold "|"; they must stay one entry.
  const QStringList hidden{"zoomIn", "Laser|Sonar", "a/b", "50%"};
  prefs.setVisible(true);
  prefs.setHiddenButtons(hidden);
  prefs.saveState();
  std::unique_ptr<QSettings> store = openNative();
  EXPECT_EQ("true", store->value("ToolBar/Map/isVisible").toString());
  // "|" separates the names, so one inside a name is written as %7C, and "/" becomes %2F. The
  // percent sign must be escaped too, or a name that contains "%7C" itself would be read back with
  // a bar.
  EXPECT_EQ("zoomIn|Laser%7CSonar|a%2Fb|50%25", store->value("ToolBar/Map/HiddenButtons").toString());
  // A list without any escapes, to show that reading leaves such names as they are.
  store->setValue("ToolBar/Plain/HiddenButtons", "zoomIn|zoomOut");
  store.reset();

  OvQToolBarUserPrefs read(QStringLiteral("ToolBar/Map"));
  read.readState();
  EXPECT_TRUE(read.isVisible());
  EXPECT_EQ(hidden, read.getHiddenButtons());

  // Names without those characters read as they always did; a missing list is
  // empty, a missing visibility keeps the current flag.
  OvQToolBarUserPrefs plain(QStringLiteral("ToolBar/Plain"));
  // Sets a flag and a list before reading, so the checks can tell what the read replaced from what
  // it left alone.
  plain.setVisible(true);
  plain.setHiddenButtons({"x"});
  plain.readState();
  EXPECT_EQ((QStringList{"zoomIn", "zoomOut"}), plain.getHiddenButtons());
  EXPECT_TRUE(plain.isVisible());
  OvQToolBarUserPrefs none(QStringLiteral("ToolBar/None"));
  none.setHiddenButtons({"x"});
  none.readState();
  // The "x" set before the read is gone: a missing list clears the old one instead of keeping it.
  EXPECT_TRUE(none.getHiddenButtons().isEmpty());

  std::unique_ptr<OvQUserPrefs> clone(read.clone());
  auto *copy = qobject_cast<OvQToolBarUserPrefs *>(clone.get());
  ASSERT_NE(nullptr, copy);
  // The clone has to carry the group along with the buttons, or saving it would miss this tool
  // bar's keys.
  EXPECT_EQ("ToolBar/Map", copy->getGroupName());
  EXPECT_EQ(hidden, copy->getHiddenButtons());
}

} // namespace
