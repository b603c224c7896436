/*
 * Drives the edit boxes, input dialogs and scroll label with synthetic keys, clicks and setter
 * calls, then compares text, colours and signal counts. Where a button or call would open a modal
 * dialog, a static hook or factory supplies the answer instead of a user. These are shared by the
 * whole process, so a test that installs one puts an empty one back before it ends. Signal spies
 * are attached after the box is built, so they count what the test body does and not the
 * construction.
 */
#include "OvQColorEditBox.h"
#include "OvQFileEditBox.h"
#include "OvQInputDialog.h"
#include "OvQInputTextDialog.h"
#include "OvQLabel.h"
#include "OvQLineEdit.h"
#include "OvQPushButton.h"
#include "OvQScrollLabel.h"

#include "QtMessageCapture.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <vector>

TEST(OvQColorEditBoxTest, ColorToTextWritesSixUpperCaseDigitsWithoutAlpha)
{
  struct Case
  {
    QRgb rgb;
    const char *text;
  };
  // The first two values have an alpha byte of 0 and the next two have 0xFF and 0x7F; in each case
  // only the lower six digits are written. The last case shows that black is padded to six zeros.
  const Case cases[] = {{0x0000FF, "0x0000FF"}, {0xABCDEF, "0xABCDEF"}, {0xFF00AA55, "0x00AA55"},
                        {0x7F123456, "0x123456"}, {0, "0x000000"}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(OvQColorEditBox::colorToText(QColor::fromRgba(c.rgb)), QString::fromLatin1(c.text));
  }
}

TEST(OvQColorEditBoxTest, TextToColorAcceptsOnlyTheBoxForm)
{
  struct Case
  {
    const char *text;
    bool ok;
    QRgb rgb;
  };
  // Accepted is "0x" followed by one to six hex digits in either case, read as a number: "0xff" is
  // blue 255, the same as "0x0000FF". A prefix without digits, eight digits, a missing prefix and
  // an empty text are refused.
  const Case cases[] = {{"0xff", true, 0x0000FF},       {"0xABCDEF", true, 0xABCDEF}, {"0x0000FF", true, 0x0000FF},
                        {"0x", false, 0},               {"0x1|2", false, 0},          {"0xFF0000FF", false, 0},
                        {"255", false, 0},              {"0xGG", false, 0},           {"", false, 0}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    // Starts as the opposite of the expected answer, so a call that left the flag untouched would
    // fail.
    bool ok = !c.ok;
    QColor color = OvQColorEditBox::textToColor(QString::fromLatin1(c.text), &ok);
    EXPECT_EQ(ok, c.ok);
    // The colour is compared on success only; the test leaves open what comes back with a refused
    // text. The mask removes the opaque alpha that QColor::rgb() puts in the top byte.
    if (c.ok) {
      EXPECT_EQ(color.rgb() & 0xFFFFFF, c.rgb);
    }
  }
}

TEST(OvQColorEditBoxTest, TypingAColourSetsItAtOnceAndKeepsTheText)
{
  OvQColorEditBox box(QColor(255, 0, 0));
  EXPECT_EQ(box.getText(), QStringLiteral("0xFF0000"));
  QSignalSpy spy(&box, &OvQColorEditBox::colorChanged);
  // Typed keys are added to what is there, so "0xFF0000" has to go first.
  box.getLineEdit()->clear();
  QTest::keyClicks(box.getLineEdit(), QStringLiteral("0xff"));
  // The exact count is left open, because "0xf" on the way to "0xff" is already a valid colour.
  // The last signal is the one that matters.
  ASSERT_GE(spy.count(), 1);
  EXPECT_EQ(spy.last().at(0).value<QRgb>(), 255u);
  // The box must not rewrite the text to "0x0000FF" while the user types, or the digits typed next
  // could not complete "0xff00FF".
  EXPECT_EQ(box.getText(), QStringLiteral("0xff"));
  EXPECT_EQ(box.getColor().rgb() & 0xFFFFFF, 255u);
  // The validator takes no seventh digit, no "|" and no other prefix.
  QTest::keyClicks(box.getLineEdit(), QStringLiteral("00FF|"));
  EXPECT_EQ(box.getText(), QStringLiteral("0xff00FF"));
  QTest::keyClicks(box.getLineEdit(), QStringLiteral("1"));
  EXPECT_EQ(box.getText(), QStringLiteral("0xff00FF"));
}

