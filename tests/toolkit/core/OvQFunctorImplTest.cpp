/*
 * Exercises an adapter that hangs functor objects on Qt signals by way of wraptor objects, whose
 * slots call the functor they hold. FunctorEmitter supplies the signals, the recording functors
 * write each call into a CallLog as text and count their own deletions there, and the tests
 * compare both after firing. Ownership runs through all of it: a connected functor is deleted
 * together with its entry unless it was detached or kept, and a failed connection deletes it as
 * well. Assertions inside the adapter turn up as captured Qt messages while the test goes on
 * running.
 */
#include "OvQFunctorImpl.h"
#include "OvQWraptor.h"

#include "QtMessageCapture.h"
#include "RecordingFunctors.h"

#include <QObject>
#include <QString>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace recording;


} // namespace

/// An object with signals of each kind the adapter serves, carrying the
/// adapter as a second base the way the client's widgets do.
class FunctorEmitter : public QObject, public OvQFunctorImpl
{
  Q_OBJECT

public:
  // QObject comes first in the base list, so it is fully built by the time the adapter receives
  // this as the object it serves.
  FunctorEmitter() : QObject(nullptr), OvQFunctorImpl(this) {}

  // QObject has a connect() of its own; the adapter's is the one meant here.
  using OvQFunctorImpl::connect;

  void firePlain() { emit plain(); }
  void fireToggled(bool value) { emit toggled(value); }
  void fireValue(int value) { emit valueChanged(value); }
  void fireText(const QString &text) { emit textChanged(text); }
  // The order and the values are fixed, because the expected lists are written against them: true
  // for the bool, 7 for the int and "hi" for the text.
  void fireAll()
  {
    firePlain();
    fireToggled(true);
    fireValue(7);
    fireText("hi");
  }

signals:
  void plain();
  void toggled(bool);
  void valueChanged(int);
  void textChanged(const QString &);
};

namespace {

// The log is declared before the emitter and therefore outlives it. Functors still connected at
// the end of a test are deleted along with the emitter and count themselves in the log, so
// swapping the two members would have them write to a destroyed object.
class FunctorImplTest : public ::testing::Test
{
protected:
  // Gives the recorders the object that appears as "self" in the recorded text.
  void SetUp() override { log.self = &emitter; }

  CallLog log;
  FunctorEmitter emitter;
};

} // namespace

// --- Which call each functor gets ------------------------------------------

namespace {
enum class Kind { Plain, Sender, Bool, Int, String };

// One row of the dispatch table: which functor is connected to which signal with which type bits,
// and the calls that must be on record once all four signals have fired.
struct DispatchCase
{
  const char *label;
  Kind kind;
  const char *signal;
  unsigned types;
  std::vector<std::string> expected; // after fireAll()
};

// Hands over a new functor that the caller owns until a connect call takes it. Every kind records
// under the name "f", so the expected text differs only in its arguments. The null at the end is
// reached only by a value outside the enum.
OvFunctor *makeRec(Kind kind, CallLog &log)
{
  switch (kind)
  {
  case Kind::Plain: return new PlainRec(log, "f");
  case Kind::Sender: return new SenderRec(log, "f");
  case Kind::Bool: return new BoolRec(log, "f");
  case Kind::Int: return new IntRec(log, "f");
  case Kind::String: return new StringRec(log, "f");
  }
  return nullptr;
}
} // namespace

