/*
 * Turns what the user types or selects in a directory box into one path, for the local disk or a
 * robot's files. The constructor wires the box, its data source and the buttons. The accept button
 * and a file chosen in the box both go through accept(), which closes the dialog only once
 * updateSelectedPath() has stored a path. Callers set mode, filters and name before exec() and
 * read getSelectedPath() afterwards. A small adapter class lets the file edit box use the same
 * dialog as its chooser of local files.
 */
#include "OvQDirDialog.h"

#include "OvQDialogAnswerHook.h"

#include "OvQ.h"
#include "OvQAssert.h"
#include "OvQDirBox.h"
#include "OvQDirData.h"
#include "OvQFileChooser.h"
#include "OvQFileData.h"
#include "OvQFileEditBox.h"
#include "OvQLabel.h"
#include "OvQLocalDirData.h"
#include "OvQPushButton.h"
#include "OvQPushButtonBar.h"
#include "OvQRobotToolkit.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPointer>
#include <QRegularExpression>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

namespace {
/// Every box part but the delete button.
constexpr int DIR_BOX_PARTS = 223;
constexpr int DIALOG_HEIGHT = 400;

/// Whether a typed name names an entry inside the directory shown: no
/// separator of either kind, and neither "." nor "..".
bool isPlainName(const QString &name)
{
  // An empty name passes, so the caller tests for that first. Only the exact names "." and ".."
  // are refused: "..a" passes, "maps/a.map" does not.
  return !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && name != QLatin1String(".") &&
         name != QLatin1String("..");
}

/// Whether a name typed for the local disk is a path rather than a name in
/// the directory shown. A backslash is an ordinary character of a local
/// file name here.
bool isLocalPath(const QString &name)
{
  return name.contains(QLatin1Char('/')) || name == QLatin1String(".") || name == QLatin1String("..");
}

/// The name of the directory's entry that the typed name matches: the exact
/// name first, else one that differs only in case; null when none does.
QString findEntryName(OvQDirData *dirData, const QString &typedName)
{
  QString found;
  // The entries are read only between lock() and unlock(); the result is a QString of its own, so
  // it stays usable after the unlock.
  dirData->lock("OvQDirDialog::findEntryName()");
  const QList<OvQFileData *> entries = dirData->getFileList();
  for (OvQFileData *entry : entries)
  {
    const QString name = entry->getName();
    if (name == typedName)
    {
      found = name;
      // Leaves by break rather than return, so that unlock() below still runs.
      break;
    }
    // Keeps the first inexact match but lets the loop go on, since an exact one may follow. With
    // entries "Dock.map" and "dock.map", typing "dock.map" gives the second, while "DOCK.MAP"
    // gives the first.
    if (found.isNull() && name.compare(typedName, Qt::CaseInsensitive) == 0)
      found = name;
  }
  dirData->unlock("OvQDirDialog::findEntryName()");
  return found;
}

/// The name patterns of filter labels such as "Maps (*.map)": what the last
/// parentheses of each label hold, else the label itself.
QString patternsOf(const QString &filters)
{
  QStringList patterns;
  // Matches only a closing pair at the label's end, with nothing but white space after it: "Maps
  // (old) (*.map)" gives "*.map".
  static const QRegularExpression inParentheses(QStringLiteral("\\(([^()]*)\\)\\s*$"));
  for (const QString &label : filters.split(QStringLiteral(";;"), Qt::SkipEmptyParts))
  {
    const QRegularExpressionMatch match = inParentheses.match(label);
    // Each label adds one entry in its own order, so "Maps (*.map);;All (*)" becomes "*.map;;*".
    // The box needs the two lists to correspond.
    patterns << (match.hasMatch() ? match.captured(1).trimmed() : label.trimmed());
  }
  return patterns.join(QStringLiteral(";;"));
}

/// The directory dialog as the file edit box's chooser of local files.
class DirDialogFileChooser : public OvQFileChooser
{
public:
  // Robot id 0 selects the local disk, the empty special text leaves the special button out, and
  // the last argument makes the dialog modal.
  DirDialogFileChooser(const QString &caption, const QString &acceptText, QWidget *parent)
    : myDialog(new OvQDirDialog(caption, 0, acceptText, QString(), parent, "fileChooser", true))
  {
  }
  // The pointer is null when the parent has already deleted the dialog, and deleting null does
  // nothing.
  ~DirDialogFileChooser() override { delete myDialog.data(); }

