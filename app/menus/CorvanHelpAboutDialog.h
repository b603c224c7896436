#ifndef CORVANHELPABOUTDIALOG_H
#define CORVANHELPABOUTDIALOG_H

#include <QDialog>
#include <QString>

/// The modal About box of the Help menu: the program's version as the
/// start-up gave it to the environment, the makers' notice and an OK button.
/// The Help menu makes one and shows it again each time; accept() only hides
/// it.
class CorvanHelpAboutDialog : public QDialog
{
  Q_OBJECT

public:
  CorvanHelpAboutDialog(const QString &caption, QWidget *parent = nullptr, const char *name = nullptr);
  ~CorvanHelpAboutDialog() override;

public slots:
  void accept() override;
};

#endif // CORVANHELPABOUTDIALOG_H
