// Map item preferences: the four constructors, the setters' checks and
// signals, the font sizing rules with and without scalable fonts, the keys
// written and read, and copying (from an editor too).
#include <gtest/gtest.h>

#include "MapItemFontStatics.h"
#include "OvQMapItemEditorUserPrefs.h"
#include "OvQMapItemUserPrefs.h"
#include "OvQMapUserPrefs.h"

#include "QtMessageCapture.h"
#include "TempDir.h"

#include <QSettings>
#include <QSignalSpy>

#include <functional>
#include <memory>
#include <string>

namespace {

/// Settings over INI files of the test's own, opened in the group "/Goal".
class MapItemPrefsTest : public MapItemFontTest
{
protected:
  void SetUp() override
  {
    // The base fixture comes first.
    MapItemFontTest::SetUp();
    ASSERT_TRUE(myDir.ok());
  }

  /// Each call writes a file of its own: Qt caches what it read of a file.
  std::unique_ptr<QSettings> openWith(const std::string &text)
  {
    // The name is kept in the member so that a test can open the file again once the returned
    // object has been destroyed and has written it.
    myFileName = QString::fromStdString(myDir.file("item" + std::to_string(++myFileCount) + ".ini"));
    writeFileText(myFileName.toStdString(), text);
    auto settings = std::make_unique<QSettings>(myFileName, QSettings::IniFormat);
    // doReadState and doSaveState act in the group that is open, whatever group name the
    // preferences object has.
    settings->beginGroup(QStringLiteral("/Goal"));
    return settings;
  }

  TempDir myDir{"itemprefs"};
  QString myFileName;
  int myFileCount = 0;
};

using Id = OvQMapItemUserPrefs::ColorId;

// Takes the colours in index order: main, secondary, tertiary.
void expectColors(const OvQMapItemUserPrefs &prefs, const QColor &c0, const QColor &c1,
                  const QColor &c2)
{
  EXPECT_EQ(c0, prefs.getColor(OvQMapItemUserPrefs::COLOR));
  EXPECT_EQ(c1, prefs.getColor(OvQMapItemUserPrefs::SECONDARY_COLOR));
  EXPECT_EQ(c2, prefs.getColor(OvQMapItemUserPrefs::TERTIARY_COLOR));
}

// One colour fills all three places, two colours use the first again as the third, and an array is
// taken in its own order. A plain object has black, white, black and dimension 0.
TEST_F(MapItemPrefsTest, ConstructorsSetColoursDimensionAndStyles)
{
  const QColor red(255, 0, 0), green(0, 255, 0), blue(0, 0, 255);
  // Ordered differently from the two-colour case, so that a mix-up of the places would show.
  const QColor colors[OvQMapItemUserPrefs::COLOR_COUNT] = {blue, green, red};
  struct Case
  {
    const char *name;
    // Returns an object that the loop takes over and deletes at the end of each case.
    std::function<OvQMapItemUserPrefs *()> make;
    QColor c0, c1, c2;
    int dimension;
  };
  const Case cases[] = {
      {"plain", [] { return new OvQMapItemUserPrefs(QString(), false); }, QColor(Qt::black),
       QColor(Qt::white), QColor(Qt::black), 0},
      {"one colour", [&] { return new OvQMapItemUserPrefs(QString(), red, 7, false); }, red, red,
       red, 7},
      {"two colours",
       [&] { return new OvQMapItemUserPrefs(QStringLiteral("/Goal"), red, green, 3, false); },
       red, green, red, 3},
      {"three colours", [&] { return new OvQMapItemUserPrefs(QString(), colors, 9, false); },
       blue, green, red, 9},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.name);
    std::unique_ptr<OvQMapItemUserPrefs> prefs(c.make());
    expectColors(*prefs, c.c0, c.c1, c.c2);
    EXPECT_EQ(c.dimension, prefs->getDimension());
    EXPECT_EQ(Qt::SolidPattern, prefs->getBrushStyle());
    EXPECT_EQ(Qt::SolidLine, prefs->getPenStyle());
    // Compared with the static and not with a fixed value: a fresh object is scalable just when
    // the process has scalable fonts.
    EXPECT_EQ(OvQMapItemUserPrefs::isFontScalable(), prefs->isScalable());
  }
  // The group is kept as given, an empty one too.
  EXPECT_TRUE(OvQMapItemUserPrefs(QString(), false).getGroupName().isEmpty());
  EXPECT_EQ(QStringLiteral("/Goal"), OvQMapItemUserPrefs(QStringLiteral("/Goal"), false).getGroupName());
}

