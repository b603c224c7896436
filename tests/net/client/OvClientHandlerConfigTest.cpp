/*
 * Runs a configuration handler against a scripted server on the loopback address and checks both
 * the bytes it sends and what it makes of the replies. Small record writers build the reply
 * packets; the fixture connects the client, creates the handler and counts its callbacks. Requests
 * leave and replies are handled while the test thread services the client, so a test sends
 * something, services until a condition holds, and then asserts. A test calls connect or
 * connectAll first, and usually loadMain next, because edits, saves and defaults need sections to
 * work on. To show that something was not sent, a test sends a later packet and waits for that
 * one.
 */
#include "OvClientHandlerConfig.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ClientTestSupport.h"
#include "LogCapture.h"
#include "OvClientBase.h"
#include "OvConfig.h"
#include "OvConfigArg.h"
#include "OvConfigSection.h"
#include "OvNetPacket.h"
#include "ScriptedServer.h"

using clienttest::CallbackFn;

namespace
{
// Command numbers the scripted server gives to the named requests. The tests use them both to
// script replies and to look up what the client sent.
enum : std::uint16_t
{
  CMD_GET_CONFIG_BY_SECTIONS = 400,
  CMD_GET_CONFIG = 401,
  CMD_SET_CONFIG = 402,
  CMD_GET_CONFIG_DEFAULTS = 403,
  CMD_GET_CONFIG_SECTION_FLAGS = 404,
  CMD_RELOAD_CONFIG = 405
};

// Ties each command number to the name under which the server offers it. connect picks from this
// table, so a name missing here would be dropped without an error.
const std::vector<std::pair<std::uint16_t, std::string>> ALL_REQUESTS = {
    {CMD_GET_CONFIG_BY_SECTIONS, "getConfigBySections"},
    {CMD_GET_CONFIG, "getConfig"},
    {CMD_SET_CONFIG, "setConfig"},
    {CMD_GET_CONFIG_DEFAULTS, "getConfigDefaults"},
    {CMD_GET_CONFIG_SECTION_FLAGS, "getConfigSectionFlags"},
    {CMD_RELOAD_CONFIG, "reloadConfig"}};

// Records of a configuration reply. With hints the parameter records carry
// lower-case type characters and a display hint, as in by-sections replies.
void sectionRec(WireWriter &w, const std::string &name,
                const std::string &comment)
{
  w.u8('S').str(name).str(comment);
}

// Writes the part that the parameter records share; the caller must append the values that fit the
// type. With hints, 'I' becomes 'I' - 'A' + 'a', which is 'i'. The separator's '.' is no letter
// and goes out unchanged in both forms.
void paramHead(WireWriter &w, const std::string &name, const std::string &desc,
               int priority, char type, bool hints)
{
  w.u8('P').str(name).str(desc).i8(static_cast<std::int8_t>(priority));
  w.u8(static_cast<std::uint8_t>(hints && type != '.' ? type - 'A' + 'a'
                                                      : type));
}

// The hint argument is dropped when hints is false, so a test can use the same call for both reply
// forms. The hint string must follow exactly when the type character is lower case, or the reader
// would lose its place in the packet.
void intRec(WireWriter &w, bool hints, const std::string &name,
            const std::string &desc, int priority, int value, int min, int max,
            const std::string &hint = "")
{
  paramHead(w, name, desc, priority, 'I', hints);
  w.i32(value).i32(min).i32(max);
  if (hints)
    w.str(hint);
}

// The value and its limits travel as text, which lets a test send forms such as "1e+06" or "-INF"
// and check how they come back in a save.
void doubleRec(WireWriter &w, bool hints, const std::string &name,
               const std::string &desc, int priority, const std::string &value,
               const std::string &min, const std::string &max,
               const std::string &hint = "")
{
  paramHead(w, name, desc, priority, 'D', hints);
  w.str(value).str(min).str(max);
  if (hints)
    w.str(hint);
}

void stringRec(WireWriter &w, bool hints, const std::string &name,
               const std::string &desc, int priority, const std::string &value,
               const std::string &hint = "")
{
  paramHead(w, name, desc, priority, 'S', hints);
  w.str(value);
  if (hints)
    w.str(hint);
}

// The value is one byte, 1 or 0, unlike a save or a defaults reply, where a bool is the word
// "true" or "false".
void boolRec(WireWriter &w, bool hints, const std::string &name,
             const std::string &desc, int priority, bool value,
             const std::string &hint = "")
{
  paramHead(w, name, desc, priority, 'B', hints);
  w.i8(value ? 1 : 0);
  if (hints)
    w.str(hint);
}

// A separator has no name, description or value. In the hinted form it still carries a hint
// string, although its type character does not show which form it is.
void separatorRec(WireWriter &w, bool hints)
{
  paramHead(w, "", "", 1, '.', hints);
  if (hints)
    w.str("");
}

// The "Main" section most tests start from, in either reply form.
WireWriter mainSection(bool hints)
{
  // Five records of different types, with priorities from 0 to 3, so a reader that misjudges the
  // length of one record spoils those after it. The separator shows up in the name lists below as
  // an empty string.
  WireWriter w;
  sectionRec(w, "Main", "Main settings");
  intRec(w, hints, "Port", "TCP port", 0, 7272, 1, 65535, "Spin");
  doubleRec(w, hints, "Speed", "Top speed", 2, "0.5", "0", "2");
  stringRec(w, hints, "Name", "Robot name", 1, "robo one");
  separatorRec(w, hints);
  boolRec(w, hints, "Enabled", "", 3, true,
          "Choices:true;;false");
  return w;
}

// Makes a C string fit for comparing as std::string. Building a std::string from a null pointer is
// undefined, so null becomes a visible marker instead.
std::string text(const char *str) { return str != nullptr ? str : "<null>"; }

std::vector<std::string> sectionNames(OvConfig *config)
{
  std::vector<std::string> ret;
  for (OvConfigSection *section : *config->getSections())
    ret.push_back(section->getName());
  return ret;
}

// Keeps the order of the section and includes separators as "", so comparing the list also checks
// order, duplicates and entries that should have gone.
std::vector<std::string> paramNames(OvConfigSection *section)
{
  std::vector<std::string> ret;
  for (OvConfigArg &arg : *section->getParams())
    ret.push_back(arg.getName());
  return ret;
}

// A save-failed callback that keeps every text it was given.
class TextRecorder : public OvFunctor1<const char *>
{
public:
  void invoke() override { texts.push_back("<none>"); }
  void invoke(const char *errorText) override { texts.push_back(text(errorText)); }
  std::vector<std::string> texts;
};

// Shared setup for the tests. Nothing is connected until a test calls connect, since the tests
// differ in the requests the server offers and in the robot name.
class OvClientHandlerConfigTest : public ::testing::Test
{
protected:
  // Offers just the listed requests, which decides how the handler behaves: without
  // "getConfigBySections" it asks with "getConfig", and without "getConfigDefaults" it refuses
  // defaults requests. It returns void because the ASSERT macros need that.
  void connect(const std::vector<std::string> &offered,
               const char *name = "robotA")
  {
    // The data must be added before the server starts and the client connects, because the client
    // looks up by name what this server offers.
    for (const auto &item : ALL_REQUESTS)
      for (const std::string &wanted : offered)
        if (item.second == wanted)
          server.addData(item.first, item.second, "config request");
    server.setUdp(false, false, false);
    ASSERT_TRUE(server.start());
    ASSERT_TRUE(client.blockingConnect("127.0.0.1", server.port(), true));
    handler.reset(new OvClientHandlerConfig(&client, false, name));
    // The fixture's own callbacks sit at position 2, which leaves position 1 free for a test that
    // wants to run ahead of them.
    handler->addGotConfigCB(&gotConfig, 2);
    handler->addSaveConfigSucceededCB(&saveSucceeded, 2);
    handler->addSaveConfigFailedCB(&saveFailed, 2);
    handler->addGotConfigDefaultsCB(&gotDefaults, 2);
  }

