/*
 * Wraps a member or free function, plus a default for each argument, in an object that callers run
 * through an abstract interface. The interfaces form two inheritance chains, without and with a
 * result, in which each longer argument list derives from the next shorter one. A call enters
 * through an interface, dispatches virtually to the concrete template and ends at the stored
 * pointer, with the given arguments first and stored defaults filling the rest. The function, and
 * the object for a member function, must be bound before the first call, and that object must
 * outlive the last one.
 */
#ifndef OVFUNCTOR_H
#define OVFUNCTOR_H

#include <string>
#include <type_traits>

// Callback objects used by every holder of the libraries (callback lists,
// handler tables, threads, parsers).  A holder keeps a pointer to one of the
// abstract interfaces and calls invoke()/invokeR() without knowing the target.
//
// A functor with N arguments also is a functor with fewer arguments of the same
// leading types; the missing arguments come from defaults stored in the
// concrete functor.  Holders never own the functors registered with them.

namespace OvFunctorDetail
{
// Stored defaults are kept by value so that a parameter declared as a
// reference still has something to refer to.
template <typename P>
using Stored = typename std::remove_cv<typename std::remove_reference<P>::type>::type;
}

/// Root of the family: a name (for log lines) and an argument-less call.
class OvFunctor
{
public:
  OvFunctor() {}
  OvFunctor(const OvFunctor &) = default;
  // Assignment is not virtual: through an OvFunctor reference it copies the name alone, while the
  // target and the defaults, which live in the derived classes, stay as they were.
  OvFunctor &operator=(const OvFunctor &) = default;
  // Virtual, so that the owner of a functor may delete it through a pointer to any of the
  // interfaces.
  virtual ~OvFunctor() {}

  /// Calls the target with every stored default.
  virtual void invoke() = 0;

  /// The name; never null, empty when none was set.
  virtual const char *getName() { return myName.c_str(); }

  /// Copies the text (a null pointer clears the name).
  virtual void setName(const char *name) { myName = (name != nullptr) ? name : ""; }

protected:
  // getName hands out this string's own buffer, so a pointer obtained from it must not be kept
  // across a later setName, an assignment or the functor's destruction.
  std::string myName;
};

// ---------------------------------------------------------------------------
// Interfaces without a result

template <typename P1>
class OvFunctor1 : public OvFunctor
{
public:
  using OvFunctor::invoke;
  // Declaring an overload hides the inherited ones of the same name. Without the using line above,
  // invoke() could not be called through an OvFunctor1 pointer; each longer interface repeats the
  // pattern for the same reason.
  virtual void invoke(P1 p1) = 0;
};

// Deriving from OvFunctor1<P1> is what lets a two-argument functor be registered where one
// argument is supplied: an OvFunctor2<int, bool> pointer converts to OvFunctor1<int> pointer, and
// invoke(5) then leaves the bool to the stored default.
template <typename P1, typename P2>
class OvFunctor2 : public OvFunctor1<P1>
{
public:
  using OvFunctor1<P1>::invoke;
  virtual void invoke(P1 p1, P2 p2) = 0;
};

// A concrete class must define four forms of invoke, for zero to three arguments, because each
// level of the chain adds a pure virtual one.
template <typename P1, typename P2, typename P3>
class OvFunctor3 : public OvFunctor2<P1, P2>
{
public:
  using OvFunctor2<P1, P2>::invoke;
  virtual void invoke(P1 p1, P2 p2, P3 p3) = 0;
};

// Only leading types can be shared: OvFunctor4<A, B, C, D> is an OvFunctor2<A, B> but not an
// OvFunctor2<B, C>. The types must match exactly, since instantiations with different types are
// unrelated classes.
template <typename P1, typename P2, typename P3, typename P4>
class OvFunctor4 : public OvFunctor3<P1, P2, P3>
{
public:
  using OvFunctor3<P1, P2, P3>::invoke;
  virtual void invoke(P1 p1, P2 p2, P3 p3, P4 p4) = 0;
};

// ---------------------------------------------------------------------------
// Interfaces with a result.  Only the root's invoke() is shared with the
// plain line; it runs invokeR() and drops the result.

template <typename R>
class OvRetFunctor : public OvFunctor
{
public:
  // Lets a holder that knows only OvFunctor run a functor with a result. The virtual invokeR()
  // reached from here is the argument-less one, so a target with arguments receives all its stored
  // defaults.
  void invoke() override { invokeR(); }
  virtual R invokeR() = 0;
};

// Not related to OvFunctor1<P1>, so a functor with a result cannot be registered with a holder
// that passes an argument through the plain line. Such a holder needs a pointer of this type and
// must call invokeR.
template <typename R, typename P1>
class OvRetFunctor1 : public OvRetFunctor<R>
{
public:
  using OvRetFunctor<R>::invokeR;
  virtual R invokeR(P1 p1) = 0;
};

// The using line below keeps the shorter invokeR forms visible beside the new overload; invoke()
// needs none, as no class further down declares that name again.
template <typename R, typename P1, typename P2>
class OvRetFunctor2 : public OvRetFunctor1<R, P1>
{
public:
  using OvRetFunctor1<R, P1>::invokeR;
  virtual R invokeR(P1 p1, P2 p2) = 0;
};

// The result type belongs to the whole chain: OvRetFunctor3<int, A, B, C> is an OvRetFunctor1<int,
// A>, but never an OvRetFunctor1<long, A>, even though int converts to long.
template <typename R, typename P1, typename P2, typename P3>
class OvRetFunctor3 : public OvRetFunctor2<R, P1, P2>
{
public:
  using OvRetFunctor2<R, P1, P2>::invokeR;
  virtual R invokeR(P1 p1, P2 p2, P3 p3) = 0;
};

