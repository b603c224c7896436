/*
 * Switches the cursor of a video window between a pointing cursor and the arrow as the point key
 * goes down and up. It watches key events as an event filter that the owner installs, and it lets
 * every event through. setPointCursorOn() sets the cursor directly, and while it is on the keys
 * are not looked at. The window is held by a guarded pointer; when it is destroyed, the filter
 * takes itself off the application but stays alive for its owner.
 */
#include "OvQVideoWindowModeFilter.h"

#include "OvQAssert.h"
#include "OvQEnv.h"
#include "OvQInputCodes.h"
#include "OvQKeyboardUserPrefs.h"

#include <QBitmap>
#include <QCoreApplication>
#include <QCursor>
#include <QEvent>
#include <QKeyEvent>
#include <QPixmap>

namespace
{
const char *const POINT_CURSOR_FILE = "camera_point_cursor.bmp";
const char *const POINT_CURSOR_MASK_FILE = "camera_point_cursor_mask.bmp";

/// The pointing cursor from the bitmap and its mask in the icon folder's
/// "cursors/"; Qt falls back to the arrow when the bitmap cannot be read.
std::unique_ptr<QCursor> loadPointCursor()
{
  // The parts are joined as they are, so the icon path has to end with a separator.
  const QString folder = OvQEnv::getIt()->getIconPath() + QStringLiteral("cursors/");
  QPixmap pixmap(folder + QLatin1String(POINT_CURSOR_FILE));
  const QBitmap mask(folder + QLatin1String(POINT_CURSOR_MASK_FILE));
  // A mask that is missing or of another size is left out, and the bitmap is then used without
  // transparency.
  if (!pixmap.isNull() && !mask.isNull() && mask.size() == pixmap.size())
    pixmap.setMask(mask);
  if (pixmap.isNull())
    return std::make_unique<QCursor>(Qt::ArrowCursor);
  return std::make_unique<QCursor>(pixmap, OvQVideoWindowModeFilter::POINT_CURSOR_HOT_X,
                                   OvQVideoWindowModeFilter::POINT_CURSOR_HOT_Y);
}

/// Whether the key is one of the modifier keys Alt, Meta, Shift or Control.
bool isModifierKey(int key)
{
  // The keys are looked up through the preferences' masks, so this test and the preferences agree
  // on which key stands for which modifier.
  for (int state : {OvQKeyboardUserPrefs::ALT_MASK, OvQKeyboardUserPrefs::META_MASK,
                    OvQKeyboardUserPrefs::SHIFT_MASK, OvQKeyboardUserPrefs::CONTROL_MASK})
  {
    if (key == OvQKeyboardUserPrefs::getStateKey(state))
      return true;
  }
  return false;
}
} // namespace

// Has no QObject parent, so whoever creates it must delete it. It does not install itself either.
OvQVideoWindowModeFilter::OvQVideoWindowModeFilter(QWidget *videoWindow)
  : QObject(nullptr),
    myVideoWindowPtr(videoWindow),
    myPointKey(POINT_KEY),
    myPointCursor(loadPointCursor()),
    myNormalCursor(std::make_unique<QCursor>(Qt::ArrowCursor)),
    myIsPointCursorOn(false),
    myIsWindowLossReported(false)
{
  if (videoWindow != nullptr)
    connect(videoWindow, &QObject::destroyed, this, &OvQVideoWindowModeFilter::handleVideoWindowDestroyed);

  OvQKeyboardUserPrefs *keyboardPrefs = OvQEnv::getIt()->getKeyboardUserPrefs();
  // Without preferences the filter still works, since its point key does not come from them.
  if (keyboardPrefs == nullptr)
  {
    ovqAssertFailed("keyboardPrefs != NULL", __FILE__, __LINE__);
    return;
  }
  connect(keyboardPrefs, SIGNAL(prefsChanged()), this, SLOT(handleKeyboardPrefsChanged()));
  handleKeyboardPrefsChanged();
}

OvQVideoWindowModeFilter::~OvQVideoWindowModeFilter()
{
  // An application filter that outlives nothing: take it off in any case.
  if (QCoreApplication *application = QCoreApplication::instance())
    application->removeEventFilter(this);
}