// Each row connects a single functor but fires every signal, so a list with one call also proves
// that nothing was attached to the other signals. Which arguments arrive depends on three things
// together: the functor's type, the bits in types and what the signal carries.
TEST_F(FunctorImplTest, ConnectPassesTheSenderAndTheSignalsValueWhereTheFunctorTakesThem)
{
  // SIGNAL(textChanged(QString)) matches a signal declared with const QString & because Qt
  // normalises signatures. The row with the literal string spells the reference out instead, led
  // by the "2" that SIGNAL() itself puts in front.
  const DispatchCase cases[] = {
      {"plain functor", Kind::Plain, SIGNAL(plain()), 0, {"f()"}},
      {"sender functor", Kind::Sender, SIGNAL(plain()), 7, {"f(self)"}},
      {"bool", Kind::Bool, SIGNAL(toggled(bool)), OvQFunctorImpl::BOOL_ARG, {"f(self,true)"}},
      {"int", Kind::Int, SIGNAL(valueChanged(int)), OvQFunctorImpl::INT_ARG, {"f(self,7)"}},
      {"string", Kind::String, SIGNAL(textChanged(QString)), OvQFunctorImpl::STRING_ARG,
       {"f(self,hi)"}},
      {"string, all bits", Kind::String, "2textChanged(const QString &)", 7, {"f(self,hi)"}},
      // Without the matching bit the functor is taken for its sender only.
      {"bool, types 0", Kind::Bool, SIGNAL(toggled(bool)), 0, {"f(self)"}},
      {"bool, other bits", Kind::Bool, SIGNAL(toggled(bool)),
       OvQFunctorImpl::INT_ARG | OvQFunctorImpl::STRING_ARG, {"f(self)"}},
      // A signal that cannot carry the value falls back to the sender-only
      // wraptor with the functor intact.
      {"bool on a plain signal", Kind::Bool, SIGNAL(plain()), 7, {"f(self)"}},
      {"int on a bool signal", Kind::Int, SIGNAL(toggled(bool)), 7, {"f(self)"}},
      {"string on an int signal", Kind::String, SIGNAL(valueChanged(int)), 7, {"f(self)"}},
  };
  for (const DispatchCase &c : cases)
  {
    SCOPED_TRACE(c.label);
    log.calls.clear();
    OvFunctor *functor = makeRec(c.kind, log);
    // This has to be an ASSERT: a connection that fails has already deleted the functor, and the
    // lines after it go on using the pointer.
    ASSERT_TRUE(emitter.connect(c.signal, functor, c.types));
    EXPECT_TRUE(emitter.isConnected(c.signal, functor));
    emitter.fireAll();
    EXPECT_EQ(log.calls, c.expected);
    // The true at the end deletes the functor, which leaves the emitter empty for the next row.
    EXPECT_TRUE(emitter.disconnectSignal(c.signal, functor, true));
  }
}

// connectSignal may be used on a signal that has a value; the value is then dropped and the
// functor gets its sender or nothing, according to its type.
TEST_F(FunctorImplTest, TypedConnectionsCallWithTheValueAndConnectSignalWithoutIt)
{
  ASSERT_TRUE(emitter.connectBool(SIGNAL(toggled(bool)), new BoolRec(log, "b")));
  ASSERT_TRUE(emitter.connectInt(SIGNAL(valueChanged(int)), new IntRec(log, "i")));
  ASSERT_TRUE(emitter.connectString(SIGNAL(textChanged(QString)), new StringRec(log, "s")));
  ASSERT_TRUE(emitter.connectSignal(SIGNAL(toggled(bool)), new PlainRec(log, "p")));
  ASSERT_TRUE(emitter.connectSignal(SIGNAL(valueChanged(int)), new SenderRec(log, "w")));

  emitter.fireToggled(false);
  emitter.fireValue(-3);
  emitter.fireText(QString::fromUtf8("\xc3\xa4 b"));

  // Within one signal the calls follow the order of connection, so toggled gives b before p and
  // valueChanged gives i before w. The text passes from UTF-8 to QString and back, and the two
  // bytes of its first character must come out unchanged.
  EXPECT_EQ(log.calls, (std::vector<std::string>{"b(self,false)", "p()", "i(self,-3)", "w(self)",
                                                 "s(self,\xc3\xa4 b)"}));
}

// A typed wraptor has a slot with a value and one without. The slot with a value passes it on only
// to a functor of the matching type and calls any other with no arguments, so the SenderRec gives
// "a()" for invoke(true) but "a(self)" for the plain invoke().
TEST(OvQWraptor, SlotsCallTheMatchingFunctorWithValueAndAnyOtherWithoutArguments)
{
  CallLog log;
  QObject object;
  log.self = &object;

  // A wraptor without a functor accepts the call and does nothing; this one adds neither a call
  // nor a deletion to the log.
  OvQWraptor empty(&object, nullptr);
  empty.invoke();

  {
    OvQBoolWraptor wraptor(&object, new SenderRec(log, "a"));
    wraptor.invoke(true);
    wraptor.invoke();
  }
  {
    OvQIntWraptor wraptor(&object, new BoolRec(log, "b"));
    wraptor.invoke(4);
  }
  {
    OvQStringWraptor wraptor(&object, new StringRec(log, "c"));
    wraptor.invoke(QString("x"));
  }
  {
    OvQStringWraptor wraptor(&object, nullptr);
    wraptor.invoke(QString("ignored"));
  }
  EXPECT_EQ(log.calls, (std::vector<std::string>{"a()", "a(self)", "b()", "c(self,x)"}));
  // Each wraptor deletes its functor as its block ends. Of the five wraptors two hold none, which
  // leaves three deletions.
  EXPECT_EQ(log.deleted, 3);
}