// Concrete classes supply five invokeR forms, for zero to four arguments, and inherit invoke()
// from OvRetFunctor.
template <typename R, typename P1, typename P2, typename P3, typename P4>
class OvRetFunctor4 : public OvRetFunctor3<R, P1, P2, P3>
{
public:
  using OvRetFunctor3<R, P1, P2, P3>::invokeR;
  virtual R invokeR(P1 p1, P2 p2, P3 p3, P4 p4) = 0;
};

// ---------------------------------------------------------------------------
// Bound to a member function of an object.  The call is an ordinary member
// call, so a virtual member dispatches on the target's dynamic class.

template <typename T>
class OvFunctorC : public OvFunctor
{
public:
  // The signature must match exactly, result included. A pointer to a member that T inherits from
  // an ordinary, non-virtual base converts to this type; a pointer to a const member does not,
  // which is why the OvConst classes exist.
  typedef void (T::*Func)();
  // An unbound functor must not be invoked. setThis can supply the object later, but no method
  // here sets the function, so a functor built this way is completed by assigning a bound one to
  // it.
  OvFunctorC() : myObj(nullptr), myFunc(nullptr) {}
  // Keeps the pointer only, so the object must stay alive and in place for as long as the functor
  // may be called.
  OvFunctorC(T *obj, Func func) : myObj(obj), myFunc(func) {}
  // Takes the address of the object rather than a copy; the lifetime rule is the same as for the
  // pointer form.
  OvFunctorC(T &obj, Func func) : myObj(&obj), myFunc(func) {}

  // Calls without testing either pointer, so both must be set by then.
  void invoke() override { (myObj->*myFunc)(); }

  // Redirects later calls to another object and keeps the function, so one functor can serve
  // several objects in turn.
  virtual void setThis(T *obj) { myObj = obj; }
  virtual void setThis(T &obj) { myObj = &obj; }

protected:
  T *myObj;
  Func myFunc;
};

// Adds one stored default to the binding. The holder's interface decides which form runs: through
// OvFunctor the target gets myP1, through OvFunctor1<P1> it gets the caller's value.
template <typename T, typename P1>
class OvFunctor1C : public OvFunctor1<P1>
{
public:
  typedef void (T::*Func)(P1);
  OvFunctor1C() : myObj(nullptr), myFunc(nullptr), myP1() {}
  // Without p1 the default is a value-initialised Stored<P1>, for example 0 for int or a null
  // pointer for a pointer type. A P1 that has no default constructor can still be used when p1 is
  // given.
  OvFunctor1C(T *obj, Func func, OvFunctorDetail::Stored<P1> p1 = OvFunctorDetail::Stored<P1>())
    : myObj(obj), myFunc(func), myP1(p1) {}
  OvFunctor1C(T &obj, Func func, OvFunctorDetail::Stored<P1> p1 = OvFunctorDetail::Stored<P1>())
    : myObj(&obj), myFunc(func), myP1(p1) {}

  // myP1 is passed as a modifiable object, so P1 may be a type such as int&. A target that writes
  // through it changes the default: with 5 stored and a target that adds 1, the next invoke()
  // starts from 6.
  void invoke() override { (myObj->*myFunc)(myP1); }
  // The caller's value replaces the default for this call only; myP1 is neither read nor updated.
  void invoke(P1 p1) override { (myObj->*myFunc)(p1); }

  virtual void setThis(T *obj) { myObj = obj; }
  virtual void setThis(T &obj) { myObj = &obj; }
  // Assigns into the stored value, so for a reference parameter the referred object is copied and
  // later changes to the original are not seen. For a pointer only the pointer is copied, and what
  // it points to must stay valid.
  virtual void setP1(P1 p1) { myP1 = p1; }

protected:
  T *myObj;
  Func myFunc;
  OvFunctorDetail::Stored<P1> myP1;
};

// Every shorter invoke has to be overridden here, for one left out would keep the class abstract.
template <typename T, typename P1, typename P2>
class OvFunctor2C : public OvFunctor2<P1, P2>
{
public:
  typedef void (T::*Func)(P1, P2);
  OvFunctor2C() : myObj(nullptr), myFunc(nullptr), myP1(), myP2() {}
  // Defaults can be left off only from the end: giving p2 means giving p1 as well.
  OvFunctor2C(T *obj, Func func,
              OvFunctorDetail::Stored<P1> p1 = OvFunctorDetail::Stored<P1>(),
              OvFunctorDetail::Stored<P2> p2 = OvFunctorDetail::Stored<P2>())
    : myObj(obj), myFunc(func), myP1(p1), myP2(p2) {}
  OvFunctor2C(T &obj, Func func,
              OvFunctorDetail::Stored<P1> p1 = OvFunctorDetail::Stored<P1>(),
              OvFunctorDetail::Stored<P2> p2 = OvFunctorDetail::Stored<P2>())
    : myObj(&obj), myFunc(func), myP1(p1), myP2(p2) {}

  void invoke() override { (myObj->*myFunc)(myP1, myP2); }
  // With defaults 1 and 2, invoke(9) runs the target with (9, 2). The 9 is not remembered, so a
  // following invoke() runs it with (1, 2).
  void invoke(P1 p1) override { (myObj->*myFunc)(p1, myP2); }
  void invoke(P1 p1, P2 p2) override { (myObj->*myFunc)(p1, p2); }

