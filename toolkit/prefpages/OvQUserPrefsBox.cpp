/*
 * Moves preference values between a page's working copy and the application's live object, and
 * converts numbers to and from line edits. Saving and resetting are the same copy in opposite
 * directions. Both depend on the derived page to name the live object, and resetting also on its
 * setUserPrefs() to refill the widgets.
 */
#include "OvQUserPrefsBox.h"

#include "OvQAssert.h"
#include "OvQUserPrefs.h"

#include <QLineEdit>

OvQUserPrefsBox::OvQUserPrefsBox(OvQUserPrefs *prefs, QWidget *parent, const char *name)
  : OvQVBox(parent, name), myUserPrefs(prefs)
{
  setMinimumSize(300, 200);
  setMargin(10);
}

OvQUserPrefsBox::~OvQUserPrefsBox() = default;

OvQUserPrefs *OvQUserPrefsBox::getUserPrefs()
{
  return myUserPrefs;
}

void OvQUserPrefsBox::setUserPrefs(OvQUserPrefs *prefs)
{
  myUserPrefs = prefs;
}

void OvQUserPrefsBox::savePrefs()
{
  OvQUserPrefs *appPrefs = getAppUserPrefs();
  if (appPrefs == nullptr)
    return;
  // The live object announces its own changes from setPrefs().
  appPrefs->setPrefs(getUserPrefs());
  // Comes after the copy, so that the new values are the ones saved.
  appPrefs->saveState();
}

void OvQUserPrefsBox::resetPrefs()
{
  OvQUserPrefs *prefs = getUserPrefs();
  OvQUserPrefs *appPrefs = getAppUserPrefs();
  if (prefs != nullptr && appPrefs != nullptr)
    prefs->setPrefs(appPrefs);
  // The pointer is unchanged, but the virtual call makes the page read the new values into its
  // widgets.
  setUserPrefs(prefs);
}

bool OvQUserPrefsBox::verifyInput(bool)
{
  return true;
}

void OvQUserPrefsBox::setLineEditInt(QLineEdit *lineEdit, int value)
{
  if (!OVQ_ASSERT(lineEdit != NULL))
    return;
  lineEdit->setText(QString::number(value));
}

int OvQUserPrefsBox::getLineEditInt(QLineEdit *lineEdit)
{
  if (!OVQ_ASSERT(lineEdit != NULL))
    return 0;
  const QString text = lineEdit->text();
  // Handled apart from bad text, so that a blank field gives 0 without a warning.
  if (text.isEmpty())
    return 0;
  bool ok = false;
  const int value = text.toInt(&ok, 10);
  if (!OVQ_ASSERT(ok))
    return 0;
  return value;
}

void OvQUserPrefsBox::setLineEditDouble(QLineEdit *lineEdit, double value)
{
  if (!OVQ_ASSERT(lineEdit != NULL))
    return;
  // Larger numbers lose digits: 1234567 is shown as 1.23457e+06 and reads back as 1234570.
  lineEdit->setText(QString::number(value, 'g', 6));
}

double OvQUserPrefsBox::getLineEditDouble(QLineEdit *lineEdit)
{
  if (!OVQ_ASSERT(lineEdit != NULL))
    return 0;
  const QString text = lineEdit->text();
  if (text.isEmpty())
    return 0;
  bool ok = false;
  const double value = text.toDouble(&ok);
  if (!OVQ_ASSERT(ok))
    return 0;
  return value;
}
