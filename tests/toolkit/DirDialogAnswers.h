#ifndef TOLVANE_TESTS_DIRDIALOGANSWERS_H
#define TOLVANE_TESTS_DIRDIALOGANSWERS_H

#include "OvQDirDialog.h"
#include "OvQPushButton.h"

#include <QString>
#include <QStringList>

#include <functional>

/// Answers every directory dialog run while it lives, from inside the
/// dialog's loop: records the caption, then lets the test's answer act on
/// the dialog (type a name, click a button). A dialog the answer leaves
/// open is rejected. Puts the answer hook away afterwards.
///
///   DirDialogAnswers answers([](OvQDirDialog *dialog) {
///     dialog->setFileName("config.txt");
///     dialog->acceptButton()->click();
///   });
class DirDialogAnswers
{
public:
  using Answer = std::function<void(OvQDirDialog *)>;

  explicit DirDialogAnswers(const Answer &answer = Answer()) { setAnswer(answer); }
  ~DirDialogAnswers() { OvQDirDialog::setAnswerHook(nullptr); }

  DirDialogAnswers(const DirDialogAnswers &) = delete;
  DirDialogAnswers &operator=(const DirDialogAnswers &) = delete;

  /// The answer to later dialogs; none leaves them open (rejected).
  void setAnswer(const Answer &answer)
  {
    OvQDirDialog::setAnswerHook([this, answer](OvQDirDialog *dialog) {
      myCaptions << dialog->windowTitle();
      if (answer)
        answer(dialog);
    });
  }

  /// An answer that types the name and clicks the accept button.
  static Answer typeAndAccept(const QString &name)
  {
    return [name](OvQDirDialog *dialog) {
      dialog->setFileName(name);
      dialog->acceptButton()->click();
    };
  }

  /// Dialogs run so far.
  int count() const { return myCaptions.size(); }
  QStringList captions() const { return myCaptions; }

private:
  QStringList myCaptions;
};

#endif // TOLVANE_TESTS_DIRDIALOGANSWERS_H
