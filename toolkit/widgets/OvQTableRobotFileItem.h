#ifndef OVQTABLEROBOTFILEITEM_H
#define OVQTABLEROBOTFILEITEM_H

#include "OvQTableEditItem.h"

#include <QPointer>

#include <functional>

class OvQFileEditBox;

/// A cell holding the path of a file on the robot, edited with the robot
/// file edit box of the file services, which installs the factory of that
/// box (setRobotFileEditBoxFactory). Until one is installed the cell is
/// edited as plain text.
class OvQTableRobotFileItem : public OvQTableEditItem
{
public:
  OvQTableRobotFileItem(QTableWidget *table, EditType editType, int robotId, const QString &fileName,
                        const QString &defaultPath, const QString &filter, const QString &selectedFilter);
  ~OvQTableRobotFileItem() override;

  /// Makes a robot file edit box: (robot id, file path, default path,
  /// filter, selected filter, mode, caption, parent, line edit width).
  using EditBoxFactory = std::function<OvQFileEditBox *(int, const QString &, const QString &, const QString &,
                                                        const QString &, int, const QString &, QWidget *, int)>;
  static void setRobotFileEditBoxFactory(const EditBoxFactory &factory);

  QWidget *createEditor() override;
  void setContentFromEditor(QWidget *widget) override;
  QString getEditorText() const override;

protected:
  int myRobotId;
  QString myFileName;
  QString myDefaultPath;
  QString myFilter;
  QString mySelectedFilter;
  QPointer<OvQFileEditBox> myFileEditBox; // made by createEditor, destroyed by the table
};

#endif // OVQTABLEROBOTFILEITEM_H
