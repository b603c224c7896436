/*
 * Asks for one line of text and returns it: the dialog is built, answered by exec() or by the
 * installed hook, read, and only then deleted.
 */
#include "OvQInputDialog.h"

#include "OvQInputTextDialog.h"
#include "OvQLineEdit.h"

namespace {
OvQInputDialog::AnswerHook &answerHook()
{
  // Built on first use, so a hook may be set during static initialization, whatever the order.
  static OvQInputDialog::AnswerHook hook;
  return hook;
}
}

void OvQInputDialog::setAnswerHook(const AnswerHook &hook)
{
  answerHook() = hook;
}

QString OvQInputDialog::getText(const QString &caption, const QString &labelText, bool *ok, QWidget *parent,
                                const char *name, QLineEdit::EchoMode echoMode, const QString &text,
                                bool isHorizontal, bool isOkNeedsText, int maxLength)
{
  auto *dialog = new OvQInputTextDialog(caption, labelText, echoMode, text, isHorizontal, isOkNeedsText,
                                        maxLength, parent, name);
  int result = answerHook() ? answerHook()(dialog) : dialog->exec();
  bool isAccepted = (result == QDialog::Accepted);
  if (ok != nullptr)
    *ok = isAccepted;
  // Must be a copy taken before the delete below, as the line edit goes with its dialog.
  QString entered;
  if (isAccepted)
    entered = dialog->getLineEdit()->text();
  delete dialog;
  // A password or other hidden entry never reaches the log.
  QString logged = (echoMode == QLineEdit::Normal) ? entered : QStringLiteral("<hidden>");
  // An ok of -1 in the log means that the caller passed no pointer.
  qDebug("OvQInputDialog::getText() %s ok = %i", qPrintable(logged), ok != nullptr ? int(*ok) : -1);
  return entered;
}