  virtual void setThis(T *obj) { myObj = obj; }
  virtual void setThis(T &obj) { myObj = &obj; }
  virtual void setP1(P1 p1) { myP1 = p1; }
  // Matters to invoke() and invoke(p1), whereas the first default matters to invoke() alone.
  virtual void setP2(P2 p2) { myP2 = p2; }

protected:
  T *myObj;
  Func myFunc;
  // Held inside the functor, so copying a functor copies its defaults, and changing them in one
  // copy leaves the other alone. The object pointer is copied too, so both copies call the same
  // object.
  OvFunctorDetail::Stored<P1> myP1;
  OvFunctorDetail::Stored<P2> myP2;
};

// Two argument positions of the same type are told apart only by order, so keep the Func,
// constructor and invoke parameters in the same sequence.
template <typename T, typename P1, typename P2, typename P3>
class OvFunctor3C : public OvFunctor3<P1, P2, P3>
{
public:
  typedef void (T::*Func)(P1, P2, P3);
  // Only the pointers are null here; the defaults are already usable values, 0 for arithmetic
  // types.
  OvFunctor3C() : myObj(nullptr), myFunc(nullptr), myP1(), myP2(), myP3() {}
  OvFunctor3C(T *obj, Func func,
              OvFunctorDetail::Stored<P1> p1 = OvFunctorDetail::Stored<P1>(),
              OvFunctorDetail::Stored<P2> p2 = OvFunctorDetail::Stored<P2>(),
              OvFunctorDetail::Stored<P3> p3 = OvFunctorDetail::Stored<P3>())
    : myObj(obj), myFunc(func), myP1(p1), myP2(p2), myP3(p3) {}
  OvFunctor3C(T &obj, Func func,
              OvFunctorDetail::Stored<P1> p1 = OvFunctorDetail::Stored<P1>(),
              OvFunctorDetail::Stored<P2> p2 = OvFunctorDetail::Stored<P2>(),
              OvFunctorDetail::Stored<P3> p3 = OvFunctorDetail::Stored<P3>())
    : myObj(&obj), myFunc(func), myP1(p1), myP2(p2), myP3(p3) {}

  void invoke() override { (myObj->*myFunc)(myP1, myP2, myP3); }
  // With defaults 1, 2 and 3, invoke(9) calls the target with (9, 2, 3), the next overload called
  // with 9 and 8 gives (9, 8, 3), and the full form uses no default.
  void invoke(P1 p1) override { (myObj->*myFunc)(p1, myP2, myP3); }
  void invoke(P1 p1, P2 p2) override { (myObj->*myFunc)(p1, p2, myP3); }
  void invoke(P1 p1, P2 p2, P3 p3) override { (myObj->*myFunc)(p1, p2, p3); }

  virtual void setThis(T *obj) { myObj = obj; }
  virtual void setThis(T &obj) { myObj = &obj; }
  virtual void setP1(P1 p1) { myP1 = p1; }
  virtual void setP2(P2 p2) { myP2 = p2; }
  // Takes effect from the next call that omits the third argument. Nothing here locks, so a setter
  // must not run while another thread invokes the same functor.
  virtual void setP3(P3 p3) { myP3 = p3; }

protected:
  T *myObj;
  Func myFunc;
  OvFunctorDetail::Stored<P1> myP1;
  OvFunctorDetail::Stored<P2> myP2;
  OvFunctorDetail::Stored<P3> myP3;
};

// The longest plain member binding. A target that needs more than four values has to take them
// bundled in one argument or read them from its object.
template <typename T, typename P1, typename P2, typename P3, typename P4>
class OvFunctor4C : public OvFunctor4<P1, P2, P3, P4>
{
public:
  typedef void (T::*Func)(P1, P2, P3, P4);
  OvFunctor4C() : myObj(nullptr), myFunc(nullptr), myP1(), myP2(), myP3(), myP4() {}
  // Default arguments declared on the target itself play no part, since a call through a member
  // pointer cannot see them; what is stored here is used instead.
  OvFunctor4C(T *obj, Func func,
              OvFunctorDetail::Stored<P1> p1 = OvFunctorDetail::Stored<P1>(),
              OvFunctorDetail::Stored<P2> p2 = OvFunctorDetail::Stored<P2>(),
              OvFunctorDetail::Stored<P3> p3 = OvFunctorDetail::Stored<P3>(),
              OvFunctorDetail::Stored<P4> p4 = OvFunctorDetail::Stored<P4>())
    : myObj(obj), myFunc(func), myP1(p1), myP2(p2), myP3(p3), myP4(p4) {}
  OvFunctor4C(T &obj, Func func,
              OvFunctorDetail::Stored<P1> p1 = OvFunctorDetail::Stored<P1>(),
              OvFunctorDetail::Stored<P2> p2 = OvFunctorDetail::Stored<P2>(),
              OvFunctorDetail::Stored<P3> p3 = OvFunctorDetail::Stored<P3>(),
              OvFunctorDetail::Stored<P4> p4 = OvFunctorDetail::Stored<P4>())
    : myObj(&obj), myFunc(func), myP1(p1), myP2(p2), myP3(p3), myP4(p4) {}

  // Runs with four stored values, so a holder that knows only OvFunctor can still drive a
  // four-argument target, provided the defaults were set to something meaningful.
  void invoke() override { (myObj->*myFunc)(myP1, myP2, myP3, myP4); }
  void invoke(P1 p1) override { (myObj->*myFunc)(p1, myP2, myP3, myP4); }
  void invoke(P1 p1, P2 p2) override { (myObj->*myFunc)(p1, p2, myP3, myP4); }
  // A holder of OvFunctor3 lands here: with 40 stored as the fourth default, invoke(1, 2, 3) calls
  // the target with (1, 2, 3, 40).
  void invoke(P1 p1, P2 p2, P3 p3) override { (myObj->*myFunc)(p1, p2, p3, myP4); }
  void invoke(P1 p1, P2 p2, P3 p3, P4 p4) override { (myObj->*myFunc)(p1, p2, p3, p4); }

