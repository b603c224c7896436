/*
 * Drives a widget that is also a signal adapter, and checks which functor calls come out when its
 * signals fire. Recording functors write each call as text into a shared log, so a test connects,
 * emits and compares the log with the expected strings. The same log counts deleted functors,
 * which shows who owns a functor after a connection succeeds, fails or is taken down. The log
 * therefore has to outlive the widget that holds the functors.
 */
#include "OvQSystemEventFunctorImpl.h"
#include "OvQSystemEventWraptor.h"

#include "QtMessageCapture.h"
#include "RecordingFunctors.h"

#include <QPoint>
#include <QString>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace recording;

/// A widget re-emitting its input in the four signal shapes.
class InputWidget : public QWidget, public OvQSystemEventFunctorImpl
{
  Q_OBJECT

public:
  // QWidget stands first among the bases, so the QObject part is complete when the adapter
  // receives this; on destruction the adapter goes first, while the QWidget is still there.
  InputWidget() : QWidget(nullptr), OvQSystemEventFunctorImpl(this) {}

  bool isKeyAutoRepeat() override { return myIsAutoRepeat; }
  int keyPressState() override { return 0; }
  bool myIsAutoRepeat = false;

  using OvQFunctorImpl::connect;

  /// The wraptor kept first under the signal's name, or null.
  QObject *firstWraptor(const char *signalName) const
  {
    // The lookup compares the whole signal text, so a caller has to spell the signal just as the
    // map holds it.
    auto it = myWraptors->find(QString::fromLatin1(signalName));
    return it != myWraptors->end() ? it->second : nullptr;
  }

  // All four signals go out, so a functor tied to the wrong one shows up as a wrong or extra log
  // entry. The order is fixed, and tests with several connections expect their calls in it.
  void fireAll()
  {
    emit mouseEntered();
    emit focusChanged(true);
    emit mousePressed(QPoint(3, 4), 1, 2);
    emit keyPressed(QString("a"), 5, 6);
  }

signals:
  void mouseEntered();
  void focusChanged(bool);
  void mousePressed(QPoint, int, int);
  void keyPressed(const QString &, int, int);
};

namespace {

// The log is declared before the widget and so destroyed after it: functors deleted along with the
// widget can still count themselves there.
class SystemEventFunctorImplTest : public ::testing::Test
{
protected:
  // Expected texts say "self" for the sender, so the log must know the widget before the first
  // call.
  void SetUp() override { log.self = &widget; }

  CallLog log;
  InputWidget widget;
};

enum class SystemEventFunctorImplKind { Plain, Sender, Bool, Point, Text };

// Returns the base pointer on purpose: the static type no longer tells the functor's shape, so
// connectSignal has to find it out at run time.
OvFunctor *makeRecSystemEventFunctorImpl(SystemEventFunctorImplKind kind, CallLog &log)
{
  switch (kind)
  {
  case SystemEventFunctorImplKind::Plain: return new PlainRec(log, "f");
  case SystemEventFunctorImplKind::Sender: return new SenderRec(log, "f");
  case SystemEventFunctorImplKind::Bool: return new BoolRec(log, "f");
  case SystemEventFunctorImplKind::Point: return new PointRec(log, "f");
  case SystemEventFunctorImplKind::Text: return new TextRec(log, "f");
  }
  return nullptr;
}

enum class Via { ConnectSignal, Focus, Point, Text };

bool connectVia(InputWidget &widget, Via via, const char *signal, OvFunctor *functor)
{
  switch (via)
  {
  case Via::ConnectSignal: return widget.connectSignal(signal, functor);
  case Via::Focus: return widget.connectFocus(signal, functor);
  case Via::Point: return widget.connectPoint(signal, functor);
  case Via::Text: return widget.connectText(signal, functor);
  }
  return false;
}

struct RouteCase
{
  const char *label;
  SystemEventFunctorImplKind kind;
  Via via;
  const char *signal;
  // The complete log, so a single entry also states that the other three signals caused no call.
  std::vector<std::string> expected; // after fireAll()
};

} // namespace

