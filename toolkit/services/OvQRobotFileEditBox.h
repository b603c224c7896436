#ifndef OVQROBOTFILEEDITBOX_H
#define OVQROBOTFILEEDITBOX_H

#include "OvQFileEditBox.h"

#include <QPointer>
#include <QString>

class OvQDirDialog;

/// The file edit box in a form that picks a file on a robot: for a robot id
/// other than 0 its "..." button opens a modal directory dialog over the
/// robot's directory data, and the chosen robot path (without a leading
/// separator) goes into the field, announced with filePathNameChanged().
/// For robot id 0 it is the local OvQFileEditBox.
///
/// The button is disabled from the start when the robot offers no file
/// transfer. Each click first moves the robot's directory data (shared with
/// every other user of that robot's files) to the folder of the field's
/// path, so the dialog opens there. GUI thread only.
class OvQRobotFileEditBox : public OvQFileEditBox
{
  Q_OBJECT

public:
  /// filter holds the labels of the filters, robotFilter their name
  /// patterns on the robot, each a ";;" list. The others are the base's.
  OvQRobotFileEditBox(int robotId, const QString &filePathName, const QString &defaultPath,
                      const QString &filter, const QString &robotFilter, int mode, const QString &caption,
                      QWidget *parent = nullptr, const char *name = nullptr, int lineEditWidth = 0);
  ~OvQRobotFileEditBox() override;

  /// Makes this box the editor of the robot file cells of tables
  /// (OvQTableRobotFileItem).
  static void installAsTableEditor();

  int getRobotId() const { return myRobotId; }
  /// The dialog while the chooser runs; null otherwise.
  OvQDirDialog *getDirDialog() const { return myDirDialog; }

public slots:
  void handleChooseButtonClicked() override;

protected:
  int myRobotId;
  QString myRobotFilter;
  QPointer<OvQDirDialog> myDirDialog; // owned while the chooser runs
};

#endif // OVQROBOTFILEEDITBOX_H
