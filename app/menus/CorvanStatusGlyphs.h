#ifndef CORVANSTATUSGLYPHS_H
#define CORVANSTATUSGLYPHS_H

#include <QPixmap>

/// The small pictures of the status indicators, drawn here rather than read
/// from the icon folder: one picture per kind and level, drawn on first use
/// and shared by every indicator afterwards, so that an indicator refreshed
/// ten times a second only swaps pixmaps it already has. Every picture is
/// WIDTH x HEIGHT with a transparent background. GUI thread only.
class CorvanStatusGlyphs
{
public:
  static constexpr int WIDTH = 16;
  static constexpr int HEIGHT = 14;

  enum Kind
  {
    /// Link quality: LEVEL_UNKNOWN, then failed, degraded, good (1 to 3).
    COMM = 0,
    /// Battery: LEVEL_UNKNOWN, then empty, low, medium, high (1 to 4).
    BATTERY,
    /// Temperature: LEVEL_UNKNOWN, then low, medium, high (1 to 3).
    TEMPERATURE,
    /// Safe drive switched off (one level, 1).
    UNSAFE_DRIVE,
    /// Idle-time processing pending (one level, 1).
    IDLE_PROCESSING,
    KIND_COUNT
  };

  /// The level of a value that is not known.
  static constexpr int LEVEL_UNKNOWN = 0;

  /// The picture of the kind at the level; a level outside the kind's range
  /// counts as unknown.
  static QPixmap glyph(Kind kind, int level);
  /// A transparent picture of the glyphs' size, for an indicator that shows
  /// nothing but keeps its place.
  static QPixmap blank();
};

#endif // CORVANSTATUSGLYPHS_H
