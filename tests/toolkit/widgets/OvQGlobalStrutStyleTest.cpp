/*
 * Checks that a style built with a minimum size raises the size hints of buttons and check boxes
 * to it, while a label keeps its own. Sizes are derived from a measured button, so the tests do
 * not depend on the font or base style.
 */
#include "OvQGlobalStrutStyle.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

#include <memory>

TEST(GlobalStrutStyleTest, ControlsGrowToTheStrutAndOtherWidgetsDoNot)
{
  QPushButton plain(QStringLiteral("OK"));
  QLabel label(QStringLiteral("Status"));
  const QSize plainLabel = label.sizeHint();
  const QSize strut(plain.sizeHint().width() + 40, plain.sizeHint().height() + 30);

  auto style = std::make_unique<OvQGlobalStrutStyle>(strut);
  QPushButton button(QStringLiteral("OK"));
  QCheckBox check(QStringLiteral("On"));
  button.setStyle(style.get());
  check.setStyle(style.get());
  label.setStyle(style.get());

  EXPECT_GE(button.sizeHint().width(), strut.width());
  EXPECT_GE(button.sizeHint().height(), strut.height());
  EXPECT_GE(check.sizeHint().height(), strut.height());
  EXPECT_EQ(label.sizeHint(), plainLabel);
}

TEST(GlobalStrutStyleTest, ASideBelowOneIsLeftAlone)
{
  QPushButton reference(QStringLiteral("OK"));
  // A width of 0 switches that side off; the height must grow by exactly 20.
  auto style = std::make_unique<OvQGlobalStrutStyle>(QSize(0, reference.sizeHint().height() + 20));
  QPushButton button(QStringLiteral("OK"));
  button.setStyle(style.get());
  EXPECT_EQ(button.sizeHint().width(), reference.sizeHint().width());
  EXPECT_EQ(button.sizeHint().height(), reference.sizeHint().height() + 20);
}
