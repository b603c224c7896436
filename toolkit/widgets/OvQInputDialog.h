#ifndef OVQINPUTDIALOG_H
#define OVQINPUTDIALOG_H

#include <QLineEdit>
#include <QString>

#include <functional>

class OvQInputTextDialog;

/// Asks the user for one line of text in a modal OvQInputTextDialog.
class OvQInputDialog
{
public:
  /// The entered text, or a null text when the dialog was rejected; *ok
  /// (when given) says whether it was accepted.
  static QString getText(const QString &caption, const QString &labelText, bool *ok = nullptr,
                         QWidget *parent = nullptr, const char *name = nullptr,
                         QLineEdit::EchoMode echoMode = QLineEdit::Normal, const QString &text = QString(),
                         bool isHorizontal = false, bool isOkNeedsText = false, int maxLength = 0);

  /// Answers the dialog in place of the user (for tests): called with the
  /// dialog instead of running it modally; returns the dialog's result code.
  /// An empty hook restores the modal run.
  using AnswerHook = std::function<int(OvQInputTextDialog *)>;
  static void setAnswerHook(const AnswerHook &hook);
};

#endif // OVQINPUTDIALOG_H