TEST_F(SystemEventFunctorImplTest, EachSignalShapeReachesItsFunctorWithTheWidgetAndTheValues)
{
  // The signal spellings differ in blanks and in "const QString &" against "QString"; Qt
  // normalises signatures, so they name the same signals.
  const RouteCase cases[] = {
      {"point functor on a mouse signal", SystemEventFunctorImplKind::Point, Via::ConnectSignal,
       SIGNAL(mousePressed(QPoint, int, int)), {"f(self,(3,4),1,2)"}},
      {"text functor on a key signal", SystemEventFunctorImplKind::Text, Via::ConnectSignal,
       SIGNAL(keyPressed(const QString &, int, int)), {"f(self,a,5,6)"}},
      {"point functor through connectPoint", SystemEventFunctorImplKind::Point, Via::Point,
       SIGNAL(mousePressed(QPoint,int,int)), {"f(self,(3,4),1,2)"}},
      {"text functor through connectText", SystemEventFunctorImplKind::Text, Via::Text,
       SIGNAL(keyPressed(QString,int,int)), {"f(self,a,5,6)"}},
      {"bool functor through connectFocus", SystemEventFunctorImplKind::Bool, Via::Focus, SIGNAL(focusChanged(bool)),
       {"f(self,true)"}},
      // Functors of another shape than the slot get their plain call.
      {"plain functor through connectFocus", SystemEventFunctorImplKind::Plain, Via::Focus, SIGNAL(focusChanged(bool)),
       {"f()"}},
      {"sender functor through connectPoint", SystemEventFunctorImplKind::Sender, Via::Point,
       SIGNAL(mousePressed(QPoint, int, int)), {"f()"}},
      {"point functor through connectText", SystemEventFunctorImplKind::Point, Via::Text,
       SIGNAL(keyPressed(QString, int, int)), {"f()"}},
      // connectSignal without a matching shape: the sender alone.
      {"bool functor through connectSignal", SystemEventFunctorImplKind::Bool, Via::ConnectSignal,
       SIGNAL(focusChanged(bool)), {"f(self)"}},
      {"point functor on a signal without values", SystemEventFunctorImplKind::Point, Via::ConnectSignal,
       SIGNAL(mouseEntered()), {"f(self)"}},
      {"text functor on a mouse signal", SystemEventFunctorImplKind::Text, Via::ConnectSignal,
       SIGNAL(mousePressed(QPoint, int, int)), {"f(self)"}},
      {"plain functor on a mouse signal", SystemEventFunctorImplKind::Plain, Via::ConnectSignal,
       SIGNAL(mousePressed(QPoint, int, int)), {"f()"}},
  };
  for (const RouteCase &c : cases)
  {
    SCOPED_TRACE(c.label);
    log.calls.clear();
    OvFunctor *functor = makeRecSystemEventFunctorImpl(c.kind, log);
    ASSERT_TRUE(connectVia(widget, c.via, c.signal, functor));
    widget.fireAll();
    EXPECT_EQ(log.calls, c.expected);
    // Passing true leaves the functor alive and in the test's hands: isConnected can still be
    // asked about it, and the delete below is its only one.
    EXPECT_TRUE(widget.disconnectFunctor(functor, true));
    EXPECT_FALSE(widget.isConnected(c.signal, functor));
    delete functor;
  }
}

// Both true and false are emitted: the value is dropped for a plain functor, but must not decide
// whether it is called.
TEST_F(SystemEventFunctorImplTest, FocusSignalCallsAPlainFunctorOnEveryEmission)
{
  ASSERT_TRUE(widget.connectFocus(SIGNAL(focusChanged(bool)), new PlainRec(log, "f")));
  emit widget.focusChanged(true);
  emit widget.focusChanged(false);
  emit widget.focusChanged(true);
  EXPECT_EQ(log.calls, (std::vector<std::string>{"f()", "f()", "f()"}));
}

TEST_F(SystemEventFunctorImplTest, OneArgumentConnectionUsesTheEventWraptor)
{
  SenderRec *functor = new SenderRec(log, "f");
  ASSERT_TRUE(widget.connectSignal(SIGNAL(mouseEntered()), functor));
  // The cast gives null for a missing wraptor as well as for one of another class, so this one
  // check covers both.
  EXPECT_NE(qobject_cast<OvQSystemEventWraptor *>(widget.firstWraptor(SIGNAL(mouseEntered()))),
            nullptr);

  emit widget.mouseEntered();
  EXPECT_EQ(log.calls, (std::vector<std::string>{"f(self)"}));
  EXPECT_TRUE(widget.isConnected(SIGNAL(mouseEntered()), functor));
}

