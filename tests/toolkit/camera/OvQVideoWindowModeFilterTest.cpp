/*
 * Sends made-up key events to a line edit and checks which cursor an event filter gives a separate
 * video window. The fixture installs the filter on the application object, so keys pass through it
 * whichever widget receives them, and a test reads the outcome from the shape of the window's
 * cursor. Table cases cover Control combined with other keys and with automatic repeats. The
 * remaining tests cover the point mode, keys still reaching their widget, and the window or the
 * filter being destroyed first.
 */
#include "OvQVideoWindowModeFilter.h"

#include "QtMessageCapture.h"
#include "TestIconFolders.h"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWidget>

#include <memory>
#include <vector>

namespace
{
/// One key event as the window system delivers it: Qt reports the modifiers
/// in force after a modifier key is pressed, and before it is released.
struct Key
{
  QEvent::Type type;
  int key;
  Qt::KeyboardModifiers modifiers;
  bool isAutoRepeat;
};

Key press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
  return {QEvent::KeyPress, key, modifiers, false};
}

Key release(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
  return {QEvent::KeyRelease, key, modifiers, false};
}

// Takes the event type because a held key yields both releases and presses, each flagged as an
// automatic repeat.
Key repeat(QEvent::Type type, int key, Qt::KeyboardModifiers modifiers)
{
  return {type, key, modifiers, true};
}

class OvQVideoWindowModeFilterTest : public ::testing::Test
{
protected:
  OvQVideoWindowModeFilterTest()
  {
    icons.addIcon(QStringLiteral("cursors/"), QStringLiteral("camera_point_cursor.bmp"));
    icons.addIcon(QStringLiteral("cursors/"), QStringLiteral("camera_point_cursor_mask.bmp"));
    icons.use(TestIconFolders::FIRST);
    videoWindow = std::make_unique<QWidget>();
    otherWidget = std::make_unique<QLineEdit>();
    filter = std::make_unique<OvQVideoWindowModeFilter>(videoWindow.get());
    qApp->installEventFilter(filter.get());
  }

  /// Sends the key to a widget other than the video window, as the
  /// application delivers it: through the application's filters.
  bool send(const Key &key, QObject *receiver = nullptr)
  {
    // Qt key codes below 0x1000000 are characters, and letters have upper-case codes: Qt::Key_X is
    // 0x58 and gives the text "x". Control, Shift and the like lie at or above that limit and
    // carry no text.
    const QString text = key.key < 0x1000000 ? QString(QChar(key.key)).toLower() : QString();
    QKeyEvent event(key.type, key.key, key.modifiers, text, key.isAutoRepeat);
    QApplication::sendEvent(receiver != nullptr ? receiver : otherWidget.get(), &event);
    return event.isAccepted();
  }

  bool isPointing() const { return videoWindow->cursor().shape() == Qt::BitmapCursor; }

  // Destruction runs in reverse order, so the filter goes while the window, the line edit and the
  // icon folder still exist.
  TestIconFolders icons;
  std::unique_ptr<QWidget> videoWindow;
  std::unique_ptr<QLineEdit> otherWidget;
  std::unique_ptr<OvQVideoWindowModeFilter> filter;
};

TEST_F(OvQVideoWindowModeFilterTest, PointCursorIsReadFromTheCursorFilesWithItsHotSpot)
{
  EXPECT_EQ(Qt::BitmapCursor, filter->pointCursor().shape());
  EXPECT_FALSE(filter->pointCursor().pixmap().isNull());
  EXPECT_EQ(QPoint(3, 6), filter->pointCursor().hotSpot());
}

TEST_F(OvQVideoWindowModeFilterTest, KeySequencesOverAnyWidgetSwitchTheWindowCursor)
{
  struct Case
  {
    const char *what;
    std::vector<Key> keys;
    bool isPointing;
  };
  // Taken together, the cases say that a first Control press with no other modifier starts
  // pointing, and that releasing Control or pressing Shift, Alt or Meta ends it. Letters, the
  // release of another modifier and automatic repeats leave the state as it was; without that last
  // rule a held Control would make the cursor flicker.
  const std::vector<Case> cases = {
      {"Control pressed alone", {press(Qt::Key_Control, Qt::ControlModifier)}, true},
      {"Control pressed and released",
       {press(Qt::Key_Control, Qt::ControlModifier), release(Qt::Key_Control, Qt::ControlModifier)},
       false},
      {"Control pressed while Shift is down",
       {press(Qt::Key_Shift, Qt::ShiftModifier),
        press(Qt::Key_Control, Qt::ShiftModifier | Qt::ControlModifier)},
       false},
      {"Control pressed while Alt is down",
       {press(Qt::Key_Alt, Qt::AltModifier), press(Qt::Key_Control, Qt::AltModifier | Qt::ControlModifier)},
       false},
      {"Shift pressed while pointing",
       {press(Qt::Key_Control, Qt::ControlModifier),
        press(Qt::Key_Shift, Qt::ControlModifier | Qt::ShiftModifier)},
       false},
      {"Meta pressed while pointing",
       {press(Qt::Key_Control, Qt::ControlModifier), press(Qt::Key_Meta, Qt::ControlModifier | Qt::MetaModifier)},
       false},
      {"Alt pressed while pointing",
       {press(Qt::Key_Control, Qt::ControlModifier), press(Qt::Key_Alt, Qt::ControlModifier | Qt::AltModifier)},
       false},
      {"a letter pressed and released while pointing",
       {press(Qt::Key_Control, Qt::ControlModifier), press(Qt::Key_A, Qt::ControlModifier),
        release(Qt::Key_A, Qt::ControlModifier)},
       true},
      {"Shift released while pointing",
       {press(Qt::Key_Control, Qt::ControlModifier), release(Qt::Key_Shift, Qt::ControlModifier | Qt::ShiftModifier)},
       true},
      {"Control held with automatic repeats",
       {press(Qt::Key_Control, Qt::ControlModifier),
        repeat(QEvent::KeyRelease, Qt::Key_Control, Qt::ControlModifier),
        repeat(QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier),
        repeat(QEvent::KeyRelease, Qt::Key_Control, Qt::ControlModifier)},
       true},
      {"a repeated Control press while Shift is down",
       {press(Qt::Key_Control, Qt::ControlModifier),
        repeat(QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier | Qt::ShiftModifier)},
       true},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.what);
    // One filter serves all the cases, so the cursor left by the previous case is cleared here;
    // otherwise a case could pass on a leftover bitmap cursor.
    videoWindow->setCursor(Qt::ArrowCursor);
    for (const Key &key : c.keys)
      send(key);
    EXPECT_EQ(c.isPointing, isPointing());
  }
}