  virtual void setThis(T *obj) { myObj = obj; }
  virtual void setThis(T &obj) { myObj = &obj; }
  virtual void setP1(P1 p1) { myP1 = p1; }
  virtual void setP2(P2 p2) { myP2 = p2; }
  virtual void setP3(P3 p3) { myP3 = p3; }
  // The fourth default is used by all forms except the one with four arguments, which makes it a
  // fitting place for a fixed tag that tells the target which registration fired.
  virtual void setP4(P4 p4) { myP4 = p4; }

protected:
  T *myObj;
  Func myFunc;
  OvFunctorDetail::Stored<P1> myP1;
  OvFunctorDetail::Stored<P2> myP2;
  OvFunctorDetail::Stored<P3> myP3;
  OvFunctorDetail::Stored<P4> myP4;
};

// ---------------------------------------------------------------------------
// Bound to a const member function.

template <typename T>
class OvConstFunctorC : public OvFunctor
{
public:
  // The trailing const is part of the type, so a non-const member is rejected at compile time.
  typedef void (T::*Func)() const;
  OvConstFunctorC() : myObj(nullptr), myFunc(nullptr) {}
  OvConstFunctorC(T *obj, Func func) : myObj(obj), myFunc(func) {}
  OvConstFunctorC(T &obj, Func func) : myObj(&obj), myFunc(func) {}

  // The target cannot change the object through its own this pointer, apart from mutable members,
  // but the object must still be alive.
  void invoke() override { (myObj->*myFunc)(); }

  virtual void setThis(T *obj) { myObj = obj; }
  virtual void setThis(T &obj) { myObj = &obj; }

protected:
  // Not a pointer to const, although the bound member is const.
  T *myObj;
  Func myFunc;
};

// Differs from OvFunctor1C in the type of Func alone; a holder sees the same OvFunctor1<P1> and
// cannot tell them apart.
template <typename T, typename P1>
class OvConstFunctor1C : public OvFunctor1<P1>
{
public:
  typedef void (T::*Func)(P1) const;
  OvConstFunctor1C() : myObj(nullptr), myFunc(nullptr), myP1() {}
  OvConstFunctor1C(T *obj, Func func, OvFunctorDetail::Stored<P1> p1 = OvFunctorDetail::Stored<P1>())
    : myObj(obj), myFunc(func), myP1(p1) {}
  OvConstFunctor1C(T &obj, Func func, OvFunctorDetail::Stored<P1> p1 = OvFunctorDetail::Stored<P1>())
    : myObj(&obj), myFunc(func), myP1(p1) {}

  // The const covers the object, not the argument: when P1 is a non-const reference the target may
  // still alter the stored default.
  void invoke() override { (myObj->*myFunc)(myP1); }
  void invoke(P1 p1) override { (myObj->*myFunc)(p1); }

  virtual void setThis(T *obj) { myObj = obj; }
  virtual void setThis(T &obj) { myObj = &obj; }
  virtual void setP1(P1 p1) { myP1 = p1; }

protected:
  T *myObj;
  Func myFunc;
  OvFunctorDetail::Stored<P1> myP1;
};

// The const variants end at two arguments; a const member with three or four has no binding class
// here.
template <typename T, typename P1, typename P2>
class OvConstFunctor2C : public OvFunctor2<P1, P2>
{
public:
  typedef void (T::*Func)(P1, P2) const;
  OvConstFunctor2C() : myObj(nullptr), myFunc(nullptr), myP1(), myP2() {}
  OvConstFunctor2C(T *obj, Func func,
                   OvFunctorDetail::Stored<P1> p1 = OvFunctorDetail::Stored<P1>(),
                   OvFunctorDetail::Stored<P2> p2 = OvFunctorDetail::Stored<P2>())
    : myObj(obj), myFunc(func), myP1(p1), myP2(p2) {}
  OvConstFunctor2C(T &obj, Func func,
                   OvFunctorDetail::Stored<P1> p1 = OvFunctorDetail::Stored<P1>(),
                   OvFunctorDetail::Stored<P2> p2 = OvFunctorDetail::Stored<P2>())
    : myObj(&obj), myFunc(func), myP1(p1), myP2(p2) {}

  void invoke() override { (myObj->*myFunc)(myP1, myP2); }
  // As in the non-const class, the missing second argument comes from myP2: with 7 stored there,
  // invoke(3) passes (3, 7).
  void invoke(P1 p1) override { (myObj->*myFunc)(p1, myP2); }
  void invoke(P1 p1, P2 p2) override { (myObj->*myFunc)(p1, p2); }

  virtual void setThis(T *obj) { myObj = obj; }
  virtual void setThis(T &obj) { myObj = &obj; }
  virtual void setP1(P1 p1) { myP1 = p1; }
  virtual void setP2(P2 p2) { myP2 = p2; }

protected:
  T *myObj;
  Func myFunc;
  OvFunctorDetail::Stored<P1> myP1;
  OvFunctorDetail::Stored<P2> myP2;
};

// ---------------------------------------------------------------------------
// Bound to a member function returning R.

template <typename R, typename T>
class OvRetFunctorC : public OvRetFunctor<R>
{
public:
  // R may be void, as returning a void call from a void function is allowed. If R is a reference,
  // it must refer to something that outlives the call.
  typedef R (T::*Func)();
  OvRetFunctorC() : myObj(nullptr), myFunc(nullptr) {}
  OvRetFunctorC(T *obj, Func func) : myObj(obj), myFunc(func) {}
  OvRetFunctorC(T &obj, Func func) : myObj(&obj), myFunc(func) {}

