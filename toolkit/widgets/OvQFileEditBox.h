#ifndef OVQFILEEDITBOX_H
#define OVQFILEEDITBOX_H

#include "OvQFileChooser.h"
#include "OvQHBox.h"

#include <QPointer>

class OvQLineEdit;
class OvQPushButton;

/// A line edit holding a file path with a narrow "..." button beside it
/// that opens the toolkit's file chooser on the local file system.
/// filePathNameChanged(const QString&) reports every change of the text.
class OvQFileEditBox : public OvQHBox
{
  Q_OBJECT

public:
  /// mode: 0 open an existing file, 1 save (any file name); other values
  /// save with the chooser's own rule (an existing file).
  OvQFileEditBox(const QString &filePathName, const QString &defaultPath, const QString &filter, int mode,
                 const QString &caption, QWidget *parent = nullptr, const char *name = nullptr,
                 int lineEditWidth = 0);
  ~OvQFileEditBox() override;

  virtual QString getFilePathName() const;

  OvQLineEdit *getLineEdit() const;
  OvQPushButton *getChooseButton() const;

  /// The factory of the file chooser (installed by the dialogs area; none
  /// until then, when the button reports it and does nothing).
  static void setFileChooserFactory(const OvQFileChooserFactory &factory);

public slots:
  virtual void setFilePathName(const QString &filePathName);
  virtual void handleChooseButtonClicked();

signals:
  void filePathNameChanged(const QString &filePathName);

protected:
  QString myDefaultPath;
  QString myFilter;
  int myMode;
  QString myCaption;
  QPointer<OvQLineEdit> myLineEdit;       // child of the box
  QPointer<OvQPushButton> myChooseButton; // child of the box
};

#endif // OVQFILEEDITBOX_H