TEST_F(MapItemPrefsTest, SettersSignalChangesAndRefuseADimensionBelowOne)
{
  OvQMapItemUserPrefs prefs(QString(), false);
  QSignalSpy spy(&prefs, &OvQUserPrefs::prefsChanged);
  QtMessageCapture qt;

  // The object already holds 0, so the value alone cannot show the refusal; the assertion message
  // does.
  prefs.setDimension(0);
  EXPECT_EQ(0, prefs.getDimension());
  EXPECT_TRUE(qt.contains(QStringLiteral("ASSERT: \"dim > 0\"")));
  prefs.setDimension(-4);
  EXPECT_EQ(0, prefs.getDimension());
  EXPECT_EQ(0, spy.count());

  struct Case
  {
    const char *name;
    std::function<void()> change;
    int emitted;
  };
  // The cases share one object and depend on their order: "same dimension" is the same only
  // because the case before it stored 5. "Same colour" relies on the black a plain object starts
  // with.
  const Case cases[] = {
      {"dimension", [&] { prefs.setDimension(5); }, 1},
      {"same dimension", [&] { prefs.setDimension(5); }, 0},
      {"colour", [&] { prefs.setColor(OvQMapItemUserPrefs::TERTIARY_COLOR, QColor(1, 2, 3)); }, 1},
      {"same colour", [&] { prefs.setColor(OvQMapItemUserPrefs::COLOR, QColor(Qt::black)); }, 0},
      {"brush", [&] { prefs.setBrushStyle(Qt::Dense4Pattern); }, 1},
      {"same brush", [&] { prefs.setBrushStyle(Qt::Dense4Pattern); }, 0},
      {"pen", [&] { prefs.setPenStyle(Qt::DotLine); }, 1},
      {"same pen", [&] { prefs.setPenStyle(Qt::DotLine); }, 0},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.name);
    // Starts the count again, so each case sees only its own signals.
    spy.clear();
    c.change();
    EXPECT_EQ(c.emitted, spy.count());
  }
  EXPECT_EQ(5, prefs.getDimension());
  EXPECT_EQ(QColor(1, 2, 3), prefs.getColor(OvQMapItemUserPrefs::TERTIARY_COLOR));
  EXPECT_EQ(Qt::Dense4Pattern, prefs.getBrushStyle());
  EXPECT_EQ(Qt::DotLine, prefs.getPenStyle());

  // A colour index outside the three is refused, not read or written past them.
  qt.clear();
  spy.clear();
  // 3 is the first index after the tertiary colour. The setter stores nothing and the getter
  // answers with an invalid colour; each reports once, which makes the two messages counted below.
  prefs.setColor(static_cast<Id>(3), QColor(Qt::red));
  EXPECT_FALSE(prefs.getColor(static_cast<Id>(3)).isValid());
  EXPECT_EQ(2, qt.count(QStringLiteral("ASSERT:")));
  EXPECT_EQ(0, spy.count());
}