TEST(OvQColorEditBoxTest, SetColorEmitsOnceForANewColourOnly)
{
  OvQColorEditBox box(QColor(0, 0, 255));
  QSignalSpy spy(&box, &OvQColorEditBox::colorChanged);
  // Setting the colour the box already holds must stay silent, or two connected boxes could keep
  // triggering each other.
  box.setColor(QColor(0, 0, 255));
  EXPECT_EQ(spy.count(), 0);
  box.setRgb(0x12AB34);
  ASSERT_EQ(spy.count(), 1);
  EXPECT_EQ(spy.at(0).at(0).value<QRgb>(), 0x12AB34u);
  EXPECT_EQ(box.getText(), QStringLiteral("0x12AB34"));
  // The choose button doubles as the colour sample, through the Button role of its palette.
  EXPECT_EQ(box.getChooseButton()->palette().color(QPalette::Button).rgb() & 0xFFFFFF, 0x12AB34u);
  // An alpha byte is dropped, so the same colour with it is no change.
  box.setRgb(0x8012AB34);
  EXPECT_EQ(spy.count(), 1);
  EXPECT_EQ(box.getText(), QStringLiteral("0x12AB34"));
}

TEST(OvQColorEditBoxTest, TextThatDoesNotConvertKeepsTheStoredColour)
{
  OvQColorEditBox box(QColor(0, 255, 0));
  QSignalSpy spy(&box, &OvQColorEditBox::colorChanged);
  // QLineEdit::setText() is not checked by the validator, so this gets an incomplete text in. With
  // no digit after the prefix it does not convert, and green stays stored without a signal.
  box.getLineEdit()->setText(QStringLiteral("0x"));
  EXPECT_EQ(spy.count(), 0);
  EXPECT_EQ(box.getColor().rgb() & 0xFFFFFF, 0x00FF00u);
}

TEST(OvQColorEditBoxTest, ColourDialogChoiceIsTakenWithoutAlpha)
{
  OvQColorEditBox box(QColor(0, 0, 0));
  QColor offered;
  // The hook writes to a local variable by reference, so it must not stay installed after this
  // test returns.
  OvQColorEditBox::setColorDialogHook([&](const QColor &initial, QWidget *) {
    offered = initial;
    return QColor::fromRgba(0x40FFEEDD);
  });
  QTest::mouseClick(box.getChooseButton(), Qt::LeftButton);
  EXPECT_EQ(offered.rgb() & 0xFFFFFF, 0u);
  EXPECT_EQ(box.getText(), QStringLiteral("0xFFEEDD"));
  // An invalid QColor is how a colour dialog reports a cancel; the earlier choice has to survive
  // it.
  OvQColorEditBox::setColorDialogHook([](const QColor &, QWidget *) { return QColor(); });
  QTest::mouseClick(box.getChooseButton(), Qt::LeftButton);
  EXPECT_EQ(box.getText(), QStringLiteral("0xFFEEDD"));
  OvQColorEditBox::setColorDialogHook(OvQColorEditBox::ColorDialogHook());
}

namespace {

/// Records what the file edit box asks of the chooser and answers with a
/// chosen path (or a cancel).
struct FakeChooser : OvQFileChooser
{
  // Held outside the chooser, because the box receives the chooser as a unique_ptr and may have
  // destroyed it before the test reads the values.
  struct Record
  {
    QString caption, acceptText, filters, selectedFilter, dirPath, fileName;
    int mode = 1; // the chooser's own default
  };
  FakeChooser(Record *record, QString answer) : record(record), answer(std::move(answer)) {}
  void setFilters(const QString &filters, const QString &selected) override
  {
    record->filters = filters;
    record->selectedFilter = selected;
  }
  void setDirPath(const QString &dirName) override { record->dirPath = dirName; }
  void setFileName(const QString &fileName) override { record->fileName = fileName; }
  void setMode(int mode) override { record->mode = mode; }
  // A null answer means cancel. An empty but non-null string would count as accepted.
  bool exec() override { return !answer.isNull(); }
  QString getSelectedFilePathName() const override { return answer; }