  // Also serves the inherited invoke(), which calls this override and discards the result, so the
  // target's side effects happen either way.
  R invokeR() override { return (myObj->*myFunc)(); }

  virtual void setThis(T *obj) { myObj = obj; }
  virtual void setThis(T &obj) { myObj = &obj; }

protected:
  T *myObj;
  Func myFunc;
};

// The result type comes first in the parameter list, before the class, in all the member bindings
// with a result.
template <typename R, typename T, typename P1>
class OvRetFunctor1C : public OvRetFunctor1<R, P1>
{
public:
  typedef R (T::*Func)(P1);
  OvRetFunctor1C() : myObj(nullptr), myFunc(nullptr), myP1() {}
  OvRetFunctor1C(T *obj, Func func, OvFunctorDetail::Stored<P1> p1 = OvFunctorDetail::Stored<P1>())
    : myObj(obj), myFunc(func), myP1(p1) {}
  OvRetFunctor1C(T &obj, Func func, OvFunctorDetail::Stored<P1> p1 = OvFunctorDetail::Stored<P1>())
    : myObj(&obj), myFunc(func), myP1(p1) {}

  // An exception thrown by the target passes through to the caller, as nothing on this path
  // catches it.
  R invokeR() override { return (myObj->*myFunc)(myP1); }
  R invokeR(P1 p1) override { return (myObj->*myFunc)(p1); }

  virtual void setThis(T *obj) { myObj = obj; }
  virtual void setThis(T &obj) { myObj = &obj; }
  virtual void setP1(P1 p1) { myP1 = p1; }

protected:
  T *myObj;
  Func myFunc;
  OvFunctorDetail::Stored<P1> myP1;
};

// Is an OvRetFunctor1<R, P1> as well, so a holder that supplies one argument still receives the
// target's result.
template <typename R, typename T, typename P1, typename P2>
class OvRetFunctor2C : public OvRetFunctor2<R, P1, P2>
{
public:
  typedef R (T::*Func)(P1, P2);
  OvRetFunctor2C() : myObj(nullptr), myFunc(nullptr), myP1(), myP2() {}
  OvRetFunctor2C(T *obj, Func func,
                 OvFunctorDetail::Stored<P1> p1 = OvFunctorDetail::Stored<P1>(),
                 OvFunctorDetail::Stored<P2> p2 = OvFunctorDetail::Stored<P2>())
    : myObj(obj), myFunc(func), myP1(p1), myP2(p2) {}
  OvRetFunctor2C(T &obj, Func func,
                 OvFunctorDetail::Stored<P1> p1 = OvFunctorDetail::Stored<P1>(),
                 OvFunctorDetail::Stored<P2> p2 = OvFunctorDetail::Stored<P2>())
    : myObj(&obj), myFunc(func), myP1(p1), myP2(p2) {}

  // For a target that adds its arguments, with defaults 2 and 5, invokeR() gives 7, invokeR(10)
  // gives 15 and invokeR(10, 1) gives 11.
  R invokeR() override { return (myObj->*myFunc)(myP1, myP2); }
  R invokeR(P1 p1) override { return (myObj->*myFunc)(p1, myP2); }
  R invokeR(P1 p1, P2 p2) override { return (myObj->*myFunc)(p1, p2); }

  virtual void setThis(T *obj) { myObj = obj; }
  virtual void setThis(T &obj) { myObj = &obj; }
  virtual void setP1(P1 p1) { myP1 = p1; }
  virtual void setP2(P2 p2) { myP2 = p2; }

protected:
  T *myObj;
  Func myFunc;
  OvFunctorDetail::Stored<P1> myP1;
  OvFunctorDetail::Stored<P2> myP2;
};

// Overrides invokeR only. Declaring an invoke overload here would hide the argument-less one
// inherited from OvRetFunctor.
template <typename R, typename T, typename P1, typename P2, typename P3>
class OvRetFunctor3C : public OvRetFunctor3<R, P1, P2, P3>
{
public:
  typedef R (T::*Func)(P1, P2, P3);
  OvRetFunctor3C() : myObj(nullptr), myFunc(nullptr), myP1(), myP2(), myP3() {}
  OvRetFunctor3C(T *obj, Func func,
                 OvFunctorDetail::Stored<P1> p1 = OvFunctorDetail::Stored<P1>(),
                 OvFunctorDetail::Stored<P2> p2 = OvFunctorDetail::Stored<P2>(),
                 OvFunctorDetail::Stored<P3> p3 = OvFunctorDetail::Stored<P3>())
    : myObj(obj), myFunc(func), myP1(p1), myP2(p2), myP3(p3) {}
  OvRetFunctor3C(T &obj, Func func,
                 OvFunctorDetail::Stored<P1> p1 = OvFunctorDetail::Stored<P1>(),
                 OvFunctorDetail::Stored<P2> p2 = OvFunctorDetail::Stored<P2>(),
                 OvFunctorDetail::Stored<P3> p3 = OvFunctorDetail::Stored<P3>())
    : myObj(&obj), myFunc(func), myP1(p1), myP2(p2), myP3(p3) {}

  R invokeR() override { return (myObj->*myFunc)(myP1, myP2, myP3); }
  // Only the first value comes from the caller; the second and third are whatever the constructor
  // or the last setP2 and setP3 left.
  R invokeR(P1 p1) override { return (myObj->*myFunc)(p1, myP2, myP3); }
  R invokeR(P1 p1, P2 p2) override { return (myObj->*myFunc)(p1, p2, myP3); }
  R invokeR(P1 p1, P2 p2, P3 p3) override { return (myObj->*myFunc)(p1, p2, p3); }