// A fixed font is cut to 48 points. A scalable one goes to a multiple of 100 and never below 100,
// so 250 becomes 200 and 50 becomes 100. If scalable fonts are asked for but not available, the
// size is divided by 25 and rounded, and the font counts as fixed: 300 gives 12, 262 (10.48) gives
// 10 and 263 (10.52) gives 11.
TEST_F(MapItemPrefsTest, FontSizesFollowTheKindOfFont)
{
  struct Case
  {
    bool isScalableAvailable;
    bool isScalableRequest;
    int given;
    int used;
    bool isScalable;
    const char *message; // empty when the size stays
  };
  const Case cases[] = {
      {true, false, 60, 48, false, "fixed font point size exceeds maximum, changed 60 to 48"},
      {true, false, 48, 48, false, ""},
      {false, false, 20, 20, false, ""},
      {true, true, 250, 200, true, "must be multiple of 100, changed 250 to 200"},
      {true, true, 50, 100, true, "must be multiple of 100, changed 50 to 100"},
      {true, true, 300, 300, true, ""},
      {false, true, 900, 36, false, "scalable font not available, changed 900 to 36"},
      {false, true, 300, 12, false, "scalable font not available, changed 300 to 12"},
      {false, true, 262, 10, false, "changed 262 to 10"},
      {false, true, 263, 11, false, "changed 263 to 11"},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(testing::Message() << c.given << (c.isScalableRequest ? " scalable" : " fixed")
                                    << (c.isScalableAvailable ? "" : ", none installed"));
    // Has to precede the constructor, which takes its starting font from this setting, as well as
    // setFont, which checks the request against it.
    MapItemFontStatics::setScalable(c.isScalableAvailable);
    OvQMapItemUserPrefs prefs(QString(), false);
    QFont font(QStringLiteral("Helvetica"), c.given);
    // A second attribute shows that only the size is adjusted and the rest of the font is kept.
    font.setItalic(true);
    // Begins after construction, so only messages from setFont are counted.
    QtMessageCapture qt;
    prefs.setFont(font, c.isScalableRequest);
    EXPECT_EQ(c.used, prefs.getFont().pointSize());
    EXPECT_EQ(c.isScalable, prefs.isScalable());
    EXPECT_TRUE(prefs.getFont().italic());
    if (c.message[0] == '\0')
    {
      EXPECT_TRUE(qt.messages().isEmpty()) << qPrintable(qt.messages().join('\n'));
    }
    else
    {
      EXPECT_EQ(1, qt.count(QStringLiteral("OvQMapItemUserPrefs::setFont() ")))
          << qPrintable(qt.messages().join('\n'));
      EXPECT_TRUE(qt.contains(QLatin1String(c.message))) << qPrintable(qt.messages().join('\n'));
    }
  }
}

TEST_F(MapItemPrefsTest, OnlyTheNotifyingFontSetterSignals)
{
  MapItemFontStatics::setScalable(false);
  OvQMapItemUserPrefs prefs(QString(), false);
  QSignalSpy spy(&prefs, &OvQUserPrefs::prefsChanged);
  // The sizes 20, 22 and 24 all differ, so the missing signals come from the call without the
  // flag, or with false, and not from an unchanged font.
  prefs.setFont(QFont(QStringLiteral("Helvetica"), 20), false);
  prefs.setFont(QFont(QStringLiteral("Helvetica"), 22), false, false);
  EXPECT_EQ(0, spy.count());
  prefs.setFont(QFont(QStringLiteral("Helvetica"), 24), false, true);
  EXPECT_EQ(1, spy.count());
  EXPECT_EQ(24, prefs.getFont().pointSize());
}

TEST_F(MapItemPrefsTest, FreshObjectSavesItsDefaults)
{
  // Fixes the outcome of the font keys below, which would otherwise depend on the fonts installed.
  MapItemFontStatics::setScalable(true);
  OvQMapItemUserPrefs prefs(QString(), false);
  {
    // The settings object ends with this block and writes the file, which the raw reader then
    // opens.
    auto settings = openWith("");
    prefs.doSaveState(settings.get());
  }
  QSettings raw(myFileName, QSettings::IniFormat);
  raw.beginGroup(QStringLiteral("Goal"));
  // Colours are stored as signed 32-bit ARGB numbers. Opaque black is 0xFF000000, which reads as
  // -16777216, and opaque white is 0xFFFFFFFF, which reads as -1.
  EXPECT_EQ(-16777216, raw.value(QStringLiteral("color")).toInt());
  EXPECT_EQ(-1, raw.value(QStringLiteral("secondaryColor")).toInt());
  EXPECT_EQ(-16777216, raw.value(QStringLiteral("tertiaryColor")).toInt());
  EXPECT_EQ(1, raw.value(QStringLiteral("brushStyle")).toInt());
  EXPECT_EQ(1, raw.value(QStringLiteral("penStyle")).toInt());
  EXPECT_EQ(0, raw.value(QStringLiteral("dimension")).toInt());
  // The stored flag is the reverse of isScalable: 0 stands for a scalable font.
  EXPECT_EQ(0, raw.value(QStringLiteral("fontFixed")).toInt());
  EXPECT_EQ(300, raw.value(QStringLiteral("fontSize")).toInt());
  // Three colours, two styles, the dimension and two font keys: nothing else may be written.
  EXPECT_EQ(8, raw.allKeys().size());
}

