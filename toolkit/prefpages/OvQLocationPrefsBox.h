#ifndef OVQLOCATIONPREFSBOX_H
#define OVQLOCATIONPREFSBOX_H

#include "OvQUserPrefsBox.h"

#include <QStringList>

class OvQComboBox;
class OvQLineEdit;
class OvQListBox;
class OvQLocationUserPrefs;
class QLabel;

/// The "Computer ID" page: the computer name and the nearest goal that this
/// installation reports to robot servers. The goal list holds the goals of
/// every initialized robot's map and is filled again each time the page is
/// shown. GUI thread only.
class OvQLocationPrefsBox : public OvQUserPrefsBox
{
  Q_OBJECT

public:
  /// With null prefs the page edits a working copy of its own (parented to
  /// the page) filled from the environment's live location preferences.
  explicit OvQLocationPrefsBox(OvQUserPrefs *prefs, QWidget *parent = nullptr,
                               const char *name = nullptr);
  ~OvQLocationPrefsBox() override;

  QString getTabLabel() override;
  OvQUserPrefs *getAppUserPrefs() override;
  /// Casts to location preferences (null for another class).
  void setUserPrefs(OvQUserPrefs *prefs) override;

  virtual void setUserPrefs(OvQLocationUserPrefs *prefs);
  /// The working preferences; null when of another kind.
  virtual OvQLocationUserPrefs *getLocationUserPrefs();

  /// Fills the goal list: an empty entry, then the names of the goals of
  /// every initialized robot's map (each map once), sorted.
  void updateGoalNames();

  QLabel *getExplanationLabel() const { return myExplanationLabel; }
  OvQLineEdit *getComputerNameEdit() const { return myComputerNameEdit; }
  OvQComboBox *getNearestGoalCombo() const { return myNearestGoalCombo; }
  OvQListBox *getGoalListBox() const { return myGoalListBox; }

public slots:
  /// Stores the fields and the prompted flag into the working copy, then
  /// saves as every page does.
  void savePrefs() override;

protected:
  void showEvent(QShowEvent *event) override;

  QLabel *myExplanationLabel;
  OvQLineEdit *myComputerNameEdit;
  OvQComboBox *myNearestGoalCombo;
  OvQListBox *myGoalListBox;
};

#endif // OVQLOCATIONPREFSBOX_H