  virtual void setThis(T *obj) { myObj = obj; }
  virtual void setThis(T &obj) { myObj = &obj; }
  virtual void setP1(P1 p1) { myP1 = p1; }
  virtual void setP2(P2 p2) { myP2 = p2; }
  virtual void setP3(P3 p3) { myP3 = p3; }

protected:
  T *myObj;
  Func myFunc;
  OvFunctorDetail::Stored<P1> myP1;
  OvFunctorDetail::Stored<P2> myP2;
  OvFunctorDetail::Stored<P3> myP3;
};

// The object and the function are fixed separately from the arguments, so setThis keeps all four
// defaults.
template <typename R, typename T, typename P1, typename P2, typename P3, typename P4>
class OvRetFunctor4C : public OvRetFunctor4<R, P1, P2, P3, P4>
{
public:
  typedef R (T::*Func)(P1, P2, P3, P4);
  OvRetFunctor4C() : myObj(nullptr), myFunc(nullptr), myP1(), myP2(), myP3(), myP4() {}
  OvRetFunctor4C(T *obj, Func func,
                 OvFunctorDetail::Stored<P1> p1 = OvFunctorDetail::Stored<P1>(),
                 OvFunctorDetail::Stored<P2> p2 = OvFunctorDetail::Stored<P2>(),
                 OvFunctorDetail::Stored<P3> p3 = OvFunctorDetail::Stored<P3>(),
                 OvFunctorDetail::Stored<P4> p4 = OvFunctorDetail::Stored<P4>())
    : myObj(obj), myFunc(func), myP1(p1), myP2(p2), myP3(p3), myP4(p4) {}
  OvRetFunctor4C(T &obj, Func func,
                 OvFunctorDetail::Stored<P1> p1 = OvFunctorDetail::Stored<P1>(),
                 OvFunctorDetail::Stored<P2> p2 = OvFunctorDetail::Stored<P2>(),
                 OvFunctorDetail::Stored<P3> p3 = OvFunctorDetail::Stored<P3>(),
                 OvFunctorDetail::Stored<P4> p4 = OvFunctorDetail::Stored<P4>())
    : myObj(&obj), myFunc(func), myP1(p1), myP2(p2), myP3(p3), myP4(p4) {}

  R invokeR() override { return (myObj->*myFunc)(myP1, myP2, myP3, myP4); }
  R invokeR(P1 p1) override { return (myObj->*myFunc)(p1, myP2, myP3, myP4); }
  R invokeR(P1 p1, P2 p2) override { return (myObj->*myFunc)(p1, p2, myP3, myP4); }
  // The stored fourth value completes the call, and the result is handed back unchanged.
  R invokeR(P1 p1, P2 p2, P3 p3) override { return (myObj->*myFunc)(p1, p2, p3, myP4); }
  R invokeR(P1 p1, P2 p2, P3 p3, P4 p4) override { return (myObj->*myFunc)(p1, p2, p3, p4); }

  virtual void setThis(T *obj) { myObj = obj; }
  virtual void setThis(T &obj) { myObj = &obj; }
  virtual void setP1(P1 p1) { myP1 = p1; }
  virtual void setP2(P2 p2) { myP2 = p2; }
  virtual void setP3(P3 p3) { myP3 = p3; }
  virtual void setP4(P4 p4) { myP4 = p4; }

protected:
  T *myObj;
  Func myFunc;
  OvFunctorDetail::Stored<P1> myP1;
  OvFunctorDetail::Stored<P2> myP2;
  OvFunctorDetail::Stored<P3> myP3;
  OvFunctorDetail::Stored<P4> myP4;
};

// ---------------------------------------------------------------------------
// Bound to a free function.

class OvGlobalFunctor : public OvFunctor
{
public:
  // A static member function or a lambda without captures fits as well, since both yield an
  // ordinary function pointer.
  typedef void (*Func)();
  OvGlobalFunctor() : myFunc(nullptr) {}
  // Explicit, so a bare function is not silently turned into a temporary functor whose address a
  // holder might then keep.
  explicit OvGlobalFunctor(Func func) : myFunc(func) {}

  // There is no object to keep alive here; the only precondition is a non-null function.
  void invoke() override { (*myFunc)(); }

protected:
  Func myFunc;
};

// Has no setThis. State that a member binding would find in its object must come in through the
// argument or its stored default.
template <typename P1>
class OvGlobalFunctor1 : public OvFunctor1<P1>
{
public:
  typedef void (*Func)(P1);
  OvGlobalFunctor1() : myFunc(nullptr), myP1() {}
  explicit OvGlobalFunctor1(Func func, OvFunctorDetail::Stored<P1> p1 = OvFunctorDetail::Stored<P1>())
    : myFunc(func), myP1(p1) {}

  // A common use is a pointer as P1: the default then carries the context the free function works
  // on, and that context must outlive the calls.
  void invoke() override { (*myFunc)(myP1); }
  void invoke(P1 p1) override { (*myFunc)(p1); }

  virtual void setP1(P1 p1) { myP1 = p1; }

protected:
  Func myFunc;
  OvFunctorDetail::Stored<P1> myP1;
};

// The first position is the one a one-argument holder fills, so put the value supplied by the
// caller first and a fixed context last.
template <typename P1, typename P2>
class OvGlobalFunctor2 : public OvFunctor2<P1, P2>
{
public:
  typedef void (*Func)(P1, P2);
  OvGlobalFunctor2() : myFunc(nullptr), myP1(), myP2() {}
  explicit OvGlobalFunctor2(Func func,
                            OvFunctorDetail::Stored<P1> p1 = OvFunctorDetail::Stored<P1>(),
                            OvFunctorDetail::Stored<P2> p2 = OvFunctorDetail::Stored<P2>())
    : myFunc(func), myP1(p1), myP2(p2) {}

