#include "OvQKeyRepeats.h"

#include "OvQInputCodes.h"
#include "HeldKey.h"
#include "QtWaitFor.h"

#include <QKeyEvent>
#include <QKeySequence>
#include <QShortcut>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

/// One key event as the window system delivers it: press or release, the
/// key, the repeat mark and the timestamp (0: none).
struct KeyStep
{
  bool isPress;
  int qtKey;
  bool isMarked;
  quint64 timestamp;
};

KeyStep press(int qtKey, quint64 timestamp, bool isMarked = false)
{
  return {true, qtKey, isMarked, timestamp};
}

KeyStep release(int qtKey, quint64 timestamp, bool isMarked = false)
{
  return {false, qtKey, isMarked, timestamp};
}

/// What the recogniser passes on, as "+Up" (a press), "-Up" (a release),
/// with "r" after a repeat: "-Upr".
class PassedOn
{
public:
  explicit PassedOn(OvQKeyRepeats &repeats) : myRepeats(repeats)
  {
    QObject::connect(&repeats, &OvQKeyRepeats::keyPressed, [this](const QString &, int, int key) { note("+", key); });
    QObject::connect(&repeats, &OvQKeyRepeats::keyReleased,
                     [this](const QString &, int, int key) { note("-", key); });
  }

  void send(const KeyStep &step)
  {
    QKeyEvent event(step.isPress ? QEvent::KeyPress : QEvent::KeyRelease, step.qtKey, Qt::NoModifier, QString(),
                    step.isMarked);
    event.setTimestamp(step.timestamp);
    if (step.isPress)
      myRepeats.press(&event);
    else
      myRepeats.release(&event);
  }

  std::vector<std::string> events;

private:
  void note(const char *what, int key)
  {
    std::string name = key == OvQInputCodes::KEY_UP ? "Up" : key == OvQInputCodes::KEY_LEFT ? "Left" : "?";
    events.push_back(what + name + (myRepeats.isAutoRepeat() ? "r" : ""));
  }

  OvQKeyRepeats &myRepeats;
};

/// A widget that takes the keyboard focus and counts the keys it gets.
class KeyCountingWidget : public QWidget
{
public:
  explicit KeyCountingWidget(QWidget *parent) : QWidget(parent) { setFocusPolicy(Qt::StrongFocus); }
  int presses = 0;
  int releases = 0;

protected:
  void keyPressEvent(QKeyEvent *event) override
  {
    ++presses;
    event->accept();
  }
  void keyReleaseEvent(QKeyEvent *event) override
  {
    ++releases;
    event->accept();
  }
};

/// A window with a widget that counts its keys and a shortcut on F5.
struct KeyWindow
{
  KeyWindow()
  {
    window.resize(200, 100);
    QObject::connect(&shortcut, &QShortcut::activated, [this] { ++shortcuts; });
    window.show();
  }
  /// The window becomes the active one, its widget has the focus.
  void takeKeyboard()
  {
    window.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    keys->setFocus();
    EXPECT_TRUE(processEventsUntil([this] { return keys->hasFocus(); }));
  }
  int seen() const { return keys->presses + keys->releases + shortcuts; }

  QWidget window;
  KeyCountingWidget *keys = new KeyCountingWidget(&window);
  QShortcut shortcut{QKeySequence(Qt::Key_F5), &window};
  int shortcuts = 0;
};

struct RepeatCase
{
  const char *what;
  std::vector<KeyStep> steps;
  /// Passed on before the grace of a waiting release is over.
  std::vector<std::string> atOnce;
  /// Passed on in the end.
  std::vector<std::string> expected;
};

} // namespace

// A release waits for the next key event: its pair's press makes both halves
// a repeat, anything else, or the grace passing with nothing, a real release.
TEST(OvQKeyRepeatsTest, RepeatPairsAreToldApartByTheirMarkOrTheirTimestamp)
{
  const RepeatCase cases[] = {
      {"a marked pair", {press(Qt::Key_Up, 10), release(Qt::Key_Up, 600, true), press(Qt::Key_Up, 600, true)},
       {"+Up", "-Upr", "+Upr"}, {"+Up", "-Upr", "+Upr"}},
      {"an unmarked pair", {press(Qt::Key_Up, 20), release(Qt::Key_Up, 700), press(Qt::Key_Up, 700)},
       {"+Up", "-Upr", "+Upr"}, {"+Up", "-Upr", "+Upr"}},
      {"a real release: no press follows", {press(Qt::Key_Up, 30), release(Qt::Key_Up, 800)},
       {"+Up"}, {"+Up", "-Up"}},
      {"a tap anew: another timestamp", {release(Qt::Key_Up, 900), press(Qt::Key_Up, 905)},
       {"-Up", "+Up"}, {"-Up", "+Up"}},
      {"another key between", {release(Qt::Key_Up, 1000), press(Qt::Key_Left, 1000)},
       {"-Up", "+Left"}, {"-Up", "+Left"}},
      {"the same release passed on twice", {release(Qt::Key_Up, 1100), release(Qt::Key_Up, 1100)},
       {}, {"-Up"}},
      {"no timestamp: at once, never paired", {release(Qt::Key_Up, 0), press(Qt::Key_Up, 0)},
       {"-Up", "+Up"}, {"-Up", "+Up"}},
  };
  for (const RepeatCase &c : cases)
  {
    SCOPED_TRACE(c.what);
    OvQKeyRepeats repeats;
    PassedOn passed(repeats);
    for (const KeyStep &step : c.steps)
      passed.send(step);
    EXPECT_EQ(passed.events, c.atOnce);
    ASSERT_TRUE(processEventsUntil([] { return OvQKeyRepeats::waitingReleaseCount() == 0; }));
    EXPECT_EQ(passed.events, c.expected);
  }
}

