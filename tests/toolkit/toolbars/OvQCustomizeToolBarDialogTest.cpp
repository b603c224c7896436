#include "OvQCustomizeToolBarDialog.h"
#include "OvQMiniToolBar.h"

#include "PrefsTestStore.h"

#include <gtest/gtest.h>

#include <QListWidget>
#include <QSettings>

#include <memory>

namespace
{
std::unique_ptr<OvQMiniToolBar> makeBar(const QString &group, const QStringList &names)
{
  auto bar = std::make_unique<OvQMiniToolBar>(group, Qt::Horizontal);
  for (const QString &name : names)
    bar->addButton(QStringLiteral("camera.png"), QStringLiteral("camera/"), name, name);
  return bar;
}

QStringList itemTexts(QListWidget *list)
{
  QStringList texts;
  for (int row = 0; row < list->count(); ++row)
    texts << list->item(row)->text();
  return texts;
}

class OvQCustomizeToolBarDialogTest : public PrefsStoreTest
{
};

TEST_F(OvQCustomizeToolBarDialogTest, ListsTheCustomizableButtonsOfEveryBarTickedWhileShown)
{
  auto first = makeBar(QStringLiteral("ToolBar/First"), {QStringLiteral("zoom"), QStringLiteral("snap")});
  auto second = makeBar(QStringLiteral("ToolBar/Second"), {QStringLiteral("fixed"), QStringLiteral("record")});
  first->setButtonHiddenByUser(1, true);
  second->setButtonCustomizable(0, false);

  OvQCustomizeToolBarDialog dialog(QStringLiteral("Tolvane - Customize"), {first.get(), second.get()});
  EXPECT_EQ(QStringLiteral("Tolvane - Customize"), dialog.windowTitle());
  EXPECT_EQ((QStringList{QStringLiteral("zoom"), QStringLiteral("snap"), QStringLiteral("record")}),
            itemTexts(dialog.buttonList()));
  EXPECT_EQ(Qt::Checked, dialog.buttonList()->item(0)->checkState());
  EXPECT_EQ(Qt::Unchecked, dialog.buttonList()->item(1)->checkState());
  EXPECT_EQ(Qt::Checked, dialog.buttonList()->item(2)->checkState());
}

TEST_F(OvQCustomizeToolBarDialogTest, OkHandsTheChoiceToTheBarsAndCancelChangesNothing)
{
  auto first = makeBar(QStringLiteral("ToolBar/First"), {QStringLiteral("zoom"), QStringLiteral("snap")});
  auto second = makeBar(QStringLiteral("ToolBar/Second"), {QStringLiteral("fixed"), QStringLiteral("record")});
  second->setButtonCustomizable(0, false);
  OvQCustomizeToolBarDialog dialog(QString(), {first.get(), second.get()});

  dialog.buttonList()->item(0)->setCheckState(Qt::Unchecked);
  dialog.buttonList()->item(2)->setCheckState(Qt::Unchecked);
  dialog.reject();
  EXPECT_FALSE(first->isButtonHiddenByUser(0));
  EXPECT_FALSE(second->isButtonHiddenByUser(1));

  dialog.accept();
  EXPECT_TRUE(first->isButtonHiddenByUser(0));
  EXPECT_FALSE(first->isButtonHiddenByUser(1));
  EXPECT_FALSE(second->isButtonHiddenByUser(0));
  EXPECT_TRUE(second->isButtonHiddenByUser(1));
  std::unique_ptr<QSettings> settings = openNative();
  EXPECT_EQ(QStringLiteral("zoom"), settings->value(QStringLiteral("ToolBar/First/HiddenButtons")).toString());
  EXPECT_EQ(QStringLiteral("record"), settings->value(QStringLiteral("ToolBar/Second/HiddenButtons")).toString());
}
} // namespace