TEST(OvQWraptor, DetachedFunctorOutlivesItsWraptor)
{
  CallLog log;
  PlainRec *functor = new PlainRec(log, "f");
  {
    OvQWraptor wraptor(nullptr, functor);
    // Detaching hands the functor back to the caller and empties the wraptor, so the invoke()
    // below finds nothing to call and the wraptor's destructor nothing to delete.
    EXPECT_EQ(wraptor.detachFunctor(), functor);
    EXPECT_EQ(wraptor.getFunctor(), nullptr);
    wraptor.invoke();
  }
  EXPECT_EQ(log.deleted, 0);
  EXPECT_TRUE(log.calls.empty());
  // After the detachment the test is the owner and has to free the functor itself.
  delete functor;
}

// --- Several functors on one signal, and taking them off again --------------

TEST_F(FunctorImplTest, FunctorsOfOneSignalRunInOrderAndComeOffOneAtATime)
{
  PlainRec *first = new PlainRec(log, "first");
  PlainRec *second = new PlainRec(log, "second");
  PlainRec *third = new PlainRec(log, "third");
  ASSERT_TRUE(emitter.connectSignal(SIGNAL(plain()), first));
  ASSERT_TRUE(emitter.connectSignal(SIGNAL(plain()), second));
  ASSERT_TRUE(emitter.connectSignal(SIGNAL(plain()), third));

  emitter.firePlain();
  EXPECT_EQ(log.calls, (std::vector<std::string>{"first()", "second()", "third()"}));

  // Removing the middle entry shows that the functor, not the position, selects what goes. The
  // other two stay connected and keep their order, so the next firing records "first()" and then
  // "third()".
  EXPECT_TRUE(emitter.disconnectSignal(SIGNAL(plain()), second, true));
  EXPECT_EQ(log.deleted, 1);
  EXPECT_FALSE(emitter.isConnected(SIGNAL(plain()), second));
  EXPECT_TRUE(emitter.isConnected(SIGNAL(plain()), first));
  EXPECT_TRUE(emitter.isConnected(SIGNAL(plain()), third));

  log.calls.clear();
  emitter.firePlain();
  EXPECT_EQ(log.calls, (std::vector<std::string>{"first()", "third()"}));
}

TEST_F(FunctorImplTest, DisconnectingOneFunctorOfManyEntriesTakesOnlyTheFirstEntry)
{
  // A functor handed over twice is not allowed in normal use; two wraptors of
  // one functor still show that a named disconnection stops after one entry.
  PlainRec *functor = new PlainRec(log, "f");
  // The wraptors are built by hand and passed to addWraptor, since connectSignal would make a
  // wraptor of its own for each functor.
  QObject *wraptorA = new OvQWraptor(&emitter, functor);
  QObject *wraptorB = new OvQWraptor(&emitter, functor);
  ASSERT_TRUE(emitter.addWraptor(SIGNAL(plain()), functor, wraptorA, SLOT(invoke())));
  ASSERT_TRUE(emitter.addWraptor(SIGNAL(plain()), functor, wraptorB, SLOT(invoke())));

  // The false keeps the functor alive. It has to here, because the other wraptor still points to
  // the same object and would call it after its deletion.
  EXPECT_TRUE(emitter.disconnectSignal(SIGNAL(plain()), functor, false));
  emitter.firePlain();
  // Two entries would have recorded "f()" twice; the single call shows that one of them went and
  // one stayed.
  EXPECT_EQ(log.calls, (std::vector<std::string>{"f()"}));
  EXPECT_TRUE(emitter.isConnected(SIGNAL(plain()), functor));

  EXPECT_TRUE(emitter.disconnectSignal(SIGNAL(plain()), functor, false));
  EXPECT_FALSE(emitter.isConnected(SIGNAL(plain()), functor));
  EXPECT_EQ(log.deleted, 0);
  delete functor;
}

