#ifndef CORVANLOCATIONPREFSDIALOG_H
#define CORVANLOCATIONPREFSDIALOG_H

#include <QDialog>
#include <QString>

class OvQLocationPrefsBox;

/// Asks the operator once for this computer's Computer ID: the toolkit's
/// location page on a working copy of the environment's location
/// preferences, with OK (saves them) and Cancel (takes the page back to the
/// live values). The main window decides when to show it and marks the user
/// as asked. The dialog keeps the size it was laid out at.
class CorvanLocationPrefsDialog : public QDialog
{
  Q_OBJECT

public:
  CorvanLocationPrefsDialog(const QString &caption, QWidget *parent = nullptr, const char *name = nullptr,
                            bool modal = false, Qt::WindowFlags flags = Qt::WindowFlags());
  ~CorvanLocationPrefsDialog() override;

  /// The wrapped page; owned by the dialog.
  OvQLocationPrefsBox *locationPrefsBox() const { return myLocationPrefsBox; }

public slots:
  void accept() override;
  void reject() override;

protected:
  OvQLocationPrefsBox *myLocationPrefsBox;
};

#endif // CORVANLOCATIONPREFSDIALOG_H
