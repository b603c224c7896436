/*
 * Checks how a string info group takes named entries, tells its listeners about them and formats
 * their values into bounded buffers. Listener objects record what each registration passes on, and
 * the captured log shows when they were called relative to the group's own messages. The typed
 * adds are then followed from registration to output: the listener receives a writer, and invoking
 * it prints the current value held in a Source. A last test registers from several threads and
 * compares the order seen by two listeners.
 */
#include <gtest/gtest.h>

#include "LogCapture.h"
#include "OvFunctor.h"
#include "OvLog.h"
#include "OvStringInfoGroup.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using Lines = std::vector<std::string>;
using Writer = OvStringInfoGroup::Writer;

// A listener that records every registration it is told of.
class Listener
{
public:
  // The functor is bound to this object's address, so a Listener has to stay in place and outlive
  // any group that may still call it.
  explicit Listener(const char *tag) : myTag(tag), myCallback(this, &Listener::added) {}

  // Runs inside the group's addString call. The name is copied into a string, while the writer is
  // kept as a bare pointer that this class neither invokes nor deletes.
  void added(const char *name, uint16_t maxLen, Writer *writer)
  {
    // Left in the log so tests can see where in addString the call ran.
    OvLog::log(OvLog::Verbose, "%s heard %s", myTag.c_str(), name);
    names.push_back(name);
    maxLens.push_back(maxLen);
    writers.push_back(writer);
  }

  OvStringInfoGroup::AddStringCallback *callback() { return &myCallback; }

  std::vector<std::string> names;
  std::vector<uint16_t> maxLens;
  std::vector<Writer *> writers;

private:
  std::string myTag;
  OvFunctor3C<Listener, const char *, uint16_t, Writer *> myCallback;
};

// Values served to the typed adds.
struct Source
{
  int number = 0;
  double ratio = 0;
  bool flag = false;
  const char *text = "";
  int getNumber() { return number; }
  double getRatio() { return ratio; }
  bool getFlag() { return flag; }
  const char *getText() { return text; }
};

// Runs a writer into a buffer with guard bytes after the given length.
std::string write(Writer *writer, uint16_t len, bool *guardIntact = nullptr)
{
  // Everything starts as '#', so four guard bytes follow the usable part: with len 5 they sit at
  // indexes 5 to 8. strnlen below stops at len even if the writer left no end mark.
  std::vector<char> buffer(static_cast<size_t>(len) + 4, '#');
  writer->invoke(buffer.data(), len);
  if (guardIntact != nullptr)
    *guardIntact = std::string(buffer.data() + len, 4) == "####";
  return std::string(buffer.data(), strnlen(buffer.data(), len));
}

class OvStringInfoGroupTest : public ::testing::Test
{
protected:
  // Verbose level is needed for the listeners' own lines and the group's progress lines to be
  // captured; tests that want only the terse messages lower it.
  LogCapture myLog{OvLog::Verbose};
};

TEST_F(OvStringInfoGroupTest, RegistrationReachesEveryListenerOnce)
{
  OvStringInfoGroup group;
  Listener back("back");
  Listener front("front");
  // Position 2 is registered before position 1, yet front is expected to hear first, so the order
  // follows the position and not the sequence of these calls.
  group.addAddStringCallback(back.callback(), 2);
  group.addAddStringCallback(front.callback(), 1);

  // No function stands behind this writer. That is enough here because registration only hands its
  // address on and nothing invokes it.
  OvGlobalFunctor2<char *, uint16_t> writer(nullptr);
  EXPECT_TRUE(group.addString("Battery", 12, &writer));
  // Both listeners must run between the group's two messages, that is, before addString reports
  // the entry as added.
  EXPECT_EQ(myLog.lines(),
            Lines({"OvStringInfoGroups: Adding info 'Battery'",
                   "front heard Battery", "back heard Battery",
                   "OvStringInfoGroups: Added info 'Battery'"}));
  for (Listener *l : {&front, &back})
  {
    EXPECT_EQ(l->names, std::vector<std::string>{"Battery"});
    EXPECT_EQ(l->maxLens, std::vector<uint16_t>{12});
    EXPECT_EQ(l->writers, std::vector<Writer *>{&writer});
  }

  myLog.clear();
  // The name alone decides what is a duplicate: the different length of 20 does not help, and the
  // listeners must not hear of the refused entry.
  EXPECT_FALSE(group.addString("Battery", 20, &writer));
  EXPECT_EQ(myLog.lines(),
            Lines{"OvStringInfoGroups: Cannot add info 'Battery', duplicate"});
  EXPECT_EQ(front.names.size(), 1u);
  EXPECT_EQ(back.names.size(), 1u);

  // Names are matched exactly.
  EXPECT_TRUE(group.addString("battery", 20, &writer));
}

