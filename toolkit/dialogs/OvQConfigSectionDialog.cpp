/*
 * Lets the operator choose which configuration sections to load from or save to a file, and
 * remembers the choice under a settings key. The constructor gathers candidate names, keeps the
 * editable ones in mySections, and from that result builds one of three layouts: a failure notice,
 * a Yes/No question, or a list of check boxes. The buttons end in handleOk() or handleCancel(),
 * which close the dialog with a result code. A caller runs exec() first, then reads the code, and
 * asks for the selected sections when it is CHOSEN_SECTIONS.
 */
#include "OvQConfigSectionDialog.h"

#include "OvQDialogAnswerHook.h"

#include "OvQAssert.h"
#include "OvQCheckBox.h"
#include "OvQConfigData.h"
#include "OvQConfigUserPrefs.h"
#include "OvQHBox.h"
#include "OvQLabel.h"
#include "OvQPushButton.h"
#include "OvQSeparator.h"

#include "OvConfig.h"
#include "OvConfigSection.h"

#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QPalette>
#include <QScrollArea>
#include <QTimer>

namespace {
/// Only this much of a line is read for a section keyword.
constexpr int MAX_LINE_LENGTH = 512;
// The trailing space is part of the match, so a line beginning "Sections" does not count as a
// section line.
const char SECTION_KEYWORD[] = "Section ";

/// A name shown on a button keeps its ampersands.
QString buttonText(const QString &name)
{
  // Qt takes a single ampersand in a button text as the mark of a shortcut key and hides it;
  // doubled, it is drawn as one. "A&B" becomes "A&&B" and shows as "A&B".
  QString text = name;
  return text.replace(QLatin1Char('&'), QLatin1String("&&"));
}
} // namespace

void OvQConfigSectionDialog::setAnswerHook(const std::function<void(OvQConfigSectionDialog *)> &hook)
{
  // Kept through the same template instance that exec() runs through, so it concerns this dialog
  // class only.
  OvQDialogAnswerHook<OvQConfigSectionDialog>::set(hook);
}

// The sections on offer and the message must be settled before a layout is built, because the
// layout builders read mySections, mySeparatedSections and myMessage. The question text appears
// only in the messages, the label only above the check boxes.
OvQConfigSectionDialog::OvQConfigSectionDialog(const QString &caption, const QString &fileName, bool isLoad,
                                               const QString &label, const QString &question,
                                               OvQConfigData *configData, OvQConfigUserPrefs *prefs,
                                               const QString &settingsKey, const QStringList &allSections,
                                               const QStringList &groupStartSections, QWidget *parent)
  : QDialog(parent),
    myConfigDataPtr(configData),
    myUserPrefsPtr(prefs),
    mySettingsKey(settingsKey),
    myOkButton(nullptr),
    myCancelButton(nullptr),
    myIsUpdating(false)
{
  setObjectName(QStringLiteral("OvQConfigSectionDialog"));
  setWindowTitle(caption);
  setModal(false);

  const QString shortName = QFileInfo(fileName).fileName();
  QStringList candidates;
  bool isUnreadable = false;
  if (isLoad)
  {
    if (!readFileSections(fileName, &candidates))
    {
      myMessage = tr("File %1 could not be opened.").arg(shortName);
      isUnreadable = true;
    }
    else if (candidates.isEmpty())
    {
      myMessage = tr("File %1 does not appear to be a valid configuration file.\n  No sections were found.\n\n"
                     "  %2\n\n")
                    .arg(shortName, question);
    }
  }
  else
  {
    // When saving, the caller's list is the source; only when it is empty are the names taken from
    // the server's configuration.
    candidates = allSections;
    OvQConfigData *data = myConfigDataPtr;
    if (candidates.isEmpty() && data != nullptr)
    {
      // The section pointers are used only while the lock is held. Just their names are kept in
      // candidates, so nothing refers to the configuration after the unlock.
      data->lock("OvQConfigSectionDialog::ctor - 1");
      OvConfig *server = data->getConfig(OvQConfigData::SERVER_CONFIG);
      if (server != nullptr)
      {
        for (OvConfigSection *section : *server->getSections())
        {
          if (!OVQ_ASSERT(section != NULL))
            continue;
          candidates << OvQConfigData::sectionNameString(section->getName());
        }
      }
      data->unlock("OvQConfigSectionDialog::ctor - 1");
    }
  }

  // With the data gone, mySections stays empty and the dialog falls back to the Yes/No question.
  OvQConfigData *data = myConfigDataPtr;
  if (!isUnreadable && data != nullptr)
  {
    data->lock("OvQConfigSectionDialog::ctor - 2");
    if (!allSections.isEmpty())
    {
      // A group's line goes before its first section on offer.
      bool isMarkPending = false;
      for (const QString &name : allSections)
      {
        if (groupStartSections.contains(name))
          isMarkPending = true;
        // Section names are the same without regard to case, as in the
        // configuration itself.
        if (!candidates.contains(name, Qt::CaseInsensitive) || !data->isSectionEditable(name))
          continue;
        // No line is drawn above the very first entry. With sections A, B, C, D, groups starting
        // at A and C, and only B and D on offer, B gets no line because the list is still empty,
        // while the mark set at C carries over to D, which gets one.
        if (isMarkPending && !mySections.isEmpty())
          mySeparatedSections << name;
        isMarkPending = false;
        // The spelling and order come from allSections, not from the file: a file's "maps" is
        // offered as "Maps" if that is how the list has it, and a name repeated in the file adds
        // no second entry.
        mySections << name;
      }
    }
    else if (data->getConfig(OvQConfigData::SERVER_CONFIG) != nullptr)
    {
      // Without a list of known sections the candidates keep their own order and there are no
      // group lines.
      for (const QString &name : candidates)
      {
        if (data->isSectionEditable(name))
          mySections << name;
      }
    }
    data->unlock("OvQConfigSectionDialog::ctor - 2");
  }
  // The test for an empty message keeps the more exact text set above when the file had no section
  // lines at all.
  if (!isUnreadable && mySections.isEmpty() && myMessage.isEmpty())
  {
    myMessage = tr("File %1 does not contain any sections that\nare valid for this robot configuration.\n\n%2\n\n")
                  .arg(shortName, question);
  }

  if (isUnreadable)
    buildFailureLayout();
  else if (mySections.isEmpty())
    buildQuestionLayout();
  else
    buildSectionLayout(label, settingsKey);
}

