#ifndef TOLVANE_TESTS_MESSAGEBOXANSWERS_H
#define TOLVANE_TESTS_MESSAGEBOXANSWERS_H

#include "OvQMessageBox.h"
#include "OvQPushButton.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QString>
#include <QStringList>

#include <functional>

/// Answers every modal toolkit message box run while it lives: records the
/// box's caption and text, then ends it with the chosen button index (or
/// leaves it to a hook of the test). Puts the answer hook away afterwards.
class MessageBoxAnswers
{
public:
  /// The answer that closes the box's window, as its title bar's close
  /// button does.
  static constexpr int CLOSE = -2;
  /// The answer of the Escape key pressed on the box.
  static constexpr int ESCAPE = -3;
  /// The answer of the Return key pressed on the box: its default button.
  static constexpr int RETURN = -4;

  /// Answers each box by clicking the button of the index, or with CLOSE;
  /// -1 (or a button the box lacks) leaves the box open, which rejects it.
  explicit MessageBoxAnswers(int button = 0)
  {
    setAnswer(button);
  }
  ~MessageBoxAnswers() { OvQMessageBox::setAnswerHook(nullptr); }

  MessageBoxAnswers(const MessageBoxAnswers &) = delete;
  MessageBoxAnswers &operator=(const MessageBoxAnswers &) = delete;

  /// The index later boxes are answered with.
  void setAnswer(int button)
  {
    OvQMessageBox::setAnswerHook([this, button](OvQMessageBox *box) {
      record(box);
      if (button == CLOSE)
        closeWindow(box);
      else if (button == ESCAPE)
        pressEscape(box);
      else if (button == RETURN)
        pressReturn(box);
      else if (button >= 0 && box->button(button) != nullptr)
        box->button(button)->click();
    });
  }

  /// Closes the box as the close button of its title bar does: a close
  /// event sent to the box.
  static void closeWindow(OvQMessageBox *box)
  {
    QCloseEvent close;
    QApplication::sendEvent(box, &close);
  }

  /// Escape pressed while the box has the keyboard.
  static void pressEscape(OvQMessageBox *box)
  {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(box, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(box, &release);
  }

  /// Return pressed while the box has the keyboard.
  static void pressReturn(OvQMessageBox *box)
  {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(box, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(box, &release);
  }

  /// The texts of the boxes of the object name shown now that run no loop
  /// of their own (a notice after an answer), which it closes, so that a
  /// later look sees only the boxes shown after it.
  static QStringList takeShownNotices(const QString &objectName)
  {
    QStringList texts;
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows)
    {
      auto *box = qobject_cast<OvQMessageBox *>(window);
      if (box == nullptr || box->objectName() != objectName || !box->isVisible() || box->isModal())
        continue;
      texts << box->text();
      box->close();
    }
    return texts;
  }

  /// Boxes seen so far.
  int count() const { return myTexts.size(); }
  QStringList texts() const { return myTexts; }
  QStringList captions() const { return myCaptions; }
  QString lastText() const { return myTexts.isEmpty() ? QString() : myTexts.last(); }
  QString lastCaption() const { return myCaptions.isEmpty() ? QString() : myCaptions.last(); }
  /// The button texts of the last box, index 0 first.
  QStringList lastButtons() const { return myLastButtons; }
  void clear()
  {
    myTexts.clear();
    myCaptions.clear();
    myLastButtons.clear();
  }

private:
  void record(OvQMessageBox *box)
  {
    myTexts << box->text();
    myCaptions << box->windowTitle();
    myLastButtons.clear();
    for (int i = 0; i < OvQMessageBox::MAX_BUTTON_COUNT; ++i)
    {
      if (!box->buttonText(i).isNull())
        myLastButtons << box->buttonText(i);
    }
  }

  QStringList myTexts;
  QStringList myCaptions;
  QStringList myLastButtons;
};

#endif // TOLVANE_TESTS_MESSAGEBOXANSWERS_H
