#ifndef OVQUSERPREFSBOX_H
#define OVQUSERPREFSBOX_H

#include "OvQHBox.h"

#include <QString>

class QLineEdit;
class OvQUserPrefs;

/// Base of every preference page.
///
/// A page shows one preferences object, its working copy, which the page
/// neither owns nor saves by itself. savePrefs() copies the working copy into
/// the application's live object (getAppUserPrefs()) and saves that object;
/// resetPrefs() copies the live object back into the working copy and shows
/// it again. A page may refuse to be left or accepted while its input is
/// invalid (verifyInput()).
///
/// The page lays its children out top to bottom; it has a minimum size of
/// 300 by 200 pixels and a margin of 10. GUI thread only.
class OvQUserPrefsBox : public OvQVBox
{
  Q_OBJECT

public:
  OvQUserPrefsBox(OvQUserPrefs *prefs, QWidget *parent = nullptr, const char *name = nullptr);
  ~OvQUserPrefsBox() override;

  /// The text of the page's tab, with an accelerator mark (such as "&Comm").
  virtual QString getTabLabel() = 0;
  /// The working copy shown; null when there is none.
  virtual OvQUserPrefs *getUserPrefs();
  /// Shows another working copy. The base only stores the pointer; pages
  /// cast it to their class and fill their widgets from it.
  virtual void setUserPrefs(OvQUserPrefs *prefs);

public slots:
  /// The live object takes the working copy's values and saves its group.
  virtual void savePrefs();
  /// The working copy takes the live object's values and is shown again.
  virtual void resetPrefs();
  /// Whether the page's input is valid; with showMessages the page tells the
  /// user what is wrong. The base accepts everything.
  virtual bool verifyInput(bool showMessages = true);

public:
  /// The application's live object that the page copies from and saves
  /// into; null when there is none.
  virtual OvQUserPrefs *getAppUserPrefs() = 0;

  /// The value in decimal.
  virtual void setLineEditInt(QLineEdit *lineEdit, int value);
  /// 0 for an empty text or one that is not a decimal integer (the latter
  /// reported as an assertion warning), else the number.
  virtual int getLineEditInt(QLineEdit *lineEdit);
  /// The value in the general format with 6 significant digits.
  virtual void setLineEditDouble(QLineEdit *lineEdit, double value);
  /// 0 for an empty text or one that is not a number (the latter reported
  /// as an assertion warning), else the number.
  virtual double getLineEditDouble(QLineEdit *lineEdit);

protected:
  /// Fills a page's fresh working copy from the live object, when there is
  /// one, and returns it; for constructors given no preferences object.
  template <typename P>
  P *copyOfAppPrefs(P *copy)
  {
    OvQUserPrefs *appPrefs = getAppUserPrefs();
    if (appPrefs != nullptr)
      copy->setPrefs(appPrefs);
    return copy;
  }

  /// The working copy shown; not owned.
  OvQUserPrefs *myUserPrefs;
};

#endif // OVQUSERPREFSBOX_H
