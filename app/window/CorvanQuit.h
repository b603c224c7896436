#ifndef CORVANQUIT_H
#define CORVANQUIT_H

class QWidget;

/// The one way out of the program. Every way the operator leaves it goes
/// through here, so that each asks the same questions and ends the same way:
/// Robot > Quit, the main window's close and Quit in a robot's
/// lost-connection box (CorvanMainWindow::quit() and its closeEvent()), and,
/// before the main window exists, the splash's Quit, Escape and close.
///
///   if (!CorvanQuit::confirm())
///     return;                          // every window, box and robot as it was
///   CorvanQuit::hideOtherWindows(window);
///   ... let the robots go, close the last window
///
/// confirm() asks every editor that holds unsaved work (the configuration
/// editors and the message-of-the-day editors), each question with Cancel. A
/// save it waits for shows in its editor which robot it waits for, and ends
/// at the robot's answer or a time-out, with the outcome said. While it asks,
/// a second request to quit (another close of the window, another lost box's
/// Quit) is refused: confirm() answers false and the caller keeps its window
/// or box; nothing ever quits over a question or a save under way.
///
/// Editors are reached only through guarded pointers: one that goes while
/// another's question is up is skipped. GUI thread only.
class CorvanQuit
{
public:
  /// Some editor holds work a quit would ask about.
  static bool hasUnsavedWork();
  /// Asks each editor holding unsaved work, in turn; true when the program
  /// may end. False when the operator cancelled, a save failed or was not
  /// answered in time (the editor keeps the edits), or a quit is asking
  /// already.
  static bool confirm();
  /// A confirm() is under way (its questions or a save it waits for).
  static bool isAsking();
  /// Hides every visible top-level window but the one kept: boxes and
  /// palettes go from the screen with the program, also a box that refuses
  /// to be closed. The last window's close then ends the event loop (Qt
  /// gives up a quit while a window it tries to close stays).
  static void hideOtherWindows(QWidget *kept);

private:
  static bool ourIsAsking;
};

#endif // CORVANQUIT_H
