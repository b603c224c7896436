/*
 * Checks how a text is reduced to a form that a map line can hold and give back unchanged. One
 * table pairs texts with their expected form and drives most of the tests: the conversion alone,
 * then named values, positional parameter values, map objects and tasks. The line tests write into
 * an OvArgumentBuilder, split the result again with readBack and compare what was read with the
 * table. Warnings are counted along the way, so a replacement that is silent or logged twice fails
 * as well.
 */
#include "OvQArgInfo.h"
#include "OvQArgInfoHasParamsHelper.h"

#include "InfoLineTestSupport.h"
#include "QtMessageCapture.h"

#include "OvQInfoLineText.h"
#include "OvQPolyData.h"
#include "OvQTaskData.h"

#include "OvArgumentBuilder.h"
#include "OvConfigArg.h"

#include <gtest/gtest.h>

#include <list>
#include <string>

namespace
{

/// Texts that a map line cannot or can carry, with the form the model keeps.
struct HostileText
{
  QString text;
  // Equal to text when nothing has to change; the tests use that equality to decide whether a
  // warning is due.
  QString carried;
};

// The rows show the rules by example. A run of whitespace becomes one blank, dropped at the start
// but kept at the end: "line\nbreak\r\n" gives "line break ". A quote followed by a blank becomes
// an apostrophe, while one before a letter or at the end stays, so only the second quote of say
// "hi" now changes. Backslashes before whitespace vanish, a character outside Latin-1 becomes "?",
// and a NUL counts as a blank.
const HostileText kHostile[] = {
  {"", ""},
  {"plain", "plain"},
  {"front entrance", "front entrance"},
  {"Door 1", "Door 1"},
  {"trailing ", "trailing "},
  {"x = y", "x = y"},
  {"100%1 done", "100%1 done"},
  {"end quote\"", "end quote\""},
  {"\"", "\""},
  {"\"\"", "\"\""},
  {"\"x y\"", "\"x y\""},
  {"mid\"quote", "mid\"quote"},
  {"ends\\", "ends\\"},
  {"a\\b", "a\\b"},
  {QString::fromLatin1("Caf\xe9"), QString::fromLatin1("Caf\xe9")},
  {" ", ""},
  {" leading", "leading"},
  {"   ", ""},
  {"two  blanks", "two blanks"},
  {"tab\there", "tab here"},
  {"line\nbreak\r\n", "line break "},
  {"say \"hi\" now", "say \"hi' now"},
  {"\" lead", "' lead"},
  {"a\" \"b", "a' \"b"},
  {"back\\ slash", "back slash"},
  {"two\\\\ backslashes", "two backslashes"},
  {"tab\\\tescaped", "tab escaped"},
  {"\\ ", ""},
  {QString("wide \u65e5"), "wide ?"},
  {QString(QChar(0)) + "nul", "nul"},
};

TEST(OvQInfoLineTextTest, CarriableFormsAreStableAndRecognised)
{
  for (const HostileText &c : kHostile)
  {
    SCOPED_TRACE(c.text.toStdString());
    EXPECT_EQ(OvQInfoLineText::toCarriable(c.text), c.carried);
    // Converting twice must equal converting once, or a text would drift further with every write
    // and read.
    EXPECT_EQ(OvQInfoLineText::toCarriable(c.carried), c.carried);
    EXPECT_TRUE(OvQInfoLineText::isCarriable(c.carried));
    EXPECT_EQ(OvQInfoLineText::isCarriable(c.text), c.text == c.carried);
    EXPECT_EQ(OvQArgInfo::isCarriable(c.text), c.text == c.carried);
  }
  // A null and an empty QString compare equal, so the table cannot tell them apart. Null has to
  // stay null, and a text reduced to nothing has to be empty but not null.
  EXPECT_TRUE(OvQInfoLineText::toCarriable(QString()).isNull());
  EXPECT_FALSE(OvQInfoLineText::toCarriable(QString("")).isNull());
  EXPECT_FALSE(OvQInfoLineText::toCarriable(QString(" ")).isNull());
}

TEST(OvQInfoLineTextTest, AReplacementIsLoggedWithItsField)
{
  QtMessageCapture qt;
  EXPECT_EQ(OvQArgInfo::carriableText("two  blanks", "Desc"), QString("two blanks"));
  ASSERT_EQ(qt.messages(QtWarningMsg).size(), 1);
  EXPECT_TRUE(qt.messages(QtWarningMsg).front().startsWith("Desc \"two  blanks\""));
  EXPECT_TRUE(qt.messages(QtWarningMsg).front().contains("\"two blanks\""));

  // Start from an empty log, so that the last check covers just the two texts that need no change.
  qt.clear();
  EXPECT_EQ(OvQArgInfo::carriableText("front entrance", "Desc"), QString("front entrance"));
  EXPECT_EQ(OvQArgInfo::carriableText("", "Desc"), QString(""));
  EXPECT_TRUE(qt.messages().isEmpty());
}

/// The parser of a TaskDesc line with a name and a description.
class NameDescInfo : public OvQArgInfo
{
public:
  NameDescInfo() : OvQArgInfo(nullptr, "TaskDesc", "TaskInfo") {}
  // Adds no rule about the values, so the result of process() in the test below does not hinge on
  // what the texts say.
  bool processParams() override { return true; }
  /// The raw value as read, not its default.
  QString value(const char *name)
  {
    // Looks in the parsed values directly; a name that was not read gives a null QString.
    auto it = myParamValues.find(name);
    return it == myParamValues.end() ? QString() : QString::fromLatin1(it->second.c_str());
  }
};

TEST(OvQInfoLineTextTest, NamedValuesReadBackAsTheCarriedForm)
{
  for (const HostileText &c : kHostile)
  {
    SCOPED_TRACE(c.text.toStdString());
    NameDescInfo info;
    OvArgumentBuilder line(512, '\0');
    info.addKeyword(&line);
    info.addParam(&line, "Name", c.text);
    info.addParam(&line, "Desc", c.text);
    // Written after the texts, so a quote or backslash that swallowed the end of its word would
    // damage this number too.
    info.addParam(&line, "Count", 3);
    auto read = readBack(line);
    ASSERT_EQ(info.process(read.get()), 1) << line.getFullString();
    // The keyword and three parameters: no blank or quote inside a text may split its word or join
    // it to the next.
    EXPECT_EQ(read->getArgc(), 4u) << line.getFullString();
    EXPECT_EQ(info.value("Name"), c.carried) << line.getFullString();
    EXPECT_EQ(info.value("Desc"), c.carried) << line.getFullString();
    EXPECT_EQ(info.getParamInt("Count"), 3) << line.getFullString();
  }
}

TEST(OvQInfoLineTextTest, PositionalValuesReadBackOrAreRefusedNamingTheValue)
{
  OvQArgInfoHasParamsHelper helper;
  for (const HostileText &c : kHostile)
  {
    SCOPED_TRACE(c.text.toStdString());
    // Set straight into the parameter, past the model's own guard: the
    // writer is the last guard, and never writes another text in silence.
    if (c.text.contains(QChar(0)))
      continue; // a parameter's text ends at a NUL
    // The label stands between two other values, so a text that upsets the word boundaries also
    // shows up in its neighbours.
    std::list<OvConfigArg> params{OvConfigArg("before", 1, ""), OvConfigArg("label", "x", "", 0),
                                  OvConfigArg("after", true, "")};
    OvQPolyData written;
    written.setParams(&params);
    written.params()->begin()->setInt(7);
    std::next(written.params()->begin())->setString(c.text.toLatin1().constData());

    OvArgumentBuilder line(512, '\0');
    line.addPlain("Params \"Door 1\"");
    // The parameter was set from Latin-1 bytes, so this is what it really holds. The wide
    // character is already "?" here, which makes that row carriable and sends it down the writing
    // path.
    const QString held = QString::fromLatin1(c.text.toLatin1());
    if (!OvQInfoLineText::isCarriable(held))
    {
      QtMessageCapture qt;
      EXPECT_FALSE(helper.addParamValues(&written, nullptr, &line));
      const QStringList warnings = qt.messages(QtWarningMsg);
      ASSERT_EQ(warnings.size(), 1);
      EXPECT_TRUE(warnings.first().contains("label")) << warnings.first().toStdString();
      EXPECT_TRUE(warnings.first().contains(held)) << warnings.first().toStdString();
      continue;
    }
    EXPECT_EQ(c.carried, held);
    ASSERT_TRUE(helper.addParamValues(&written, nullptr, &line));

    // Starting values differ from the written 7, text and true, so a value that was not read
    // cannot pass by chance.
    std::list<OvConfigArg> blank{OvConfigArg("before", 0, ""), OvConfigArg("label", "", "", 0),
                                 OvConfigArg("after", false, "")};
    OvQPolyData read;
    read.setParams(&blank);
    auto words = readBack(line);
    EXPECT_EQ(words->getArgc(), 5u) << line.getFullString();
    // Index 2 skips the keyword and the object name; the three values after them make up the five
    // words.
    ASSERT_TRUE(helper.parseParams(&read, "Door 1", words.get(), 2)) << line.getFullString();
    auto it = read.params()->begin();
    EXPECT_EQ(it->getInt(), 7) << line.getFullString();
    EXPECT_EQ(QString::fromLatin1((++it)->getString()), c.carried) << line.getFullString();
    EXPECT_TRUE((++it)->getBool()) << line.getFullString();
  }
}

TEST(OvQInfoLineTextTest, TheMapObjectKeepsWhatItsLinesCanCarry)
{
  OvQArgInfoHasParamsHelper helper;
  for (const HostileText &c : kHostile)
  {
    SCOPED_TRACE(c.text.toStdString());
    if (c.text.contains(QChar(0)))
      continue; // a parameter's text ends at a NUL
    QtMessageCapture qt;
    OvQPolyData object;
    object.setName(c.text);
    object.setDescription(c.text);
    object.addParam(OvConfigArg("label", c.text.toLatin1().constData(), "", 0));
    std::list<OvConfigArg> replaced{OvConfigArg("label", c.text.toLatin1().constData(), "", 0)};
    OvQPolyData other;
    other.setParams(&replaced);

    EXPECT_EQ(object.name(), c.carried);
    EXPECT_EQ(object.description(), c.carried);
    EXPECT_EQ(QString::fromLatin1(object.params()->front().getString()), c.carried);
    EXPECT_EQ(QString::fromLatin1(other.params()->front().getString()), c.carried);
    // A parameter holds Latin-1 already.
    const bool paramReplaced = QString::fromLatin1(c.text.toLatin1()) != c.carried;
    int warnings = qt.messages(QtWarningMsg).size();
    // Name and description warn when the text changes, addParam and setParams when its Latin-1
    // form does. "two  blanks" gives 2 + 2 = 4, but the wide character gives 2 + 0, because its
    // parameter arrives as "?".
    EXPECT_EQ(warnings, (c.text == c.carried ? 0 : 2) + (paramReplaced ? 2 : 0));
    if (c.text != c.carried)
    {
      // setName ran first and setParams last, which fixes the fields of the first and last
      // warning.
      EXPECT_TRUE(qt.messages(QtWarningMsg).front().startsWith("Name \""));
    }
    if (paramReplaced)
    {
      EXPECT_TRUE(qt.messages(QtWarningMsg).back().startsWith("label \""));
    }

    // What the model holds is what its line reads back as, without a
    // second replacement.
    qt.clear();
    OvArgumentBuilder line(512, '\0');
    line.addPlain("Params");
    line.addPlain(QString("\"%1\"").arg(OvQArgInfo::carriableText(object.name(), "Name")).toLatin1().constData());
    ASSERT_TRUE(helper.addParamValues(&object, nullptr, &line));
    EXPECT_TRUE(qt.messages(QtWarningMsg).isEmpty());
    auto words = readBack(line);
    // An empty name or label must still take up a word of its own.
    ASSERT_EQ(words->getArgc(), 3u) << line.getFullString();
    // Just one pair of quotes may come off: the text "x y" with its own quotes is wrapped in a
    // second pair on the line.
    EXPECT_EQ(OvQArgInfo::stripEnclosing(QString::fromLatin1(words->getArg(1)), '"'), object.name());
    EXPECT_EQ(OvQArgInfo::stripEnclosing(QString::fromLatin1(words->getArg(2)), '"'),
              QString::fromLatin1(object.params()->front().getString()));
  }
}

TEST(OvQInfoLineTextTest, TasksKeepNamesAndLabelsTheirLinesCanCarry)
{
  for (const HostileText &c : kHostile)
  {
    SCOPED_TRACE(c.text.toStdString());
    OvQTaskData made(c.text, c.text);
    EXPECT_EQ(made.taskName(), c.carried);
    EXPECT_EQ(made.taskLabel(), c.carried);

    OvQTaskData renamed("task", "label");
    renamed.setTaskLabel(c.text);
    EXPECT_EQ(renamed.taskLabel(), c.carried);
    OvConfigArg param("label", c.text.toLatin1().constData(), "", 0);
    // Only the parameter passes through a C string, which a NUL would cut short; name and label
    // are checked for that row too.
    if (!c.text.contains(QChar(0)))
    {
      renamed.addParam(param);
      EXPECT_EQ(QString::fromLatin1(renamed.params()->back().getString()), c.carried);
    }
  }
}

TEST(OvQInfoLineTextTest, ANulEndsNoMapObjectName)
{
  OvQPolyData object;
  QtMessageCapture qt;
  // A NUL inside the name turns into a blank instead of cutting the name down to "Door".
  object.setName(QString("Door") + QChar(0) + "1");
  EXPECT_EQ(object.name(), QString("Door 1"));
  EXPECT_EQ(qt.messages(QtWarningMsg).size(), 1);
}

} // namespace