OvQConfigSectionDialog::~OvQConfigSectionDialog() = default;

// Returns false only when the file cannot be opened. A readable file without section lines gives
// true and an empty list, which the constructor answers with a question instead of a failure.
bool OvQConfigSectionDialog::readFileSections(const QString &fileName, QStringList *sections)
{
  QFile file(fileName);
  if (fileName.isEmpty() || QFileInfo(fileName).isDir() || !file.open(QIODevice::ReadOnly))
    return false;
  const QByteArray keyword(SECTION_KEYWORD);
  while (!file.atEnd())
  {
    // The whole line is consumed before it is cut, so the tail of an overlong line is never taken
    // for a line of its own.
    const QByteArray line = file.readLine().left(MAX_LINE_LENGTH);
    // Only a line that begins with the keyword, in this case, names a section.
    if (!line.startsWith(keyword))
      continue;
    // The keyword is 8 characters long, so "Section Maps" gives "Maps"; trimming also removes the
    // line ending.
    const QString name = QString::fromUtf8(line.mid(keyword.size())).trimmed();
    qDebug("OvQConfigSectionDialog::ctor found section %s", qPrintable(name));
    *sections << name;
  }
  return true;
}

// Check boxes are appended in the order of mySections, so that an index means the same section in
// both lists. The restoring loop below and handleOk() rely on this pairing.
void OvQConfigSectionDialog::buildSectionLayout(const QString &label, const QString &settingsKey)
{
  QGridLayout *grid = new QGridLayout(this);
  grid->setContentsMargins(10, 10, 10, 10);
  grid->setSpacing(6);

  QLabel *labelWidget = new QLabel(label, this);
  labelWidget->setTextFormat(Qt::PlainText);
  grid->addWidget(labelWidget, 0, 0, 1, 3);

  QScrollArea *scrollArea = new QScrollArea(this);
  scrollArea->setObjectName(QStringLiteral("sectionScrollArea"));
  scrollArea->setWidgetResizable(true);
  // Made without a parent; setWidget() below hands it to the scroll area, which then owns it.
  OvQVBox *column = new OvQVBox(nullptr, "sectionColumn");
  column->setMargin(4);
  column->setAutoFillBackground(true);
  QPalette white = column->palette();
  white.setColor(QPalette::Window, Qt::white);
  column->setPalette(white);
  for (const QString &name : mySections)
  {
    if (mySeparatedSections.contains(name))
      new OvQSeparator(column, "sectionSeparator", Qt::WindowFlags(), 3);
    OvQCheckBox *checkBox = new OvQCheckBox(buttonText(name), column, "sectionCheckBox");
    connect(checkBox, &QCheckBox::toggled, this, &OvQConfigSectionDialog::handleSectionToggled);
    myCheckBoxes << checkBox;
  }
  QLabel *filler = new QLabel(column);
  filler->setFixedHeight(1);
  column->setStretchFactor(filler, 3);
  scrollArea->setWidget(column);
  grid->addWidget(scrollArea, 1, 0, 1, 3);
  grid->setRowStretch(1, 3);
  grid->setColumnStretch(1, 3);
  grid->setColumnMinimumWidth(0, 50);

  OvQHBox *selectRow = new OvQHBox(this, "selectRow");
  selectRow->setSpacing(12);
  OvQPushButton *selectAllButton = new OvQPushButton(tr("Select All"), selectRow, "selectAllButton");
  // A push button in a dialog is auto-default in Qt: with the focus on it, Enter would press it
  // instead of OK.
  selectAllButton->setAutoDefault(false);
  connect(selectAllButton, &QPushButton::clicked, this, &OvQConfigSectionDialog::handleSelectAll);
  OvQPushButton *clearAllButton = new OvQPushButton(tr("Clear All"), selectRow, "clearAllButton");
  clearAllButton->setAutoDefault(false);
  connect(clearAllButton, &QPushButton::clicked, this, &OvQConfigSectionDialog::handleClearAll);
  grid->addWidget(selectRow, 2, 0, 1, 2, Qt::AlignLeft | Qt::AlignTop);

  grid->setRowMinimumHeight(3, 10);

  OvQHBox *okRow = new OvQHBox(this, "okRow");
  okRow->setSpacing(12);
  myOkButton = new OvQPushButton(tr("OK"), okRow, "okButton");
  myOkButton->setDefault(true);
  connect(myOkButton, &QPushButton::clicked, this, &OvQConfigSectionDialog::handleOk);
  myCancelButton = new OvQPushButton(tr("Cancel"), okRow, "cancelButton");
  myCancelButton->setAutoDefault(false);
  connect(myCancelButton, &QPushButton::clicked, this, &OvQConfigSectionDialog::handleCancel);
  grid->addWidget(okRow, 4, 1, 1, 2, Qt::AlignRight | Qt::AlignTop);

  // The last choice for this purpose; an empty one means every section.
  QStringList stored;
  if (!myUserPrefsPtr.isNull() && !settingsKey.isEmpty())
    stored = myUserPrefsPtr->getSections(settingsKey);
  // The check boxes are already connected, so the flag keeps handleSectionToggled() from acting on
  // the half-restored ticks.
  myIsUpdating = true;
  bool isAnyOn = false;
  for (int index = 0; index < myCheckBoxes.size(); ++index)
  {
    const bool isOn = stored.isEmpty() || stored.contains(mySections.at(index));
    myCheckBoxes.at(index)->setChecked(isOn);
    isAnyOn = isAnyOn || isOn;
  }
  // The stored names may match none of the sections on offer, for example "Maps" stored while only
  // "Sonar" and "Laser" are listed. Everything is ticked then, so the dialog never opens with an
  // empty choice.
  if (!isAnyOn)
  {
    for (OvQCheckBox *checkBox : myCheckBoxes)
      checkBox->setChecked(true);
  }
  myIsUpdating = false;
  myOkButton->setEnabled(true);
}

