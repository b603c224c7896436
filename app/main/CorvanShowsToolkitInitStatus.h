#ifndef CORVANSHOWSTOOLKITINITSTATUS_H
#define CORVANSHOWSTOOLKITINITSTATUS_H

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
};

#endif // CORVANSHOWSTOOLKITINITSTATUS_H