// Disconnecting with false gives ownership back to the test, and connecting the functor again,
// even to a different signal, passes it to the adapter once more. Only the last disconnection,
// with true, brings the deletion count to 1.
TEST_F(FunctorImplTest, KeptFunctorSurvivesAndCanBeConnectedAgain)
{
  SenderRec *functor = new SenderRec(log, "f");
  ASSERT_TRUE(emitter.connectSignal(SIGNAL(toggled(bool)), functor));
  EXPECT_TRUE(emitter.disconnectSignal(SIGNAL(toggled(bool)), functor, false));
  EXPECT_EQ(log.deleted, 0);

  emitter.fireToggled(true);
  EXPECT_TRUE(log.calls.empty());

  ASSERT_TRUE(emitter.connectSignal(SIGNAL(plain()), functor));
  emitter.firePlain();
  EXPECT_EQ(log.calls, (std::vector<std::string>{"f(self)"}));

  EXPECT_TRUE(emitter.disconnectSignal(SIGNAL(plain()), functor, true));
  EXPECT_EQ(log.deleted, 1);
  // Nothing is connected to the signal any more, and the false result says so; the functor named
  // here was deleted by the call two lines up.
  EXPECT_FALSE(emitter.disconnectSignal(SIGNAL(plain()), functor, true));
}

// A null functor acts as a wildcard for the named signal. Functors a and b go and are deleted,
// while c on toggled stays, is called by fireAll() and is deleted later with the emitter.
TEST_F(FunctorImplTest, DisconnectingWithoutAFunctorTakesEveryEntryOfTheSignal)
{
  ASSERT_TRUE(emitter.connectSignal(SIGNAL(plain()), new PlainRec(log, "a")));
  ASSERT_TRUE(emitter.connectSignal(SIGNAL(plain()), new PlainRec(log, "b")));
  ASSERT_TRUE(emitter.connectSignal(SIGNAL(toggled(bool)), new PlainRec(log, "c")));

  EXPECT_TRUE(emitter.disconnectSignal(SIGNAL(plain()), nullptr, true));
  EXPECT_EQ(log.deleted, 2);
  EXPECT_FALSE(emitter.disconnectSignal(SIGNAL(plain()), nullptr, true));

  emitter.fireAll();
  EXPECT_EQ(log.calls, (std::vector<std::string>{"c()"}));
}

namespace {
// One row for disconnectAll. Two functors sit on plain and one, "t", on toggled, so removing only
// plain leaves "t()" to be called, with two deletions or none depending on keep.
struct DisconnectAllCase
{
  const char *label;
  const char *signal; // null: every signal
  // The sense is the reverse of disconnectSignal's last argument: here true spares the functors,
  // there true deletes them.
  bool keep;
  std::vector<std::string> stillCalled;
  int deleted;
};
} // namespace

TEST_F(FunctorImplTest, DisconnectAllRemovesTheSignalOrEverythingAndKeepsFunctorsOnRequest)
{
  const DisconnectAllCase cases[] = {
      {"one signal, delete", SIGNAL(plain()), false, {"t()"}, 2},
      {"one signal, keep", SIGNAL(plain()), true, {"t()"}, 0},
      {"every signal, delete", nullptr, false, {}, 3},
      {"every signal, keep", nullptr, true, {}, 0},
  };
  for (const DisconnectAllCase &c : cases)
  {
    SCOPED_TRACE(c.label);
    // A log of its own starts each row's counts at zero. The functors refer to it, so they all
    // have to be gone before the loop body ends.
    CallLog local;
    local.self = &emitter;
    PlainRec *functors[] = {new PlainRec(local, "p1"), new PlainRec(local, "p2"),
                            new PlainRec(local, "t")};
    ASSERT_TRUE(emitter.connectSignal(SIGNAL(plain()), functors[0]));
    ASSERT_TRUE(emitter.connectSignal(SIGNAL(plain()), functors[1]));
    ASSERT_TRUE(emitter.connectSignal(SIGNAL(toggled(bool)), functors[2]));

    EXPECT_TRUE(emitter.disconnectAll(c.signal, c.keep));
    EXPECT_EQ(local.deleted, c.deleted);
    emitter.fireAll();
    EXPECT_EQ(local.calls, c.stillCalled);

    // Leave the emitter empty for the next case and free what is left.
    emitter.disconnectAll(nullptr, true);
    // Kept functors all belong to the test now. In the row that deletes one signal, p1 and p2 are
    // already gone and "t" was detached by the call just above, so only functors[2] is left to
    // free. Deleting every signal leaves nothing.
    if (c.keep)
      for (PlainRec *functor : functors)
        delete functor;
    else if (c.signal != nullptr)
      delete functors[2];
  }
  // With no connection left to remove, the result is false.
  EXPECT_FALSE(emitter.disconnectAll(nullptr, false));
}

