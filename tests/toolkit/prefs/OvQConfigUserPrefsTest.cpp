// Configuration dialog preferences: defaults, the stored layout of every key
// and of the section lists, what reading takes, which setters signal, and
// the table of objects kept per kind of dialog.
#include <gtest/gtest.h>

#include "OvQConfigDialog.h"
#include "OvQConfigUserPrefs.h"
#include "PrefsTestStore.h"

#include "QtMessageCapture.h"

#include <QCoreApplication>
#include <QDir>
#include <QSignalSpy>

#include <functional>
#include <memory>

namespace {

using ConfigPrefsTest = PrefsStoreTest;

// Used for a fresh object, for the result of createDefault and for an object whose group has
// nothing stored. Position -1 marks a place that was never set, while an unset size is 0.
void expectDefaults(const OvQConfigUserPrefs &prefs)
{
  EXPECT_EQ(QDir::homePath(), prefs.getPathName());
  EXPECT_TRUE(prefs.isShowLoadFileComplete());
  EXPECT_TRUE(prefs.isShowResetComplete());
  EXPECT_TRUE(prefs.isRestoreDialogSettings());
  EXPECT_TRUE(prefs.isSaveDialogSettings());
  EXPECT_EQ(0, prefs.getWidth());
  EXPECT_EQ(0, prefs.getHeight());
  EXPECT_EQ(-1, prefs.getX());
  EXPECT_EQ(-1, prefs.getY());
  EXPECT_TRUE(prefs.getSection().isEmpty());
  EXPECT_EQ(OvPriority::LEVEL_BASIC, prefs.getPriority());
  EXPECT_TRUE(prefs.getParameter().isEmpty());
  EXPECT_TRUE(prefs.getSections(OvQConfigUserPrefs::ourSectionsToLoadKey).isEmpty());
}

/// Every value set away from its default.
void fill(OvQConfigUserPrefs &prefs)
{
  // Each value differs from what expectDefaults wants, so a field forgotten in copying, saving or
  // reading shows up. A new preference needs a line here and in both expect functions.
  prefs.setPathName(QStringLiteral("/srv/config"));
  prefs.setShowLoadFileComplete(false);
  prefs.setShowResetComplete(false);
  prefs.setRestoreDialogSettings(false);
  prefs.setSaveDialogSettings(false);
  prefs.setWidth(640);
  prefs.setHeight(480);
  prefs.setX(12);
  prefs.setY(34);
  prefs.setSection(QStringLiteral("Laser"));
  prefs.setPriority(OvPriority::LEVEL_EXPERT);
  prefs.setParameter(QStringLiteral("MaxRange"));
  prefs.setSections(OvQConfigUserPrefs::ourSectionsToLoadKey,
                    {QStringLiteral("Laser"), QStringLiteral("Sonar")});
  prefs.setSections(OvQConfigUserPrefs::ourSectionsToSaveKey, {QStringLiteral("Motion")});
}

// The counterpart of fill: the values must stay in step with it. It serves the clone, setPrefs and
// store tests alike, so one list of expectations covers all three ways of passing preferences on.
void expectFilled(const OvQConfigUserPrefs &prefs)
{
  EXPECT_EQ(QStringLiteral("/srv/config"), prefs.getPathName());
  EXPECT_FALSE(prefs.isShowLoadFileComplete());
  EXPECT_FALSE(prefs.isShowResetComplete());
  EXPECT_FALSE(prefs.isRestoreDialogSettings());
  EXPECT_FALSE(prefs.isSaveDialogSettings());
  EXPECT_EQ(640, prefs.getWidth());
  EXPECT_EQ(480, prefs.getHeight());
  EXPECT_EQ(12, prefs.getX());
  EXPECT_EQ(34, prefs.getY());
  EXPECT_EQ(QStringLiteral("Laser"), prefs.getSection());
  EXPECT_EQ(OvPriority::LEVEL_EXPERT, prefs.getPriority());
  EXPECT_EQ(QStringLiteral("MaxRange"), prefs.getParameter());
  EXPECT_EQ(QStringList({QStringLiteral("Laser"), QStringLiteral("Sonar")}),
            prefs.getSections(OvQConfigUserPrefs::ourSectionsToLoadKey));
  EXPECT_EQ(QStringList({QStringLiteral("Motion")}),
            prefs.getSections(OvQConfigUserPrefs::ourSectionsToSaveKey));
}

TEST(OvQConfigUserPrefsDefaultsTest, DefaultsGroupsAndCreateDefault)
{
  // An empty group name selects the default group /ConfigData. Named groups such as /CentralConfig
  // keep the preferences of several dialogs apart.
  OvQConfigUserPrefs prefs(QString(), false);
  expectDefaults(prefs);
  EXPECT_EQ(QStringLiteral("/ConfigData"), prefs.getGroupName());
  EXPECT_EQ(QStringLiteral("/sectionsToLoad"), OvQConfigUserPrefs::ourSectionsToLoadKey);
  EXPECT_EQ(QStringLiteral("/sectionsToSave"), OvQConfigUserPrefs::ourSectionsToSaveKey);

  OvQConfigUserPrefs central(QStringLiteral("/CentralConfig"), false);
  fill(central);
  // Built from an object with every value changed, so that any current value leaking into the
  // defaults would be seen. Only the group name is carried over.
  std::unique_ptr<OvQUserPrefs> made(central.createDefault());
  auto *defaults = qobject_cast<OvQConfigUserPrefs *>(made.get());
  ASSERT_NE(nullptr, defaults);
  EXPECT_EQ(QStringLiteral("/CentralConfig"), defaults->getGroupName());
  // The defaults, but the dialog's size and place are not restored.
  EXPECT_FALSE(defaults->isRestoreDialogSettings());
  // Restoring is the one value in which createDefault differs from a fresh object. Switching it on
  // lets the common check cover all the others.
  defaults->setRestoreDialogSettings(true);
  expectDefaults(*defaults);
}

TEST(OvQConfigUserPrefsCopyTest, CloneAndSetPrefsCopyEverythingButTheGroupSilently)
{
  OvQConfigUserPrefs source(QStringLiteral("/CentralConfig"), false);
  fill(source);

  std::unique_ptr<OvQUserPrefs> made(source.clone());
  auto *clone = qobject_cast<OvQConfigUserPrefs *>(made.get());
  ASSERT_NE(nullptr, clone);
  EXPECT_EQ(QStringLiteral("/CentralConfig"), clone->getGroupName());
  expectFilled(*clone);

  OvQConfigUserPrefs target(QStringLiteral("/ConfigData"), false);
  // A key the source does not have. If setPrefs merged the section maps instead of replacing them,
  // this entry would survive.
  target.setSections(QStringLiteral("/other"), {QStringLiteral("X")});
  QSignalSpy spy(&target, &OvQUserPrefs::prefsChanged);
  ASSERT_TRUE(target.setPrefs(&source));
  // Nothing is emitted although the path and both notices change, and their setters would each
  // have signalled. A caller that needs listeners to know has to tell them itself.
  EXPECT_EQ(0, spy.count());
  EXPECT_EQ(QStringLiteral("/ConfigData"), target.getGroupName());
  expectFilled(target);
  // The section map is replaced whole.
  EXPECT_TRUE(target.getSections(QStringLiteral("/other")).isEmpty());

  EXPECT_FALSE(target.setPrefs(nullptr));
}

TEST(OvQConfigUserPrefsSignalTest, OnlyPathAndNoticeSettersSignalAChange)
{
  struct Case
  {
    const char *name;
    std::function<void(OvQConfigUserPrefs &)> change;
    int emitted;
  };
  // The number is how many prefsChanged signals one call gives. The cases named same pass the
  // default value, so they give 0 only while the defaults stay the home directory and a shown
  // notice.
  const Case cases[] = {
      {"path", [](OvQConfigUserPrefs &p) { p.setPathName(QStringLiteral("/x")); }, 1},
      {"same path", [](OvQConfigUserPrefs &p) { p.setPathName(QDir::homePath()); }, 0},
      {"load notice", [](OvQConfigUserPrefs &p) { p.setShowLoadFileComplete(false); }, 1},
      {"same load notice", [](OvQConfigUserPrefs &p) { p.setShowLoadFileComplete(true); }, 0},
      {"reset notice", [](OvQConfigUserPrefs &p) { p.setShowResetComplete(false); }, 1},
      {"restore", [](OvQConfigUserPrefs &p) { p.setRestoreDialogSettings(false); }, 0},
      {"save", [](OvQConfigUserPrefs &p) { p.setSaveDialogSettings(false); }, 0},
      {"width", [](OvQConfigUserPrefs &p) { p.setWidth(5); }, 0},
      {"height", [](OvQConfigUserPrefs &p) { p.setHeight(5); }, 0},
      {"x", [](OvQConfigUserPrefs &p) { p.setX(5); }, 0},
      {"y", [](OvQConfigUserPrefs &p) { p.setY(5); }, 0},
      {"section", [](OvQConfigUserPrefs &p) { p.setSection(QStringLiteral("S")); }, 0},
      {"priority", [](OvQConfigUserPrefs &p) { p.setPriority(OvPriority::LEVEL_FACTORY); }, 0},
      {"parameter", [](OvQConfigUserPrefs &p) { p.setParameter(QStringLiteral("P")); }, 0},
      {"sections",
       [](OvQConfigUserPrefs &p) { p.setSections(QStringLiteral("/k"), {QStringLiteral("a")}); },
       0},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.name);
    // A new object for each case, since a change left over from an earlier one could turn a real
    // change into an unchanged value. The signals are counted without delivering events, so they
    // are emitted directly.
    OvQConfigUserPrefs prefs(QString(), false);
    QSignalSpy spy(&prefs, &OvQUserPrefs::prefsChanged);
    c.change(prefs);
    EXPECT_EQ(c.emitted, spy.count());
  }
}

