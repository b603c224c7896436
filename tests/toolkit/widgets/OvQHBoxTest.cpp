/*
 * Fills horizontal and vertical boxes just by making children with the box as parent, then checks
 * layout order, positions, spacing and margin. Events are processed after show(), because
 * positions are read from the finished layout.
 */
#include "OvQHBox.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QBoxLayout>
#include <QDialog>
#include <QLabel>

TEST(OvQHBoxTest, ChildrenJoinInTheOrderTheyAreMadeAndLeaveWhenDeleted)
{
  OvQHBox row(nullptr, "row");
  QLabel *first = new QLabel("first", &row);
  QLabel *second = new QLabel("second", &row);
  // A dialog is a window of its own: the row owns it but must not lay it out.
  QDialog *window = new QDialog(&row);
  QLabel *third = new QLabel("third", &row);
  ASSERT_EQ(3, row.boxLayout()->count());
  EXPECT_EQ(first, row.boxLayout()->itemAt(0)->widget());
  EXPECT_EQ(second, row.boxLayout()->itemAt(1)->widget());
  EXPECT_EQ(third, row.boxLayout()->itemAt(2)->widget());
  EXPECT_EQ(-1, row.boxLayout()->indexOf(window));

  row.show();
  QApplication::processEvents();
  EXPECT_LT(first->x(), second->x());
  EXPECT_LT(second->x(), third->x());

  delete second;
  ASSERT_EQ(2, row.boxLayout()->count());
  EXPECT_EQ(third, row.boxLayout()->itemAt(1)->widget());
}

TEST(OvQHBoxTest, VerticalBoxStacksAndSpacingAndMarginApply)
{
  OvQVBox column;
  QLabel *top = new QLabel("top", &column);
  QLabel *bottom = new QLabel("bottom", &column);
  column.setSpacing(7);
  column.setMargin(3);
  EXPECT_EQ(7, column.spacing());
  EXPECT_EQ(3, column.margin());
  EXPECT_TRUE(column.setStretchFactor(bottom, 2));
  EXPECT_FALSE(column.setStretchFactor(nullptr, 2));
  column.show();
  QApplication::processEvents();
  EXPECT_EQ(3, top->y());
  // QRect::bottom() is the last row inside, so + 1 gives the first free one, followed by 7 of
  // spacing.
  EXPECT_EQ(top->geometry().bottom() + 1 + 7, bottom->y());
  EXPECT_EQ(top->x(), bottom->x());
}