TEST_F(FunctorImplTest, DisconnectFunctorFindsItOnEverySignal)
{
  SenderRec *shared = new SenderRec(log, "shared");
  SenderRec *other = new SenderRec(log, "other");
  // One functor object behind two wraptors, each on a different signal.
  ASSERT_TRUE(emitter.addWraptor(SIGNAL(plain()), shared, new OvQWraptor(&emitter, shared),
                                 SLOT(invoke())));
  ASSERT_TRUE(emitter.addWraptor(SIGNAL(toggled(bool)), shared,
                                 new OvQWraptor(&emitter, shared), SLOT(invoke())));
  ASSERT_TRUE(emitter.connectSignal(SIGNAL(toggled(bool)), other));

  // As in disconnectAll, true keeps the functor. Both entries of shared go in this one call, and
  // other stays on the toggled signal because the search is by functor.
  EXPECT_TRUE(emitter.disconnectFunctor(shared, true));
  EXPECT_EQ(log.deleted, 0);
  EXPECT_FALSE(emitter.isConnected(SIGNAL(plain()), shared));
  EXPECT_FALSE(emitter.isConnected(SIGNAL(toggled(bool)), shared));
  EXPECT_FALSE(emitter.disconnectFunctor(shared, true));

  emitter.fireAll();
  EXPECT_EQ(log.calls, (std::vector<std::string>{"other(self)"}));
  delete shared;

  // Without a functor every connection goes, functors and all.
  EXPECT_TRUE(emitter.disconnectFunctor(nullptr, true));
  // The first deletion is the test's own delete of shared. The second is other, which the call
  // with a null functor deleted although true was passed.
  EXPECT_EQ(log.deleted, 2);
}

// The emitter's block ends before the log is read. Functors a, b and c go with it, whereas kept
// was disconnected with false beforehand and must not be counted until the test deletes it.
TEST(OvQFunctorImpl, DestroyingTheAdapterDeletesEveryFunctorNotDetached)
{
  CallLog log;
  SenderRec *kept = new SenderRec(log, "kept");
  {
    FunctorEmitter emitter;
    ASSERT_TRUE(emitter.connectSignal(SIGNAL(plain()), new PlainRec(log, "a")));
    ASSERT_TRUE(emitter.connect(SIGNAL(toggled(bool)), new BoolRec(log, "b"), 2));
    ASSERT_TRUE(emitter.connectString(SIGNAL(textChanged(QString)), new StringRec(log, "c")));
    ASSERT_TRUE(emitter.connectSignal(SIGNAL(plain()), kept));
    ASSERT_TRUE(emitter.disconnectSignal(SIGNAL(plain()), kept, false));
  }
  EXPECT_EQ(log.deleted, 3);
  delete kept;
  EXPECT_EQ(log.deleted, 4);
}

// --- Failures ------------------------------------------------------------------