  void connectAll(const char *name = "robotA")
  {
    connect({"getConfigBySections", "getConfig", "setConfig",
             "getConfigDefaults", "getConfigSectionFlags", "reloadConfig"},
            name);
  }

  void TearDown() override
  {
    // A test may have disconnected by itself, so the state is checked first. The client goes
    // before the server stops, which ends the connection from the client's side.
    if (client.getState() == OvClientBase::STATE_CONNECTED)
      client.disconnect();
    server.stop();
  }

  // Services the client on this thread, so handlers and callbacks run here.
  bool serviceUntil(const std::function<bool()> &pred)
  {
    return clienttest::serviceUntil(client, pred);
  }

  // Services the client until the server has count packets of command:
  // requests leave through the client's queue only while it is serviced.
  bool serverSees(std::uint16_t command, size_t count = 1)
  {
    return serviceUntil([&] { return server.countCommand(command) >= count; });
  }

  // Loads the "Main" section, and whatever extra adds, through the reply
  // the server offers: by sections (with display hints, then the empty end
  // packet) or all at once.
  void loadMain(std::function<void(WireWriter &, bool)> extra = nullptr)
  {
    // Follows the same choice as the handler: by sections when the server offers it, otherwise
    // everything in one reply.
    bool bySections = client.hasData("getConfigBySections");
    std::uint16_t command = bySections ? CMD_GET_CONFIG_BY_SECTIONS : CMD_GET_CONFIG;
    // Captures by value because the server keeps this function after loadMain has returned. A test
    // that calls requestConfigFromServer again gets the same reply from it.
    server.onCommand(command, [=](ScriptedServer &s, const ScriptedPacket &) {
      WireWriter w = mainSection(bySections);
      if (extra)
        extra(w, bySections);
      s.sendPacket(command, w);
      // In the by-sections form the section packets do not complete the configuration; this empty
      // packet does, and without it the wait below would not end.
      if (bySections)
        s.sendPacket(command);
    });
    // Waiting for a rise above the earlier count, not for a fixed number, lets loadMain work
    // whatever has been counted before.
    int before = gotConfigCount;
    handler->requestConfigFromServer();
    ASSERT_TRUE(serviceUntil([&] { return gotConfigCount > before; }));
  }

  // Sends "Main" again, unasked, in the form the handler listens to.
  void resendMain()
  {
    // No end packet is needed here: once the configuration is complete, each later section packet
    // runs the got-config callbacks by itself. A test must therefore have loaded "Main" before.
    bool bySections = client.hasData("getConfigBySections");
    server.sendPacket(bySections ? CMD_GET_CONFIG_BY_SECTIONS : CMD_GET_CONFIG,
                      mainSection(bySections));
  }

  // Makes sure every packet sent before reached the server: TCP keeps the
  // order, so once the reload request is in, everything before it is too.
  void flushToServer()
  {
    // Counts from the present number of reload requests, so a test can flush more than once, as
    // the packet size test does for each case.
    size_t before = server.countCommand(CMD_RELOAD_CONFIG);
    ASSERT_TRUE(handler->reloadConfigOnServer());
    ASSERT_TRUE(serverSees(CMD_RELOAD_CONFIG, before + 1));
  }

  // Gives nullptr for a section that is not there, which the waits use to see whether a section
  // has arrived yet.
  OvConfigSection *section(const char *name)
  {
    return handler->getConfig()->findSection(name);
  }

