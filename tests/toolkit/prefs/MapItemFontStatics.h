#ifndef TOLVANE_TESTS_MAPITEMFONTSTATICS_H
#define TOLVANE_TESTS_MAPITEMFONTSTATICS_H

#include "OvQMapItemUserPrefs.h"

#include <gtest/gtest.h>

#include <QFont>

/// Reaches the class-wide font state of the map item preferences, so that a
/// test can choose whether scalable fonts exist and put the state back.
struct MapItemFontStatics : public OvQMapItemUserPrefs
{
  struct Values
  {
    bool isDetermined;
    bool isScalable;
    QFont font;
  };
  static Values save() { return {ourIsFontDetermined, ourIsFontScalable, getDefaultFont()}; }
  static void restore(const Values &v)
  {
    ourIsFontDetermined = v.isDetermined;
    ourIsFontScalable = v.isScalable;
    setDefaultFont(v.font);
  }
  /// As if determineFont() had found scalable fonts, or none.
  static void setScalable(bool isScalable)
  {
    ourIsFontDetermined = true;
    ourIsFontScalable = isScalable;
  }
  static void setUndetermined() { ourIsFontDetermined = false; }
};

/// Puts the class-wide font state back after each test.
class MapItemFontTest : public ::testing::Test
{
protected:
  void SetUp() override { mySaved = MapItemFontStatics::save(); }
  void TearDown() override { MapItemFontStatics::restore(mySaved); }

private:
  MapItemFontStatics::Values mySaved;
};

#endif // TOLVANE_TESTS_MAPITEMFONTSTATICS_H