TEST(OvQConfigUserPrefsSectionsTest, AnEmptyKeyIsRefused)
{
  OvQConfigUserPrefs prefs(QString(), false);
  prefs.setSections(QStringLiteral("/k"), {QStringLiteral("a")});
  QtMessageCapture qt;
  prefs.setSections(QString(), {QStringLiteral("b")});
  EXPECT_TRUE(prefs.getSections(QString()).isEmpty());
  // One message comes from the refused setSections and one from getSections with the same empty
  // key. The capture starts after the valid call above, so nothing else is counted.
  EXPECT_EQ(2, qt.count(QStringLiteral("ASSERT: \"!OvQ::isStringEmpty(settingsKey)\"")))
      << qPrintable(qt.messages().join('\n'));
  // A key replaces its own list only.
  prefs.setSections(QStringLiteral("/k"), {QStringLiteral("c"), QStringLiteral("d")});
  EXPECT_EQ(QStringList({QStringLiteral("c"), QStringLiteral("d")}),
            prefs.getSections(QStringLiteral("/k")));
}

TEST_F(ConfigPrefsTest, SaveWritesTheLayoutAndReadsBack)
{
  OvQConfigUserPrefs prefs(QStringLiteral("/CentralConfig"), false);
  fill(prefs);
  // Writing is explicit: the object was made with false as its second argument, and the test saves
  // it by hand.
  prefs.saveState();

  {
    auto settings = openNative();
    settings->beginGroup(QStringLiteral("CentralConfig"));
    EXPECT_EQ(QStringLiteral("/srv/config"), settings->value(QStringLiteral("pathName")).toString());
    EXPECT_EQ(QStringLiteral("false"), settings->value(QStringLiteral("isShowLoadFile")).toString());
    EXPECT_EQ(640, settings->value(QStringLiteral("width")).toInt());
    EXPECT_EQ(12, settings->value(QStringLiteral("x")).toInt());
    // The priority is stored as its number, and LEVEL_EXPERT is 3. Renumbering the levels would
    // change the meaning of values already stored.
    EXPECT_EQ(3, settings->value(QStringLiteral("priority")).toInt());
    // The key names are stored in a list of their own, joined with bars and with their leading
    // slash. Each name is then appended to Sections to give the entry with its sections, for
    // example Sections/sectionsToLoad.
    EXPECT_EQ(QStringLiteral("/sectionsToLoad|/sectionsToSave"),
              settings->value(QStringLiteral("sectionKeyNames")).toString());
    EXPECT_EQ(QStringLiteral("Laser|Sonar"),
              settings->value(QStringLiteral("Sections/sectionsToLoad")).toString());
    EXPECT_EQ(QStringLiteral("Motion"),
              settings->value(QStringLiteral("Sections/sectionsToSave")).toString());
  }

  OvQConfigUserPrefs read(QStringLiteral("/CentralConfig"), false);
  read.readState();
  expectFilled(read);

  // Reads the same store under another group and must still hold the defaults, which shows that no
  // value was written outside CentralConfig.
  OvQConfigUserPrefs other(QStringLiteral("/ConfigData"), false);
  other.readState();
  expectDefaults(other);
}