TEST_F(OvStringInfoGroupTest, InvalidPositionAddsNothing)
{
  OvStringInfoGroup group;
  Listener listener("l");
  // Keeps the verbose progress lines out, so the comparison below sees just the two position
  // errors.
  myLog.setLevel(OvLog::Terse);
  // Positions 0 and 3 lie just outside the values 1 and 2 used in the test above.
  group.addAddStringCallback(listener.callback(), 3);
  group.addAddStringCallback(listener.callback(), 0);
  EXPECT_EQ(myLog.lines(),
            Lines(2, "OvStringInfoGroup::addAddStringCallback: Invalid "
                     "position."));
  OvGlobalFunctor2<char *, uint16_t> writer(nullptr);
  // The add still succeeds, and the silent listener proves that neither rejected call stored the
  // callback.
  EXPECT_TRUE(group.addString("x", 5, &writer));
  EXPECT_TRUE(listener.names.empty());
}

TEST_F(OvStringInfoGroupTest, WrappersKeepWithinTheBuffer)
{
  Source source;
  OvRetFunctorC<int, Source> number(&source, &Source::getNumber);
  OvRetFunctorC<double, Source> ratio(&source, &Source::getRatio);
  OvRetFunctorC<bool, Source> flag(&source, &Source::getFlag);
  OvRetFunctorC<const char *, Source> text(&source, &Source::getText);
  source.number = 123456;
  source.ratio = 3.14159;
  source.flag = false;
  source.text = "docked";

  using F = OvStringInfoHolderFunctions;
  // The nullptr and 0 only fill the first two argument slots. Each invoke supplies the real buffer
  // and length, while the value functor and the format stay as bound here.
  OvGlobalFunctor4<char *, uint16_t, OvRetFunctor<int> *, const char *> intW(
      &F::intWrapper, nullptr, 0, &number, "%d");
  OvGlobalFunctor4<char *, uint16_t, OvRetFunctor<double> *, const char *>
      doubleW(&F::doubleWrapper, nullptr, 0, &ratio, "%.2f");
  OvGlobalFunctor4<char *, uint16_t, OvRetFunctor<bool> *, const char *> boolW(
      &F::boolWrapper, nullptr, 0, &flag, "%s");
  OvGlobalFunctor4<char *, uint16_t, OvRetFunctor<const char *> *, const char *>
      textW(&F::stringWrapper, nullptr, 0, &text, "[%s]");

  struct Case
  {
    Writer *writer;
    uint16_t len;
    const char *expected;
  };
  // The text gets at most len minus 2 characters. 123456 in 5 bytes gives "123", and 8 bytes are
  // just enough for all six digits. Lengths 2 and 1 both give an empty string, which still needs
  // its end mark.
  const Case cases[] = {
      {&intW, 5, "123"},        {&intW, 8, "123456"},
      {&intW, 2, ""},           {&intW, 1, ""},
      {&doubleW, 10, "3.14"},   {&doubleW, 4, "3."},
      {&boolW, 10, "false"},    {&boolW, 4, "fa"},
      {&textW, 20, "[docked]"}, {&textW, 6, "[doc"},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(std::string(c.expected) + " in " + std::to_string(c.len));
    bool guardIntact = false;
    EXPECT_EQ(write(c.writer, c.len, &guardIntact), c.expected);
    EXPECT_TRUE(guardIntact);
  }

  // A buffer without room for the end mark is left alone.
  char untouched[2] = {'a', 'b'};
  intW.invoke(untouched, 0);
  EXPECT_EQ(untouched[0], 'a');
}

