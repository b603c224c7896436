// The toolkit's command buttons under a held key: Space, Return and a
// shortcut held on a push button, a tool button and the tool button a tool
// bar shows an action with, the repeat pairs marked or unmarked, click them
// once a press.

#include "OvQAction.h"
#include "OvQButtonRepeatFilter.h"
#include "OvQPushButton.h"
#include "OvQToolButton.h"

#include "HeldKey.h"
#include "QtWaitFor.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMainWindow>
#include <QTest>
#include <QToolBar>
#include <QVBoxLayout>

#include <functional>
#include <memory>

namespace {

/// Which button the key is held on.
enum class HeldButtonKind
{
  PUSH_BUTTON,
  TOOL_BUTTON,
  ACTION_TOOL_BUTTON
};

/// A dialog with a line edit and the button, or a main window whose tool
/// bar shows an action; counts the clicks (the action's triggers).
class RepeatFilterTest : public ::testing::TestWithParam<HeldKey::Form>
{
protected:
  void make(HeldButtonKind kind)
  {
    window = std::make_unique<QMainWindow>();
    auto *central = new QWidget(window.get());
    auto *layout = new QVBoxLayout(central);
    edit = new QLineEdit(central);
    layout->addWidget(edit);
    window->setCentralWidget(central);
    if (kind == HeldButtonKind::ACTION_TOOL_BUTTON)
    {
      auto *bar = new QToolBar(window.get());
      window->addToolBar(bar);
      action = new OvQAction(QStringLiteral("Dock"), QKeySequence(), window.get());
      action->addTo(bar);
      button = qobject_cast<QAbstractButton *>(bar->widgetForAction(action));
      QObject::connect(action, &QAction::triggered, [this] { ++clicks; });
    }
    else
    {
      if (kind == HeldButtonKind::PUSH_BUTTON)
        button = new OvQPushButton(QStringLiteral("Send"), central);
      else
        button = new OvQToolButton(central);
      button->setFocusPolicy(Qt::StrongFocus);
      layout->addWidget(button);
      QObject::connect(button, &QAbstractButton::clicked, [this] { ++clicks; });
    }
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    ASSERT_NE(button, nullptr);
  }

  void focus(QWidget *widget)
  {
    widget->setFocus();
    ASSERT_TRUE(processEventsUntil([widget] { return widget->hasFocus(); }));
  }

  /// Held twice for msec, each repeat once what the last one set going is
  /// done (a shortcut's click comes a moment later), as on a busy machine.
  void holdTwice(int qtKey, Qt::KeyboardModifiers modifiers, int msec)
  {
    const auto pass = [this](int) { processEventsUntil([this] { return !button->isDown(); }, 1000); };
    for (int press = 0; press < 2; ++press)
    {
      HeldKey key(qtKey, modifiers, nullptr, modifiers == Qt::NoModifier ? std::function<void(int)>() : pass,
                  GetParam());
      key.hold(msec);
      processEventsUntil([this] { return !button->isDown(); }, 1000);
    }
  }

  std::unique_ptr<QMainWindow> window;
  QLineEdit *edit = nullptr;
  QAbstractButton *button = nullptr;
  OvQAction *action = nullptr;
  int clicks = 0;
};

} // namespace

TEST_P(RepeatFilterTest, SpaceHeldOnEachKindOfButtonClicksOnceAPress)
{
  for (HeldButtonKind kind :
       {HeldButtonKind::PUSH_BUTTON, HeldButtonKind::TOOL_BUTTON, HeldButtonKind::ACTION_TOOL_BUTTON})
  {
    SCOPED_TRACE(static_cast<int>(kind));
    clicks = 0;
    ASSERT_NO_FATAL_FAILURE(make(kind));
    EXPECT_TRUE(OvQButtonRepeatFilter::isWatched(button));
    ASSERT_NO_FATAL_FAILURE(focus(button));
    holdTwice(Qt::Key_Space, Qt::NoModifier, 1000);
    EXPECT_EQ(clicks, 2);
    EXPECT_FALSE(button->isDown());
  }
}

// Return clicks a dialog's default push button from the button and from
// the dialog's other widgets; a shortcut clicks it from anywhere in its
// window.
TEST_P(RepeatFilterTest, ReturnAndAShortcutHeldClickAPushButtonOnceAPress)
{
  QDialog dialog;
  auto *layout = new QVBoxLayout(&dialog);
  auto *dialogEdit = new QLineEdit(&dialog);
  layout->addWidget(dialogEdit);
  auto *send = new OvQPushButton(QStringLiteral("Send"), &dialog);
  send->setShortcut(QKeySequence(QStringLiteral("Ctrl+S")));
  layout->addWidget(send);
  button = send;
  QObject::connect(send, &QAbstractButton::clicked, [this] { ++clicks; });
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  dialog.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
  ASSERT_TRUE(send->isDefault());

  struct Case
  {
    const char *what;
    QWidget *focus;
    int qtKey;
    Qt::KeyboardModifiers modifiers;
  };
  for (const Case &c : {Case{"Return on the button", send, Qt::Key_Return, Qt::NoModifier},
                        Case{"Return in the dialog's line edit", dialogEdit, Qt::Key_Return, Qt::NoModifier},
                        Case{"Enter on the button", send, Qt::Key_Enter, Qt::NoModifier},
                        Case{"the shortcut in the line edit", dialogEdit, Qt::Key_S, Qt::ControlModifier}})
  {
    SCOPED_TRACE(c.what);
    clicks = 0;
    ASSERT_NO_FATAL_FAILURE(focus(c.focus));
    holdTwice(c.qtKey, c.modifiers, 1000);
    EXPECT_EQ(clicks, 2);
  }
}

INSTANTIATE_TEST_SUITE_P(BothForms, RepeatFilterTest, HELD_KEY_BOTH_FORMS, HeldKeyFormName());