  ScriptedServer server;
  OvClientBase client;
  int gotConfigCount = 0;
  int saveSucceededCount = 0;
  int gotDefaultsCount = 0;
  // These capture this and write to the counters above. They run on the test's thread while it
  // services the client, so the counters need no lock.
  CallbackFn gotConfig{[this] { gotConfigCount++; }};
  CallbackFn saveSucceeded{[this] { saveSucceededCount++; }};
  CallbackFn gotDefaults{[this] { gotDefaultsCount++; }};
  TextRecorder saveFailed;
  // Declared last so that it is destroyed first, while the client and the callbacks it was given
  // pointers to still exist.
  std::unique_ptr<OvClientHandlerConfig> handler;
};

TEST_F(OvClientHandlerConfigTest, BySectionsRepliesFillTheConfigAndEndWithAnEmptyPacket)
{
  LogCapture capture;
  connectAll();
  EXPECT_FALSE(handler->haveGottenConfig());
  // The flags reply is a count followed by that many pairs of section name and flags: here 2, then
  // "Main" and "Flagged". "Flagged" never gets a section packet, so its presence proves that the
  // flags reply alone can create a section.
  server.replyTo(CMD_GET_CONFIG_SECTION_FLAGS, CMD_GET_CONFIG_SECTION_FLAGS,
                 WireWriter()
                     .i32(2)
                     .str("Main")
                     .str("SEPARATE_SECTION|CENTRAL_SECTION")
                     .str("Flagged")
                     .str("FORCED_SEPARATE_SECTION"));
  handler->requestConfigFromServer();

  ASSERT_TRUE(serverSees(CMD_GET_CONFIG_BY_SECTIONS));
  std::vector<ScriptedPacket> requests =
      server.packetsWithCommand(CMD_GET_CONFIG_BY_SECTIONS);
  // The request carries a single byte, 4. The same number is what the parameter sent with priority
  // 9 is read as further down.
  EXPECT_EQ(requests[0].data, std::vector<unsigned char>{4});
  ASSERT_TRUE(serverSees(CMD_GET_CONFIG_SECTION_FLAGS));
  EXPECT_TRUE(server.packetsWithCommand(CMD_GET_CONFIG_SECTION_FLAGS)[0].data.empty());
  EXPECT_EQ(server.countCommand(CMD_GET_CONFIG), 0u);
  // Waits until the flags are in before any section is sent; otherwise the order of sections
  // checked below would depend on timing.
  ASSERT_TRUE(serviceUntil([&] { return section("Flagged") != nullptr; }));

  WireWriter second;
  sectionRec(second, "Drive", "");
  // Uses the full 32-bit range as limits, and a priority of 9 to see how an unknown high priority
  // is read.
  intRec(second, true, "MaxAccel", "", 9, 300, INT32_MIN, INT32_MAX);
  WireWriter third;
  sectionRec(third, "Empty", "nothing here");
  server.sendPacket(CMD_GET_CONFIG_BY_SECTIONS, mainSection(true));
  server.sendPacket(CMD_GET_CONFIG_BY_SECTIONS, second);
  server.sendPacket(CMD_GET_CONFIG_BY_SECTIONS, third);
  // "Empty" is sent last and TCP keeps the order, so once it exists the other sections have been
  // read too. Yet nothing has been announced, because the end packet is still to come.
  ASSERT_TRUE(serviceUntil([&] { return section("Empty") != nullptr; }));
  EXPECT_EQ(gotConfigCount, 0);
  EXPECT_FALSE(handler->haveGottenConfig());

  server.sendPacket(CMD_GET_CONFIG_BY_SECTIONS);
  ASSERT_TRUE(serviceUntil([&] { return gotConfigCount > 0; }));
  EXPECT_EQ(gotConfigCount, 1);
  EXPECT_TRUE(handler->haveGottenConfig());
  EXPECT_EQ(capture.count("robotA: Got config from server."), 1u);

  OvConfig *config = handler->getConfig();
  EXPECT_STREQ(config->getConfigName(), "Server");
  EXPECT_STREQ(config->getRobotName(), "robotA");
  // The flags reply came first and made "Flagged" before any section packet.
  EXPECT_EQ(sectionNames(config),
            (std::vector<std::string>{"Main", "Flagged", "Drive", "Empty"}));
  // The section packet filled the "Main" that the flags reply had made, so the comment from one
  // and the flags from the other must both be there.
  OvConfigSection *main = section("Main");
  EXPECT_STREQ(main->getComment(), "Main settings");
  EXPECT_STREQ(main->getFlags(), "SEPARATE_SECTION|CENTRAL_SECTION");
  EXPECT_STREQ(section("Flagged")->getFlags(), "FORCED_SEPARATE_SECTION");
  EXPECT_STREQ(section("Empty")->getComment(), "nothing here");
  EXPECT_EQ(paramNames(main),
            (std::vector<std::string>{"Port", "Speed", "Name", "", "Enabled"}));

  OvConfigArg *port = main->findParam("Port");
  ASSERT_NE(port, nullptr);
  EXPECT_EQ(port->getType(), OvConfigArg::INT);
  EXPECT_EQ(port->getInt(), 7272);
  EXPECT_EQ(port->getMinInt(), 1);
  EXPECT_EQ(port->getMaxInt(), 65535);
  EXPECT_STREQ(port->getDescription(), "TCP port");
  EXPECT_EQ(port->getConfigPriority(), 0);
  EXPECT_EQ(text(port->getDisplayHint()), "Spin");
  OvConfigArg *speed = main->findParam("Speed");
  ASSERT_NE(speed, nullptr);
  EXPECT_DOUBLE_EQ(speed->getDouble(), 0.5);
  EXPECT_DOUBLE_EQ(speed->getMaxDouble(), 2.0);
  EXPECT_EQ(speed->getConfigPriority(), 2);
  EXPECT_EQ(text(main->findParam("Name")->getString()), "robo one");
  OvConfigArg *enabled = main->findParam("Enabled");
  EXPECT_TRUE(enabled->getBool());
  EXPECT_EQ(enabled->getConfigPriority(), 3);
  EXPECT_EQ(text(enabled->getDisplayHint()), "Choices:true;;false");
  OvConfigArg *accel = section("Drive")->findParam("MaxAccel");
  ASSERT_NE(accel, nullptr);
  EXPECT_EQ(accel->getConfigPriority(), 4); // 9 is beyond what we understand

  // The copy must have the same sections in the same order as the handler's own configuration.
  OvConfig copy = handler->getConfigCopy();
  EXPECT_EQ(sectionNames(&copy), sectionNames(config));
}

TEST_F(OvClientHandlerConfigTest, GetConfigReplyRebuildsEverySectionAtOnce)
{
  // Without "getConfigBySections" the handler falls back to "getConfig", whose request has no data
  // and whose reply is complete in one packet, with no end packet.
  connect({"getConfig", "setConfig"});
  handler->requestConfigFromServer();
  ASSERT_TRUE(serverSees(CMD_GET_CONFIG));
  EXPECT_TRUE(server.packetsWithCommand(CMD_GET_CONFIG)[0].data.empty());

  WireWriter w = mainSection(false);
  // A section record closes the section before it: the parameters that follow belong to "Drive",
  // not to "Main".
  sectionRec(w, "Drive", "Motion");
  intRec(w, false, "MaxAccel", "mm/s/s", 3, 300, 0, 1000);
  boolRec(w, false, "Reverse", "", 1, false);
  server.sendPacket(CMD_GET_CONFIG, w);
  ASSERT_TRUE(serviceUntil([&] { return gotConfigCount > 0; }));
  EXPECT_TRUE(handler->haveGottenConfig());

  EXPECT_EQ(sectionNames(handler->getConfig()),
            (std::vector<std::string>{"Main", "Drive"}));
  EXPECT_EQ(paramNames(section("Drive")),
            (std::vector<std::string>{"MaxAccel", "Reverse"}));
  EXPECT_EQ(section("Drive")->findParam("MaxAccel")->getConfigPriority(), 3);
  EXPECT_EQ(section("Main")->findParam("Speed")->getConfigPriority(), 2);
  // A plain reply has no hints, and the parameter then reports null rather than an empty string.
  EXPECT_EQ(section("Main")->findParam("Port")->getDisplayHint(), nullptr);

  // Once the configuration is complete, every later packet announces it
  // again.
  WireWriter more;
  sectionRec(more, "Late", "");
  server.sendPacket(CMD_GET_CONFIG, more);
  ASSERT_TRUE(serviceUntil([&] { return gotConfigCount > 1; }));
  EXPECT_NE(section("Late"), nullptr);
}

TEST_F(OvClientHandlerConfigTest, RepeatedRequestsRegisterEachHandlerOnceAndStartAfresh)
{
  connect({"getConfig", "setConfig", "getConfigDefaults",
           "getConfigSectionFlags"});
  loadMain();
  // A new request empties the configuration at once, before the reply is there, so the next two
  // checks run without servicing the client. The reply then comes from the function loadMain left
  // on the server.
  handler->requestConfigFromServer();
  EXPECT_TRUE(handler->getConfig()->getSections()->empty());
  EXPECT_FALSE(handler->haveGottenConfig());
  ASSERT_TRUE(serviceUntil([&] { return gotConfigCount > 1; }));

  for (const char *name : {"getConfig", "setConfig", "getConfigDefaults",
                           "getConfigSectionFlags"})
  {
    std::shared_ptr<OvClientData> data = client.getClientData(name);
    ASSERT_TRUE(data) << name;
    // The list belongs to the client's data entry and has its own lock, which is held while the
    // size is read.
    data->lockFunctorList();
    // Two requests were made, so a handler that registered itself again on each one would show a
    // size of 2 here and read every reply twice.
    EXPECT_EQ(data->getFunctorList()->size(), 1u) << name;
    data->unlockFunctorList();
  }
  // Five names, not ten: the second reply did not add to the parameters of the first.
  EXPECT_EQ(paramNames(section("Main")),
            (std::vector<std::string>{"Port", "Speed", "Name", "", "Enabled"}));
}

// After a record that cannot be read, the bytes that follow are the rest of
// that record, not records of their own: reading them as such made up
// sections and parameters the server never sent.
TEST_F(OvClientHandlerConfigTest, UnreadableRecordEndsThePacket)
{
  // One broken record per case: bad writes it into the packet between good records, and logLine is
  // what the handler must say about it.
  struct Case
  {
    const char *label;
    std::function<void(WireWriter &)> bad;
    const char *logLine;
  };
  const std::vector<Case> cases = {
      {"hinted record in a plain reply",
       [](WireWriter &w) { intRec(w, true, "Hinted", "", 1, 5, 0, 9); },
       "OvClientHandlerConfig unknown param type"},
      {"unknown parameter type",
       [](WireWriter &w) {
         w.u8('P').str("Odd").str("").i8(1).u8('Q');
       },
       "OvClientHandlerConfig unknown param type"},
      {"unknown record type",
       [](WireWriter &w) { w.u8('X'); },
       "OvClientHandlerConfig unknown type"},
  };

  connect({"getConfig", "setConfig"});
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.label);
    LogCapture capture;
    int before = gotConfigCount;
    // Clears what the case before left behind. No reply is scripted, so the packet built below is
    // the first to arrive.
    handler->requestConfigFromServer();
    WireWriter w;
    sectionRec(w, "Main", "");
    intRec(w, false, "Port", "", 1, 7272, 1, 65535);
    c.bad(w);
    // What a reader that carried on would take for records.
    sectionRec(w, "Hidden", "");
    intRec(w, false, "Ghost", "", 1, 1, 0, 2);
    server.sendPacket(CMD_GET_CONFIG, w);
    // The callbacks still run for a packet that was cut short, and what was read before the broken
    // record is kept.
    ASSERT_TRUE(serviceUntil([&] { return gotConfigCount > before; }));

