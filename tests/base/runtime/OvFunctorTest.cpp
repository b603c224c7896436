/*
 * Exercises the OvFunctor classes, which bind a target object and member function, or a free
 * function, to stored default arguments. A test builds a functor on a Recorder, calls it with some
 * or none of its arguments, and compares the text the target logged, or the value it returned,
 * with what should have arrived. Free functions have no object to log into, so they share one
 * global list that has to be cleared before use. Several tests call through base class pointers,
 * because code that holds a functor may know just a shorter argument list or a result type.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "OvFunctor.h"

namespace
{

// Records every call as text, so a test can compare the exact argument lists.
class Recorder
{
public:
  virtual ~Recorder() {}

  void f0() { calls.push_back("f0()"); }
  void f1(int a) { calls.push_back("f1(" + std::to_string(a) + ")"); }
  // The bool is spelled out because std::to_string would promote it to int and log 1 or 0.
  void f2(int a, bool b) { calls.push_back("f2(" + std::to_string(a) + "," + (b ? "true" : "false") + ")"); }
  void f3(int a, char b, const char *c)
  {
    // std::string(1, b) logs the character itself, where std::to_string(b) would log its numeric
    // code. A null c becomes the word "null", since appending a null char pointer to a std::string
    // is undefined.
    calls.push_back("f3(" + std::to_string(a) + "," + std::string(1, b) + "," + (c ? c : "null") + ")");
  }
  void f4(int a, int b, int c, int d)
  {
    calls.push_back("f4(" + std::to_string(a) + "," + std::to_string(b) + "," + std::to_string(c) + "," +
                    std::to_string(d) + ")");
  }
  void str(const std::string &s) { calls.push_back("str(" + s + ")"); }
  void c0() const { ++constCalls; }
  // Adds the arguments instead of counting the call, so the total shows which values arrived: (1,
  // 20) adds 21.
  void c2(int a, int b) const { constCalls += a + b; }

  bool r1(int a)
  {
    calls.push_back("r1(" + std::to_string(a) + ")");
    return a > 0;
  }
  int r3(int a, int b, int c)
  {
    calls.push_back("r3(" + std::to_string(a) + "," + std::to_string(b) + "," + std::to_string(c) + ")");
    // Gives each argument its own decimal place, so 7, 8, 9 returns 789 and a swapped or missing
    // argument shows in the result. This holds while the arguments are single digits.
    return a * 100 + b * 10 + c;
  }
  int r4(int a, int b, int c, int d) { return a * 1000 + b * 100 + c * 10 + d; }
  // Returns the object's own address, which lets a test check that the functor ran on the intended
  // target.
  void *ptr() { return this; }

  virtual void who() { calls.push_back("Recorder::who"); }

  std::vector<std::string> calls;
  // Mutable because c0() and c2() are const and still have to leave a trace.
  mutable int constCalls = 0;
};

// Overrides who() alone and logs into the inherited list, so the text tells which class's version
// ran.
class Derived : public Recorder
{
public:
  void who() override { calls.push_back("Derived::who"); }
};

// Shared by the free functions below and not reset between tests, so a test that reads it must
// clear it first.
std::vector<std::string> globalCalls;

void g0() { globalCalls.push_back("g0()"); }
void g1(const char *s) { globalCalls.push_back(std::string("g1(") + (s ? s : "null") + ")"); }
// The double is cut to an int to keep the decimals of std::to_string out of the log: 7.0 is logged
// as 7.
void g2(int a, double b) { globalCalls.push_back("g2(" + std::to_string(a) + "," + std::to_string(static_cast<int>(b)) + ")"); }
void g3(int a, int b, int c)
{
  globalCalls.push_back("g3(" + std::to_string(a) + "," + std::to_string(b) + "," + std::to_string(c) + ")");
}
void g4(int a, int b, int c, bool d)
{
  globalCalls.push_back("g4(" + std::to_string(a) + "," + std::to_string(b) + "," + std::to_string(c) + "," +
                        (d ? "true" : "false") + ")");
}
int gr0() { return 42; }
// Subtraction depends on the order of the arguments: (10, 3) gives 7, and swapped arguments would
// give -7.
int gr2(int a, int b) { return a - b; }

// A short name for expected lists. In EXPECT_EQ such a list needs parentheses around it, because
// the preprocessor would take the commas inside the braces as separators of macro arguments.
typedef std::vector<std::string> Calls;

} // namespace

TEST(OvFunctorTest, NameIsEmptyUntilSetAndSetNameCopiesTheText)
{
  Recorder rec;
  OvFunctorC<Recorder> f(&rec, &Recorder::f0);
  ASSERT_NE(f.getName(), nullptr);
  EXPECT_STREQ(f.getName(), "");

  {
    char temp[32];
    std::strcpy(temp, "first name");
    f.setName(temp);
    // The buffer is overwritten and then leaves scope, so a functor that had kept the pointer
    // could not still return "first name".
    std::strcpy(temp, "overwritten");
  }
  EXPECT_STREQ(f.getName(), "first name");

  // Through the root interface, as a holder sees it.
  OvFunctor *base = &f;
  // The temporary string dies at the end of this statement, so the getName() below depends on the
  // text having been copied.
  base->setName(std::string("second").c_str());
  EXPECT_STREQ(base->getName(), "second");

  OvGlobalFunctor g(&g0);
  EXPECT_STREQ(g.getName(), "");
}

TEST(OvFunctorTest, ShortInvocationsFillInStoredDefaults)
{
  Recorder rec;
  OvFunctor2C<Recorder, int, bool> f(&rec, &Recorder::f2, 7, true);

  f.invoke();
  f.invoke(3);
  f.invoke(3, false);
  // Replaces just the stored second default: the next invoke(3) logs (3,false), where the same
  // call gave (3,true) before.
  f.setP2(false);
  f.invoke(3);
  f.setP1(9);
  f.invoke();

  EXPECT_EQ(rec.calls, (Calls{"f2(7,true)", "f2(3,true)", "f2(3,false)", "f2(3,false)", "f2(9,false)"}));
}

TEST(OvFunctorTest, HolderOfFewerArgumentsCallsTheLongerFunctor)
{
  Recorder rec;
  OvFunctor4C<Recorder, int, int, int, int> f(rec, &Recorder::f4, 1, 2, 3, 4);

  // These conversions compile because the four-argument functor derives from each shorter
  // interface. Each pointer supplies the leading arguments and the stored defaults fill the rest,
  // so invoke(10, 20) arrives as (10,20,3,4).
  OvFunctor *h0 = &f;
  OvFunctor1<int> *h1 = &f;
  OvFunctor2<int, int> *h2 = &f;
  OvFunctor3<int, int, int> *h3 = &f;
  OvFunctor4<int, int, int, int> *h4 = &f;

  h0->invoke();
  h1->invoke(10);
  h2->invoke(10, 20);
  h3->invoke(10, 20, 30);
  h4->invoke(10, 20, 30, 40);
  // The shorter forms stay reachable through the longer interfaces.
  h4->invoke(5);
  // Logs (1,2,3,4): the values passed in the earlier calls have not replaced the stored defaults.
  h3->invoke();

  EXPECT_EQ(rec.calls, (Calls{"f4(1,2,3,4)", "f4(10,2,3,4)", "f4(10,20,3,4)", "f4(10,20,30,4)",
                              "f4(10,20,30,40)", "f4(5,2,3,4)", "f4(1,2,3,4)"}));
}

TEST(OvFunctorTest, OmittedDefaultsAreZeroValues)
{
  Recorder rec;
  // A default left out of the constructor is the zero value of its type: 0 for int, false for bool
  // and null for a pointer.
  OvFunctor1C<Recorder, int> f1(&rec, &Recorder::f1);
  OvFunctor2C<Recorder, int, bool> f2(&rec, &Recorder::f2, 5);
  OvFunctor3C<Recorder, int, char, const char *> f3(&rec, &Recorder::f3, 1, 'x');
  f1.invoke();
  f2.invoke();
  f3.invoke();
  f3.invoke(2, 'y', "z");
  f3.setP3("w");
  // Logs (4,x,w). The 'y' given two lines earlier served that call alone, while setP3() changed
  // the default for good.
  f3.invoke(4);
  EXPECT_EQ(rec.calls, (Calls{"f1(0)", "f2(5,false)", "f3(1,x,null)", "f3(2,y,z)", "f3(4,x,w)"}));
}

TEST(OvFunctorTest, ReferenceParameterDefaultOutlivesTheTemporary)
{
  Recorder rec;
  // The parameter is a const reference and the temporary is gone after this declaration. The
  // functor therefore has to hold a string of its own, or the invoke() below would read a dead
  // object. The same goes for the temporary given to setP1().
  OvFunctor1C<Recorder, const std::string &> f(&rec, &Recorder::str, std::string("kept"));
  f.invoke();
  f.setP1(std::string("changed"));
  f.invoke();
  f.invoke(std::string("given"));
  EXPECT_EQ(rec.calls, (Calls{"str(kept)", "str(changed)", "str(given)"}));
}

TEST(OvFunctorTest, ReturningFunctorInvokeDropsResultAndInvokeRReturnsIt)
{
  Recorder rec;
  OvRetFunctor1C<bool, Recorder, int> f(&rec, &Recorder::r1, 5);

  f.invoke();
  EXPECT_EQ(rec.calls, (Calls{"r1(5)"}));

  // Runs r1 again with the default 5, and 5 > 0 gives true; the log therefore shows r1(5) twice.
  EXPECT_TRUE(f.invokeR());
  EXPECT_FALSE(f.invokeR(-1));
  f.setP1(0);
  OvRetFunctor<bool> *holder = &f;
  // Even the interface without arguments uses the changed default: r1(0) returns false.
  EXPECT_FALSE(holder->invokeR());
  EXPECT_EQ(rec.calls, (Calls{"r1(5)", "r1(5)", "r1(-1)", "r1(0)"}));
}

TEST(OvFunctorTest, ReturningFunctorsOfMoreArguments)
{
  Recorder rec;
  OvRetFunctor3C<int, Recorder, int, int, int> f3(&rec, &Recorder::r3, 1, 2, 3);
  OvRetFunctor2<int, int, int> *h2 = &f3;
  EXPECT_EQ(f3.invokeR(), 123);
  // 7 replaces the first default, and 2 and 3 stay, giving 723.
  EXPECT_EQ(h2->invokeR(7), 723);
  EXPECT_EQ(h2->invokeR(7, 8), 783);
  EXPECT_EQ(f3.invokeR(7, 8, 9), 789);
  f3.setP2(0);
  f3.setP3(0);
  EXPECT_EQ(f3.invokeR(5), 500);

  OvRetFunctor4C<int, Recorder, int, int, int, int> f4(&rec, &Recorder::r4, 1, 1, 1, 1);
  // 2 and 3 are given and the last two defaults are 1, hence 2311.
  EXPECT_EQ(f4.invokeR(2, 3), 2311);
  EXPECT_EQ(f4.invokeR(2, 3, 4, 5), 2345);

  OvRetFunctorC<void *, Recorder> p(rec, &Recorder::ptr);
  EXPECT_EQ(p.invokeR(), static_cast<void *>(&rec));
}

TEST(OvFunctorTest, VirtualMemberDispatchesOnTheTargetsDynamicClass)
{
  Derived derived;
  Recorder plain;
  // A pointer to a virtual member function is resolved at the call, so the same functor runs
  // Derived::who once its target is a Derived.
  OvFunctorC<Recorder> f(&plain, &Recorder::who);
  f.invoke();
  f.setThis(static_cast<Recorder *>(&derived));
  f.invoke();
  EXPECT_EQ(plain.calls, (Calls{"Recorder::who"}));
  EXPECT_EQ(derived.calls, (Calls{"Derived::who"}));
}

TEST(OvFunctorTest, LaterSetThisWinsWhicheverFormIsUsed)
{
  Recorder a, b, c;
  OvFunctor1C<Recorder, int> f(&a, &Recorder::f1, 1);
  f.setThis(&b);
  f.setThis(c);
  f.invoke();
  EXPECT_TRUE(a.calls.empty());
  EXPECT_TRUE(b.calls.empty());
  EXPECT_EQ(c.calls, (Calls{"f1(1)"}));

  // The same check in the other order, reference first and pointer second, so neither form of
  // setThis() takes precedence over the other.
  f.setThis(c);
  f.setThis(&a);
  f.invoke(2);
  EXPECT_EQ(a.calls, (Calls{"f1(2)"}));
  EXPECT_EQ(c.calls.size(), 1u);

  // A functor made empty gets its target later.
  OvFunctorC<Recorder> late;
  late = OvFunctorC<Recorder>(&b, &Recorder::f0);
  late.invoke();
  // One entry is enough to prove the assignment, since b was replaced as a target above before
  // anything was invoked on it.
  EXPECT_EQ(b.calls, (Calls{"f0()"}));
}

TEST(OvFunctorTest, ConstMemberFunctors)
{
  Recorder rec;
  OvConstFunctorC<Recorder> f(&rec, &Recorder::c0);
  f.invoke();
  f.invoke();
  EXPECT_EQ(rec.constCalls, 2);

  OvConstFunctor2C<Recorder, int, int> g(rec, &Recorder::c2, 10, 20);
  g.invoke();        // + 30
  g.invoke(1);       // + 21
  g.invoke(1, 1);    // + 2
  // The earlier 2 plus 30, 21 and 2.
  EXPECT_EQ(rec.constCalls, 55);
}

TEST(OvFunctorTest, CopyCarriesNameTargetFunctionAndDefaults)
{
  Recorder a, b;
  OvFunctor2C<Recorder, int, bool> original(&a, &Recorder::f2, 4, true);
  original.setName("orig");

  OvFunctor2C<Recorder, int, bool> copy(original);
  EXPECT_STREQ(copy.getName(), "orig");
  copy.invoke();
  EXPECT_EQ(a.calls, (Calls{"f2(4,true)"}));

  // The copy is independent of the original afterwards.
  copy.setName("copy");
  copy.setThis(b);
  copy.setP1(8);
  original.invoke();
  copy.invoke();
  EXPECT_STREQ(original.getName(), "orig");
  // The first entry came from the copy while it still shared target a, the second from the
  // original; after setThis(b) the copy logs to b.
  EXPECT_EQ(a.calls, (Calls{"f2(4,true)", "f2(4,true)"}));
  EXPECT_EQ(b.calls, (Calls{"f2(8,true)"}));
}

TEST(OvFunctorTest, FreeFunctionForms)
{
  globalCalls.clear();
  OvGlobalFunctor f0(&g0);
  OvGlobalFunctor1<const char *> f1(&g1, "d1");
  OvGlobalFunctor2<int, double> f2(&g2, 5);
  OvGlobalFunctor3<int, int, int> f3(&g3, 1, 2, 3);
  OvGlobalFunctor4<int, int, int, bool> f4(&g4, 1, 2, 3, true);

  f0.invoke();
  f1.invoke();
  f1.invoke("given");
  f1.setP1(nullptr);
  f1.invoke();
  f2.invoke();
  f2.invoke(6, 7.0);
  f3.invoke(9, 8);
  f4.invoke(7);
  f4.setP4(false);
  f4.setP1(0);
  OvFunctor *holder = &f4;
  // Uses both changed defaults and the two untouched ones: (0,2,3,false).
  holder->invoke();
  f4.invoke(4, 3, 2, true);

  EXPECT_EQ(globalCalls, (Calls{"g0()", "g1(d1)", "g1(given)", "g1(null)", "g2(5,0)", "g2(6,7)", "g3(9,8,3)",
                                "g4(7,2,3,true)", "g4(0,2,3,false)", "g4(4,3,2,true)"}));
  globalCalls.clear();

  OvGlobalRetFunctor<int> r0(&gr0);
  EXPECT_EQ(r0.invokeR(), 42);
  OvGlobalRetFunctor2<int, int, int> r2(&gr2, 10, 3);
  EXPECT_EQ(r2.invokeR(), 7);
  // 20 replaces the default 10 and the stored 3 stays: 20 - 3 = 17.
  EXPECT_EQ(r2.invokeR(20), 17);
  EXPECT_EQ(r2.invokeR(20, 20), 0);
}

TEST(OvFunctorTest, RunTimeTestForResultTypeSeesTheClassRelations)
{
  Recorder rec;
  OvRetFunctorC<void *, Recorder> threadBody(&rec, &Recorder::ptr);
  OvRetFunctor1C<bool, Recorder, int> boolFunctor(&rec, &Recorder::r1);
  OvFunctorC<Recorder> plain(&rec, &Recorder::f0);
  OvGlobalRetFunctor<int> global(&gr0);

  OvFunctor *asBase = &threadBody;
  EXPECT_NE(dynamic_cast<OvRetFunctor<void *> *>(asBase), nullptr);
  asBase = &boolFunctor;
  // OvRetFunctor<bool> and OvRetFunctor<void *> are unrelated instantiations, so the cast gives
  // null. A holder of a plain OvFunctor pointer can use this to find out which result type it has.
  EXPECT_EQ(dynamic_cast<OvRetFunctor<void *> *>(asBase), nullptr);
  EXPECT_NE(dynamic_cast<OvRetFunctor<bool> *>(asBase), nullptr);
  asBase = &plain;
  EXPECT_EQ(dynamic_cast<OvRetFunctor<void *> *>(asBase), nullptr);
  asBase = &global;
  EXPECT_NE(dynamic_cast<OvRetFunctor<int> *>(asBase), nullptr);

  // The root's invoke() of a returning functor still runs the target.
  rec.calls.clear();
  OvFunctor *viaRoot = &boolFunctor;
  viaRoot->invoke();
  // boolFunctor was built without a default, so r1 receives 0.
  EXPECT_EQ(rec.calls, (Calls{"r1(0)"}));
}