TEST_F(ConfigPrefsTest, PriorityIsTakenOnlyFromZeroToFive)
{
  const struct
  {
    int stored;
    int expected;
  } cases[] = {{7, 2}, {-1, 2}, {5, 5}, {0, 0}, {4, 4}};
  // Stored 0 and 5 are the ends of the range and are taken. Stored -1 and 7 lie outside it and
  // must leave the object as it was, which gives 2 for both.
  for (const auto &c : cases)
  {
    SCOPED_TRACE(c.stored);
    {
      auto settings = openNative();
      settings->setValue(QStringLiteral("ConfigData/priority"), c.stored);
    }
    OvQConfigUserPrefs prefs(QString(), false);
    // Sets a level other than the default before reading, so a rejected value can be seen to keep
    // the current level, 2, rather than fall back to LEVEL_BASIC.
    prefs.setPriority(OvPriority::LEVEL_ADVANCED);
    prefs.readState();
    EXPECT_EQ(c.expected, static_cast<int>(prefs.getPriority()));
  }
}

TEST_F(ConfigPrefsTest, SectionListsNeedTheirKeyNames)
{
  {
    // Stores a section list but not the list of key names that leads to it. The width is there to
    // prove that the group itself is read.
    auto settings = openNative();
    settings->setValue(QStringLiteral("ConfigData/Sections/sectionsToLoad"), QStringLiteral("A|B"));
    settings->setValue(QStringLiteral("ConfigData/width"), 10);
  }
  OvQConfigUserPrefs prefs(QString(), false);
  prefs.setSections(OvQConfigUserPrefs::ourSectionsToSaveKey, {QStringLiteral("Kept")});
  prefs.readState();
  EXPECT_EQ(10, prefs.getWidth());
  // The entry A|B is in the store, yet it is not found because reading goes by sectionKeyNames
  // alone. The list set beforehand in memory is left in place.
  EXPECT_TRUE(prefs.getSections(OvQConfigUserPrefs::ourSectionsToLoadKey).isEmpty());
  EXPECT_EQ(QStringList({QStringLiteral("Kept")}),
            prefs.getSections(OvQConfigUserPrefs::ourSectionsToSaveKey));

  {
    auto settings = openNative();
    // A listed key without an entry is skipped; keys already held and not
    // listed stay.
    settings->setValue(QStringLiteral("ConfigData/sectionKeyNames"),
                       QStringLiteral("/sectionsToLoad|/missing"));
  }
  prefs.readState();
  // The same entry as before is now found, because its key is listed. The second read works on the
  // object already in use, so it also shows that reading adds to the section map and does not
  // clear it.
  EXPECT_EQ(QStringList({QStringLiteral("A"), QStringLiteral("B")}),
            prefs.getSections(OvQConfigUserPrefs::ourSectionsToLoadKey));
  EXPECT_EQ(QStringList({QStringLiteral("Kept")}),
            prefs.getSections(OvQConfigUserPrefs::ourSectionsToSaveKey));
  EXPECT_TRUE(prefs.getSections(QStringLiteral("/missing")).isEmpty());
}