  void setFilters(const QString &filters, const QString &selectedFilter) override
  {
    if (myDialog.isNull() || OvQ::isStringEmpty(filters))
      return;
    myDialog->setFilters(filters, patternsOf(filters));
    // Only a filter that is literally one of the labels is passed on; with another one the box's
    // choice is left alone.
    if (filters.split(QStringLiteral(";;"), Qt::SkipEmptyParts).contains(selectedFilter))
      myDialog->setSelectedFilter(selectedFilter);
  }
  void setDirPath(const QString &dirName) override
  {
    if (!myDialog.isNull() && !OvQ::isStringEmpty(dirName) && myDialog->getDirData() != nullptr)
      myDialog->getDirData()->setPath(dirName);
  }
  void setFileName(const QString &fileName) override
  {
    if (!myDialog.isNull())
      myDialog->setFileName(fileName);
  }
  void setMode(int mode) override
  {
    if (!myDialog.isNull())
      myDialog->setFileMode(mode);
  }
  bool exec() override
  {
    // The outcome is kept because the dialog remembers its last accepted path: after an accepted
    // run and then a cancelled one, getSelectedFilePathName() must give a null string, not the
    // earlier path.
    myIsAccepted = !myDialog.isNull() && myDialog->exec() == QDialog::Accepted;
    return myIsAccepted;
  }
  QString getSelectedFilePathName() const override
  {
    return myIsAccepted && !myDialog.isNull() ? myDialog->getSelectedPath() : QString();
  }

private:
  QPointer<OvQDirDialog> myDialog; // owned; gone with its parent
  bool myIsAccepted = false;
};
}

void OvQDirDialog::setAnswerHook(const std::function<void(OvQDirDialog *)> &hook)
{
  OvQDialogAnswerHook<OvQDirDialog>::set(hook);
}

void OvQDirDialog::installAsFileChooser()
{
  OvQFileEditBox::setFileChooserFactory([](const QString &caption, const QString &acceptText, QWidget *parent) {
    // Each call makes a new chooser, and the caller owns it through the unique_ptr.
    return std::unique_ptr<OvQFileChooser>(new DirDialogFileChooser(caption, acceptText, parent));
  });
}