// The last release of each key is one for the whole program: a press that
// reaches another widget than its release is still known as a repeat.
TEST(OvQKeyRepeatsTest, ARepeatPressIsKnownWhereverItsReleaseWent)
{
  QKeyEvent releaseEvent(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
  releaseEvent.setTimestamp(5000);
  OvQKeyRepeats::noteRelease(&releaseEvent);

  QKeyEvent pair(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  pair.setTimestamp(5000);
  QKeyEvent anew(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  anew.setTimestamp(5090);
  QKeyEvent marked(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, QString(), true);
  QKeyEvent untimed(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  EXPECT_TRUE(OvQKeyRepeats::isRepeatPress(&pair));
  EXPECT_FALSE(OvQKeyRepeats::isRepeatPress(&anew));
  EXPECT_TRUE(OvQKeyRepeats::isRepeatPress(&marked));
  EXPECT_FALSE(OvQKeyRepeats::isRepeatPress(&untimed));

  OvQKeyRepeats other;
  PassedOn passed(other);
  passed.send(press(Qt::Key_Up, 5200));
  QKeyEvent upRelease(QEvent::KeyRelease, Qt::Key_Up, Qt::NoModifier);
  upRelease.setTimestamp(5700);
  OvQKeyRepeats::noteRelease(&upRelease);
  passed.send(press(Qt::Key_Up, 5700));
  EXPECT_EQ(passed.events, (std::vector<std::string>{"+Up", "+Upr"}));
}

// A key held in one window while another takes the keyboard (a box opens):
// the key's repeats, marked or unmarked pairs, and its release reach no
// widget and no shortcut of the other window; pressed anew there, the key
// acts there, its repeats too. Up goes to the focused widget, F5 is the
// window's shortcut.
TEST(OvQKeyRepeatsTest, AHeldKeysRepeatsActOnlyInTheWindowOfItsPress)
{
  struct Case
  {
    const char *what;
    int qtKey;
    HeldKey::Form form;
  };
  const Case cases[] = {
      {"Up, marked pairs", Qt::Key_Up, HeldKey::Form::Marked},
      {"Up, unmarked pairs", Qt::Key_Up, HeldKey::Form::Unmarked},
      {"the shortcut's F5, marked pairs", Qt::Key_F5, HeldKey::Form::Marked},
      {"the shortcut's F5, unmarked pairs", Qt::Key_F5, HeldKey::Form::Unmarked},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.what);
    KeyWindow pressedIn;
    KeyWindow opened;
    pressedIn.takeKeyboard();
    // To the widget with the focus, as the window system sends it.
    HeldKey key(c.qtKey, Qt::NoModifier, nullptr, [](int) {}, c.form);
    key.press();
    key.repeat(2);
    const int seenWhereHeld = pressedIn.seen();
    EXPECT_GE(seenWhereHeld, 3);

    opened.takeKeyboard();
    key.repeat(10);
    key.release();
    EXPECT_EQ(opened.seen(), 0);
    EXPECT_EQ(pressedIn.seen(), seenWhereHeld);

    key.press();
    key.repeat(2);
    key.release();
    if (c.qtKey == Qt::Key_Up)
    {
      EXPECT_EQ(opened.keys->presses, 3);
      EXPECT_EQ(opened.keys->releases, 3);
    }
    else
    {
      EXPECT_EQ(opened.shortcuts, 3);
    }
  }
}

namespace {

/// Two controls of one window that count their keys, inside a panel that
/// counts the keys they leave to it.
struct TwoControlWindow
{
  TwoControlWindow()
  {
    window.resize(200, 100);
    window.show();
    window.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
  }
  /// The control takes the focus, as a click on it or the program gives it.
  static void focus(QWidget *control)
  {
    control->setFocus();
    EXPECT_TRUE(processEventsUntil([control] { return control->hasFocus(); }));
  }

  QWidget window;
  KeyCountingWidget *first = new KeyCountingWidget(&window);
  KeyCountingWidget *second = new KeyCountingWidget(&window);
};

/// A widget that passes every key on to its parent, as a video passes the
/// keys it does not take.
class KeyPassingWidget : public QWidget
{
public:
  explicit KeyPassingWidget(QWidget *parent) : QWidget(parent) { setFocusPolicy(Qt::StrongFocus); }
  int presses = 0;

protected:
  void keyPressEvent(QKeyEvent *event) override
  {
    ++presses;
    event->ignore();
  }
};

} // namespace

// A key held on one control of a window while the focus moves to another
// (a click on it, the program moving the focus): the key's repeats, marked
// or unmarked pairs, and its release reach neither control; pressed anew,
// the key acts on the control that has the focus. A modifier let go there
// still reaches it: it ends whatever the modifier held.
TEST(OvQKeyRepeatsTest, AHeldKeysRepeatsActOnlyOnTheControlItsPressWentTo)
{
  for (HeldKey::Form form : {HeldKey::Form::Marked, HeldKey::Form::Unmarked})
  {
    SCOPED_TRACE(form == HeldKey::Form::Marked ? "marked pairs" : "unmarked pairs");
    TwoControlWindow controls;
    TwoControlWindow::focus(controls.first);
    HeldKey control(Qt::Key_Control, Qt::NoModifier, nullptr, [](int) {}, form);
    HeldKey up(Qt::Key_Up, Qt::ControlModifier, nullptr, [](int) {}, form);
    up.holdModifier(control);
    up.press();
    up.repeat(2);
    const int firstPresses = controls.first->presses;
    EXPECT_EQ(firstPresses, 4);

    TwoControlWindow::focus(controls.second);
    up.repeat(10);
    up.release();
    EXPECT_EQ(controls.second->presses, 0);
    EXPECT_EQ(controls.first->presses, firstPresses);
    control.release();
    EXPECT_EQ(controls.second->releases, 1);

    HeldKey down(Qt::Key_Down, Qt::NoModifier, nullptr, [](int) {}, form);
    down.press();
    down.repeat(2);
    down.release();
    EXPECT_EQ(controls.second->presses, 3);
    EXPECT_EQ(controls.second->releases, 4);
  }
}

// A key pressed on a control that leaves it to the panel around it: the
// panel saw the press too, and takes its repeats from the control, and
// itself once it has the focus; a sibling control that takes the focus
// takes none.
TEST(OvQKeyRepeatsTest, TheRepeatsOfAKeyTravelOnAsItsPressDid)
{
  QWidget window;
  window.resize(200, 100);
  auto *panel = new KeyCountingWidget(&window);
  auto *video = new KeyPassingWidget(panel);
  auto *sibling = new KeyCountingWidget(&window);
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  TwoControlWindow::focus(video);

  HeldKey up(Qt::Key_Up, Qt::NoModifier, nullptr, [](int) {}, HeldKey::Form::Unmarked);
  up.press();
  up.repeat(2);
  EXPECT_EQ(video->presses, 3);
  EXPECT_EQ(panel->presses, 3);
  TwoControlWindow::focus(panel);
  up.repeat(2);
  EXPECT_EQ(panel->presses, 5);
  TwoControlWindow::focus(sibling);
  up.repeat(2);
  up.release();
  EXPECT_EQ(sibling->presses + sibling->releases, 0);
  EXPECT_EQ(video->presses, 3);
  EXPECT_EQ(panel->presses, 5);
}

namespace {

/// A widget that takes the focus and notes, for each key event it gets, the
/// modifiers of the real press it belongs to.
class PressStateWidget : public QWidget
{
public:
  PressStateWidget() { setFocusPolicy(Qt::StrongFocus); }
  std::vector<int> pressStates;

protected:
  void keyPressEvent(QKeyEvent *event) override { pressStates.push_back(OvQKeyRepeats::pressState(event)); }
  void keyReleaseEvent(QKeyEvent *event) override { pressStates.push_back(OvQKeyRepeats::pressState(event)); }
};

} // namespace

// Up pressed with Control, Control let go while Up stays down: every repeat
// half and the release tell Control, the modifier of Up's press; Up pressed
// anew alone tells none.
TEST(OvQKeyRepeatsTest, TheEventsOfAHeldKeyTellTheModifiersOfItsRealPress)
{
  const int control = OvQInputCodes::CONTROL_BUTTON;
  for (HeldKey::Form form : {HeldKey::Form::Marked, HeldKey::Form::Unmarked})
  {
    SCOPED_TRACE(form == HeldKey::Form::Marked ? "marked pairs" : "unmarked pairs");
    OvQKeyRepeats watching;
    PressStateWidget widget;
    widget.show();
    widget.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&widget));
    widget.setFocus();
    ASSERT_TRUE(processEventsUntil([&widget] { return widget.hasFocus(); }));

    HeldKey up(Qt::Key_Up, Qt::ControlModifier, &widget, [](int) {}, form);
    up.press();
    up.repeat(1);
    up.setModifiers(Qt::NoModifier);
    up.repeat(2);
    up.release();
    EXPECT_EQ(widget.pressStates, std::vector<int>(8, control));

    widget.pressStates.clear();
    up.press();
    up.repeat(1);
    up.release();
    EXPECT_EQ(widget.pressStates, std::vector<int>(4, 0));
  }
}