// Used when there is nothing to list. Yes leads to handleOk(), which answers ALL_SECTIONS because
// mySections is empty; No is the default button, so Enter does not agree by accident.
void OvQConfigSectionDialog::buildQuestionLayout()
{
  QGridLayout *grid = new QGridLayout(this);
  grid->setContentsMargins(10, 10, 10, 10);
  grid->setSpacing(6);
  // The message names a file and its question: plain text.
  OvQLabel *messageLabel = new OvQLabel(myMessage, this, "messageLabel");
  messageLabel->setTextFormat(Qt::PlainText);
  grid->addWidget(messageLabel, 0, 0);
  grid->setRowStretch(0, 3);

  OvQHBox *buttonRow = new OvQHBox(this, "buttonRow");
  buttonRow->setSpacing(12);
  myOkButton = new OvQPushButton(tr("Yes"), buttonRow, "yesButton");
  myOkButton->setDefault(false);
  myOkButton->setAutoDefault(false);
  connect(myOkButton, &QPushButton::clicked, this, &OvQConfigSectionDialog::handleOk);
  myCancelButton = new OvQPushButton(tr("No"), buttonRow, "noButton");
  myCancelButton->setAutoDefault(true);
  myCancelButton->setDefault(true);
  myCancelButton->setFocus();
  connect(myCancelButton, &QPushButton::clicked, this, &OvQConfigSectionDialog::handleCancel);
  grid->addWidget(buttonRow, 1, 0, Qt::AlignHCenter);
}