// File mode starts at 1, so a typed name must match something that exists until setFileMode(0) is
// called.
OvQDirDialog::OvQDirDialog(const QString &caption, int robotId, const QString &acceptText,
                           const QString &specialText, QWidget *parent, const char *name, bool isModal,
                           Qt::WindowFlags flags)
  : QDialog(parent, flags),
    myFileMode(1),
    myRobotId(robotId),
    myHeaderLabel(nullptr),
    myNoticeLabel(nullptr),
    myDirBox(nullptr),
    mySpecialButton(nullptr),
    myAcceptButton(nullptr),
    myCancelButton(nullptr)
{
  if (name != nullptr)
    setObjectName(QString::fromLatin1(name));
  setModal(isModal);
  setWindowTitle(caption);

  QVBoxLayout *layout = new QVBoxLayout(this);
  layout->setContentsMargins(6, 6, 6, 6);

  // The box starts without directory data; setDirData() supplies it at the end, once the widgets
  // and connections are in place.
  myDirBox = new OvQDirBox(nullptr, false, DIR_BOX_PARTS, this, "dirBox");
  connect(myDirBox, &OvQDirBox::fileSelected, this, &OvQDirDialog::handleFileSelected);
  layout->addWidget(myDirBox, 2);
  layout->addSpacing(6);

  // The header may name things of a robot: it is shown as plain text.
  myHeaderLabel = new OvQLabel(this, "headerLabel");
  myHeaderLabel->setTextFormat(Qt::PlainText);
  layout->addWidget(myHeaderLabel, 0, Qt::AlignLeft | Qt::AlignTop);
  setHeaderText(QString());
  layout->addSpacing(6);

  // Why a typed name was refused; it quotes the name, so plain text too.
  myNoticeLabel = new OvQLabel(this, "noticeLabel");
  myNoticeLabel->setTextFormat(Qt::PlainText);
  myNoticeLabel->setWordWrap(true);
  layout->addWidget(myNoticeLabel, 0, Qt::AlignLeft | Qt::AlignTop);
  setNoticeText(QString());
  // Editing the name withdraws the notice, which spoke of the previous text.
  connect(myDirBox, &OvQDirBox::editedFileNameChanged, this, [this] { setNoticeText(QString()); });

  QHBoxLayout *buttonRow = new QHBoxLayout();
  buttonRow->setContentsMargins(0, 0, 0, 0);
  buttonRow->setSpacing(20);
  layout->addLayout(buttonRow);

  OvQPushButtonBar *specialBar = new OvQPushButtonBar(this, "specialBar", true, false);
  specialBar->setMargin(0);
  if (!specialText.isEmpty())
  {
    mySpecialButton = new OvQPushButton(specialText, specialBar, "specialButton");
    connect(mySpecialButton, &QPushButton::clicked, this, &OvQDirDialog::handleSpecial);
  }
  buttonRow->addWidget(specialBar);
  // An empty stretching widget pushes the accept and cancel buttons to the right edge.
  buttonRow->addWidget(new QWidget(this), 3);

  OvQPushButtonBar *acceptBar = new OvQPushButtonBar(this, "acceptBar", true, false);
  acceptBar->setMargin(0);
  myAcceptButton = new OvQPushButton(acceptText, acceptBar, "acceptButton");
  myAcceptButton->setDefault(true);
  connect(myAcceptButton, &QPushButton::clicked, this, &OvQDirDialog::accept);
  myCancelButton = new OvQPushButton(tr("&Cancel"), acceptBar, "cancelButton");
  connect(myCancelButton, &QPushButton::clicked, this, &OvQDirDialog::reject);
  acceptBar->adjustSize();
  acceptBar->setFixedHeight(acceptBar->sizeHint().height());
  buttonRow->addWidget(acceptBar);

  OvQDirData *dirData = nullptr;
  if (robotId != 0)
  {
    // A robot without a toolkit leaves the data null; updateSelectedPath() then finds no path and
    // the dialog cannot be accepted.
    OvQRobotToolkit *toolkit = OvQRobotToolkit::getIt(robotId);
    if (toolkit != nullptr)
      dirData = toolkit->getDirData();
  }
  else
  {
    // Parented to the dialog, so it is deleted with it, unlike a robot's data, which is only
    // borrowed.
    dirData = new OvQLocalDirData(this, "localDirData");
  }
  myDirBox->setDirData(dirData, true);

  adjustSize();
  // Keeps the width that adjustSize() found and replaces only the height.
  resize(width(), DIALOG_HEIGHT);
}

OvQDirDialog::~OvQDirDialog() = default;

QString OvQDirDialog::getSelectedPath()
{
  return mySelectedPath;
}

OvQDirData *OvQDirDialog::getDirData()
{
  if (!OVQ_ASSERT(myDirBox != NULL))
    return nullptr;
  return myDirBox->dirData();
}

void OvQDirDialog::setFileMode(int fileMode)
{
  myFileMode = fileMode;
}

int OvQDirDialog::getFileMode()
{
  return myFileMode;
}

void OvQDirDialog::setFileName(const QString &fileName)
{
  if (!OVQ_ASSERT(myDirBox != NULL))
    return;
  myDirBox->setFileNameEdit(fileName);
}

void OvQDirDialog::setFilters(const QString &filters, const QString &strippedFilters)
{
  if (!OVQ_ASSERT(myDirBox != NULL))
    return;
  myDirBox->setFilters(filters, strippedFilters);
}

void OvQDirDialog::setSelectedFilter(const QString &filter)
{
  if (!OVQ_ASSERT(myDirBox != NULL))
    return;
  myDirBox->setSelectedFilter(filter);
}

void OvQDirDialog::setHeaderText(const QString &text)
{
  if (!OVQ_ASSERT(myHeaderLabel != NULL))
    return;
  myHeaderLabel->setText(text);
  myHeaderLabel->setVisible(!text.isEmpty());
}

void OvQDirDialog::setNoticeText(const QString &text)
{
  if (myNoticeLabel == nullptr)
    return;
  myNoticeLabel->setText(text);
  myNoticeLabel->setVisible(!text.isEmpty());
}