  // Not owned: points into ChooserScope::records and is valid only while that element stays in
  // place.
  Record *record;
  QString answer;
};

// Installs the fake factory for the life of the object. The destructor removes it even when a
// failed ASSERT leaves the test early.
struct ChooserScope
{
  explicit ChooserScope(const QString &answer)
  {
    // The factory keeps a pointer to this scope, so the scope must stay where it is and outlive
    // each click on a choose button.
    OvQFileEditBox::setFileChooserFactory([this, answer](const QString &caption, const QString &acceptText,
                                                         QWidget *) {
      records.emplace_back();
      records.back().caption = caption;
      records.back().acceptText = acceptText;
      // Hands out the address of a vector element. Growing the vector could move the records while
      // a chooser still points at one, which is why the tests reserve room for their single click.
      return std::make_unique<FakeChooser>(&records.back(), answer);
    });
  }
  ~ChooserScope() { OvQFileEditBox::setFileChooserFactory(OvQFileChooserFactory()); }
  std::vector<FakeChooser::Record> records;
};

} // namespace

TEST(OvQFileEditBoxTest, ModeGivesTheAcceptTextAndTheChooserMode)
{
  struct Case
  {
    int mode;
    const char *acceptText;
    int chooserMode;
  };
  // Accept text and chooser mode vary separately: box modes 1 and 2 both say "Save" but ask for
  // chooser modes 0 and 1.
  const Case cases[] = {{0, "Open", 1}, {1, "Save", 0}, {2, "Save", 1}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.mode);
    ChooserScope scope(QStringLiteral("/tmp/chosen.log"));
    scope.records.reserve(1);
    OvQFileEditBox box(QStringLiteral("/var/log/app.log"), QString(), QStringLiteral("Logs (*.log)"), c.mode,
                       QStringLiteral("Pick"));
    QSignalSpy spy(&box, &OvQFileEditBox::filePathNameChanged);
    QTest::mouseClick(box.getChooseButton(), Qt::LeftButton);
    ASSERT_EQ(scope.records.size(), 1u);
    const FakeChooser::Record &record = scope.records[0];
    EXPECT_EQ(record.caption, QStringLiteral("Pick"));
    EXPECT_EQ(record.acceptText, QString::fromLatin1(c.acceptText));
    EXPECT_EQ(record.mode, c.chooserMode);
    EXPECT_EQ(record.filters, QStringLiteral("Logs (*.log)"));
    // The box has just one filter string, so it passes it both as the list and as the selection.
    EXPECT_EQ(record.selectedFilter, QStringLiteral("Logs (*.log)"));
    // The path is split after its last slash: the directory keeps the slash and the rest becomes
    // the file name.
    EXPECT_EQ(record.dirPath, QStringLiteral("/var/log/"));
    EXPECT_EQ(record.fileName, QStringLiteral("app.log"));
    EXPECT_EQ(box.getFilePathName(), QStringLiteral("/tmp/chosen.log"));
    // At least one, since setting a path can report it twice, once through the line edit and once
    // directly.
    EXPECT_GE(spy.count(), 1);
  }
}

TEST(OvQFileEditBoxTest, EmptyBoxStartsFromTheDefaultPath)
{
  struct Case
  {
    const char *defaultPath, *dirPath, *fileName;
  };
  // The same split after the last slash: "/home/u" offers "u" as a file name, a trailing slash
  // leaves the name empty, and a text without a slash leaves the directory empty.
  const Case cases[] = {{"/home/u", "/home/", "u"}, {"/home/u/", "/home/u/", ""}, {"plain", "", "plain"}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.defaultPath);
    // Braces are needed: with parentheses this would declare a function instead of an object.
    ChooserScope scope{QString()}; // cancelled
    scope.records.reserve(1);
    OvQFileEditBox box(QString(), QString::fromLatin1(c.defaultPath), QString(), 0, QString());
    QSignalSpy spy(&box, &OvQFileEditBox::filePathNameChanged);
    QTest::mouseClick(box.getChooseButton(), Qt::LeftButton);
    ASSERT_EQ(scope.records.size(), 1u);
    EXPECT_EQ(scope.records[0].dirPath, QString::fromLatin1(c.dirPath));
    EXPECT_EQ(scope.records[0].fileName, QString::fromLatin1(c.fileName));
    // The default path only guides the chooser. After a cancel it must not show up in the box.
    EXPECT_TRUE(box.getFilePathName().isEmpty());
    EXPECT_EQ(spy.count(), 0);
  }
}