    EXPECT_EQ(sectionNames(handler->getConfig()),
              std::vector<std::string>{"Main"});
    EXPECT_EQ(paramNames(section("Main")), std::vector<std::string>{"Port"});
    EXPECT_EQ(capture.count(c.logLine), 1u);
    // This shorter text also matches both of the other messages. A total of 1 means the reader
    // stopped at the first problem and did not report the following bytes as well.
    EXPECT_EQ(capture.count("OvClientHandlerConfig unknown"), 1u);
  }
}

TEST_F(OvClientHandlerConfigTest, SaveSendsSectionAndParameterTexts)
{
  connectAll();
  loadMain([](WireWriter &w, bool hints) {
    sectionRec(w, "Secret", "");
    stringRec(w, hints, "Key", "", 1, "hunter2");
    sectionRec(w, "Drive", "");
    // The number is given in the form the handler writes it, so the expected save below can repeat
    // the same text.
    doubleRec(w, hints, "Accel", "", 1, "1e+06", "-INF", "INF");
  });

  // Edits, and entries that never travel: comments are not sendable.
  ASSERT_TRUE(section("Main")->findParam("Port")->setInt(8080));
  ASSERT_TRUE(section("Main")->findParam("Name")->setString("robo two"));
  // The comment is stored in the section but must not appear among the strings that are sent.
  ASSERT_TRUE(handler->getConfig()->addComment("just a note", "Drive"));

  handler->saveConfigToServer();
  ASSERT_TRUE(serverSees(CMD_SET_CONFIG));
  // A save is a flat list of string pairs: "Section" with a name opens a section, and the pairs
  // after it are parameter and value. Types, limits and descriptions are not sent. The separator
  // goes out as two empty strings.
  WireWriter expected;
  expected.str("Section").str("Main")
      .str("Port").str("8080")
      .str("Speed").str("0.5")
      .str("Name").str("robo two")
      .str("").str("")
      .str("Enabled").str("true")
      .str("Section").str("Secret")
      .str("Key").str("hunter2")
      .str("Section").str("Drive")
      .str("Accel").str("1e+06");
  EXPECT_EQ(server.packetsWithCommand(CMD_SET_CONFIG)[0].data, expected.data());

  // Another configuration, with a section left out (matched without regard
  // to case).
  OvConfig other = handler->getConfigCopy();
  // "SECRET" leaves out "Secret" and "main" leaves out "Main", so of the three sections "Drive" is
  // the one that remains.
  OvClientHandlerConfig::SectionSet skip = {"SECRET", "main"};
  handler->saveConfigToServer(&other, &skip);
  ASSERT_TRUE(serverSees(CMD_SET_CONFIG, 2));
  WireWriter expectedOther;
  expectedOther.str("Section").str("Drive").str("Accel").str("1e+06");
  EXPECT_EQ(server.packetsWithCommand(CMD_SET_CONFIG)[1].data,
            expectedOther.data());
}

