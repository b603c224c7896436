#ifndef OVQINPUTTEXTDIALOG_H
#define OVQINPUTTEXTDIALOG_H

#include <QDialog>
#include <QLineEdit>

class OvQLabel;
class OvQLineEdit;
class OvQPushButton;

/// A dialog that asks for one line of text: a label and a line edit, side
/// by side or one above the other, over an OK and Cancel button row. With
/// the OK-needs-text flag, OK is enabled only while the text is not empty.
class OvQInputTextDialog : public QDialog
{
  Q_OBJECT

public:
  OvQInputTextDialog(const QString &caption, const QString &labelText,
                     QLineEdit::EchoMode echoMode = QLineEdit::Normal,
                     const QString &text = QString(), bool isHorizontal = false,
                     bool isOkNeedsText = false, int maxLength = 0, QWidget *parent = nullptr,
                     const char *name = nullptr);
  ~OvQInputTextDialog() override;

  OvQLabel *getLabel() const { return myLabel; }
  OvQLineEdit *getLineEdit() const { return myLineEdit; }
  OvQPushButton *getOkButton() const { return myOkButton; }
  OvQPushButton *getCancelButton() const { return myCancelButton; }

public slots:
  void handleTextChanged(const QString &text);

private:
  OvQLabel *myLabel;             // child of the dialog
  OvQLineEdit *myLineEdit;       // child of the dialog
  OvQPushButton *myOkButton;     // child of the dialog
  OvQPushButton *myCancelButton; // child of the dialog
};

#endif // OVQINPUTTEXTDIALOG_H