TEST_F(MapItemPrefsTest, SavedValuesReadBackWithOneSignal)
{
  MapItemFontStatics::setScalable(false);
  OvQMapItemUserPrefs prefs(QString(), false);
  prefs.setColor(OvQMapItemUserPrefs::COLOR, QColor(255, 0, 0));
  prefs.setColor(OvQMapItemUserPrefs::SECONDARY_COLOR, QColor(0, 128, 0));
  prefs.setColor(OvQMapItemUserPrefs::TERTIARY_COLOR, QColor(0, 0, 255));
  prefs.setBrushStyle(Qt::HorPattern);
  prefs.setPenStyle(Qt::DashLine);
  prefs.setDimension(250);
  // The requested size is stored, not the one in use.
  prefs.setFont(QFont(QStringLiteral("Helvetica"), 60), false);
  // Makes sure that the size in use really differs from the 60 asked for; otherwise the check of
  // the stored size would prove nothing.
  ASSERT_EQ(48, prefs.getFont().pointSize());
  {
    auto settings = openWith("");
    prefs.doSaveState(settings.get());
  }
  {
    QSettings raw(myFileName, QSettings::IniFormat);
    // Opaque red is 0xFFFF0000, which is -65536 as a signed number.
    EXPECT_EQ(-65536, raw.value(QStringLiteral("Goal/color")).toInt());
    EXPECT_EQ(1, raw.value(QStringLiteral("Goal/fontFixed")).toInt());
    EXPECT_EQ(60, raw.value(QStringLiteral("Goal/fontSize")).toInt());
    EXPECT_EQ(static_cast<int>(Qt::HorPattern), raw.value(QStringLiteral("Goal/brushStyle")).toInt());
  }

  OvQMapItemUserPrefs read(QString(), false);
  // Attached before the read, which changes many values but must signal only once.
  QSignalSpy spy(&read, &OvQUserPrefs::prefsChanged);
  QSettings settings(myFileName, QSettings::IniFormat);
  settings.beginGroup(QStringLiteral("/Goal"));
  read.doReadState(&settings);
  EXPECT_EQ(1, spy.count());
  expectColors(read, QColor(255, 0, 0), QColor(0, 128, 0), QColor(0, 0, 255));
  EXPECT_EQ(Qt::HorPattern, read.getBrushStyle());
  EXPECT_EQ(Qt::DashLine, read.getPenStyle());
  EXPECT_EQ(250, read.getDimension());
  // The file holds 60, and the limit is applied again on reading.
  EXPECT_EQ(48, read.getFont().pointSize());
  EXPECT_FALSE(read.isScalable());
}

TEST_F(MapItemPrefsTest, AGroupWithoutFontKeysRequestsScalableThreeHundred)
{
  struct Case
  {
    bool isScalableAvailable;
    int size;
  };
  // Without font keys the request is for a scalable font of 300. Where none is available, the
  // usual conversion applies: 300 / 25 = 12.
  for (const Case &c : {Case{true, 300}, Case{false, 12}})
  {
    SCOPED_TRACE(c.isScalableAvailable);
    MapItemFontStatics::setScalable(c.isScalableAvailable);
    OvQMapItemUserPrefs prefs(QString(), false);
    // A fixed 20 beforehand shows that missing font keys do not keep the current font, unlike a
    // missing colour.
    prefs.setFont(QFont(QStringLiteral("Helvetica"), 20), false);
    auto settings = openWith("[Goal]\ndimension=4\n");
    prefs.doReadState(settings.get());
    EXPECT_EQ(c.size, prefs.getFont().pointSize());
    EXPECT_EQ(c.isScalableAvailable, prefs.isScalable());
    EXPECT_EQ(4, prefs.getDimension());
    // A missing colour keeps the current one.
    EXPECT_EQ(QColor(Qt::white), prefs.getColor(OvQMapItemUserPrefs::SECONDARY_COLOR));
  }
}