TEST_F(OvClientHandlerConfigTest, SaveReplyRunsTheMatchingCallbacksWithTheServersText)
{
  // The text in the reply decides the outcome: an empty string means the save succeeded, and
  // anything else is the error passed to the failed callbacks.
  struct Case
  {
    std::string reply;
    int succeeded;
    std::vector<std::string> failedTexts;
    const char *logLine;
  };
  const std::vector<Case> cases = {
      {"", 1, {}, "robotA: Saved config to server successfully"},
      {"bad value", 0, {"bad value"},
       "robotA: Saving config to server had error: bad value"},
  };
  connectAll();
  loadMain();
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.reply);
    LogCapture capture;
    // The recorders belong to the fixture and outlive a case, so both are cleared before the next
    // save.
    saveSucceededCount = 0;
    saveFailed.texts.clear();
    server.replyTo(CMD_SET_CONFIG, CMD_SET_CONFIG, WireWriter().str(c.reply));
    handler->saveConfigToServer();
    ASSERT_TRUE(serviceUntil([&] {
      // Waits for either outcome. If the wrong callback runs, the wait still ends and the
      // comparisons below show which one it was.
      return saveSucceededCount + static_cast<int>(saveFailed.texts.size()) > 0;
    }));
    EXPECT_EQ(saveSucceededCount, c.succeeded);
    EXPECT_EQ(saveFailed.texts, c.failedTexts);
    EXPECT_TRUE(capture.contains(c.logLine));
  }
}

// Sizes a save so that its packet, header and checksum included, is exactly
// wireLength bytes long (the fill makes up the rest with one string value).
OvConfig configOfSaveSize(int wireLength)
{
  // Needs a wireLength of at least 26, the bytes counted here plus the name and terminators of the
  // fill.
  OvConfig config;
  const std::string chunk(1000, 'v');
  // Header 6, checksum 2, "Section" and "Big" 12.
  int left = wireLength - 6 - 2 - 12;
  // Each round adds a three-letter name and 1000 characters, both with a terminator: 4 + 1001 =
  // 1005 bytes. Stopping at 2000 or less leaves a rest that one or two values can make up exactly.
  for (int i = 0; left > 2000; i++)
  {
    char name[16];
    snprintf(name, sizeof(name), "P%02d", i);
    config.addParam(OvConfigArg(name, chunk.c_str(), "", 0), "Big");
    left -= 4 + 1001;
  }
  // The fill's name "Fill" and both terminators take 6 bytes.
  std::string fill(static_cast<size_t>(left - 6), 'f');
  // Keeps values to 1023 characters by splitting a longer fill in two. For 40000: 39980 bytes are
  // left at first, 38 chunks bring that to 1790, and the fill would be 1784. "Half" takes 892
  // characters plus 6, and "Fill" keeps 886 plus 6, which is 1790 again.
  if (fill.size() > 1023)
  {
    config.addParam(OvConfigArg("Half", std::string(fill.size() / 2, 'h').c_str(),
                                "", 0),
                    "Big");
    // The 6 taken off pays for the name "Half" and its two terminators. Without it the packet
    // would come out 6 bytes too long and miss the exact limit under test.
    fill.resize(fill.size() - fill.size() / 2 - 6);
  }
  config.addParam(OvConfigArg("Fill", fill.c_str(), "", 0), "Big");
  return config;
}

TEST_F(OvClientHandlerConfigTest, SaveThatDoesNotFitOnePacketIsNotSent)
{
  struct Case
  {
    const char *label;
    int wireLength;
    bool sent;
  };
  // The first two cases differ by one byte, which pins the limit itself. The third is a config far
  // beyond it, where the strings no longer fit while the packet is being built.
  const std::vector<Case> cases = {
      {"exactly the largest packet", OvNetPacket::MAX_LENGTH, true},
      {"one byte over", OvNetPacket::MAX_LENGTH + 1, false},
      {"beyond the packet buffer", 40000, false},
  };
  connectAll();
  loadMain();
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.label);
    LogCapture capture;
    saveFailed.texts.clear();
    // Starts the count of save packets from zero for each case, since the server otherwise keeps
    // those of earlier cases.
    server.clearPackets();
    OvConfig config = configOfSaveSize(c.wireLength);
    handler->saveConfigToServer(&config);
    // A save that was not sent gives nothing to wait for. Once the reload request has arrived, a
    // save sent before it would have arrived as well.
    flushToServer();
    std::vector<ScriptedPacket> saves = server.packetsWithCommand(CMD_SET_CONFIG);
    if (c.sent)
    {
      ASSERT_EQ(saves.size(), 1u);
      // Checks the length computed by configOfSaveSize against the real packet; if the two
      // disagreed, the case one byte over would prove nothing.
      EXPECT_EQ(saves[0].wire.size(), static_cast<size_t>(c.wireLength));
      EXPECT_TRUE(saveFailed.texts.empty());
    }
    else
    {
      EXPECT_TRUE(saves.empty());
      EXPECT_EQ(saveFailed.texts,
                std::vector<std::string>{
                    "Config is too large to send to the server in one packet"});
      EXPECT_TRUE(capture.contains("robotA: Saving config to server failed: "
                                   "Config is too large to send to the server "
                                   "in one packet"));
    }
    // No reply to the save is scripted, so even the packet that fits must not be reported as a
    // success: sending alone does not count as saved.
    EXPECT_EQ(saveSucceededCount, 0);
  }
}