  void invoke() override { (*myFunc)(myP1, myP2); }
  // With defaults 1 and 2, invoke(9) calls the function with (9, 2).
  void invoke(P1 p1) override { (*myFunc)(p1, myP2); }
  void invoke(P1 p1, P2 p2) override { (*myFunc)(p1, p2); }

  virtual void setP1(P1 p1) { myP1 = p1; }
  virtual void setP2(P2 p2) { myP2 = p2; }

protected:
  Func myFunc;
  OvFunctorDetail::Stored<P1> myP1;
  OvFunctorDetail::Stored<P2> myP2;
};

// Follows the same filling rule as OvFunctor3C, with a plain function pointer in place of object
// and member.
template <typename P1, typename P2, typename P3>
class OvGlobalFunctor3 : public OvFunctor3<P1, P2, P3>
{
public:
  typedef void (*Func)(P1, P2, P3);
  OvGlobalFunctor3() : myFunc(nullptr), myP1(), myP2(), myP3() {}
  explicit OvGlobalFunctor3(Func func,
                            OvFunctorDetail::Stored<P1> p1 = OvFunctorDetail::Stored<P1>(),
                            OvFunctorDetail::Stored<P2> p2 = OvFunctorDetail::Stored<P2>(),
                            OvFunctorDetail::Stored<P3> p3 = OvFunctorDetail::Stored<P3>())
    : myFunc(func), myP1(p1), myP2(p2), myP3(p3) {}

  void invoke() override { (*myFunc)(myP1, myP2, myP3); }
  void invoke(P1 p1) override { (*myFunc)(p1, myP2, myP3); }
  // The third default is read at call time, not at registration, so a setP3 made after registering
  // is honoured.
  void invoke(P1 p1, P2 p2) override { (*myFunc)(p1, p2, myP3); }
  void invoke(P1 p1, P2 p2, P3 p3) override { (*myFunc)(p1, p2, p3); }

  virtual void setP1(P1 p1) { myP1 = p1; }
  virtual void setP2(P2 p2) { myP2 = p2; }
  virtual void setP3(P3 p3) { myP3 = p3; }

protected:
  Func myFunc;
  OvFunctorDetail::Stored<P1> myP1;
  OvFunctorDetail::Stored<P2> myP2;
  OvFunctorDetail::Stored<P3> myP3;
};

// All four argument types must be copyable, because values pass by copy from constructor to member
// and, for by-value parameters, again into the target.
template <typename P1, typename P2, typename P3, typename P4>
class OvGlobalFunctor4 : public OvFunctor4<P1, P2, P3, P4>
{
public:
  typedef void (*Func)(P1, P2, P3, P4);
  OvGlobalFunctor4() : myFunc(nullptr), myP1(), myP2(), myP3(), myP4() {}
  explicit OvGlobalFunctor4(Func func,
                            OvFunctorDetail::Stored<P1> p1 = OvFunctorDetail::Stored<P1>(),
                            OvFunctorDetail::Stored<P2> p2 = OvFunctorDetail::Stored<P2>(),
                            OvFunctorDetail::Stored<P3> p3 = OvFunctorDetail::Stored<P3>(),
                            OvFunctorDetail::Stored<P4> p4 = OvFunctorDetail::Stored<P4>())
    : myFunc(func), myP1(p1), myP2(p2), myP3(p3), myP4(p4) {}

  void invoke() override { (*myFunc)(myP1, myP2, myP3, myP4); }
  void invoke(P1 p1) override { (*myFunc)(p1, myP2, myP3, myP4); }
  void invoke(P1 p1, P2 p2) override { (*myFunc)(p1, p2, myP3, myP4); }
  // With a fourth default of 8, invoke(1, 2, 3) reaches the function as (1, 2, 3, 8).
  void invoke(P1 p1, P2 p2, P3 p3) override { (*myFunc)(p1, p2, p3, myP4); }
  void invoke(P1 p1, P2 p2, P3 p3, P4 p4) override { (*myFunc)(p1, p2, p3, p4); }

  virtual void setP1(P1 p1) { myP1 = p1; }
  virtual void setP2(P2 p2) { myP2 = p2; }
  virtual void setP3(P3 p3) { myP3 = p3; }
  virtual void setP4(P4 p4) { myP4 = p4; }

protected:
  Func myFunc;
  OvFunctorDetail::Stored<P1> myP1;
  OvFunctorDetail::Stored<P2> myP2;
  OvFunctorDetail::Stored<P3> myP3;
  OvFunctorDetail::Stored<P4> myP4;
};

// ---------------------------------------------------------------------------
// Bound to a free function returning R.

template <typename R>
class OvGlobalRetFunctor : public OvRetFunctor<R>
{
public:
  // The result type must match exactly; a function returning int does not bind where R is long.
  typedef R (*Func)();
  OvGlobalRetFunctor() : myFunc(nullptr) {}
  explicit OvGlobalRetFunctor(Func func) : myFunc(func) {}

  // Reached directly by holders that want the result and by way of invoke() by those that do not.
  R invokeR() override { return (*myFunc)(); }

protected:
  Func myFunc;
};

// Usable as OvRetFunctor1<R, P1>, as OvRetFunctor<R> or as plain OvFunctor; only the first lets
// the holder supply the argument.
template <typename R, typename P1>
class OvGlobalRetFunctor1 : public OvRetFunctor1<R, P1>
{
public:
  typedef R (*Func)(P1);
  OvGlobalRetFunctor1() : myFunc(nullptr), myP1() {}
  explicit OvGlobalRetFunctor1(Func func, OvFunctorDetail::Stored<P1> p1 = OvFunctorDetail::Stored<P1>())
    : myFunc(func), myP1(p1) {}

