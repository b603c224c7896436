#ifndef TOLVANE_TESTS_EXPECTRATIOS_H
#define TOLVANE_TESTS_EXPECTRATIOS_H

#include <gtest/gtest.h>

#include "OvActionRatioInput.h"

/// The four ratios of a ratio drive, read at once.
struct Ratios
{
  double translation;
  double rotation;
  double lateral;
  double throttle;
};

inline Ratios ratiosOf(const OvActionRatioInput &ratio)
{
  return Ratios{ratio.getTranslationRatio(), ratio.getRotationRatio(), ratio.getLateralRatio(),
                ratio.getThrottle()};
}

/// Expects the ratio drive's translation, rotation, lateral and throttle
/// ratios, each reported on its own when it differs.
#define EXPECT_RATIOS(ratio, t, r, l, th)                                                          \
  do                                                                                               \
  {                                                                                                \
    const Ratios got = ratiosOf(ratio);                                                            \
    EXPECT_DOUBLE_EQ(got.translation, (t));                                                        \
    EXPECT_DOUBLE_EQ(got.rotation, (r));                                                           \
    EXPECT_DOUBLE_EQ(got.lateral, (l));                                                            \
    EXPECT_DOUBLE_EQ(got.throttle, (th));                                                          \
  } while (0)

#endif // TOLVANE_TESTS_EXPECTRATIOS_H