TEST_F(OvClientHandlerConfigTest, DefaultsResetTheWholeConfigOrOneSection)
{
  connectAll();
  loadMain([](WireWriter &w, bool hints) {
    sectionRec(w, "Drive", "");
    intRec(w, hints, "MaxAccel", "", 1, 300, 0, 1000);
  });
  // Moves the values away from both the loaded ones and the defaults, so a reset cannot be
  // mistaken for an edit that never happened.
  section("Main")->findParam("Port")->setInt(1000);
  section("Main")->findParam("Name")->setString("renamed");
  section("Drive")->findParam("MaxAccel")->setInt(900);

  // A defaults reply has the layout of a save. The second marker is written "section" in lower
  // case, and "Drive" must still be recognized as a new section.
  server.replyTo(CMD_GET_CONFIG_DEFAULTS, CMD_GET_CONFIG_DEFAULTS,
                 WireWriter()
                     .str("Section").str("Main")
                     .str("Port").str("7270")
                     .str("Name").str("factory robot")
                     .str("section").str("Drive")
                     .str("MaxAccel").str("250"));
  LogCapture capture;
  ASSERT_TRUE(handler->requestConfigDefaults());
  EXPECT_TRUE(handler->isRequestingDefaults());
  ASSERT_TRUE(serviceUntil([&] { return gotDefaultsCount == 1; }));
  EXPECT_TRUE(server.packetsWithCommand(CMD_GET_CONFIG_DEFAULTS)[0].data.empty());
  EXPECT_FALSE(handler->isRequestingDefaults());
  EXPECT_TRUE(handler->haveGottenDefaults());
  // A reset writes into the handler's own configuration, so no separate default configuration
  // comes into being.
  EXPECT_EQ(handler->getDefaultConfig(), nullptr);
  EXPECT_EQ(section("Main")->findParam("Port")->getInt(), 7270);
  EXPECT_EQ(text(section("Main")->findParam("Name")->getString()), "factory robot");
  // "Speed" is not in the reply, and a reset leaves what the server does not list as it was.
  EXPECT_DOUBLE_EQ(section("Main")->findParam("Speed")->getDouble(), 0.5);
  EXPECT_EQ(section("Drive")->findParam("MaxAccel")->getInt(), 250);
  EXPECT_TRUE(capture.contains("robotA: Requesting config reset to default"));
  EXPECT_TRUE(capture.contains("robotA: received default config (reset)"));
  EXPECT_FALSE(capture.contains("Hideous problem"));

  // One section: the request names it, the reply covers it alone.
  section("Drive")->findParam("MaxAccel")->setInt(900);
  // Changed so that the last check can tell a reset of "Drive" alone from one that touched "Main"
  // too.
  section("Main")->findParam("Port")->setInt(1000);
  // "MaxAccel" has limits 0 and 1000, so 250 is taken and the 5000 that follows is refused.
  server.replyTo(CMD_GET_CONFIG_DEFAULTS, CMD_GET_CONFIG_DEFAULTS,
                 WireWriter().str("Section").str("Drive")
                     .str("MaxAccel").str("250")
                     .str("MaxAccel").str("5000"));
  ASSERT_TRUE(handler->requestSectionDefaults("drive"));
  ASSERT_TRUE(serviceUntil([&] { return gotDefaultsCount == 2; }));
  // The section is found without regard to case, but its name goes to the server just as the
  // caller wrote it.
  EXPECT_EQ(WireReader(server.packetsWithCommand(CMD_GET_CONFIG_DEFAULTS).back().data).str(),
            "drive");
  EXPECT_TRUE(capture.contains("robotA: Requesting config section drive reset to default"));
  // A value the parameter refuses is reported and leaves the last good one.
  EXPECT_EQ(section("Drive")->findParam("MaxAccel")->getInt(), 250);
  EXPECT_TRUE(capture.contains("robotA: handleGetConfigDefaults: Hideous problem "
                               "getting defaults, couldn't parse 'MaxAccel 5000'"));
  EXPECT_EQ(section("Main")->findParam("Port")->getInt(), 1000);
}

