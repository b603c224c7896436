/*
 * Joins a line edit and a button that runs a modal file chooser made by a factory shared by all
 * boxes. The line edit holds the only copy of the path, so typing, setFilePathName() and the
 * chooser's answer all meet there.
 */
#include "OvQFileEditBox.h"

#include "OvQ.h"
#include "OvQAssert.h"
#include "OvQLineEdit.h"
#include "OvQPushButton.h"

#include <QFontMetrics>

namespace {
OvQFileChooserFactory &chooserFactory()
{
  // Built on first use, so a factory can be installed from any initialisation code; it is empty
  // until then.
  static OvQFileChooserFactory factory;
  return factory;
}
}

OvQFileEditBox::OvQFileEditBox(const QString &filePathName, const QString &defaultPath, const QString &filter,
                               int mode, const QString &caption, QWidget *parent, const char *name,
                               int lineEditWidth)
  : OvQHBox(parent, name), myDefaultPath(defaultPath), myFilter(filter), myMode(mode), myCaption(caption)
{
  setSpacing(1);
  setMargin(0);
  // Being created with the box as parent is enough to join the row, so the line edit, made first,
  // comes before the button.
  myLineEdit = new OvQLineEdit(filePathName, this, nullptr, lineEditWidth);
  myChooseButton = new OvQPushButton(tr("..."), this);
  myChooseButton->setFixedWidth(QFontMetrics(myChooseButton->font()).horizontalAdvance(myChooseButton->text()) +
                                14);
  connect(myChooseButton, &QPushButton::clicked, this, &OvQFileEditBox::handleChooseButtonClicked);
  // Connected after the line edit got its initial text, so that text is not reported as a change.
  connect(myLineEdit, &QLineEdit::textChanged, this, &OvQFileEditBox::filePathNameChanged);
  myChooseButton->setToolTip(tr("Select file"));
}

OvQFileEditBox::~OvQFileEditBox() = default;

void OvQFileEditBox::setFileChooserFactory(const OvQFileChooserFactory &factory)
{
  chooserFactory() = factory;
}

OvQLineEdit *OvQFileEditBox::getLineEdit() const
{
  return myLineEdit;
}

OvQPushButton *OvQFileEditBox::getChooseButton() const
{
  return myChooseButton;
}

QString OvQFileEditBox::getFilePathName() const
{
  if (!OVQ_ASSERT(myLineEdit != NULL))
    return QString();
  return myLineEdit->text();
}

void OvQFileEditBox::setFilePathName(const QString &filePathName)
{
  if (!OVQ_ASSERT(myLineEdit != NULL))
    return;
  myLineEdit->setText(filePathName);
  // setText() emits textChanged only when the text differs; this emit also reports a path equal to
  // the present one.
  emit filePathNameChanged(filePathName);
}

void OvQFileEditBox::handleChooseButtonClicked()
{
  if (!OVQ_ASSERT(myLineEdit != NULL))
    return;
  if (!OVQ_ASSERT(chooserFactory()))
    return;
  QString path = OvQ::isStringEmpty(myLineEdit->text()) ? myDefaultPath : myLineEdit->text();
  // "/data/img/a.png" splits into "/data/img/" and "a.png". Without a slash the index is -1, so
  // the folder is empty and mid(0) keeps the whole text as file name.
  int separator = path.lastIndexOf(QLatin1Char('/'));
  QString dirName = separator >= 0 ? path.left(separator + 1) : QString();
  QString fileName = path.mid(separator + 1);

  QString acceptText = (myMode == 0) ? tr("Open") : tr("Save");
  std::unique_ptr<OvQFileChooser> chooser = chooserFactory()(myCaption, acceptText, parentWidget());
  if (!OVQ_ASSERT(chooser != nullptr))
    return;
  chooser->setFilters(myFilter, myFilter);
  chooser->setDirPath(dirName);
  chooser->setFileName(fileName);
  // The two mode numberings run opposite ways: opening (0) asks the chooser for an existing file
  // (1), and saving (1) for any name (0).
  if (myMode == 0)
    chooser->setMode(1);
  else if (myMode == 1)
    chooser->setMode(0);
  // The result of exec() is not needed, because a chooser that was not accepted returns a null
  // path and the text then stays as it was.
  chooser->exec();
  QString chosen = chooser->getSelectedFilePathName();
  if (!OvQ::isStringEmpty(chosen))
    setFilePathName(chosen);
}
