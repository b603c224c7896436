/*
 * Checks that an action made with a string passes it along in its activated and toggled signals.
 * Each constructor is run through the same steps by way of a table of factories, with signal spies
 * recording what is emitted. A separate test replaces the string by activating with another one.
 */
#include "OvQActionPlusString.h"

#include <QIcon>
#include <QImage>
#include <QKeySequence>
#include <QPixmap>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// The index picks the emission, the argument the position within that signal.
QString carriedBy(const QSignalSpy &spy, int index, int argument)
{
  return spy.at(index).at(argument).toString();
}

struct ConstructorCase
{
  const char *label;
  // The parent passed in owns the action that is returned.
  std::function<OvQActionPlusString *(QObject *)> make;
  const char *name;
  QString text;
  bool hasIcon;
};

TEST(ActionPlusStringTest, EveryConstructorCarriesTheStringIntoItsSignals)
{
  // Filled and not empty, so that the icon made from it is not null.
  QImage image(4, 4, QImage::Format_RGB32);
  image.fill(Qt::red);
  const QIcon icon(QPixmap::fromImage(image));
  const ConstructorCase cases[] = {
      {"bare", [](QObject *parent) { return new OvQActionPlusString("laserCurrent", parent, "bare"); },
       "bare", QString(), false},
      {"with text",
       [](QObject *parent) {
         return new OvQActionPlusString("laserCurrent", "Laser", QKeySequence("Ctrl+L"), parent, "text");
       },
       "text", "Laser", false},
      {"with icon",
       [&icon](QObject *parent) {
         return new OvQActionPlusString("laserCurrent", icon, "Laser", QKeySequence(), parent, "icon");
       },
       "icon", "Laser", true},
  };
  for (const ConstructorCase &c : cases)
  {
    SCOPED_TRACE(c.label);
    // A new parent each round deletes that round's action; the spies are declared later and go
    // first.
    QObject parent;
    OvQActionPlusString *action = c.make(&parent);
    EXPECT_EQ(&parent, action->parent());
    EXPECT_EQ(QString::fromLatin1(c.name), action->objectName());
    EXPECT_EQ(c.text, action->text());
    EXPECT_EQ(c.hasIcon, !action->icon().isNull());
    EXPECT_EQ(QStringLiteral("laserCurrent"), action->getString());

    // The signature picks the signal that carries the string, not the plain one QAction has for
    // toggled.
    QSignalSpy activated(action, SIGNAL(activated(const QString &)));
    QSignalSpy toggled(action, SIGNAL(toggled(bool, const QString &)));
    action->trigger();
    // Fatal, because reading an emission that did not happen would be out of range.
    ASSERT_EQ(1, activated.count());
    EXPECT_EQ(QStringLiteral("laserCurrent"), carriedBy(activated, 0, 0));
    EXPECT_EQ(0, toggled.count());

    // Needed before setOn(): until now the action was no toggle, and triggering it emitted no
    // toggled signal.
    action->setToggleAction(true);
    action->setOn(true);
    action->setOn(false);
    ASSERT_EQ(2, toggled.count());
    EXPECT_TRUE(toggled.at(0).at(0).toBool());
    EXPECT_EQ(QStringLiteral("laserCurrent"), carriedBy(toggled, 0, 1));
    EXPECT_FALSE(toggled.at(1).at(0).toBool());
    EXPECT_EQ(QStringLiteral("laserCurrent"), carriedBy(toggled, 1, 1));
  }
}

TEST(ActionPlusStringTest, ActivatingWithAStringCarriesItFromThenOn)
{
  OvQActionPlusString action("laserCurrent", "Laser", QKeySequence());
  QSignalSpy activated(&action, SIGNAL(activated(const QString &)));
  QSignalSpy toggled(&action, SIGNAL(toggled(bool, const QString &)));

  // Emits with the new string and also keeps it, so the plain trigger after it carries sonar, not
  // laserCurrent.
  action.activate("sonar");
  action.trigger();
  ASSERT_EQ(2, activated.count());
  EXPECT_EQ(QStringLiteral("sonar"), carriedBy(activated, 0, 0));
  EXPECT_EQ(QStringLiteral("sonar"), carriedBy(activated, 1, 0));
  EXPECT_EQ(QStringLiteral("sonar"), action.getString());

  action.setToggleAction(true);
  action.setOn(true);
  ASSERT_EQ(1, toggled.count());
  EXPECT_EQ(QStringLiteral("sonar"), carriedBy(toggled, 0, 1));
}

} // namespace
