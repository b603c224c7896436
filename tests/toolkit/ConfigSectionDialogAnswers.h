#ifndef TOLVANE_TESTS_CONFIGSECTIONDIALOGANSWERS_H
#define TOLVANE_TESTS_CONFIGSECTIONDIALOGANSWERS_H

#include "OvQCheckBox.h"
#include "OvQConfigSectionDialog.h"
#include "OvQPushButton.h"

#include <QString>
#include <QStringList>

#include <functional>

/// Answers every configuration section dialog run while it lives, from
/// inside the dialog's loop: records the caption, the sections on offer and
/// the message, then lets the test's answer act on the dialog. A dialog the
/// answer leaves open is cancelled. Puts the answer hook away afterwards.
///
///   ConfigSectionDialogAnswers answers(ConfigSectionDialogAnswers::clickOk());
class ConfigSectionDialogAnswers
{
public:
  using Answer = std::function<void(OvQConfigSectionDialog *)>;

  explicit ConfigSectionDialogAnswers(const Answer &answer = Answer()) { setAnswer(answer); }
  ~ConfigSectionDialogAnswers() { OvQConfigSectionDialog::setAnswerHook(nullptr); }

  ConfigSectionDialogAnswers(const ConfigSectionDialogAnswers &) = delete;
  ConfigSectionDialogAnswers &operator=(const ConfigSectionDialogAnswers &) = delete;

  void setAnswer(const Answer &answer)
  {
    OvQConfigSectionDialog::setAnswerHook([this, answer](OvQConfigSectionDialog *dialog) {
      myCaptions << dialog->windowTitle();
      myOffered << dialog->offeredSections();
      myMessages << dialog->messageText();
      if (answer)
        answer(dialog);
    });
  }

  /// Clicks OK (the "Yes" of the question).
  static Answer clickOk()
  {
    return [](OvQConfigSectionDialog *dialog) {
      if (dialog->okButton() != nullptr)
        dialog->okButton()->click();
    };
  }

  /// Ticks only the named sections, then clicks OK.
  static Answer chooseOnly(const QStringList &sections)
  {
    return [sections](OvQConfigSectionDialog *dialog) {
      dialog->handleClearAll();
      const QStringList offered = dialog->offeredSections();
      for (int index = 0; index < offered.size(); ++index)
      {
        if (sections.contains(offered.at(index)))
          dialog->checkBoxes().at(index)->setChecked(true);
      }
      dialog->okButton()->click();
    };
  }

  int count() const { return myCaptions.size(); }
  QStringList captions() const { return myCaptions; }
  /// The sections on offer in each dialog, in order.
  QList<QStringList> offered() const { return myOffered; }
  QStringList messages() const { return myMessages; }

private:
  QStringList myCaptions;
  QList<QStringList> myOffered;
  QStringList myMessages;
};

#endif // TOLVANE_TESTS_CONFIGSECTIONDIALOGANSWERS_H