TEST_F(OvClientHandlerConfigTest, DefaultsCopyHoldsOnlyWhatTheServerListed)
{
  connectAll("robotB");
  loadMain([](WireWriter &w, bool hints) {
    sectionRec(w, "Drive", "");
    intRec(w, hints, "MaxAccel", "", 1, 300, 0, 1000);
  });
  // An edit that the copy must not inherit and that the reply must not undo: the copy gets 7270
  // while this stays 1000.
  section("Main")->findParam("Port")->setInt(1000);
  // Set before the request because the default configuration takes over the quiet setting when it
  // is made, as the check on getQuiet shows.
  handler->setQuiet(true);

  server.replyTo(CMD_GET_CONFIG_DEFAULTS, CMD_GET_CONFIG_DEFAULTS,
                 WireWriter().str("Section").str("Main")
                     .str("Port").str("7270")
                     .str("Enabled").str("false"));
  LogCapture capture;
  ASSERT_TRUE(handler->requestDefaultConfigFromServer());
  ASSERT_TRUE(serviceUntil([&] { return gotDefaultsCount == 1; }));
  EXPECT_FALSE(capture.contains("Requesting config reset to default"));
  EXPECT_TRUE(capture.contains("robotB: received default config (copy)"));

  OvConfig *defaults = handler->getDefaultConfig();
  ASSERT_NE(defaults, nullptr);
  EXPECT_STREQ(defaults->getConfigName(), "Default");
  EXPECT_STREQ(defaults->getRobotName(), "robotB");
  EXPECT_TRUE(defaults->getQuiet());
  ASSERT_NE(defaults->findSection("Main"), nullptr);
  // The copy starts from the whole configuration and loses the parameters the server did not list,
  // here "Speed" and "Name". The separator stays, having no name that could be listed.
  EXPECT_EQ(paramNames(defaults->findSection("Main")),
            (std::vector<std::string>{"Port", "", "Enabled"}));
  EXPECT_EQ(defaults->findSection("Main")->findParam("Port")->getInt(), 7270);
  EXPECT_FALSE(defaults->findSection("Main")->findParam("Enabled")->getBool());
  // The section itself stays even when none of its parameters were listed, so findSection does not
  // return null here.
  EXPECT_TRUE(paramNames(defaults->findSection("Drive")).empty());
  // The configuration itself is left as the owner edited it.
  EXPECT_EQ(section("Main")->findParam("Port")->getInt(), 1000);
  EXPECT_TRUE(section("Main")->findParam("Enabled")->getBool());

  // A later copy starts again from the whole configuration.
  server.replyTo(CMD_GET_CONFIG_DEFAULTS, CMD_GET_CONFIG_DEFAULTS,
                 WireWriter().str("Section").str("Drive")
                     .str("MaxAccel").str("250"));
  ASSERT_TRUE(handler->requestDefaultConfigFromServer());
  ASSERT_TRUE(serviceUntil([&] { return gotDefaultsCount == 2; }));
  // The second copy reuses the same object, so the pointer taken earlier stays usable, but its
  // contents are replaced.
  EXPECT_EQ(handler->getDefaultConfig(), defaults);
  // The one entry left in "Main" is the separator; "Port" and "Enabled" from the first copy are
  // gone because this reply does not list them.
  EXPECT_TRUE(paramNames(defaults->findSection("Main")).size() == 1u);
  EXPECT_EQ(paramNames(defaults->findSection("Drive")),
            std::vector<std::string>{"MaxAccel"});
  EXPECT_EQ(defaults->findSection("Drive")->findParam("MaxAccel")->getInt(), 250);
}

TEST_F(OvClientHandlerConfigTest, DefaultsRequestsThatCannotBeMadeSendNothing)
{
  connectAll();
  loadMain();
  LogCapture capture;

  EXPECT_FALSE(handler->requestSectionDefaults("Nowhere"));
  EXPECT_TRUE(capture.contains(
      "robotA: RequestSectionDefaults: Section 'Nowhere' requested but doesn't exist"));
  // The missing section is noticed before the request is marked as pending, so the next request is
  // not blocked by it.
  EXPECT_FALSE(handler->isRequestingDefaults());

  // Nothing is answered yet, so every further request is refused.
  ASSERT_TRUE(handler->requestConfigDefaults());
  // The three kinds of defaults request share one pending state, so whichever was made first holds
  // back the others until a reply comes.
  EXPECT_FALSE(handler->requestConfigDefaults());
  EXPECT_FALSE(handler->requestDefaultConfigFromServer());
  EXPECT_FALSE(handler->requestSectionDefaults("Main"));
  EXPECT_TRUE(capture.contains("robotA: RequestConfigDefaults: Cannot request defaults "
                               "as there are already some being requested"));
  EXPECT_TRUE(capture.contains("RequestSectionDefaults: Cannot request defaults as "
                               "there are already some being requested"));
  flushToServer();
  EXPECT_EQ(server.countCommand(CMD_GET_CONFIG_DEFAULTS), 1u);

  // Its reply ends the request; one arriving while idle changes nothing.
  server.sendPacket(CMD_GET_CONFIG_DEFAULTS, WireWriter().str("Section").str("Main"));
  ASSERT_TRUE(serviceUntil([&] { return gotDefaultsCount == 1; }));
  // No request is pending now, so this packet must be ignored: no callback and no default
  // configuration.
  server.sendPacket(CMD_GET_CONFIG_DEFAULTS,
                    WireWriter().str("Section").str("Main").str("Port").str("1"));
  // An ignored packet leaves nothing to wait for. "Main" is sent after it on the same connection,
  // so when the second got-config callback has run, the packet before it has been handled.
  resendMain();
  ASSERT_TRUE(serviceUntil([&] { return gotConfigCount == 2; }));
  EXPECT_EQ(gotDefaultsCount, 1);
  EXPECT_EQ(section("Main")->findParam("Port")->getInt(), 7272);
  EXPECT_EQ(handler->getDefaultConfig(), nullptr);
}

TEST_F(OvClientHandlerConfigTest, ServerWithoutDefaultsRefusesEveryDefaultsRequest)
{
  // Offers no defaults request and gives the robot an empty name, which covers both the refusal
  // and the log lines without a prefix.
  connect({"getConfig", "setConfig"}, "");
  loadMain();
  LogCapture capture;
  EXPECT_FALSE(handler->isDefaultsRequestSupported());
  EXPECT_FALSE(handler->requestConfigDefaults());
  EXPECT_FALSE(handler->requestDefaultConfigFromServer());
  EXPECT_FALSE(handler->requestSectionDefaults("Main"));
  EXPECT_FALSE(handler->isRequestingDefaults());
  // Without a name the lines carry no prefix.
  EXPECT_EQ(capture.count("RequestConfigDefaults: Defaults requested but not available"), 2u);
  for (const std::string &line : capture.lines())
  {
    if (line.find("Defaults requested but not available") != std::string::npos)
    {
      // Position 0 means that the line starts with the message, with no name or ": " before it.
      EXPECT_EQ(line.find("Request"), 0u) << line;
    }
  }
  EXPECT_TRUE(capture.contains("RequestSectionDefaults: Defaults requested but not available"));
}