// Brush numbers 0 to 14 and pen numbers 0 to 5 are taken. In Qt, 15 is a gradient brush and 6 a
// custom dash, which need more than a number. A word must be told apart from a stored 0, which is
// valid and means no brush or no pen.
TEST_F(MapItemPrefsTest, StoredStylesThatNameNoPatternOrLineKeepTheCurrentOnes)
{
  struct Case
  {
    const char *text;
    Qt::BrushStyle brush;
    Qt::PenStyle pen;
  };
  const Case cases[] = {
      {"brushStyle=14\npenStyle=5\n", Qt::DiagCrossPattern, Qt::DashDotDotLine},
      {"brushStyle=0\npenStyle=0\n", Qt::NoBrush, Qt::NoPen},
      {"brushStyle=15\npenStyle=6\n", Qt::Dense4Pattern, Qt::DotLine},
      {"brushStyle=100000\npenStyle=-1\n", Qt::Dense4Pattern, Qt::DotLine},
      {"brushStyle=dense\npenStyle=dot\n", Qt::Dense4Pattern, Qt::DotLine},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.text);
    OvQMapItemUserPrefs prefs(QString(), false);
    // Neither style is a default or the result of an accepted case, so "kept" cannot be confused
    // with "reset" or "read".
    prefs.setBrushStyle(Qt::Dense4Pattern);
    prefs.setPenStyle(Qt::DotLine);
    auto settings = openWith(std::string("[Goal]\n") + c.text);
    prefs.doReadState(settings.get());
    EXPECT_EQ(c.brush, prefs.getBrushStyle());
    EXPECT_EQ(c.pen, prefs.getPenStyle());
  }
}

TEST_F(MapItemPrefsTest, StoredDimensionIsTakenAsItIs)
{
  OvQMapItemUserPrefs prefs(QString(), QColor(Qt::red), 6, false);
  auto settings = openWith("[Goal]\ndimension=-3\n");
  QtMessageCapture qt;
  // Reading does not go through the check in setDimension, which would refuse -3 and leave 6.
  prefs.doReadState(settings.get());
  EXPECT_EQ(-3, prefs.getDimension());
  EXPECT_FALSE(qt.contains(QStringLiteral("ASSERT")));
}

TEST_F(MapItemPrefsTest, CopiesTakeEveryValueAndSignal)
{
  MapItemFontStatics::setScalable(true);
  OvQMapItemUserPrefs source(QStringLiteral("/Goal"), QColor(Qt::red), QColor(Qt::green), 12,
                             false);
  source.setBrushStyle(Qt::CrossPattern);
  source.setPenStyle(Qt::DashDotLine);
  // Asks for 250 and gets 200. Both numbers matter below: the copy uses 200 but still has to save
  // 250.
  source.setFont(QFont(QStringLiteral("Helvetica"), 250), true);

  OvQMapItemUserPrefs target(QStringLiteral("/Other"), false);
  QSignalSpy spy(&target, &OvQUserPrefs::prefsChanged);
  ASSERT_TRUE(target.setPrefs(&source));
  EXPECT_EQ(1, spy.count());
  // The group name is copied as well, so the target no longer stands for "/Other".
  EXPECT_EQ(QStringLiteral("/Goal"), target.getGroupName());
  // The source was built from two colours, so its third is red again.
  expectColors(target, QColor(Qt::red), QColor(Qt::green), QColor(Qt::red));
  EXPECT_EQ(Qt::CrossPattern, target.getBrushStyle());
  EXPECT_EQ(Qt::DashDotLine, target.getPenStyle());
  EXPECT_EQ(12, target.getDimension());
  EXPECT_EQ(200, target.getFont().pointSize());
  EXPECT_TRUE(target.isScalable());

  OvQMapUserPrefs other(QString(), false);
  EXPECT_FALSE(target.setPrefs(nullptr));
  EXPECT_FALSE(target.setPrefs(&other));
  // Neither refused call added a signal to the one from the copy.
  EXPECT_EQ(1, spy.count());

  std::unique_ptr<OvQUserPrefs> clone(source.clone());
  auto *copy = qobject_cast<OvQMapItemUserPrefs *>(clone.get());
  ASSERT_NE(nullptr, copy);
  EXPECT_EQ(QStringLiteral("/Goal"), copy->getGroupName());
  EXPECT_EQ(12, copy->getDimension());
  // The requested size travels with the copy and is what it saves.
  {
    auto settings = openWith("");
    copy->doSaveState(settings.get());
  }
  // Saving writes the size that was asked for, so a copy that carried only the size in use would
  // store 200 here.
  EXPECT_EQ(250, QSettings(myFileName, QSettings::IniFormat).value(QStringLiteral("Goal/fontSize")).toInt());

  std::unique_ptr<OvQUserPrefs> defaults(source.createDefault());
  auto *fresh = qobject_cast<OvQMapItemUserPrefs *>(defaults.get());
  ASSERT_NE(nullptr, fresh);
  EXPECT_EQ(QStringLiteral("/Goal"), fresh->getGroupName());
  // A default object keeps the group of its source but none of its colours.
  expectColors(*fresh, QColor(Qt::black), QColor(Qt::white), QColor(Qt::black));
}

