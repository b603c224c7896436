#ifndef OVQUSERPREFSSINGLEDIALOG_H
#define OVQUSERPREFSSINGLEDIALOG_H

#include <QDialog>
#include <QString>

class QVBoxLayout;
class OvQUserPrefsBox;

/// A small dialog that shows one preference page above an "&OK" and a
/// "&Cancel" button. OK verifies the page and saves it (staying open while
/// the input is invalid); Cancel restores the page's working copy from the
/// live object. GUI thread only.
class OvQUserPrefsSingleDialog : public QDialog
{
  Q_OBJECT

public:
  explicit OvQUserPrefsSingleDialog(const QString &caption, QWidget *parent = nullptr,
                                    const char *name = nullptr, bool modal = false,
                                    Qt::WindowFlags f = Qt::WindowFlags());
  ~OvQUserPrefsSingleDialog() override;

public slots:
  void accept() override;
  void reject() override;

public:
  /// Puts the page at the top of the dialog; false, with an assertion
  /// warning, when the page is null or one is already set.
  virtual bool setPrefsBox(OvQUserPrefsBox *box);
  /// The page; null until set.
  OvQUserPrefsBox *getPrefsBox() const { return myPrefsBox; }

protected:
  QVBoxLayout *myLayout;
  OvQUserPrefsBox *myPrefsBox;
};

#endif // OVQUSERPREFSSINGLEDIALOG_H