void OvQDirDialog::handleFileSelected(const QString &)
{
  // The path in the signal is ignored: updateSelectedPath() reads the box again, so this route
  // passes the same checks as the accept button.
  accept();
}

void OvQDirDialog::handleSpecial()
{
  // Goes past accept(), so no path is worked out and getSelectedPath() keeps its previous value.
  done(SPECIAL_RESULT);
}

void OvQDirDialog::accept()
{
  if (updateSelectedPath())
    QDialog::accept();
}

void OvQDirDialog::reject()
{
  QDialog::reject();
}

int OvQDirDialog::exec()
{
  return OvQDialogAnswerHook<OvQDirDialog>::exec(this);
}

// A typed name comes before the selection, which is consulted only when the typed text gave no
// path. Each return of false leaves mySelectedPath as it was and, through accept(), the dialog
// open.
bool OvQDirDialog::updateSelectedPath()
{
  if (!OVQ_ASSERT(myDirBox != NULL))
    return false;
  const QString typedName = myDirBox->editedFileName();
  OvQDirData *dirData = myDirBox->dirData();
  if (!OVQ_ASSERT(dirData != NULL))
    return false;
  if (myFileMode != 0 && myFileMode != 1)
    return false;
  // Cleared first, so that a notice shown afterwards belongs to this attempt.
  setNoticeText(QString());

  QString path;
  // Without this check, joining "../x" to the folder's path would reach outside the folder shown.
  if (!typedName.isEmpty() && myRobotId != 0 && !isPlainName(typedName))
  {
    // The robot's files are reached only through the folders listed: a name
    // typed for them is one entry of the folder shown.
    qDebug("OvQDirDialog::updateSelectedPath() refusing a robot file name that is not within the directory");
    setNoticeText(tr("\"%1\" is not a name in this folder: a file name on the robot cannot hold \"/\" or "
                     "\"\\\", nor be \".\" or \"..\". Open the folder in the list, then type the name.")
                      .arg(typedName));
    return false;
  }
  if (!typedName.isEmpty() && myRobotId == 0 && isLocalPath(typedName))
  {
    // On the local disk a typed path is taken from the folder shown, or as
    // it stands when absolute. A folder is opened, as the list would.
    const QString typedPath = QDir::cleanPath(QDir(dirData->getPath()).absoluteFilePath(typedName));
    // With "/home/u" shown, "../x/a.map" has become "/home/x/a.map" here, while "/tmp/a.map" is
    // unchanged.
    const QFileInfo info(typedPath);
    if (info.isDir())
    {
      dirData->setPath(typedPath);
      // The field is emptied because a relative path would otherwise be resolved again from the
      // new folder: accepting ".." twice would climb two levels.
      myDirBox->setFileNameEdit(QString());
      return false;
    }
    // cleanPath() has dropped a trailing slash, so the typed text is asked. "new/" requires "new"
    // itself to be a folder, while "new/a.map" requires only its parent to be one.
    const QString folderPath = typedName.endsWith(QLatin1Char('/')) ? typedPath : info.absolutePath();
    if (!QFileInfo(folderPath).isDir())
    {
      setNoticeText(tr("There is no folder \"%1\".").arg(QDir::toNativeSeparators(folderPath)));
      return false;
    }
    // Saving may name a file that does not exist yet; opening needs an existing one.
    if (myFileMode == 0 || info.isFile())
      path = typedPath;
  }
  else if (!typedName.isEmpty())
  {
    if (myFileMode == 0)
    {
      path = OvQFileData::joinPath(dirData->getPath(), typedName);
    }
    else
    {
      // The path is built from the entry's own spelling, not the typed one, since a file system
      // may tell upper from lower case.
      const QString entryName = findEntryName(dirData, typedName);
      if (!entryName.isNull())
        path = OvQFileData::joinPath(dirData->getPath(), entryName);
    }
  }
  if (path.isNull())
  {
    QList<OvQFileData *> selection = myDirBox->selectedFiles();
    // The path is copied before the list's objects, which are this method's to delete, are gone.
    // With several files selected the first in the list counts.
    if (!selection.isEmpty())
      path = selection.first()->getFilePath();
    qDeleteAll(selection);
    if (path.isNull())
      return false;
  }
  mySelectedPath = path;
  return true;
}
