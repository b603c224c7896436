#ifndef CORVANSHOWSTOOLKITINITSTATUS_H
#define CORVANSHOWSTOOLKITINITSTATUS_H

class QFontMetrics;
class QString;

/// A place where the toolkit initializer shows how connecting goes: the splash
/// during start-up, the robot login dialog while the operator adds a robot,
/// and otherwise the monitor that writes into the main window's status bar.
///
/// Every implementer is also a Qt object whose slots carry the names and
/// signatures of the first two operations, because the initializer connects a
/// toolkit's statusMessageChanged(const QString&) and
/// errorMessageChanged(const QString&) to them by name. GUI thread only.
class CorvanShowsToolkitInitStatus
{
public:
  virtual ~CorvanShowsToolkitInitStatus() = default;

  /// Shows the text as the current progress text.
  virtual void handleStatusMessageChanged(const QString &text) = 0;
  /// Shows the text as an error text.
  virtual void handleErrorMessageChanged(const QString &text) = 0;
  /// Returns the display to its idle state, ready for input.
  virtual void reset() = 0;
  /// Removes the shown text.
  virtual void clear() = 0;

  /// The text with a place to break (a zero-width space) between any two
  /// characters of each word wider than room pixels, so that a word-wrapping
  /// line wraps such a word (a server text with a port of many digits, say)
  /// rather than letting it run past its edge or widen its window. Other
  /// words stay as they are; with no room the text is returned unchanged.
  static QString wrappableText(const QString &text, const QFontMetrics &metrics, int room);
};

#endif // CORVANSHOWSTOOLKITINITSTATUS_H