TEST(OvQFileEditBoxTest, SetFilePathNameReportsThroughTheLineEditAndDirectly)
{
  OvQFileEditBox box(QStringLiteral("/a"), QString(), QString(), 1, QString());
  QSignalSpy spy(&box, &OvQFileEditBox::filePathNameChanged);
  // Two signals: the line edit reports its changed text, and the setter reports the path itself.
  box.setFilePathName(QStringLiteral("/b"));
  EXPECT_EQ(spy.count(), 2);
  // The line edit is silent on an equal text, so only the setter's own signal is added: 2 + 1 = 3.
  box.setFilePathName(QStringLiteral("/b"));
  EXPECT_EQ(spy.count(), 3);
  // Typing does not pass through the setter, so one key adds one signal.
  QTest::keyClicks(box.getLineEdit(), QStringLiteral("c"));
  EXPECT_EQ(spy.count(), 4);
  EXPECT_EQ(spy.last().at(0).toString(), QStringLiteral("/bc"));
  EXPECT_EQ(box.getChooseButton()->text(), QStringLiteral("..."));
  EXPECT_EQ(box.getChooseButton()->toolTip(), QStringLiteral("Select file"));
}

TEST(OvQFileEditBoxTest, WithoutAChooserTheButtonDoesNothing)
{
  // Relies on no factory being installed at this point, so a ChooserScope left alive elsewhere
  // would break it.
  OvQFileEditBox box(QStringLiteral("/a"), QString(), QString(), 0, QString());
  QTest::mouseClick(box.getChooseButton(), Qt::LeftButton);
  EXPECT_EQ(box.getFilePathName(), QStringLiteral("/a"));
}

TEST(OvQScrollLabelTest, ReadOnlyFramelessAndAtMost45PixelsHigh)
{
  QWidget parent;
  QPalette palette = parent.palette();
  palette.setColor(QPalette::Window, QColor(1, 2, 3));
  parent.setPalette(palette);
  OvQScrollLabel label(&parent);
  EXPECT_TRUE(label.isReadOnly());
  EXPECT_EQ(label.maximumHeight(), 45);
  EXPECT_EQ(label.frameShape(), QFrame::NoFrame);
  // A new label already holds two line breaks, which makes three empty lines.
  EXPECT_EQ(label.toPlainText(), QStringLiteral("\n\n"));
  // The text area takes the parent's Window colour as its Base, so it blends into its
  // surroundings.
  EXPECT_EQ(label.palette().color(QPalette::Base), QColor(1, 2, 3));
}

TEST(OvQScrollLabelTest, ShowsMarkupFromARobotLiterally)
{
  OvQScrollLabel label;
  // If the label read these as rich text, toPlainText() would lose the tags and turn "&amp;" into
  // "&". Equality therefore shows that the text was kept as written.
  for (const QString &text : {QStringLiteral("<b>Top</b> speed in mm/s"),
                              QStringLiteral("<img src=\"file:///etc/passwd\">"), QStringLiteral("a &amp; b"),
                              QStringLiteral("<qt>Laser port</qt>"), QStringLiteral("line one\nline two")})
  {
    SCOPED_TRACE(text.toStdString());
    label.setText(text);
    EXPECT_EQ(label.toPlainText(), text);
    // Through the slot as well, as a connection would call it.
    label.clear();
    ASSERT_TRUE(QMetaObject::invokeMethod(&label, "setText", Q_ARG(QString, text)));
    EXPECT_EQ(label.toPlainText(), text);
  }
}