TEST_F(FunctorImplTest, FailedConnectionsReturnFalseAndTakeTheFunctorWithThem)
{
  // Holds the attempt as a callable because the rows go through different connect methods; warning
  // is a piece of text that must occur in the Qt messages of that attempt.
  struct Failure
  {
    const char *label;
    std::function<bool(FunctorEmitter &, CallLog &)> attempt;
    const char *warning;
  };
  // connectBool on a signal without a value fails, unlike connect, which falls back to a
  // sender-only connection. That fallback cannot help when the signal itself does not exist, so
  // the third row fails too.
  const Failure failures[] = {
      {"no such signal",
       [](FunctorEmitter &e, CallLog &l) {
         return e.connectSignal(SIGNAL(noSuchSignal()), new PlainRec(l, "f"));
       },
       "noSuchSignal"},
      {"bool slot on a plain signal",
       [](FunctorEmitter &e, CallLog &l) {
         return e.connectBool(SIGNAL(plain()), new BoolRec(l, "f"));
       },
       "QObject::connect"},
      {"typed connect on no such signal",
       [](FunctorEmitter &e, CallLog &l) {
         return e.connect(SIGNAL(missing(bool)), new BoolRec(l, "f"), 7);
       },
       "missing"},
      {"null signal name",
       [](FunctorEmitter &e, CallLog &l) { return e.connectInt(nullptr, new IntRec(l, "f")); },
       "ASSERT: \"signalName\""},
  };
  int expectedDeleted = 0;
  for (const Failure &f : failures)
  {
    SCOPED_TRACE(f.label);
    // Made anew for each row, so a message from an earlier failure cannot satisfy a later check.
    QtMessageCapture qt;
    EXPECT_FALSE(f.attempt(emitter, log));
    // Exactly one more deletion per row: the functor is neither leaked nor deleted twice.
    EXPECT_EQ(log.deleted, ++expectedDeleted);
    EXPECT_TRUE(qt.contains(f.warning)) << qt.messages().join("\n").toStdString();
  }
  emitter.fireAll();
  EXPECT_TRUE(log.calls.empty());
  EXPECT_FALSE(emitter.disconnectAll(nullptr, false));
}

// The connect calls turn down a null functor without a message, whereas isConnected, addWraptor
// and a disconnection without a signal name log the missing argument and then return false.
TEST_F(FunctorImplTest, NullArgumentsAreReportedAndRefused)
{
  QtMessageCapture qt;
  EXPECT_FALSE(emitter.connectSignal(SIGNAL(plain()), static_cast<OvFunctor *>(nullptr)));
  EXPECT_FALSE(emitter.connect(SIGNAL(plain()), nullptr, 7));
  EXPECT_FALSE(emitter.connectBool(SIGNAL(toggled(bool)), nullptr));
  EXPECT_TRUE(qt.messages().isEmpty()) << qt.messages().join("\n").toStdString();

  EXPECT_FALSE(emitter.isConnected(SIGNAL(plain()), nullptr));
  EXPECT_TRUE(qt.contains("ASSERT: \"functor\""));

  qt.clear();
  EXPECT_FALSE(emitter.disconnectSignal(nullptr, nullptr, true));
  EXPECT_TRUE(qt.contains("ASSERT: \"signalName\""));

  // addWraptor names every missing argument; the wraptor it was given goes.
  qt.clear();
  CallLog other;
  PlainRec *functor = new PlainRec(other, "f");
  EXPECT_FALSE(emitter.addWraptor(nullptr, nullptr, new OvQWraptor(&emitter, functor), nullptr));
  EXPECT_TRUE(qt.contains("ASSERT: \"signalName\""));
  EXPECT_TRUE(qt.contains("ASSERT: \"functor\""));
  EXPECT_TRUE(qt.contains("ASSERT: \"slotName\""));
  EXPECT_FALSE(qt.contains("ASSERT: \"wraptor\""));
  // The refused wraptor is deleted and takes its functor with it, although the functor argument of
  // the call was null.
  EXPECT_EQ(other.deleted, 1);

  qt.clear();
  PlainRec *unused = new PlainRec(other, "g");
  // Without a wraptor there is nothing that owns the functor, so it is left alone: the count stays
  // at 1 and the test deletes it.
  EXPECT_FALSE(emitter.addWraptor(SIGNAL(plain()), unused, nullptr, SLOT(invoke())));
  EXPECT_TRUE(qt.contains("ASSERT: \"wraptor\""));
  EXPECT_EQ(other.deleted, 1);
  delete unused;
}

// The constructor reports the null object but still completes, and getObject() hands the null
// back.
TEST(OvQFunctorImpl, NullObjectIsReported)
{
  QtMessageCapture qt;
  CallLog log;
  OvQFunctorImpl impl(nullptr);
  EXPECT_TRUE(qt.contains("ASSERT: \"obj\""));
  EXPECT_EQ(impl.getObject(), nullptr);
}

#include "OvQFunctorImplTest.moc"
