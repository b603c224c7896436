#ifndef OVQLOGPREFSDIALOG_H
#define OVQLOGPREFSDIALOG_H

#include <QDialog>
#include <QString>

class OvQLogPrefsBox;

/// A small dialog holding only the "Output Log" page, with "&OK" and
/// "&Cancel". OK refuses File without a file name and asks before an
/// existing file that is not the log in use would be replaced; Cancel
/// restores the page's working copy. GUI thread only.
class OvQLogPrefsDialog : public QDialog
{
  Q_OBJECT

public:
  explicit OvQLogPrefsDialog(const QString &caption, QWidget *parent = nullptr,
                             const char *name = nullptr, bool modal = false,
                             Qt::WindowFlags flags = Qt::WindowFlags());
  ~OvQLogPrefsDialog() override;

  OvQLogPrefsBox *getLogPrefsBox() const { return myLogPrefsBox; }

public slots:
  void accept() override;
  void reject() override;

protected:
  OvQLogPrefsBox *myLogPrefsBox;
};

#endif // OVQLOGPREFSDIALOG_H