void OvQConfigSectionDialog::buildFailureLayout()
{
  QGridLayout *grid = new QGridLayout(this);
  grid->setContentsMargins(10, 10, 10, 10);
  grid->setSpacing(6);
  OvQLabel *messageLabel = new OvQLabel(myMessage, this, "messageLabel");
  messageLabel->setTextFormat(Qt::PlainText);
  grid->addWidget(messageLabel, 0, 0);
  grid->setRowStretch(0, 3);
  // The only button is bound to handleCancel() although it reads OK: an unreadable file can end
  // only in NOTHING. myOkButton stays null in this layout.
  myCancelButton = new OvQPushButton(tr("OK"), this, "okButton");
  myCancelButton->setDefault(true);
  connect(myCancelButton, &QPushButton::clicked, this, &OvQConfigSectionDialog::handleCancel);
  grid->addWidget(myCancelButton, 1, 0, Qt::AlignHCenter);
}

// Filled only by handleOk() with ticked boxes. It is also empty after ALL_SECTIONS, so the result
// code must be looked at first, not the length of this list.
QStringList OvQConfigSectionDialog::getSelectedSections()
{
  return mySelectedSections;
}

void OvQConfigSectionDialog::setAllSectionsOn(bool isOn)
{
  // Each setChecked() that changes a box emits toggled; the flag silences the handler, and OK is
  // set once at the end, since all boxes then have the same state.
  myIsUpdating = true;
  for (OvQCheckBox *checkBox : myCheckBoxes)
  {
    if (!OVQ_ASSERT(checkBox != NULL))
      continue;
    checkBox->setChecked(isOn);
  }
  myIsUpdating = false;
  if (myOkButton != nullptr)
    myOkButton->setEnabled(isOn);
}

void OvQConfigSectionDialog::handleSelectAll()
{
  setAllSectionsOn(true);
}

void OvQConfigSectionDialog::handleClearAll()
{
  setAllSectionsOn(false);
}

void OvQConfigSectionDialog::handleSectionToggled(bool isOn)
{
  Q_UNUSED(isOn);
  if (myIsUpdating || myOkButton == nullptr)
    return;
  // Counts anew instead of using the toggled box's state: with two boxes ticked, clearing one must
  // leave OK enabled.
  bool isAnyOn = false;
  for (OvQCheckBox *checkBox : myCheckBoxes)
  {
    if (checkBox != nullptr && checkBox->isChecked())
      isAnyOn = true;
  }
  myOkButton->setEnabled(isAnyOn);
}

void OvQConfigSectionDialog::handleOk()
{
  // No sections on offer means that the Yes/No question was shown, and this is its Yes.
  if (mySections.isEmpty())
  {
    done(ALL_SECTIONS);
    return;
  }
  QStringList selected;
  for (int index = 0; index < myCheckBoxes.size(); ++index)
  {
    OvQCheckBox *checkBox = myCheckBoxes.at(index);
    if (!OVQ_ASSERT(checkBox != NULL))
      continue;
    if (checkBox->isChecked())
      selected << mySections.at(index);
  }
  // OK is off while nothing is ticked.
  if (selected.isEmpty())
    return;
  mySelectedSections = selected;
  // A full choice is stored as an empty list, which buildSectionLayout() reads as every section.
  // Choosing 3 of 5 stores three names; choosing 5 of 5 stores none, so a section offered for the
  // first time later starts ticked as well.
  if (!myUserPrefsPtr.isNull() && !mySettingsKey.isEmpty())
    myUserPrefsPtr->setSections(mySettingsKey, selected.size() < mySections.size() ? selected : QStringList());
  done(CHOSEN_SECTIONS);
}

void OvQConfigSectionDialog::handleCancel()
{
  done(NOTHING);
}

// Escape and the window's close button arrive here in Qt, so they give the same result code as the
// Cancel button.
void OvQConfigSectionDialog::reject()
{
  handleCancel();
}

void OvQConfigSectionDialog::done(int result)
{
  QDialog::done(result);
}

int OvQConfigSectionDialog::exec()
{
  return OvQDialogAnswerHook<OvQConfigSectionDialog>::exec(this);
}