TEST_F(SystemEventFunctorImplTest, TheGenericAdapterOperationsServeEventConnections)
{
  ASSERT_TRUE(widget.connectPoint(SIGNAL(mousePressed(QPoint, int, int)), new PointRec(log, "p")));
  ASSERT_TRUE(widget.connectText(SIGNAL(keyPressed(QString, int, int)), new TextRec(log, "t")));
  // The adapter's own typed connections live beside the event ones.
  ASSERT_TRUE(widget.connect(SIGNAL(focusChanged(bool)), new BoolRec(log, "b"), 2));

  // Calls are logged in the order of emission, not of connection: "b" was connected last but comes
  // first, because fireAll emits focusChanged before mousePressed.
  widget.fireAll();
  EXPECT_EQ(log.calls,
            (std::vector<std::string>{"b(self,true)", "p(self,(3,4),1,2)", "t(self,a,5,6)"}));

  // Passing false deletes the functor on disconnecting, hence the single deletion; the connections
  // on the other two signals must keep working.
  EXPECT_TRUE(widget.disconnectAll(SIGNAL(mousePressed(QPoint, int, int)), false));
  EXPECT_EQ(log.deleted, 1);
  log.calls.clear();
  widget.fireAll();
  EXPECT_EQ(log.calls, (std::vector<std::string>{"b(self,true)", "t(self,a,5,6)"}));
}

// A refused connection still takes ownership: the caller passes a new functor and never deletes
// it, even when the result is false. The four refusals are a signal with too few arguments, two
// unknown signals and a null name, which gives four deletions.
TEST_F(SystemEventFunctorImplTest, ConnectionsThatCannotBeMadeDeleteTheFunctor)
{
  // Has to exist before the calls, since the null signal name reports its assertion as a Qt
  // message, which is looked for below.
  QtMessageCapture qt;
  EXPECT_FALSE(widget.connectPoint(SIGNAL(mouseEntered()), new PointRec(log, "a")));
  EXPECT_FALSE(widget.connectText(SIGNAL(noSuchKey(QString, int, int)), new TextRec(log, "b")));
  EXPECT_FALSE(widget.connectFocus(nullptr, new BoolRec(log, "c")));
  // The cast selects the overload for the base type, the one that has to work out the functor's
  // shape itself.
  EXPECT_FALSE(
      widget.connectSignal(SIGNAL(noSuchMouse(QPoint, int, int)), static_cast<OvFunctor *>(new PointRec(log, "d"))));
  EXPECT_EQ(log.deleted, 4);
  EXPECT_TRUE(qt.contains("ASSERT: \"signalName\""));

  // With a null functor there is nothing to delete; the call just reports failure.
  EXPECT_FALSE(widget.connectPoint(SIGNAL(mousePressed(QPoint, int, int)), nullptr));
  EXPECT_FALSE(widget.connectSignal(SIGNAL(mouseEntered()), static_cast<OvFunctor1<QObject *> *>(nullptr)));

  // A half-made connection left behind would show here, as a call into a deleted functor.
  widget.fireAll();
  EXPECT_TRUE(log.calls.empty());
}

// Uses no fixture, because the widget has to die inside the test body, in the inner scope, while
// the log is still there to be read.
TEST(OvQSystemEventFunctorImpl, DestroyingTheWidgetDeletesItsFunctors)
{
  CallLog log;
  {
    InputWidget widget;
    log.self = &widget;
    ASSERT_TRUE(widget.connectPoint(SIGNAL(mousePressed(QPoint, int, int)), new PointRec(log, "p")));
    ASSERT_TRUE(widget.connectText(SIGNAL(keyPressed(QString, int, int)), new TextRec(log, "t")));
    ASSERT_TRUE(widget.connectFocus(SIGNAL(focusChanged(bool)), new BoolRec(log, "b")));
  }
  EXPECT_EQ(log.deleted, 3);
}

// Covers each of the four slot shapes with a null functor; there is no result to compare, so
// getting to the end is the check.
TEST(OvQSystemEventWraptor, SlotsWithoutAFunctorDoNothing)
{
  OvQSystemEventWraptor wraptor(nullptr, nullptr);
  wraptor.invoke();
  wraptor.invoke(true);
  wraptor.invoke(QPoint(1, 1), 2, 3);
  wraptor.invoke(QString("x"), 2, 3);
  SUCCEED();
}

#include "OvQSystemEventFunctorImplTest.moc"
