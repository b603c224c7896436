#ifndef OVQUSERPREFSDIALOG_H
#define OVQUSERPREFSDIALOG_H

#include <QDialog>
#include <QList>
#include <QString>

class QDialogButtonBox;
class QPushButton;
class QTabWidget;
class OvQUserPrefsBox;

/// The preferences dialog: preference pages as tabs, above "OK", "Cancel"
/// and "Reset..." buttons.
///
/// The dialog makes the toolkit's own pages from its page flags
/// (PAGE_ROBOT_COMMANDER, PAGE_JOYSTICK, PAGE_COMM, PAGE_LOCATION; made in
/// the order communication, location, joystick, robot command) and takes
/// further pages from the application through addPrefsBox(). OK verifies
/// every page, in order, before it saves any; a page whose input is invalid
/// keeps the dialog open, and leaving such a page for another tab brings it
/// back. Cancel restores every page's working copy from its live object.
///
/// "Reset..." asks, then shows every page's factory values. The pages'
/// values, and the preferences without a page that a dialog with flag pages
/// also resets (the optional messages, the robot server and user-name
/// histories, the robot command and configuration dialog preferences), take
/// effect only when the operator then presses OK; Cancel leaves every
/// setting as it was. GUI thread only.
class OvQUserPrefsDialog : public QDialog
{
  Q_OBJECT

public:
  enum PageFlag
  {
    PAGE_ROBOT_COMMANDER = 1,
    PAGE_JOYSTICK = 2,
    PAGE_COMM = 8,
    PAGE_LOCATION = 16
  };

  OvQUserPrefsDialog(const QString &caption, QWidget *parent = nullptr,
                     const char *name = nullptr, bool modal = false,
                     Qt::WindowFlags f = Qt::WindowFlags(), int pageFlags = 0);
  ~OvQUserPrefsDialog() override;

public slots:
  void accept() override;
  void reject() override;

public:
  /// Appends the page as a tab labelled with its getTabLabel(); null is
  /// refused with an assertion warning.
  virtual void addPrefsBox(OvQUserPrefsBox *box);

public slots:
  virtual void handleCurrentChanged(QWidget *widget);
  virtual void handleHelpButtonPressed();
  /// Asks; on "Yes" shows the factory values on every page and marks the
  /// preferences without a page for reset when OK is pressed.
  virtual void resetToDefault();

public:
  virtual QString getResetText();
  virtual QString getResetCaption();
  /// Gives the preferences that have no page their factory values at once.
  virtual void resetGlobalPrefs();

  /// The pages in tab order.
  QList<OvQUserPrefsBox *> prefsBoxes() const { return myPrefsBoxes; }
  QTabWidget *tabWidget() const { return myTabWidget; }
  QPushButton *okButton() const;
  QPushButton *cancelButton() const;
  QPushButton *resetButton() const;
  /// Whether a confirmed reset of the preferences without a page waits for
  /// OK.
  bool isGlobalResetPending() const { return myIsGlobalResetPending; }

protected:
  /// Appends the page and its tab without touching the current page.
  void appendPage(OvQUserPrefsBox *box);

  bool myHasPagesFromFlags;
  QList<OvQUserPrefsBox *> myPrefsBoxes;
  OvQUserPrefsBox *myPreviousBox;
  OvQUserPrefsBox *myCurrentBox;
  bool myIsGlobalResetPending;
  QTabWidget *myTabWidget;
  QDialogButtonBox *myButtonBox;
  QPushButton *myResetButton;
};

#endif // OVQUSERPREFSDIALOG_H
