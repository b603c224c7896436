#ifndef OVQDIALOGANSWERHOOK_H
#define OVQDIALOGANSWERHOOK_H

#include <QDialog>
#include <QPointer>
#include <QTimer>

#include <functional>

/// The answer hook of one kind of modal dialog: while a hook is set, every
/// dialog of that kind that runs modally is handed to it from the dialog's
/// own event loop, and one the hook leaves open is rejected, so a test never
/// blocks on a dialog.
///
///   int OvQMessageBox::exec() { return OvQDialogAnswerHook<OvQMessageBox>::exec(this); }
template <class Dialog>
class OvQDialogAnswerHook
{
public:
  typedef std::function<void(Dialog *)> Hook;

  static void set(const Hook &hook) { hookSlot() = hook; }

  /// QDialog::exec() of the dialog, answered by the hook when one is set.
  static int exec(Dialog *dialog)
  {
    const Hook hook = hookSlot();
    if (hook)
    {
      QPointer<Dialog> self(dialog);
      QTimer::singleShot(0, dialog, [self, hook]() {
        if (self.isNull())
          return;
        hook(self.data());
        if (!self.isNull() && self->isVisible())
          self->reject();
      });
    }
    return dialog->QDialog::exec();
  }

private:
  static Hook &hookSlot()
  {
    static Hook hook;
    return hook;
  }
};

#endif // OVQDIALOGANSWERHOOK_H
