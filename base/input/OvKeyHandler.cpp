/*
 * Turns the bytes of a terminal into key codes and runs the functor bound to each code.
 * enterRawMode saves the terminal's settings and changes them; checkKeys then loops over readKey,
 * which builds codes from the bytes of readChar, and looks each one up in myMap. restore ends
 * this: myRestored stops the loop, and myTookKeys tells whether there are saved settings to put
 * back.
 */
#include "OvKeyHandler.h"

#include <unistd.h>

#include "Orvo.h"
#include "OvLog.h"
#include "OvRobot.h"

OvKeyHandler::OvKeyHandler(bool blocking, bool addOrvoExitCallback, FILE *inputStream,
                           bool takeKeysInConstructor)
    : myBlocking(blocking), myStream(inputStream), myAddedExitCB(this, &OvKeyHandler::restore)
{
  myAddedExitCB.setName("OvKeyHandlerExit");
  if (addOrvoExitCallback)
  {
    Orvo::addExitCallback(&myAddedExitCB, 50);
    myAddedToExitCallbacks = true;
  }
  if (takeKeysInConstructor)
    enterRawMode(blocking);
}

OvKeyHandler::~OvKeyHandler()
{
  restore();
  // The library's exit would otherwise call restore on a handler long gone.
  if (myAddedToExitCallbacks)
    Orvo::remExitCallback(&myAddedExitCB);
  myMap.clear();
}

OvKeyHandler *OvKeyHandler::getOrMakeLibraryHandler(OvRobot *robot)
{
  OvKeyHandler *keyHandler = Orvo::getKeyHandler();
  // A handler already installed is returned as it is; robot is not attached to it here.
  if (keyHandler != nullptr)
    return keyHandler;
  // Non-blocking, so that a check in the robot's cycle does not wait for a key. The exit callback
  // gives the terminal back, since this object is not deleted.
  keyHandler = new OvKeyHandler(false, true, nullptr, true);
  Orvo::setKeyHandler(keyHandler);
  if (robot != nullptr)
    robot->useKeyHandler(keyHandler, true, true);
  return keyHandler;
}

void OvKeyHandler::enterRawMode(bool blocking)
{
  myBlocking = blocking;
  const int fd = fileno(input());
  struct termios working;
  tcgetattr(fd, &myOriginalTermios);
  tcgetattr(fd, &working);
  // With both values 0 a read returns at once when nothing is typed, which readChar sees as end of
  // file; a minimum of 1 makes it wait for a byte.
  working.c_cc[VMIN] = blocking ? 1 : 0;
  working.c_cc[VTIME] = 0;
  working.c_lflag &= ~(ICANON | ECHO);
  tcsetattr(fd, TCSANOW, &working);
  myRestored = false;
  myTookKeys = true;
}

void OvKeyHandler::restore()
{
  // Makes a repeated call do nothing and keeps settings that were never saved from being applied.
  if (!myTookKeys)
    return;
  tcsetattr(fileno(input()), TCSANOW, &myOriginalTermios);
  myRestored = true;
  myTookKeys = false;
}

bool OvKeyHandler::bindKey(int keyToHandle, OvFunctor *functor)
{
  if (myMap.find(keyToHandle) != myMap.end())
  {
    OvLog::log(OvLog::Normal, "There is already a key to handle '%c' which is number %d 0x%x",
               keyToHandle, keyToHandle, keyToHandle);
    return false;
  }
  myMap[keyToHandle] = functor;
  return true;
}

bool OvKeyHandler::unbindKey(int keyToHandle)
{
  auto found = myMap.find(keyToHandle);
  if (found == myMap.end())
    return false;
  OvLog::log(OvLog::Verbose, "keyhandler %p removed key '%c' number '%d'",
             static_cast<void *>(this), keyToHandle, keyToHandle);
  myMap.erase(found);
  return true;
}