TEST_F(OvQVideoWindowModeFilterTest, KeysReachTheirWidgetUnchanged)
{
  otherWidget->setText(QString());
  send(press(Qt::Key_Control, Qt::ControlModifier));
  send(release(Qt::Key_Control, Qt::ControlModifier));
  EXPECT_TRUE(send(press(Qt::Key_X)));
  EXPECT_EQ(QStringLiteral("x"), otherWidget->text());

  // Returning false is how a filter tells Qt to deliver the event to its receiver. Control is the
  // key the filter acts on, so it is the one checked.
  QKeyEvent control(QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier);
  EXPECT_FALSE(filter->eventFilter(otherWidget.get(), &control));
}

TEST_F(OvQVideoWindowModeFilterTest, PointModeKeepsThePointingCursorWhateverTheKeys)
{
  filter->setPointCursorOn(true);
  EXPECT_TRUE(filter->isPointCursorOn());
  EXPECT_TRUE(isPointing());

  // Releasing Control or pressing Shift ends pointing outside the point mode; here the mode must
  // win.
  for (const Key &key : {press(Qt::Key_Control, Qt::ControlModifier), release(Qt::Key_Control, Qt::ControlModifier),
                         press(Qt::Key_Shift, Qt::ShiftModifier)})
    send(key);
  EXPECT_TRUE(isPointing());

  filter->setPointCursorOn(false);
  EXPECT_FALSE(isPointing());
  send(press(Qt::Key_Control, Qt::ControlModifier));
  EXPECT_TRUE(isPointing());
}

TEST_F(OvQVideoWindowModeFilterTest, GoneWindowTakesTheFilterOffTheApplicationWithoutWarnings)
{
  videoWindow.reset();
  EXPECT_EQ(nullptr, filter->videoWindow());

  QtMessageCapture capture;
  // A filter still on the application would meet the missing window at each of these events and
  // could warn each time.
  for (int i = 0; i < 20; ++i)
  {
    send(press(Qt::Key_Control, Qt::ControlModifier));
    send(release(Qt::Key_Control, Qt::ControlModifier));
  }
  EXPECT_TRUE(capture.messages(QtWarningMsg).isEmpty()) << capture.messages().join('\n').toStdString();

  // Turning the mode on without a window logs a message naming the null pointer and leaves the
  // mode off.
  filter->setPointCursorOn(true);
  EXPECT_TRUE(capture.contains(QStringLiteral("\"myVideoWindowPtr\"")));
  EXPECT_FALSE(filter->isPointCursorOn());
}

TEST_F(OvQVideoWindowModeFilterTest, FilterOnAWidgetWarnsOnceAfterItsWindowIsGoneAndLeaves)
{
  qApp->removeEventFilter(filter.get());
  otherWidget->installEventFilter(filter.get());
  // The window goes without its destroyed() reaching the filter: the filter
  // finds it gone at the next event.
  QWidget *window = videoWindow.release();
  window->disconnect(filter.get());
  delete window;

  QtMessageCapture capture;
  for (int i = 0; i < 20; ++i)
    send(press(Qt::Key_Control, Qt::ControlModifier));
  // Twenty presses give one message: the first finds the window gone, and the rest no longer reach
  // the filter because it has removed itself from the line edit.
  EXPECT_EQ(1, capture.count(QStringLiteral("(evt != NULL) && (myVideoWindowPtr)")));
}

TEST_F(OvQVideoWindowModeFilterTest, DeletedFilterLeavesTheApplication)
{
  filter.reset();
  QtMessageCapture capture;
  EXPECT_TRUE(send(press(Qt::Key_Y)));
  EXPECT_EQ(QStringLiteral("y"), otherWidget->text());
  EXPECT_TRUE(capture.messages(QtWarningMsg).isEmpty());
}
} // namespace