TEST_F(MapItemPrefsTest, ACopyOfAnEditorTakesItsCurrentState)
{
  OvQMapItemUserPrefs normal(QStringLiteral("/Goal"), QColor(Qt::blue), 4, false);
  OvQMapItemEditorUserPrefs editor(&normal, false);
  editor.getItemPrefs(1)->setColor(OvQMapItemUserPrefs::COLOR, QColor(Qt::yellow));
  editor.getItemPrefs(1)->setDimension(8);
  editor.setCurrentState(1);

  OvQMapItemUserPrefs target(QString(), false);
  // An editor is accepted as a source, and its getters answer for the current state. The target
  // therefore gets yellow and 8 from state 1, not the blue and 4 of state 0. The reverse, copying
  // plain item preferences into an editor, is refused.
  ASSERT_TRUE(target.setPrefs(&editor));
  EXPECT_EQ(QColor(Qt::yellow), target.getColor(OvQMapItemUserPrefs::COLOR));
  EXPECT_EQ(8, target.getDimension());
  // The editor's own group is empty.
  EXPECT_TRUE(target.getGroupName().isEmpty());
}

TEST_F(MapItemPrefsTest, TheStartingFontIsDecidedOnce)
{
  // Forgets any decision made earlier in the process, so that the next determineFont has to make
  // it.
  MapItemFontStatics::setUndetermined();
  OvQMapItemUserPrefs::setDefaultFont(QFont(QStringLiteral("Times"), 12));
  const QFont first = OvQMapItemUserPrefs::determineFont();
  // The outcome depends on the fonts of the machine, so both are allowed for: a scalable start has
  // size 300 in the default family, any other start is the default font itself.
  if (OvQMapItemUserPrefs::isFontScalable())
  {
    EXPECT_EQ(300, first.pointSize());
    EXPECT_EQ(OvQMapItemUserPrefs::getDefaultFont().family(), first.family());
  }
  else
  {
    EXPECT_EQ(OvQMapItemUserPrefs::getDefaultFont(), first);
  }
  // Noted between the two calls to show that the second one does not change the decision.
  const bool isScalable = OvQMapItemUserPrefs::isFontScalable();
  const QFont second = OvQMapItemUserPrefs::determineFont();
  EXPECT_EQ(isScalable, OvQMapItemUserPrefs::isFontScalable());
  EXPECT_EQ(first.family(), second.family());
  EXPECT_EQ(first.pointSize(), second.pointSize());

  // Once decided, the default font alone gives a non-scalable start.
  MapItemFontStatics::setScalable(false);
  OvQMapItemUserPrefs::setDefaultFont(QFont(QStringLiteral("Courier"), 11));
  EXPECT_EQ(QFont(QStringLiteral("Courier"), 11), OvQMapItemUserPrefs::determineFont());
  MapItemFontStatics::setScalable(true);
  // Only the family comes from the default font; its size of 11 gives way to the scalable 300.
  const QFont scalable = OvQMapItemUserPrefs::determineFont();
  EXPECT_EQ(QStringLiteral("Courier"), scalable.family());
  EXPECT_EQ(300, scalable.pointSize());
  // The constructor starts from the same font, so a new object has both the size and the scalable
  // flag.
  OvQMapItemUserPrefs prefs(QString(), false);
  EXPECT_EQ(300, prefs.getFont().pointSize());
  EXPECT_TRUE(prefs.isScalable());
}

} // namespace