bool OvKeyHandler::unbindFunctor(OvFunctor *functor)
{
  bool removed = false;
  for (auto entry = myMap.begin(); entry != myMap.end();)
  {
    // One functor may serve several keys, so the walk goes on after a match; erase returns the
    // next entry.
    if (entry->second == functor)
    {
      entry = myMap.erase(entry);
      removed = true;
    }
    else
    {
      ++entry;
    }
  }
  if (removed)
    OvLog::log(OvLog::Verbose, "keyhandler %p removed functor %p", static_cast<void *>(this),
               static_cast<void *>(functor));
  return removed;
}

void OvKeyHandler::checkKeys()
{
  if (myRestored)
    return;
  // Tested before each key because a functor just run may have called restore.
  while (!myRestored)
  {
    const int key = readKey();
    // A zero byte or an unknown sequence also yields -1, so keys behind it wait for the next call.
    if (key == -1)
      return;
    auto found = myMap.find(key);
    if (found != myMap.end())
      found->second->invoke();
  }
}

int OvKeyHandler::readChar()
{
  FILE *stream = input();
  const int c = getc(stream);
  if (c == EOF)
  {
    // Nothing waiting reads as end of file; the next read must try again.
    clearerr(stream);
    return -1;
  }
  return c;
}

void OvKeyHandler::unreadChar(int c)
{
  if (c != -1)
    ungetc(c, input());
}

int OvKeyHandler::readKey()
{
  const int c = readChar();
  switch (c)
  {
  case -1:
  case 0:
    return -1;
  case 8:
  case 127:
    return KEY_BACKSPACE;
  case 9:
    return KEY_TAB;
  case 10:
  case 13:
    return KEY_ENTER;
  case 32:
    return KEY_SPACE;
  case 27:
    break;
  default:
    return c;
  }

  const int d = readChar();
  // Nothing behind the escape byte means the escape key itself.
  if (d == -1)
    return KEY_ESCAPE;
  if (d == 'O')
  {
    const int e = readChar();
    switch (e)
    {
    case 'P':
      return KEY_F1;
    case 'Q':
      return KEY_F2;
    case 'R':
      return KEY_F3;
    case 'S':
      return KEY_F4;
    case 'H':
      return KEY_HOME;
    case 'F':
      return KEY_END;
    default:
      return e;
    }
  }
  if (d != '[')
    return -1;

  // Up to five more bytes; an escape among them starts the next key, so
  // the last byte read goes back into the input.
  int buffer[5] = {-1, -1, -1, -1, -1};
  int last = -1;
  for (int i = 0; i < 5; ++i)
  {
    last = readChar();
    buffer[i] = last;
    if (last == -1 || last == 27)
      break;
  }
  unreadChar(last);

  // Example: 27 '[' '1' '5' '~' leaves '1', '5', '~' in the buffer and gives KEY_F5. For 27 '['
  // 'A' 27 '[' 'B' the loop stops at the second 27, which goes back, so this call gives KEY_UP and
  // the next one KEY_DOWN.
  switch (buffer[0])
  {
  case 'A':
    return KEY_UP;
  case 'B':
    return KEY_DOWN;
  case 'C':
    return KEY_RIGHT;
  case 'D':
    return KEY_LEFT;
  case '1':
    switch (buffer[1])
    {
    case '5':
      return KEY_F5;
    case '7':
      return KEY_F6;
    case '8':
      return KEY_F7;
    case '9':
      return KEY_F8;
    default:
      return buffer[1];
    }
  case '2':
    switch (buffer[1])
    {
    case '0':
      return KEY_F9;
    case '1':
      return KEY_F10;
    case '3':
      return KEY_F11;
    case '4':
      return KEY_F12;
    case '~':
      return KEY_INSERT;
    default:
      return buffer[1];
    }
  case '3':
    return KEY_DELETE;
  case '5':
    return KEY_PAGEUP;
  case '6':
    return KEY_PAGEDOWN;
  default:
    return -1;
  }
}
