/*
 * Runs a modal directory dialog over a robot's directory data and copies the accepted path into
 * the edit field. The constructor only decides whether the choose button is usable. Each click
 * looks the toolkit up again by id, points the directory data at the field's folder and then runs
 * the dialog. Robot id 0 skips all of this and leaves the work to the base class.
 */
#include "OvQRobotFileEditBox.h"

#include "OvQAssert.h"
#include "OvQClientFileTransferMgr.h"
#include "OvQDirData.h"
#include "OvQDirDialog.h"
#include "OvQEnv.h"
#include "OvQFileData.h"
#include "OvQPushButton.h"
#include "OvQRobotToolkit.h"
#include "OvQTableRobotFileItem.h"

OvQRobotFileEditBox::OvQRobotFileEditBox(int robotId, const QString &filePathName, const QString &defaultPath,
                                         const QString &filter, const QString &robotFilter, int mode,
                                         const QString &caption, QWidget *parent, const char *name,
                                         int lineEditWidth)
  : OvQFileEditBox(filePathName, defaultPath, filter, mode, caption, parent, name, lineEditWidth),
    myRobotId(robotId),
    myRobotFilter(robotFilter)
{
  if (robotId == 0)
    return;
  OvQRobotToolkit *toolkit = OvQRobotToolkit::getIt(robotId);
  const bool hasFileTransfer = toolkit != nullptr && toolkit->getFileTransferMgr() != nullptr;
  // A missing toolkit counts as one without file transfer, so either case greys the button. The
  // test is made once, here; nothing in this class enables the button again later.
  if (!hasFileTransfer && myChooseButton != nullptr)
    myChooseButton->setEnabled(false);
}

OvQRobotFileEditBox::~OvQRobotFileEditBox() = default;

void OvQRobotFileEditBox::installAsTableEditor()
{
  // The lambda captures nothing, so it stays usable for as long as the factory is set.
  OvQTableRobotFileItem::setRobotFileEditBoxFactory(
      [](int robotId, const QString &filePathName, const QString &defaultPath, const QString &filter,
         const QString &robotFilter, int mode, const QString &caption, QWidget *parent,
         int lineEditWidth) -> OvQFileEditBox * {
        return new OvQRobotFileEditBox(robotId, filePathName, defaultPath, filter, robotFilter, mode, caption,
                                       parent, "robotFileEditBox", lineEditWidth);
      });
}

void OvQRobotFileEditBox::handleChooseButtonClicked()
{
  if (myRobotId == 0)
  {
    OvQFileEditBox::handleChooseButtonClicked();
    return;
  }
  if (!OVQ_ASSERT(OvQRobotToolkit::getIt(myRobotId) != NULL))
    return;
  OvQRobotToolkit *toolkit = OvQRobotToolkit::getIt(myRobotId);
  if (toolkit == nullptr)
    return;
  QPointer<OvQClientFileTransferMgr> transferMgrPtr = toolkit->getFileTransferMgr();
  QPointer<OvQDirData> dirDataPtr = toolkit->getDirData();
  if (!OVQ_ASSERT(transferMgrPtr && dirDataPtr))
    return;

  const QString path = getFilePathName();
  dirDataPtr->setPath(OvQFileData::getDirName(path));

  // The robot's name comes from its server: both parts are filled in one
  // step, so that neither is read for place markers.
  const QString dialogCaption =
      tr("%1 - Open File on Robot (%2)").arg(OvQEnv::getIt()->getAppName(), toolkit->robotName());
  // exec() runs a nested event loop in which this box can be deleted. After it returns, no member
  // may be touched until this guard has been checked.
  QPointer<OvQRobotFileEditBox> self(this);
  myDirDialog = new OvQDirDialog(dialogCaption, myRobotId, tr("&Open"), QString(), this, "robotFileDialog");
  myDirDialog->setModal(true);
  myDirDialog->setFileMode(1);
  myDirDialog->setFileName(OvQFileData::getFileName(path));
  myDirDialog->setFilters(myFilter, myRobotFilter);
  myDirDialog->setHeaderText(QString());

  // The local guarded copy lets the result be read without going through the member, and it turns
  // null if the dialog is deleted early.
  QPointer<OvQDirDialog> dialog = myDirDialog;
  const int result = dialog->exec();
  // The box (and the dialog with it) may have gone while the dialog ran.
  if (self.isNull())
    return;
  if (result == QDialog::Accepted && !dialog.isNull())
  {
    QString chosen = dialog->getSelectedPath();
    // One separator at most is removed: "/maps/a" becomes "maps/a", while "//maps" keeps one
    // slash.
    if (chosen.startsWith(QLatin1Char('/')) || chosen.startsWith(QLatin1Char('\\')))
      chosen.remove(0, 1);
    setFilePathName(chosen);
  }
  // If the dialog is already gone, data() is null and the delete does nothing.
  delete dialog.data();
  myDirDialog = nullptr;
}
