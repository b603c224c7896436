#ifndef OVQCLIENTROBOTADVANCEDPREFSBOX_H
#define OVQCLIENTROBOTADVANCEDPREFSBOX_H

#include "OvQUserPrefsBox.h"

class OvQClientRobotUserPrefs;
class OvQTable;

/// The advanced communication page (tab "&Advanced Comm"): one row per data
/// type of the current robot whose request interval the user may choose,
/// with the interval in milliseconds in the third column (the first, hidden,
/// holds the data type's name, the second its label).
///
/// An interval cell is valid when empty, 0, or from 100 to 9999. Saving
/// stores each row's interval in the working copy; an empty cell puts the
/// data type's built-in interval back. The page never saves the live object
/// itself: the communication page that shares its working copy does.
class OvQClientRobotAdvancedPrefsBox : public OvQUserPrefsBox
{
  Q_OBJECT

public:
  static constexpr int MIN_INTERVAL = 100;
  static constexpr int MAX_INTERVAL = 9999;

  enum Column
  {
    COL_NAME = 0,
    COL_LABEL = 1,
    COL_INTERVAL = 2
  };

  /// With null prefs the page makes its own working copy, as the
  /// communication page does.
  explicit OvQClientRobotAdvancedPrefsBox(OvQClientRobotUserPrefs *prefs,
                                          QWidget *parent = nullptr, const char *name = nullptr);
  ~OvQClientRobotAdvancedPrefsBox() override;

  QString getTabLabel() override;
  void setUserPrefs(OvQUserPrefs *prefs) override;
  virtual void setUserPrefs(OvQClientRobotUserPrefs *prefs);
  OvQUserPrefs *getAppUserPrefs() override;

public slots:
  void savePrefs() override;
  void resetPrefs() override;
  bool verifyInput(bool showMessages = true) override;
  virtual void handleTableValueChanged(int row, int col);

public:
  virtual OvQClientRobotUserPrefs *getClientRobotUserPrefs();
  /// Fills the row: name, label and an interval cell holding the prefs'
  /// interval for the name (empty when negative).
  virtual void addRow(int row, const QString &dataName, const QString &label,
                      OvQClientRobotUserPrefs *prefs);

  /// Whether the cell text is an acceptable interval: empty, 0, or within
  /// MIN_INTERVAL and MAX_INTERVAL.
  static bool isValidIntervalText(const QString &text);

  OvQTable *table() const { return myTable; }

protected:
  /// Removes every row with the table's updates switched off.
  void clearTable();

  OvQClientRobotUserPrefs *mySavedPrefs;
  OvQTable *myTable;
};

#endif // OVQCLIENTROBOTADVANCEDPREFSBOX_H