QWidget *OvQVideoWindowModeFilter::videoWindow() const
{
  return myVideoWindowPtr;
}

bool OvQVideoWindowModeFilter::isPointCursorOn() const
{
  return myIsPointCursorOn;
}

const QCursor &OvQVideoWindowModeFilter::pointCursor() const
{
  return *myPointCursor;
}

// Returns false on every path, so it only observes and the watched object still gets its event.
bool OvQVideoWindowModeFilter::eventFilter(QObject *watched, QEvent *event)
{
  if (event == nullptr)
  {
    ovqAssertFailed("(evt != NULL) && (myVideoWindowPtr)", __FILE__, __LINE__);
    return false;
  }
  if (myVideoWindowPtr.isNull())
  {
    // Reached only before the window's destroyed() took the filter off, or
    // when an owner installed it elsewhere: say so once and leave.
    if (!myIsWindowLossReported)
    {
      // An application filter sees every event of the program, so without this flag the same
      // report could be repeated many times.
      myIsWindowLossReported = true;
      ovqAssertFailed("(evt != NULL) && (myVideoWindowPtr)", __FILE__, __LINE__);
    }
    if (watched != nullptr)
      watched->removeEventFilter(this);
    handleVideoWindowDestroyed();
    return false;
  }
  // The cursor was set by setPointCursorOn(). Keys pressed meanwhile are not remembered: switching
  // it off gives the arrow even when the point key is held.
  if (myIsPointCursorOn)
    return false;

  const QEvent::Type type = event->type();
  if (type != QEvent::KeyPress && type != QEvent::KeyRelease)
    return false;
  const QKeyEvent *keyEvt = dynamic_cast<const QKeyEvent *>(event);
  if (keyEvt == nullptr)
  {
    ovqAssertFailed("keyEvt != NULL", __FILE__, __LINE__);
    return false;
  }
  // A held key repeats its press, but the first one has already set the cursor.
  if (keyEvt->isAutoRepeat())
    return false;

  // The state is the one from before the event, so the point key's own press does not count
  // itself; pressed alone it gives 0.
  const int state = OvQInputCodes::keyState(keyEvt) & OvQInputCodes::KEY_BUTTON_MASK;
  const int key = OvQInputCodes::keyCode(keyEvt);
  if (type == QEvent::KeyPress)
  {
    // The point key is tested first because it is a modifier key itself. Control alone shows the
    // pointing cursor, and Shift pressed on top turns it back into the arrow. Releasing Shift
    // changes nothing, so the arrow stays until Control is pressed anew.
    if (key == myPointKey)
      setWindowCursor(state == 0 ? *myPointCursor : *myNormalCursor);
    else if (isModifierKey(key))
      setWindowCursor(*myNormalCursor);
  }
  else if (key == myPointKey)
  {
    setWindowCursor(*myNormalCursor);
  }
  return false;
}

void OvQVideoWindowModeFilter::handleKeyboardPrefsChanged()
{
  // The point key stays Control whatever the preferences say; only their
  // presence is checked.
  if (OvQEnv::getIt()->getKeyboardUserPrefs() == nullptr)
    ovqAssertFailed("keyboardPrefs != NULL", __FILE__, __LINE__);
}

void OvQVideoWindowModeFilter::setPointCursorOn(bool on)
{
  if (myVideoWindowPtr.isNull())
  {
    ovqAssertFailed("myVideoWindowPtr", __FILE__, __LINE__);
    return;
  }
  // Set along with the cursor, so that eventFilter() leaves the cursor alone from now on.
  myIsPointCursorOn = on;
  setWindowCursor(on ? *myPointCursor : *myNormalCursor);
}

void OvQVideoWindowModeFilter::handleVideoWindowDestroyed()
{
  // The application may already be gone while the program shuts down.
  if (QCoreApplication *application = QCoreApplication::instance())
    application->removeEventFilter(this);
}

void OvQVideoWindowModeFilter::setWindowCursor(const QCursor &cursor)
{
  // setCursor() keeps its own copy, so the filter's cursors need not outlive the window.
  if (!myVideoWindowPtr.isNull())
    myVideoWindowPtr->setCursor(cursor);
}