  // For a function that doubles its argument and a default of 4, invokeR() returns 8 while
  // invokeR(6) returns 12.
  R invokeR() override { return (*myFunc)(myP1); }
  R invokeR(P1 p1) override { return (*myFunc)(p1); }

  virtual void setP1(P1 p1) { myP1 = p1; }

protected:
  Func myFunc;
  OvFunctorDetail::Stored<P1> myP1;
};

// Both defaults may be replaced between calls without rebuilding the functor or registering it
// again.
template <typename R, typename P1, typename P2>
class OvGlobalRetFunctor2 : public OvRetFunctor2<R, P1, P2>
{
public:
  typedef R (*Func)(P1, P2);
  OvGlobalRetFunctor2() : myFunc(nullptr), myP1(), myP2() {}
  explicit OvGlobalRetFunctor2(Func func,
                               OvFunctorDetail::Stored<P1> p1 = OvFunctorDetail::Stored<P1>(),
                               OvFunctorDetail::Stored<P2> p2 = OvFunctorDetail::Stored<P2>())
    : myFunc(func), myP1(p1), myP2(p2) {}

  R invokeR() override { return (*myFunc)(myP1, myP2); }
  R invokeR(P1 p1) override { return (*myFunc)(p1, myP2); }
  R invokeR(P1 p1, P2 p2) override { return (*myFunc)(p1, p2); }

  virtual void setP1(P1 p1) { myP1 = p1; }
  virtual void setP2(P2 p2) { myP2 = p2; }

protected:
  Func myFunc;
  OvFunctorDetail::Stored<P1> myP1;
  OvFunctorDetail::Stored<P2> myP2;
};

// Adding a parameter position means extending the member, both constructors, every shorter invokeR
// and the setters together.
template <typename R, typename P1, typename P2, typename P3>
class OvGlobalRetFunctor3 : public OvRetFunctor3<R, P1, P2, P3>
{
public:
  typedef R (*Func)(P1, P2, P3);
  OvGlobalRetFunctor3() : myFunc(nullptr), myP1(), myP2(), myP3() {}
  explicit OvGlobalRetFunctor3(Func func,
                               OvFunctorDetail::Stored<P1> p1 = OvFunctorDetail::Stored<P1>(),
                               OvFunctorDetail::Stored<P2> p2 = OvFunctorDetail::Stored<P2>(),
                               OvFunctorDetail::Stored<P3> p3 = OvFunctorDetail::Stored<P3>())
    : myFunc(func), myP1(p1), myP2(p2), myP3(p3) {}

  R invokeR() override { return (*myFunc)(myP1, myP2, myP3); }
  R invokeR(P1 p1) override { return (*myFunc)(p1, myP2, myP3); }
  // Given 1 and 2 with a third default of 30, the function receives (1, 2, 30).
  R invokeR(P1 p1, P2 p2) override { return (*myFunc)(p1, p2, myP3); }
  R invokeR(P1 p1, P2 p2, P3 p3) override { return (*myFunc)(p1, p2, p3); }

  virtual void setP1(P1 p1) { myP1 = p1; }
  virtual void setP2(P2 p2) { myP2 = p2; }
  virtual void setP3(P3 p3) { myP3 = p3; }

protected:
  Func myFunc;
  OvFunctorDetail::Stored<P1> myP1;
  OvFunctorDetail::Stored<P2> myP2;
  OvFunctorDetail::Stored<P3> myP3;
};

// The end of the result chain: it can stand in for any shorter interface with the same R and the
// same leading argument types.
template <typename R, typename P1, typename P2, typename P3, typename P4>
class OvGlobalRetFunctor4 : public OvRetFunctor4<R, P1, P2, P3, P4>
{
public:
  typedef R (*Func)(P1, P2, P3, P4);
  OvGlobalRetFunctor4() : myFunc(nullptr), myP1(), myP2(), myP3(), myP4() {}
  explicit OvGlobalRetFunctor4(Func func,
                               OvFunctorDetail::Stored<P1> p1 = OvFunctorDetail::Stored<P1>(),
                               OvFunctorDetail::Stored<P2> p2 = OvFunctorDetail::Stored<P2>(),
                               OvFunctorDetail::Stored<P3> p3 = OvFunctorDetail::Stored<P3>(),
                               OvFunctorDetail::Stored<P4> p4 = OvFunctorDetail::Stored<P4>())
    : myFunc(func), myP1(p1), myP2(p2), myP3(p3), myP4(p4) {}

  // Also what runs when a holder calls invoke() on this functor.
  R invokeR() override { return (*myFunc)(myP1, myP2, myP3, myP4); }
  R invokeR(P1 p1) override { return (*myFunc)(p1, myP2, myP3, myP4); }
  R invokeR(P1 p1, P2 p2) override { return (*myFunc)(p1, p2, myP3, myP4); }
  R invokeR(P1 p1, P2 p2, P3 p3) override { return (*myFunc)(p1, p2, p3, myP4); }
  R invokeR(P1 p1, P2 p2, P3 p3, P4 p4) override { return (*myFunc)(p1, p2, p3, p4); }

  virtual void setP1(P1 p1) { myP1 = p1; }
  virtual void setP2(P2 p2) { myP2 = p2; }
  virtual void setP3(P3 p3) { myP3 = p3; }
  virtual void setP4(P4 p4) { myP4 = p4; }

protected:
  Func myFunc;
  OvFunctorDetail::Stored<P1> myP1;
  OvFunctorDetail::Stored<P2> myP2;
  OvFunctorDetail::Stored<P3> myP3;
  // Declared in the order the constructors initialise them; keep both lists in step when changing
  // either.
  OvFunctorDetail::Stored<P4> myP4;
};

#endif // OVFUNCTOR_H
