#ifndef OVKEYHANDLER_H
#define OVKEYHANDLER_H

#include <atomic>
#include <cstdio>
#include <map>

#include <termios.h>

#include "OvFunctor.h"

class OvRobot;

/// Reads the keys of the terminal a console program runs in and runs the
/// functor bound to each.
///
/// enterRawMode switches the input's terminal to one character at a time
/// without echo; checkKeys then handles every key waiting, in the order typed,
/// and returns at once when none is (the handler never blocks unless made
/// blocking). Arrow, function and editing keys arrive as escape sequences and
/// are decoded into the codes above 255 below; space, tab, enter and
/// backspace get codes of their own too, so a space is KEY_SPACE, never 32.
///
///   OvKeyHandler keys;                       // standard input, taken now
///   Orvo::setKeyHandler(&keys);              // the library's one handler
///   robot.useKeyHandler(&keys);              // checked once per robot cycle
///   keys.bindKey(OvKeyHandler::KEY_UP, &upFunctor);
///
/// The terminal is given back (restore) when asked, when the handler is
/// destroyed and, when made with the exit callback, when the library exits.
/// A handler starts with its keys given back: until enterRawMode, checkKeys
/// reads nothing (a terminal still in line mode would hold the cycle until
/// enter is pressed).
///
/// The handler has no lock. checkKeys and the bound functors run on the
/// robot's cycle thread with the robot locked; other threads bind and unbind
/// under the robot's lock. restore may run on the library's exit path: it
/// only sets the terminal back and two atomic flags, which checkKeys tests
/// before every read. Bound functors are not owned.
class OvKeyHandler
{
public:
  /// Codes of the keys that are not plain characters.
  enum KEY
  {
    KEY_UP = 256,
    KEY_DOWN,
    KEY_LEFT,
    KEY_RIGHT,
    KEY_ESCAPE,
    KEY_SPACE,
    KEY_TAB,
    KEY_ENTER,
    KEY_BACKSPACE,
    _StartFKeys, ///< not produced
    KEY_F1,
    KEY_F2,
    KEY_F3,
    KEY_F4,
    KEY_F5,
    KEY_F6,
    KEY_F7,
    KEY_F8,
    KEY_F9,
    KEY_F10,
    KEY_F11,
    KEY_F12,
    _EndFKeys, ///< not produced
    KEY_PAGEUP,
    KEY_PAGEDOWN,
    KEY_HOME,
    KEY_END,
    KEY_INSERT,
    KEY_DELETE
  };

  /// inputStream null reads standard input (not owned). addOrvoExitCallback
  /// registers restore with the library's exit callbacks at position 50;
  /// takeKeysInConstructor enters raw mode at once.
  explicit OvKeyHandler(bool blocking = false, bool addOrvoExitCallback = true,
                        FILE *inputStream = nullptr, bool takeKeysInConstructor = true);
  /// Gives the terminal back, leaves the library's exit callbacks and drops
  /// the bindings (the functors are not deleted).
  ~OvKeyHandler();

  /// The library's key handler; when there is none yet, one is made on
  /// standard input (taking the keys at once), installed with
  /// Orvo::setKeyHandler and, for a robot given, attached to it with
  /// OvRobot::useKeyHandler (the robot checks the keys every cycle and
  /// escape stops it). It is never deleted.
  static OvKeyHandler *getOrMakeLibraryHandler(OvRobot *robot);

  OvKeyHandler(const OvKeyHandler &) = delete;
  OvKeyHandler &operator=(const OvKeyHandler &) = delete;

  /// Saves the terminal's settings and switches it to one character at a
  /// time without echo; blocking reads then wait for a key.
  void enterRawMode(bool blocking);
  /// Puts the saved settings back, when the terminal is taken; safe to call
  /// any number of times.
  void restore();

  /// False (with a log line) when the key already has a binding, which stays.
  bool bindKey(int keyToHandle, OvFunctor *functor);
  /// False, silently, when the key has no binding.
  bool unbindKey(int keyToHandle);
  /// Removes every binding of functor; false when there was none.
  bool unbindFunctor(OvFunctor *functor);

  /// Runs the functor of every key waiting, in order; an unbound key is
  /// dropped. Reads nothing while the terminal is given back.
  void checkKeys();
  /// The next decoded key, or -1 when none is waiting.
  int readKey();
  /// The next byte of the input, or -1 when none is waiting.
  int readChar();

  bool isTerminalTaken() const { return myTookKeys; }
  bool isRestored() const { return myRestored; }

private:
  /// Pushes a byte back into the input it came from.
  void unreadChar(int c);
  FILE *input() const { return (myStream != nullptr) ? myStream : stdin; }

  std::map<int, OvFunctor *> myMap;
  bool myBlocking = false;
  std::atomic<bool> myRestored{true};
  std::atomic<bool> myTookKeys{false};
  struct termios myOriginalTermios;
  FILE *myStream;
  OvFunctorC<OvKeyHandler> myAddedExitCB;
  bool myAddedToExitCallbacks = false;
};

#endif // OVKEYHANDLER_H