/// Section names come from a robot server: one holding "|" (or "%") must
/// come back as one name, not split into two.
TEST_F(ConfigPrefsTest, ServerSectionNamesKeepTheirSeparators)
{
  OvQConfigUserPrefs prefs(QString(), false);
  // Unescaped, Laser|Front would split and four names would come back instead of three. The slash
  // needs no care here, as QSettings gives it a meaning in keys but not in values.
  const QStringList names = {QStringLiteral("Laser|Front"), QStringLiteral("50%"),
                             QStringLiteral("Path/Planning")};
  prefs.setSections(OvQConfigUserPrefs::ourSectionsToLoadKey, names);
  prefs.saveState();
  OvQConfigUserPrefs read(QString(), false);
  read.readState();
  EXPECT_EQ(names, read.getSections(OvQConfigUserPrefs::ourSectionsToLoadKey));
}

TEST_F(ConfigPrefsTest, TheDialogKeepsOneReadObjectPerGroup)
{
  {
    // Stored before the first getUserPrefs call for this group, so the width of 321 further down
    // shows that the dialog reads the object when it creates it.
    auto settings = openNative();
    settings->setValue(QStringLiteral("TestConfigTable/width"), 321);
  }
  OvQConfigUserPrefs *first = OvQConfigDialog::getUserPrefs(QStringLiteral("/TestConfigTable"));
  ASSERT_NE(nullptr, first);
  // The same group must give the same pointer, so that all users of one kind of dialog share their
  // changes, and another group must give a different object.
  EXPECT_EQ(first, OvQConfigDialog::getUserPrefs(QStringLiteral("/TestConfigTable")));
  EXPECT_NE(first, OvQConfigDialog::getUserPrefs(QStringLiteral("/TestConfigTable2")));
  EXPECT_EQ(QStringLiteral("/TestConfigTable"), first->getGroupName());
  // Without a parent, no other QObject deletes it, so the pointer does not depend on the life of a
  // dialog.
  EXPECT_EQ(nullptr, first->parent());
  EXPECT_EQ(321, first->getWidth());
  QCoreApplication *app = QCoreApplication::instance();
  // The object outlives this test, so its save at application quit is disconnected to keep it from
  // writing to a store later. The true result also proves that the dialog had set up that save.
  EXPECT_TRUE(QObject::disconnect(app, &QCoreApplication::aboutToQuit, first,
                                  &OvQUserPrefs::saveState));
}

} // namespace
