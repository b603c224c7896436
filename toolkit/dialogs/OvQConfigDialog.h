#ifndef OVQCONFIGDIALOG_H
#define OVQCONFIGDIALOG_H

#include <QString>

class OvQConfigUserPrefs;

/// The dialog that edits a server's configuration. So far only the table of
/// its preferences, one object per kind of dialog.
class OvQConfigDialog
{
public:
  /// The preferences kept for the settings group ("/ConfigData" for a
  /// robot, "/CentralConfig" for a central server): made on first use, read
  /// at once and saved when the application quits; they live for the rest
  /// of the run and have no parent.
  static OvQConfigUserPrefs *getUserPrefs(const QString &groupName);
};

#endif // OVQCONFIGDIALOG_H
