#ifndef TOLVANE_TESTS_TESTPREFSPAGE_H
#define TOLVANE_TESTS_TESTPREFSPAGE_H

#include "OvQUserPrefsBox.h"

#include <QList>
#include <QString>

/// A preference page whose live object, tab label and answer to
/// verifyInput() the test chooses; it records what its dialogs ask of it.
class TestPrefsPage : public OvQUserPrefsBox
{
public:
  TestPrefsPage(OvQUserPrefs *prefs, OvQUserPrefs *appPrefs, QWidget *parent = nullptr,
                const QString &label = QStringLiteral("&Test"))
    : OvQUserPrefsBox(prefs, parent, "testPage"), myAppPrefs(appPrefs), myLabel(label)
  {
  }

  QString getTabLabel() override { return myLabel; }
  OvQUserPrefs *getAppUserPrefs() override { return myAppPrefs; }
  void setUserPrefs(OvQUserPrefs *prefs) override
  {
    ++mySetCount;
    OvQUserPrefsBox::setUserPrefs(prefs);
  }
  bool verifyInput(bool showMessages = true) override
  {
    myVerifyFlags.append(showMessages);
    return myIsValid;
  }
  void savePrefs() override
  {
    ++mySaveCount;
    OvQUserPrefsBox::savePrefs();
  }
  void resetPrefs() override
  {
    ++myResetCount;
    OvQUserPrefsBox::resetPrefs();
  }

  OvQUserPrefs *myAppPrefs;
  QString myLabel;
  bool myIsValid = true;
  int mySetCount = 0;
  int mySaveCount = 0;
  int myResetCount = 0;
  /// The flag of every verifyInput() call, in order.
  QList<bool> myVerifyFlags;
};

#endif // TOLVANE_TESTS_TESTPREFSPAGE_H