TEST(OvQInputTextDialogTest, OkNeedsTextFollowsTheText)
{
  OvQInputTextDialog dialog(QStringLiteral("Name"), QStringLiteral("Robot name:"), QLineEdit::Normal, QString(),
                            true, true, 5);
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Name"));
  EXPECT_EQ(dialog.getLabel()->text(), QStringLiteral("Robot name:"));
  EXPECT_EQ(dialog.getOkButton()->objectName(), QStringLiteral("okBtn"));
  EXPECT_EQ(dialog.getCancelButton()->objectName(), QStringLiteral("cancelBtn"));
  EXPECT_EQ(dialog.getOkButton()->text(), QStringLiteral("&OK"));
  EXPECT_GE(dialog.minimumWidth(), 200);
  EXPECT_FALSE(dialog.getOkButton()->isEnabled());
  QTest::keyClicks(dialog.getLineEdit(), QStringLiteral("a"));
  EXPECT_TRUE(dialog.getOkButton()->isEnabled());
  dialog.getLineEdit()->clear();
  EXPECT_FALSE(dialog.getOkButton()->isEnabled());
  // The last constructor argument limits the length to 5, so the final three keys are dropped.
  QTest::keyClicks(dialog.getLineEdit(), QStringLiteral("abcdefgh"));
  EXPECT_EQ(dialog.getLineEdit()->text(), QStringLiteral("abcde"));

  // Without the optional arguments an empty text is acceptable, and OK is enabled from the start.
  OvQInputTextDialog free(QString(), QString(), QLineEdit::Password, QString());
  EXPECT_TRUE(free.getOkButton()->isEnabled());
  EXPECT_EQ(free.getLineEdit()->echoMode(), QLineEdit::Password);
}

TEST(OvQInputDialogTest, GetTextAnswersTheTextOrNullAndSetsOk)
{
  // Plays the user on the finished dialog; the returned result decides what getText() answers. The
  // key lands behind the initial "hi", giving "hi!".
  OvQInputDialog::setAnswerHook([](OvQInputTextDialog *dialog) {
    QTest::keyClicks(dialog->getLineEdit(), QStringLiteral("!"));
    QTest::mouseClick(dialog->getOkButton(), Qt::LeftButton);
    return dialog->result();
  });
  bool ok = false;
  QString text = OvQInputDialog::getText(QStringLiteral("c"), QStringLiteral("l"), &ok, nullptr, nullptr,
                                         QLineEdit::Normal, QStringLiteral("hi"));
  EXPECT_TRUE(ok);
  EXPECT_EQ(text, QStringLiteral("hi!"));

  OvQInputDialog::setAnswerHook([](OvQInputTextDialog *dialog) {
    QTest::mouseClick(dialog->getCancelButton(), Qt::LeftButton);
    return dialog->result();
  });
  // ok is still true from the call above, so the false below must have been written by this one.
  text = OvQInputDialog::getText(QStringLiteral("c"), QStringLiteral("l"), &ok, nullptr, nullptr,
                                 QLineEdit::Password, QStringLiteral("secret"));
  EXPECT_FALSE(ok);
  // Null, not just empty, lets a caller tell a cancel from an accepted empty text.
  EXPECT_TRUE(text.isNull());
  text = OvQInputDialog::getText(QStringLiteral("c"), QStringLiteral("l"));
  EXPECT_TRUE(text.isNull());
  OvQInputDialog::setAnswerHook(OvQInputDialog::AnswerHook());
}

TEST(OvQInputDialogTest, HiddenEntryNeverReachesTheLog)
{
  OvQInputDialog::setAnswerHook([](OvQInputTextDialog *dialog) {
    dialog->accept();
    return dialog->result();
  });
  // Must exist before the calls whose messages it is to collect.
  QtMessageCapture capture;
  bool ok = false;
  QString text = OvQInputDialog::getText(QStringLiteral("c"), QStringLiteral("Password:"), &ok, nullptr, nullptr,
                                         QLineEdit::Password, QStringLiteral("s3cret"));
  // No flag is passed here, which the log shows as ok = -1; the accepted call above, with a flag,
  // shows 1.
  text += OvQInputDialog::getText(QStringLiteral("c"), QStringLiteral("Name:"), nullptr, nullptr, nullptr,
                                  QLineEdit::Normal, QStringLiteral("robby"));
  OvQInputDialog::setAnswerHook(OvQInputDialog::AnswerHook());
  EXPECT_EQ(text, QStringLiteral("s3cretrobby"));
  const QString log = capture.messages().join(QLatin1Char('\n'));
  EXPECT_FALSE(log.contains(QStringLiteral("s3cret")));
  EXPECT_TRUE(log.contains(QStringLiteral("OvQInputDialog::getText() <hidden> ok = 1")));
  EXPECT_TRUE(log.contains(QStringLiteral("OvQInputDialog::getText() robby ok = -1")));
}