TEST_F(OvClientHandlerConfigTest, CallbackPositionsAndRemoval)
{
  connectAll();
  // Gives the four add methods one shape so that a single loop can try the same invalid position
  // on each.
  struct Case
  {
    const char *logLine;
    std::function<void(OvFunctor *, int)> add;
  };
  // The save-failed callbacks take a text, so the plain functor the loop hands out does not fit
  // there. This one stands in and must stay empty to the end.
  TextRecorder failedAtThree;
  const std::vector<Case> cases = {
      {"OvClientHandlerConfig::addGotConfigCB: Invalid position.",
       [&](OvFunctor *f, int p) { handler->addGotConfigCB(f, p); }},
      {"OvClientHandlerConfig::addSaveConfigSucceededCB: Invalid position.",
       [&](OvFunctor *f, int p) { handler->addSaveConfigSucceededCB(f, p); }},
      {"OvClientHandlerConfig::addSaveConfigFailedCB: Invalid position.",
       [&](OvFunctor *, int p) { handler->addSaveConfigFailedCB(&failedAtThree, p); }},
      {"OvClientHandlerConfig::addGotConfigDefaultsCB: Invalid position.",
       [&](OvFunctor *f, int p) { handler->addGotConfigDefaultsCB(f, p); }},
  };
  std::vector<std::string> order;
  // If position 3 were accepted for the got-config list, its entry would appear in order and break
  // the exact comparisons below.
  CallbackFn neverCalled([&] { order.push_back("position 3"); });
  {
    LogCapture capture(OvLog::Terse);
    for (const Case &c : cases)
    {
      c.add(&neverCalled, 3);
      EXPECT_EQ(capture.count(c.logLine), 1u) << c.logLine;
    }
  }

  CallbackFn front([&] { order.push_back("front"); });
  CallbackFn back([&] { order.push_back("back"); });
  // Added before the front one on purpose: position 1 puts a callback at the head of the list
  // whatever was there before, and position 2 at the end. Adding the same functor twice makes it
  // run twice.
  handler->addGotConfigCB(&back, 2);
  handler->addGotConfigCB(&front, 1);
  handler->addGotConfigCB(&back, 2);
  loadMain();
  EXPECT_EQ(order, (std::vector<std::string>{"front", "back", "back"}));

  order.clear();
  // One removal takes out both entries of back, as the single "front" in the next comparison
  // shows.
  handler->remGotConfigCB(&back);
  handler->remGotConfigCB(&gotConfig);
  resendMain();
  // gotConfig has been removed and its counter no longer moves, so the wait looks at order
  // instead.
  ASSERT_TRUE(serviceUntil([&] { return !order.empty(); }));
  EXPECT_EQ(order, std::vector<std::string>{"front"});

  // Removed save callbacks hear nothing more.
  handler->remSaveConfigFailedCB(&saveFailed);
  handler->remSaveConfigSucceededCB(&saveSucceeded);
  server.replyTo(CMD_SET_CONFIG, CMD_SET_CONFIG, WireWriter().str("no"));
  TextRecorder fresh;
  // Shows when the reply has been handled. Without it, the empty list of the removed callback
  // could just mean that the reply was still on its way.
  handler->addSaveConfigFailedCB(&fresh, 2);
  handler->saveConfigToServer();
  ASSERT_TRUE(serviceUntil([&] { return !fresh.texts.empty(); }));
  EXPECT_TRUE(saveFailed.texts.empty());
  EXPECT_TRUE(failedAtThree.texts.empty());
  EXPECT_EQ(saveSucceededCount, 0);
}

// Callbacks run after the data lock is released, so an owner's other
// threads can read the configuration while one runs.
TEST_F(OvClientHandlerConfigTest, CallbacksRunWithoutTheDataLock)
{
  connectAll();
  std::vector<int> lockResults;
  auto tryFromOtherThread = [&] {
    // The lock has to be tried from another thread, because this one runs the callback and could
    // be its holder. launch::async forces a real thread; the default policy may run the function
    // on the calling thread when get is called.
    int result = std::async(std::launch::async, [&] {
                   int ret = handler->tryLock();
                   // A result of 0 means the lock was obtained, and it is released on the thread
                   // that took it. Any other result is kept for the comparison at the end.
                   if (ret == 0)
                     handler->unlock();
                   return ret;
                 }).get();
    lockResults.push_back(result);
  };
  CallbackFn probe(tryFromOtherThread);
  handler->addGotConfigCB(&probe, 2);
  handler->addGotConfigDefaultsCB(&probe, 2);
  loadMain();
  server.replyTo(CMD_GET_CONFIG_DEFAULTS, CMD_GET_CONFIG_DEFAULTS,
                 WireWriter().str("Section").str("Main"));
  ASSERT_TRUE(handler->requestDefaultConfigFromServer());
  ASSERT_TRUE(serviceUntil([&] { return gotDefaultsCount == 1; }));
  // One entry from the got-config callback and one from the defaults callback, both 0, so the lock
  // was free during each.
  EXPECT_EQ(lockResults, (std::vector<int>{0, 0}));
}

TEST_F(OvClientHandlerConfigTest, ReloadIsARequestWithoutData)
{
  connectAll();
  ASSERT_TRUE(handler->reloadConfigOnServer());
  ASSERT_TRUE(serverSees(CMD_RELOAD_CONFIG));
  EXPECT_TRUE(server.packetsWithCommand(CMD_RELOAD_CONFIG)[0].data.empty());
}
} // namespace

TEST_F(OvClientHandlerConfigTest, RequestsThatCannotBeSentAreReportedAndLeaveNothingPending)
{
  connectAll();
  loadMain();
  // Disconnects after a full load, so the sections exist and the requests get as far as sending
  // before they fail.
  client.disconnect();
  LogCapture capture;

  OvConfig config = *handler->getConfig();
  handler->saveConfigToServer(&config);
  // The failed callback runs inside saveConfigToServer, with no reply involved, so the list is
  // checked at once without servicing the client.
  EXPECT_EQ(saveFailed.texts,
            std::vector<std::string>{"Could not send the config to the server"});
  EXPECT_EQ(saveSucceededCount, 0);

  EXPECT_FALSE(handler->requestConfigDefaults());
  // A request that could not be sent must not stay pending, since no reply will ever come to end
  // it and later requests would be refused.
  EXPECT_FALSE(handler->isRequestingDefaults());
  EXPECT_FALSE(handler->requestDefaultConfigFromServer());
  EXPECT_FALSE(handler->isRequestingDefaults());
  EXPECT_FALSE(handler->requestSectionDefaults("Main"));
  EXPECT_FALSE(handler->isRequestingDefaults());
  // Three equal lines show that every request reached the sending step. Had one stayed pending,
  // the next would have logged that defaults are already being requested.
  EXPECT_EQ(capture.count("robotA: Could not send the defaults request"), 3u);
}