TEST_F(OvStringInfoGroupTest, TypedAddsWriteTheCurrentValue)
{
  OvStringInfoGroup group;
  Listener listener("l");
  group.addAddStringCallback(listener.callback());

  Source source;
  OvRetFunctorC<int, Source> number(&source, &Source::getNumber);
  OvRetFunctorC<double, Source> ratio(&source, &Source::getRatio);
  OvRetFunctorC<bool, Source> flag(&source, &Source::getFlag);
  OvRetFunctorC<const char *, Source> text(&source, &Source::getText);

  // Each typed add supplies its own writer, built around the value functor and format given, and
  // the listener is how the test gets hold of it.
  EXPECT_TRUE(group.addStringInt("Count", 10, &number, "%03d"));
  EXPECT_TRUE(group.addStringDouble("Ratio", 10, &ratio, "%.1f"));
  EXPECT_TRUE(group.addStringBool("Docked", 10, &flag, "is %s"));
  EXPECT_TRUE(group.addStringString("Mode", 10, &text, "%s"));
  // Stops the test here on a wrong count, since the code below indexes four writers.
  ASSERT_EQ(listener.writers.size(), 4u);
  // The group never deletes the writers; whoever heard of them does.
  std::vector<std::unique_ptr<Writer>> owned;
  for (Writer *w : listener.writers)
    owned.emplace_back(w);
  EXPECT_EQ(listener.names,
            std::vector<std::string>({"Count", "Ratio", "Docked", "Mode"}));
  EXPECT_EQ(listener.maxLens, std::vector<uint16_t>(4, 10));

  // The values change only after registration, so the expected texts show that a writer fetches
  // its value when invoked. For example, 7 through "%03d" gives "007", not the initial "000".
  source.number = 7;
  source.ratio = 0.3;
  source.flag = true;
  source.text = "teleop";
  EXPECT_EQ(write(owned[0].get(), 10), "007");
  EXPECT_EQ(write(owned[1].get(), 10), "0.3");
  EXPECT_EQ(write(owned[2].get(), 10), "is true");
  EXPECT_EQ(write(owned[3].get(), 10), "teleop");

  // The same writer is used a second time to show that it keeps no earlier result.
  source.number = 42;
  EXPECT_EQ(write(owned[0].get(), 10), "042");
}

TEST_F(OvStringInfoGroupTest, ListenersHearRegistrationsInOneOrder)
{
  // Leaves the verbose lines of 400 registrations out of the captured log.
  myLog.setLevel(OvLog::Terse);
  OvStringInfoGroup group;
  Listener first("first");
  Listener second("second");
  group.addAddStringCallback(first.callback());
  group.addAddStringCallback(second.callback());
  OvGlobalFunctor2<char *, uint16_t> writer(nullptr);

  const int threads = 4;
  const int perThread = 100;
  std::vector<std::thread> workers;
  for (int t = 0; t < threads; ++t)
    workers.emplace_back([&group, &writer, t] {
      for (int i = 0; i < perThread; ++i)
      {
        // The thread number makes names such as "t2_17" unique across workers, so no add is turned
        // down as a duplicate. The string lives only for this pass of the loop, which suffices
        // because the listeners copy it.
        std::string name = "t" + std::to_string(t) + "_" + std::to_string(i);
        group.addString(name.c_str(), 8, &writer);
      }
    });
  // All workers must have finished before the listeners' vectors are read, as those have no lock
  // of their own.
  for (std::thread &w : workers)
    w.join();

  EXPECT_EQ(first.names.size(), static_cast<size_t>(threads * perThread));
  // Equal lists require that one registration reaches both listeners before the next begins. If
  // two were interleaved, first could hear A then B while second heard B then A.
  EXPECT_EQ(first.names, second.names);
}

} // namespace
