#include "OvQApplication.h"
#include "OvQCheckBox.h"
#include "OvQMessageBox.h"
#include "OvQPushButton.h"

#include "PrefsTestStore.h"

#include "QtMessageCapture.h"
#include "QtWaitFor.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <cstdint>
#include <memory>

#include <sys/stat.h>

namespace {

/// Sets the answer hook of modal boxes for one test and takes it away after.
class AnswerHook
{
public:
  explicit AnswerHook(const std::function<void(OvQMessageBox *)> &hook)
  {
    OvQMessageBox::setAnswerHook([this, hook](OvQMessageBox *box) {
      ++myCalls;
      hook(box);
    });
  }
  ~AnswerHook() { OvQMessageBox::setAnswerHook(nullptr); }
  int calls() const { return myCalls; }

private:
  int myCalls = 0;
};

QLabel *messageLabel(OvQMessageBox *box)
{
  return box->findChild<QLabel *>(QStringLiteral("messageLabel"));
}

void click(OvQMessageBox *box, int index)
{
  ASSERT_NE(nullptr, box->button(index));
  QTest::mouseClick(box->button(index), Qt::LeftButton);
}

/// The close event the window's title bar sends.
void closeFromTitleBar(OvQMessageBox *box)
{
  QCloseEvent close;
  QApplication::sendEvent(box, &close);
}

bool allButtonsEnabled(OvQMessageBox *box, bool isEnabled)
{
  for (int i = 0; i < OvQMessageBox::MAX_BUTTON_COUNT; ++i)
    if (box->button(i) != nullptr && box->button(i)->isEnabled() != isEnabled)
      return false;
  return true;
}

} // namespace

TEST(OvQMessageBoxTest, SettingTheThirdButtonTextMakesThreeButtonsInIndexOrder)
{
  OvQMessageBox box;
  box.setButtonText(2, "x");
  ASSERT_NE(nullptr, box.button(0));
  ASSERT_NE(nullptr, box.button(1));
  ASSERT_NE(nullptr, box.button(2));
  EXPECT_EQ(QString(), box.button(0)->text());
  EXPECT_EQ(QString(), box.button(1)->text());
  EXPECT_EQ("x", box.buttonText(2));
  box.show();
  QApplication::processEvents();
  EXPECT_LT(box.button(0)->mapTo(&box, QPoint()).x(), box.button(1)->mapTo(&box, QPoint()).x());
  EXPECT_LT(box.button(1)->mapTo(&box, QPoint()).x(), box.button(2)->mapTo(&box, QPoint()).x());
  EXPECT_EQ(box.button(0)->size(), box.button(2)->size());

  OvQMessageBox empty;
  empty.setButtonText(1, "");
  empty.setButtonText(1, QString());
  EXPECT_EQ(nullptr, empty.button(0));
  EXPECT_EQ(nullptr, empty.button(1));
  EXPECT_TRUE(empty.buttonText(1).isNull());
}

TEST(OvQMessageBoxTest, ButtonIndexOutsideTheRangeIsRefused)
{
  QtMessageCapture capture;
  OvQMessageBox box;
  box.setButtonText(3, "three");
  box.setButtonText(-1, "minus");
  EXPECT_TRUE(box.buttonText(3).isNull());
  EXPECT_EQ(3, capture.count("(button >= 0) && (button < MAX_BUTTON_COUNT)"));
  EXPECT_EQ(nullptr, box.button(0));

  box.setDoNotShowText("nothing to set");
  EXPECT_TRUE(capture.contains("myDoNotShowCheckBox != NULL"));
}

TEST(OvQMessageBoxTest, ClickOnButtonOneEndsExecWithOneAfterReportingIt)
{
  OvQMessageBox box;
  box.setButtonText(0, "&Yes");
  box.setButtonText(1, "&No");
  QSignalSpy clicked(&box, &OvQMessageBox::buttonClicked);
  bool wasVisible = false;
  AnswerHook hook([&](OvQMessageBox *shown) {
    wasVisible = shown->isVisible();
    click(shown, 1);
    EXPECT_EQ(1, clicked.count());
  });
  EXPECT_EQ(1, box.exec());
  EXPECT_EQ(1, hook.calls());
  EXPECT_TRUE(wasVisible);
  ASSERT_EQ(1, clicked.count());
  EXPECT_EQ(1, clicked.at(0).at(0).toInt());
  EXPECT_FALSE(box.isVisible());
}

TEST(OvQMessageBoxTest, KeysAnswerTheBox)
{
  struct Case
  {
    const char *what;
    int key;
    int escapeButton;
    int defaultButton;
    int expected;
  };
  const Case cases[] = {
    {"accelerator letter alone clicks its button", Qt::Key_N, -1, -1, 1},
    {"accelerator of button 0", Qt::Key_Y, -1, -1, 0},
    {"escape clicks the escape button", Qt::Key_Escape, 2, -1, 2},
    {"escape without escape button rejects", Qt::Key_Escape, -1, -1, 0},
    {"return clicks the default button", Qt::Key_Return, -1, 1, 1},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.what);
    OvQMessageBox box;
    box.setButtonText(0, "&Yes");
    box.setButtonText(1, "&No");
    box.setButtonText(2, "&Cancel");
    box.setEscapeButton(c.escapeButton);
    if (c.defaultButton >= 0)
      box.setDefaultButton(c.defaultButton);
    QSignalSpy clicked(&box, &OvQMessageBox::buttonClicked);
    AnswerHook hook([&](OvQMessageBox *shown) {
      QTest::keyClick(shown, Qt::Key(c.key));
      // A key click is an animated click: it lands a moment later.
      processEventsUntil([shown]() { return !shown->isVisible(); });
    });
    EXPECT_EQ(c.expected, box.exec());
    EXPECT_EQ(c.key == Qt::Key_Escape && c.escapeButton < 0 ? 0 : 1, clicked.count());
  }
}

TEST(OvQMessageBoxTest, WithAutoCloseOffAClickReportsAndFreezesUntilStartClose)
{
  OvQMessageBox box;
  box.setAutoClose(false);
  box.setText("Robot message");
  box.setButtonText(0, "&OK");
  box.setButtonText(1, "&Later");
  QSignalSpy clicked(&box, &OvQMessageBox::buttonClicked);
  QSignalSpy aboutToClose(&box, &OvQMessageBox::aboutToClose);
  box.show();
  QApplication::processEvents();
  ASSERT_TRUE(allButtonsEnabled(&box, true));

  click(&box, 1);
  ASSERT_EQ(1, clicked.count());
  EXPECT_EQ(1, clicked.at(0).at(0).toInt());
  EXPECT_TRUE(box.isVisible());
  EXPECT_TRUE(allButtonsEnabled(&box, false));
  EXPECT_EQ(Qt::WaitCursor, box.cursor().shape());
  EXPECT_EQ(1, box.result());
  EXPECT_FALSE(box.isAutoClose());

  QElapsedTimer elapsed;
  elapsed.start();
  box.startClose();
  EXPECT_TRUE(box.isAutoClose());
  QApplication::processEvents();
  EXPECT_TRUE(box.isVisible());
  EXPECT_EQ(0, aboutToClose.count());
  // Closes CLOSE_DELAY_MSECS (2000) later; a loaded machine may take longer.
  ASSERT_TRUE(processEventsUntil([&box]() { return !box.isVisible(); }, 30000));
  // Coarse timers may fire up to 5% early; the point is that it waited.
  EXPECT_GE(elapsed.elapsed(), 1800);
  EXPECT_EQ(1, aboutToClose.count());
  EXPECT_EQ(1, clicked.count());
  EXPECT_EQ(0, box.result());
  EXPECT_EQ(Qt::ArrowCursor, box.cursor().shape());

  // Showing the box again enables its buttons.
  box.show();
  QApplication::processEvents();
  EXPECT_TRUE(allButtonsEnabled(&box, true));
}

TEST(OvQMessageBoxTest, WindowCloseWithAutoCloseOffReportsTheEscapeButton)
{
  OvQMessageBox box;
  box.setAutoClose(false);
  box.setButtonText(2, "&Dismiss");
  box.setEscapeButton(2);
  QSignalSpy clicked(&box, &OvQMessageBox::buttonClicked);
  QSignalSpy aboutToClose(&box, &OvQMessageBox::aboutToClose);
  box.show();
  QApplication::processEvents();

  {
    QtMessageCapture capture;
    EXPECT_FALSE(box.close());
    EXPECT_TRUE(capture.contains("OvQMessageBox::closeEvent() auto close is off, about to emit clicked(2)"));
  }
  EXPECT_TRUE(box.isVisible());
  ASSERT_EQ(1, clicked.count());
  EXPECT_EQ(2, clicked.at(0).at(0).toInt());
  EXPECT_EQ(2, box.result());
  EXPECT_TRUE(allButtonsEnabled(&box, false));
  EXPECT_EQ(0, aboutToClose.count());

  // Without an escape button the close has nothing to report: the box
  // waits for its owner's close all the same.
  box.setEscapeButton(-1);
  {
    QtMessageCapture capture;
    EXPECT_FALSE(box.close());
    EXPECT_TRUE(capture.contains("OvQMessageBox::closeEvent() auto close is off, but no escape button specified"));
  }
  EXPECT_TRUE(box.isVisible());
  EXPECT_EQ(0, aboutToClose.count());
  EXPECT_EQ(1, clicked.count());
  EXPECT_EQ(2, box.result());
}

// Its owner waits for a button (a robot server for its answer), and the box
// has none to answer a close with: Escape and every window close leave it
// open until a button is clicked, and after the click until the owner's
// close. With auto close on, or with an escape button, they end it as ever.
TEST(OvQMessageBoxTest, WithAutoCloseOffAndNoEscapeButtonOnlyAButtonAnswers)
{
  struct Case
  {
    const char *what;
    std::function<void(OvQMessageBox *)> goAt;
  };
  const Case cases[] = {
    {"Escape", [](OvQMessageBox *shown) { QTest::keyClick(shown, Qt::Key_Escape); }},
    {"the title bar's close", closeFromTitleBar},
    {"close()", [](OvQMessageBox *shown) { shown->close(); }},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.what);
    QPointer<OvQMessageBox> box(new OvQMessageBox());
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setAutoClose(false);
    box->setButtonText(0, "&Dock");
    box->setButtonText(1, "&Wait");
    box->setEscapeButton(-1);
    QSignalSpy clicked(box.data(), &OvQMessageBox::buttonClicked);
    QSignalSpy aboutToClose(box.data(), &OvQMessageBox::aboutToClose);
    QSignalSpy finished(box.data(), &QDialog::finished);
    box->show();
    QApplication::processEvents();
    EXPECT_TRUE(box->isWaitingForAButton());

    c.goAt(box.data());
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(box.isNull());
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(0, clicked.count());
    EXPECT_EQ(0, aboutToClose.count());
    EXPECT_EQ(0, finished.count());
    EXPECT_TRUE(allButtonsEnabled(box.data(), true));

    click(box.data(), 1);
    c.goAt(box.data());
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(box.isNull());
    EXPECT_TRUE(box->isVisible());
    ASSERT_EQ(1, clicked.count());
    EXPECT_EQ(1, clicked.at(0).at(0).toInt());

    // The owner's close ends it.
    box->startClose();
    EXPECT_FALSE(box->isWaitingForAButton());
    box->handleCloseTimeout();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(box.isNull());
    EXPECT_EQ(1, aboutToClose.count());
    EXPECT_EQ(1, clicked.count());
  }
}

// A box answers once per showing, whichever way the operator goes at it
// after the answer: a server told "Continue" must never hear "Cancel" next.
TEST(OvQMessageBoxTest, AnAnsweredBoxAnswersOnce)
{
  struct Case
  {
    const char *what;
    std::function<void(OvQMessageBox *)> answer;
    int answered;
    std::function<void(OvQMessageBox *)> then;
  };
  const Case cases[] = {
    {"click, then the title bar's close", [](OvQMessageBox *shown) { click(shown, 0); }, 0, closeFromTitleBar},
    {"click, then close()", [](OvQMessageBox *shown) { click(shown, 0); }, 0,
     [](OvQMessageBox *shown) { shown->close(); }},
    {"title bar's close, then another", closeFromTitleBar, 1, closeFromTitleBar},
    {"click, then Escape", [](OvQMessageBox *shown) { click(shown, 0); }, 0,
     [](OvQMessageBox *shown) { QTest::keyClick(shown, Qt::Key_Escape); }},
    {"click, then the accelerator of another button", [](OvQMessageBox *shown) { click(shown, 0); }, 0,
     [](OvQMessageBox *shown) { QTest::keyClick(shown, Qt::Key_C); }},
    // A key's click lands a moment after the key: what answers first wins.
    {"Escape, then a click before its click lands",
     [](OvQMessageBox *shown) { QTest::keyClick(shown, Qt::Key_Escape); }, 0,
     [](OvQMessageBox *shown) { click(shown, 0); }},
    {"accelerator, then the title bar's close before its click lands",
     [](OvQMessageBox *shown) { QTest::keyClick(shown, Qt::Key_S); }, 1, closeFromTitleBar},
    // Restored by the window system, the box is in the same showing.
    {"click, then minimized and restored, then the title bar's close",
     [](OvQMessageBox *shown) { click(shown, 0); }, 0,
     [](OvQMessageBox *shown) {
       if (!shown->isVisible())
         return;
       shown->showMinimized();
       shown->showNormal();
       closeFromTitleBar(shown);
     }},
  };
  for (bool isAutoClose : {false, true})
  {
    for (const Case &c : cases)
    {
      SCOPED_TRACE(std::string(c.what) + (isAutoClose ? ", auto close on" : ", auto close off"));
      OvQMessageBox box;
      box.setAutoClose(isAutoClose);
      box.setButtonText(0, "C&ontinue");
      box.setButtonText(1, "&Skip");
      box.setButtonText(2, "&Cancel");
      box.setEscapeButton(1);
      QSignalSpy clicked(&box, &OvQMessageBox::buttonClicked);
      QSignalSpy finished(&box, &QDialog::finished);
      box.show();
      QApplication::processEvents();

      c.answer(&box);
      c.then(&box);
      // Every animated click has landed.
      ASSERT_TRUE(processEventsUntil([&box] {
        for (int i = 0; i < OvQMessageBox::MAX_BUTTON_COUNT; ++i)
          if (box.button(i)->isDown())
            return false;
        return true;
      }));
      QApplication::processEvents();

      // With auto close on the box ends at its answer (a window close
      // without a click reports no button); with it off it reports the
      // button and waits for its owner's close, its buttons frozen.
      EXPECT_LE(clicked.count(), 1);
      if (clicked.count() == 1)
      {
        EXPECT_EQ(c.answered, clicked.at(0).at(0).toInt());
      }
      if (isAutoClose)
      {
        ASSERT_EQ(1, finished.count());
        EXPECT_EQ(c.answered, finished.at(0).at(0).toInt());
        EXPECT_FALSE(box.isVisible());
      }
      else
      {
        EXPECT_EQ(1, clicked.count());
        EXPECT_EQ(0, finished.count());
        EXPECT_TRUE(box.isVisible());
        EXPECT_TRUE(allButtonsEnabled(&box, false));
      }
      EXPECT_EQ(c.answered, box.result());
    }
  }
}

TEST(OvQMessageBoxTest, AnAnsweredBoxKeepsItsButtonsFrozenWhenTheCheckBoxIsTicked)
{
  OvQOptionalMessageBox box(QString(), nullptr, nullptr, Qt::WindowFlags(), true);
  box.setAutoClose(false);
  box.setButtonText(0, "&Continue");
  box.setButtonText(1, "&Cancel");
  box.setRequiredButton(1);
  QSignalSpy clicked(&box, &OvQMessageBox::buttonClicked);
  box.show();
  QApplication::processEvents();
  click(&box, 0);

  box.doNotShowCheckBox()->setChecked(true);
  box.doNotShowCheckBox()->setChecked(false);
  EXPECT_TRUE(allButtonsEnabled(&box, false));
  box.button(1)->click();
  ASSERT_EQ(1, clicked.count());
  EXPECT_EQ(0, clicked.at(0).at(0).toInt());
}

// An owner that shows a box again while its delayed close runs wants it
// shown: the close is called off, the buttons answer again, and auto close
// is as the owner had it.
TEST(OvQMessageBoxTest, ShowingAClosingBoxAgainCallsOffItsClose)
{
  for (bool isAutoClose : {false, true})
  {
    for (bool isHiddenMeanwhile : {false, true})
    {
      SCOPED_TRACE(std::string(isAutoClose ? "auto close on" : "auto close off") +
                   (isHiddenMeanwhile ? ", hidden meanwhile" : ", still shown"));
      OvQMessageBox box;
      box.setAutoClose(isAutoClose);
      box.setButtonText(0, "&OK");
      box.setButtonText(1, "&Later");
      box.setEscapeButton(1);
      QSignalSpy clicked(&box, &OvQMessageBox::buttonClicked);
      QSignalSpy aboutToClose(&box, &OvQMessageBox::aboutToClose);
      box.show();
      QApplication::processEvents();
      box.setText("Done.");
      box.startClose();
      ASSERT_TRUE(box.isClosePending());
      if (isHiddenMeanwhile)
        box.hide();

      box.setText("Needed again.");
      box.show();
      QApplication::processEvents();

      EXPECT_FALSE(box.isClosePending());
      EXPECT_TRUE(box.isVisible());
      EXPECT_EQ(isAutoClose, box.isAutoClose());
      EXPECT_TRUE(allButtonsEnabled(&box, true));
      EXPECT_EQ(Qt::ArrowCursor, box.cursor().shape());
      EXPECT_EQ(0, aboutToClose.count());
      click(&box, 1);
      ASSERT_EQ(1, clicked.count());
      EXPECT_EQ(1, clicked.at(0).at(0).toInt());
      EXPECT_EQ(isAutoClose, !box.isVisible());
    }
  }
}

namespace {

/// Records the window type the box has while it is being shown.
class ShowRecordingBox : public OvQMessageBox
{
public:
  QList<Qt::WindowType> typesWhenShown;

protected:
  void showEvent(QShowEvent *event) override
  {
    typesWhenShown << windowType();
    OvQMessageBox::showEvent(event);
  }
};

} // namespace

TEST(OvQMessageBoxTest, ToolWindowFlagLastsOnlyWhileTheBoxIsShownWithoutAMainWindow)
{
  OvQApplication *app = OvQApplication::getApp();
  ASSERT_NE(nullptr, app);
  QPointer<QWidget> formerMain = app->mainWidget();
  QWidget mainWindow;
  struct Case
  {
    const char *what;
    QWidget *main;
    Qt::WindowType typeWhenShown;
  };
  const Case cases[] = {{"no main window", nullptr, Qt::Tool}, {"main window", &mainWindow, Qt::Dialog}};
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.what);
    app->setMainWidget(c.main);
    ShowRecordingBox box;
    box.setText("Starting up");
    box.setButtonText(0, "&OK");
    // Shown twice: the flag comes and goes each time.
    for (int round = 0; round < 2; ++round)
    {
      box.show();
      QApplication::processEvents();
      EXPECT_TRUE(box.isVisible());
      EXPECT_EQ(Qt::Dialog, box.windowType());
      box.hide();
    }
    EXPECT_EQ(QList<Qt::WindowType>({c.typeWhenShown, c.typeWhenShown}), box.typesWhenShown);
  }
  app->setMainWidget(formerMain);
}

TEST(OvQMessageBoxTest, WindowCloseWithAutoCloseOnRejects)
{
  OvQMessageBox box;
  box.setButtonText(0, "&OK");
  QSignalSpy clicked(&box, &OvQMessageBox::buttonClicked);
  QSignalSpy aboutToClose(&box, &OvQMessageBox::aboutToClose);
  AnswerHook hook([](OvQMessageBox *shown) { shown->close(); });
  EXPECT_EQ(0, box.exec());
  EXPECT_EQ(1, aboutToClose.count());
  EXPECT_EQ(0, clicked.count());
}

// A box that ends without a click answers its escape button: closing a
// question from its title bar must never read as its first button.
TEST(OvQMessageBoxTest, AnEndWithoutAClickAnswersTheEscapeButton)
{
  struct Ending
  {
    const char *what;
    std::function<void(OvQMessageBox *)> end;
  };
  const Ending endings[] = {
    {"close event, as the title bar's close button sends", closeFromTitleBar},
    {"close()", [](OvQMessageBox *shown) { EXPECT_TRUE(shown->close()); }},
    {"left open by the answer hook, which rejects it", [](OvQMessageBox *) {}},
  };
  struct Case
  {
    const char *what;
    int buttonCount;
    int escapeButton;
    int expected;
  };
  const Case cases[] = {
    {"three buttons, escape 2", 3, 2, 2},
    {"two buttons, escape 1", 2, 1, 1},
    {"escape 0", 2, 0, 0},
    {"no escape button", 3, -1, 0},
    {"escape index without its button", 2, 2, 0},
  };
  const QString texts[] = {"&Continue", "&Skip", "Cancel"};
  for (const Ending &ending : endings)
  {
    for (const Case &c : cases)
    {
      SCOPED_TRACE(std::string(ending.what) + ", " + c.what);
      OvQMessageBox box;
      for (int i = 0; i < c.buttonCount; ++i)
        box.setButtonText(i, texts[i]);
      box.setEscapeButton(c.escapeButton);
      QSignalSpy clicked(&box, &OvQMessageBox::buttonClicked);
      QSignalSpy finished(&box, &QDialog::finished);
      AnswerHook hook(ending.end);
      EXPECT_EQ(c.expected, box.exec());
      EXPECT_EQ(1, hook.calls());
      EXPECT_FALSE(box.isVisible());
      EXPECT_EQ(c.expected, box.result());
      ASSERT_EQ(1, finished.count());
      EXPECT_EQ(c.expected, finished.at(0).at(0).toInt());
      // Answered, not clicked: no button reports a click.
      EXPECT_EQ(0, clicked.count());
    }
  }
}

TEST(OvQMessageBoxTest, EachShowWaitsForItsOwnAnswer)
{
  OvQMessageBox box;
  box.setButtonText(0, "&Yes");
  box.setButtonText(1, "&No");
  box.setEscapeButton(1);
  {
    AnswerHook hook([](OvQMessageBox *shown) { click(shown, 0); });
    EXPECT_EQ(0, box.exec());
  }
  // The earlier click does not answer the next showing.
  AnswerHook hook(closeFromTitleBar);
  EXPECT_EQ(1, box.exec());

  // With auto close off the owner takes a click from buttonClicked(); the
  // delayed close that follows it still ends the box with 0.
  OvQMessageBox notice;
  notice.setAutoClose(false);
  notice.setButtonText(0, "&OK");
  notice.setButtonText(1, "&Dismiss");
  notice.setEscapeButton(1);
  QSignalSpy clicked(&notice, &OvQMessageBox::buttonClicked);
  notice.show();
  QApplication::processEvents();
  click(&notice, 0);
  notice.startClose();
  notice.handleCloseTimeout();
  EXPECT_FALSE(notice.isVisible());
  EXPECT_EQ(0, notice.result());
  ASSERT_EQ(1, clicked.count());
  EXPECT_EQ(0, clicked.at(0).at(0).toInt());
}

TEST(OvQMessageBoxTest, IconKindsAndPixmaps)
{
  OvQMessageBox box;
  EXPECT_EQ(0, box.icon());
  QLabel *iconLabel = box.findChild<QLabel *>(QStringLiteral("iconLabel"));
  ASSERT_NE(nullptr, iconLabel);
  for (int kind = 1; kind <= 4; ++kind)
  {
    box.setIcon(kind);
    EXPECT_EQ(kind, box.icon());
  }
  QPixmap own(8, 8);
  own.fill(Qt::red);
  box.setIconPixmap(own);
  EXPECT_EQ(0, box.icon());
  EXPECT_EQ(QSize(8, 8), iconLabel->pixmap().size());
  box.setIcon(0);
  EXPECT_TRUE(iconLabel->pixmap().isNull());
}

// A message from a robot server may hold anything; it is never read as
// markup unless the caller asks for it.
TEST(OvQMessageBoxTest, MessageTextIsPlainUnlessTheCallerAsksForMarkup)
{
  const QString serverText = QStringLiteral("<img src=\"/etc/passwd\"><b>Bumped</b> &amp; <a href=\"x\">stopped</a>");
  OvQMessageBox box;
  box.setText(serverText);
  QLabel *label = messageLabel(&box);
  ASSERT_NE(nullptr, label);
  EXPECT_EQ(Qt::PlainText, label->textFormat());
  EXPECT_EQ(serverText, box.text());
  QLabel plain;
  plain.setTextFormat(Qt::PlainText);
  plain.setText(serverText);
  QLabel rich;
  rich.setTextFormat(Qt::RichText);
  rich.setText(serverText);
  label->setWordWrap(false);
  EXPECT_EQ(plain.sizeHint().width(), label->sizeHint().width());
  EXPECT_NE(rich.sizeHint().width(), label->sizeHint().width());

  // The toolkit's own texts keep their markup when they say so.
  box.setTextFormat(Qt::RichText);
  EXPECT_EQ(Qt::RichText, label->textFormat());

  // So do the statics: plain unless told otherwise.
  Qt::TextFormat shownFormat = Qt::RichText;
  AnswerHook hook([&](OvQMessageBox *shown) {
    shownFormat = messageLabel(shown)->textFormat();
    click(shown, 0);
  });
  bool showAgain = true;
  OvQOptionalMessageBox::information(&showAgain, nullptr, "Robot", serverText);
  EXPECT_EQ(Qt::PlainText, shownFormat);
  OvQOptionalMessageBox::information(&showAgain, nullptr, "Robot", "<b>Own</b>", QString(),
                                     QString(), QString(), 0, -1, Qt::RichText);
  EXPECT_EQ(Qt::RichText, shownFormat);
}

class OvQOptionalMessageBoxTest : public PrefsStoreTest
{
protected:
  bool storedShowEntry(const QString &key, bool *exists)
  {
    std::unique_ptr<QSettings> settings = openNative();
    settings->beginGroup("Messages");
    *exists = settings->contains(key);
    return settings->value(key, true).toBool();
  }

  /// Which file holds the settings, and when it was last changed: saved,
  /// the settings go into a new file put in the place of the old one.
  struct FileStamp
  {
    ino_t inode = 0;
    std::int64_t modifiedNs = 0;
    bool operator==(const FileStamp &other) const
    {
      return inode == other.inode && modifiedNs == other.modifiedNs;
    }
  };
  FileStamp settingsFileStamp()
  {
    struct stat info = {};
    if (::stat(QFile::encodeName(openNative()->fileName()).constData(), &info) != 0)
      return FileStamp();
    return {info.st_ino, static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec};
  }
};

TEST_F(OvQOptionalMessageBoxTest, TickedCheckBoxStoresTheChoiceAndLaterCallsReturnTheDefault)
{
  QString shownCaption;
  QString checkText;
  AnswerHook hook([&](OvQMessageBox *shown) {
    shownCaption = shown->windowTitle();
    ASSERT_NE(nullptr, shown->doNotShowCheckBox());
    checkText = shown->doNotShowCheckBox()->text();
    EXPECT_FALSE(shown->doNotShowCheckBox()->isChecked());
    EXPECT_EQ("OK", shown->buttonText(0));
    QTest::mouseClick(shown->doNotShowCheckBox(), Qt::LeftButton,
                      Qt::KeyboardModifiers(), QPoint(2, shown->doNotShowCheckBox()->height() / 2));
    EXPECT_TRUE(shown->doNotShowCheckBox()->isChecked());
    click(shown, shown->button(1) != nullptr ? 1 : 0);
  });
  EXPECT_TRUE(OvQOptionalMessageBox::isShowMessage("dockWarning"));
  EXPECT_EQ(1, OvQOptionalMessageBox::warning("dockWarning", nullptr, "Docking", "The robot docks now.",
                                              QString(), "&Stop", QString(), 0));
  EXPECT_EQ(1, hook.calls());
  EXPECT_EQ("Docking", shownCaption);
  EXPECT_EQ("Do not show this message again", checkText);

  bool exists = false;
  EXPECT_FALSE(storedShowEntry("dockWarning", &exists));
  EXPECT_TRUE(exists);
  EXPECT_FALSE(OvQOptionalMessageBox::isShowMessage("dockWarning"));

  // From now on the default button comes back and nothing shows.
  EXPECT_EQ(0, OvQOptionalMessageBox::warning("dockWarning", nullptr, "Docking", "Again",
                                              QString(), "&Stop", QString(), 0));
  EXPECT_EQ(2, OvQOptionalMessageBox::question("dockWarning", nullptr, "Docking", "Again",
                                               "&A", "&B", "&C", 2));
  EXPECT_EQ(1, hook.calls());

  // Other keys still show; resetting makes this one show again.
  EXPECT_TRUE(OvQOptionalMessageBox::isShowMessage("other"));
  OvQOptionalMessageBox::resetShowMessages();
  EXPECT_TRUE(OvQOptionalMessageBox::isShowMessage("dockWarning"));
  storedShowEntry("dockWarning", &exists);
  EXPECT_FALSE(exists);
  OvQOptionalMessageBox::critical("dockWarning", nullptr, "Docking", "Shown again");
  EXPECT_EQ(2, hook.calls());
}

TEST_F(OvQOptionalMessageBoxTest, TheStaticsClosedWithoutAClickAnswerTheEscapeButton)
{
  AnswerHook hook(closeFromTitleBar);
  bool showAgain = true;
  EXPECT_EQ(1, OvQOptionalMessageBox::question("/confirmCancel", nullptr, "c", "Cancel the delivery?", "&Yes",
                                               "&No", QString(), 0, 1));
  EXPECT_EQ(1, OvQOptionalMessageBox::question(QString(), nullptr, "c", "Set the location?", "Yes", "No",
                                               QString(), 0, 1));
  EXPECT_EQ(1, OvQOptionalMessageBox::warning(&showAgain, nullptr, "c", "Localize?", "&Yes", "&No", QString(), 1,
                                              1));
  EXPECT_EQ(2, OvQOptionalMessageBox::critical("/lost", nullptr, "c", "Lost", "&A", "&B", "&C", 0, 2));
  // Without an escape button the answer stays 0.
  EXPECT_EQ(0, OvQOptionalMessageBox::information(QString(), nullptr, "c", "Note", "OK", "More"));
  EXPECT_EQ(5, hook.calls());
}

// A message without a settings key is always shown and has no choice to
// remember: its box has no check box, and making it is no fault, whichever
// static makes it and even with a text asked for the check box.
TEST_F(OvQOptionalMessageBoxTest, AMessageWithoutASettingsKeyShowsWithoutACheckBoxAndQuietly)
{
  int withCheckBox = 0;
  AnswerHook hook([&](OvQMessageBox *shown) {
    if (shown->doNotShowCheckBox() != nullptr)
      ++withCheckBox;
    click(shown, 0);
  });
  QtMessageCapture capture;
  EXPECT_EQ(0, OvQOptionalMessageBox::question(QString(), nullptr, "c", "Set the location?", "Yes", "No",
                                               QString(), 0, 1));
  EXPECT_EQ(0, OvQOptionalMessageBox::information(QString(), nullptr, "c", "Note"));
  EXPECT_EQ(0, OvQOptionalMessageBox::warning(QString(), nullptr, "c", "Careful", "OK", QString(), QString(), 0,
                                              0, Qt::PlainText, true, "Never again"));
  EXPECT_EQ(0, OvQOptionalMessageBox::critical(QString(), nullptr, "c", "Lost"));
  EXPECT_EQ(4, hook.calls());
  EXPECT_EQ(0, withCheckBox);
  EXPECT_FALSE(capture.contains(QStringLiteral("ASSERT"))) << capture.messages().join('\n').toStdString();

  OvQOptionalMessageBox made(QString(), nullptr, "made", Qt::WindowFlags(), false);
  EXPECT_EQ(nullptr, made.doNotShowCheckBox());
  EXPECT_FALSE(capture.contains(QStringLiteral("ASSERT"))) << capture.messages().join('\n').toStdString();
}

TEST_F(OvQOptionalMessageBoxTest, HidingStoresTheInverseOfTheCheckBox)
{
  bool startedChecked = false;
  AnswerHook hook([&](OvQMessageBox *shown) {
    startedChecked = shown->doNotShowCheckBox()->isChecked();
    shown->close();
  });
  // showAgain false: the box starts with the check box ticked.
  EXPECT_EQ(0, OvQOptionalMessageBox::information("quiet", nullptr, "c", "t", QString(), QString(),
                                                  QString(), 0, -1, Qt::PlainText, false,
                                                  "Never again"));
  EXPECT_TRUE(startedChecked);
  bool exists = false;
  EXPECT_FALSE(storedShowEntry("quiet", &exists));
  EXPECT_TRUE(exists);

  // Shown, the default, which is left unwritten.
  OvQOptionalMessageBox box("loud");
  box.setButtonText(0, "&OK");
  box.show();
  QApplication::processEvents();
  box.hide();
  EXPECT_TRUE(storedShowEntry("loud", &exists));
  EXPECT_FALSE(exists);
}

// Hiding writes the settings only when the box's choice changes what its key
// reads: the settings are flushed to the disk as they are written, on the
// GUI thread, and every lost robot's box hides.
TEST_F(OvQOptionalMessageBoxTest, HidingWritesTheSettingsOnlyWhenTheChoiceChangesWhatTheKeyReads)
{
  enum Stored
  {
    NOTHING,
    SHOWN,
    NOT_SHOWN
  };
  struct Case
  {
    const char *what;
    Stored stored;
    bool isTicked;
    bool isWritten;
  };
  const Case cases[] = {
      {"nothing stored, left alone", NOTHING, false, false},
      {"shown stored, left alone", SHOWN, false, false},
      {"not shown stored, ticked as well", NOT_SHOWN, true, false},
      {"nothing stored, ticked", NOTHING, true, true},
      {"shown stored, ticked", SHOWN, true, true},
      {"not shown stored, left unticked", NOT_SHOWN, false, true},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.what);
    {
      std::unique_ptr<QSettings> settings = openNative();
      settings->remove("Messages/lost");
      // The file is there whatever the case stores.
      settings->setValue("Messages/other", false);
      if (c.stored != NOTHING)
        settings->setValue("Messages/lost", c.stored == SHOWN);
    }
    const FileStamp before = settingsFileStamp();
    ASSERT_NE(before.inode, 0u);

    OvQOptionalMessageBox box(QStringLiteral("/lost"));
    box.setButtonText(0, "OK");
    box.doNotShowCheckBox()->setChecked(c.isTicked);
    box.show();
    ASSERT_TRUE(processEventsUntil([&box] { return box.isVisible(); }));
    box.hide();

    EXPECT_EQ(c.isWritten, !(settingsFileStamp() == before)) << "whether the settings file was written";
    EXPECT_EQ(!c.isTicked, OvQOptionalMessageBox::isShowMessage(QStringLiteral("/lost")));
    EXPECT_FALSE(OvQOptionalMessageBox::isShowMessage(QStringLiteral("/other")));
  }
}

TEST_F(OvQOptionalMessageBoxTest, PointerFormFollowsTheCallersFlag)
{
  bool showAgain = false;
  QPointer<OvQMessageBox> made;
  AnswerHook hook([&](OvQMessageBox *shown) {
    made = shown;
    EXPECT_TRUE(shown->isModal());
    EXPECT_EQ("OvQOptionalInfoBox", shown->objectName());
    QTest::mouseClick(shown->doNotShowCheckBox(), Qt::LeftButton,
                      Qt::KeyboardModifiers(), QPoint(2, shown->doNotShowCheckBox()->height() / 2));
    EXPECT_FALSE(showAgain);
    click(shown, 0);
  });
  EXPECT_EQ(2, OvQOptionalMessageBox::information(&showAgain, nullptr, "c", "t", "&A", "&B", "&C", 2));
  EXPECT_EQ(0, hook.calls());

  showAgain = true;
  EXPECT_EQ(0, OvQOptionalMessageBox::warning(&showAgain, nullptr, "c", "t", "&A", "&B", "&C", 2));
  EXPECT_EQ(1, hook.calls());
  // The box of a static is gone once its loop ends.
  EXPECT_TRUE(made.isNull());
  EXPECT_FALSE(showAgain);
  // Nothing was written under a key of its own.
  bool exists = true;
  storedShowEntry("INVALID_KEY", &exists);
  EXPECT_FALSE(exists);
  EXPECT_EQ(2, OvQOptionalMessageBox::warning(&showAgain, nullptr, "c", "t", "&A", "&B", "&C", 2));
  EXPECT_EQ(1, hook.calls());
}

TEST_F(OvQOptionalMessageBoxTest, RequiredButtonIsTheOnlyOneEnabledWhileChecked)
{
  OvQOptionalMessageBox box(QString("required"));
  box.setButtonText(2, "&Third");
  box.setRequiredButton(1);
  QSignalSpy toggled(&box, &OvQOptionalMessageBox::showAgainToggled);
  box.show();
  QApplication::processEvents();

  box.doNotShowCheckBox()->setChecked(true);
  EXPECT_FALSE(box.button(0)->isEnabled());
  EXPECT_TRUE(box.button(1)->isEnabled());
  EXPECT_FALSE(box.button(2)->isEnabled());
  EXPECT_EQ(Qt::ArrowCursor, box.cursor().shape());
  box.doNotShowCheckBox()->setChecked(false);
  EXPECT_TRUE(allButtonsEnabled(&box, true));
  ASSERT_EQ(2, toggled.count());
  EXPECT_FALSE(toggled.at(0).at(0).toBool());
  EXPECT_TRUE(toggled.at(1).at(0).toBool());
}

// Boxes of one settings key alive at once ask one question: a tick or an
// untick in one of them shows in all of them at once (a box still waiting
// to be shown included), a box made later takes the choice, and the choice
// stored once they have all hidden is the last one made, whichever box made
// it and in whatever order they close. Resetting the messages clears
// the choice in every box. A box of another key is left alone.
TEST_F(OvQOptionalMessageBoxTest, BoxesOfOneKeyShareTheChoiceAndNoneUndoesItByClosing)
{
  enum Kind { MAKE, SHOW, CLICK, HIDE, RESET };
  struct Step
  {
    Kind kind;
    int box;
  };
  struct Case
  {
    const char *what;
    std::vector<Step> steps;
    bool isShownAgain;
  };
  const Case cases[] = {
      {"two, the ticking box closed first", {{SHOW, 0}, {SHOW, 1}, {CLICK, 1}, {HIDE, 1}, {HIDE, 0}}, false},
      {"three, the ticking box closed last",
       {{SHOW, 0}, {SHOW, 1}, {SHOW, 2}, {CLICK, 2}, {HIDE, 0}, {HIDE, 1}, {HIDE, 2}},
       false},
      {"a tick undone in another box",
       {{SHOW, 0}, {SHOW, 1}, {SHOW, 2}, {CLICK, 0}, {CLICK, 1}, {HIDE, 0}, {HIDE, 2}, {HIDE, 1}},
       true},
      {"undone after the ticking box closed", {{SHOW, 0}, {SHOW, 1}, {CLICK, 0}, {HIDE, 0}, {CLICK, 1}, {HIDE, 1}}, true},
      {"ticked again in a third box",
       {{SHOW, 0}, {SHOW, 1}, {SHOW, 2}, {CLICK, 0}, {CLICK, 1}, {CLICK, 2}, {HIDE, 2}, {HIDE, 1}, {HIDE, 0}},
       false},
      {"a box waiting to be shown", {{SHOW, 0}, {MAKE, 1}, {CLICK, 0}, {HIDE, 0}, {SHOW, 1}, {HIDE, 1}}, false},
      {"a box made after the tick", {{SHOW, 0}, {CLICK, 0}, {SHOW, 1}, {HIDE, 0}, {HIDE, 1}}, false},
      {"a box made after the ticking box closed", {{SHOW, 0}, {CLICK, 0}, {HIDE, 0}, {SHOW, 1}, {HIDE, 1}}, false},
      {"a box made after a reset", {{SHOW, 0}, {CLICK, 0}, {HIDE, 0}, {RESET, 0}, {SHOW, 1}, {HIDE, 1}}, true},
      {"a box shown again after a reset", {{SHOW, 0}, {CLICK, 0}, {HIDE, 0}, {RESET, 0}, {SHOW, 0}, {HIDE, 0}}, true},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.what);
    OvQOptionalMessageBox::resetShowMessages();
    std::vector<std::unique_ptr<OvQOptionalMessageBox>> boxes(3);
    OvQOptionalMessageBox other(QStringLiteral("/other"));
    other.setButtonText(0, "OK");
    other.show();
    bool isTicked = false;
    int stepIndex = 0;
    for (const Step &step : c.steps)
    {
      SCOPED_TRACE(stepIndex++);
      std::unique_ptr<OvQOptionalMessageBox> &box = boxes[step.box];
      if ((step.kind == MAKE || step.kind == SHOW) && box == nullptr)
      {
        box = std::make_unique<OvQOptionalMessageBox>(QStringLiteral("/shared"));
        box->setButtonText(0, "OK");
      }
      if (step.kind == SHOW)
      {
        box->show();
        ASSERT_TRUE(processEventsUntil([&box] { return box->isVisible(); }));
      }
      else if (step.kind == HIDE)
      {
        box->hide();
      }
      else if (step.kind == CLICK)
      {
        OvQCheckBox *check = box->doNotShowCheckBox();
        QTest::mouseClick(check, Qt::LeftButton, Qt::KeyboardModifiers(), QPoint(2, check->height() / 2));
        isTicked = !isTicked;
      }
      else if (step.kind == RESET)
      {
        OvQOptionalMessageBox::resetShowMessages();
        isTicked = false;
      }
      for (size_t i = 0; i < boxes.size(); ++i)
      {
        if (boxes[i] != nullptr)
        {
          EXPECT_EQ(isTicked, boxes[i]->doNotShowCheckBox()->isChecked()) << "box " << i;
        }
      }
      EXPECT_FALSE(other.doNotShowCheckBox()->isChecked());
    }
    bool exists = false;
    EXPECT_EQ(c.isShownAgain, storedShowEntry("shared", &exists));
    EXPECT_EQ(c.isShownAgain, OvQOptionalMessageBox::isShowMessage(QStringLiteral("/shared")));
    other.hide();
    EXPECT_TRUE(OvQOptionalMessageBox::isShowMessage(QStringLiteral("/other")));
  }
}

// The statics: two questions of one key, the second asked while the first
// is open (as two robots lost at once ask). The operator ticks the box on
// top and answers it, then answers the one below without touching it: the
// choice stands.
TEST_F(OvQOptionalMessageBoxTest, ATickInANestedBoxOfTheSameKeyStandsWhenTheOuterBoxCloses)
{
  QList<bool> tickedWhenAnswered;
  int asked = 0;
  AnswerHook hook([&](OvQMessageBox *shown) {
    if (++asked == 1)
    {
      OvQOptionalMessageBox::critical("/lost", nullptr, "c", "Second", "&A", "&B");
    }
    else
    {
      OvQCheckBox *check = shown->doNotShowCheckBox();
      QTest::mouseClick(check, Qt::LeftButton, Qt::KeyboardModifiers(), QPoint(2, check->height() / 2));
    }
    tickedWhenAnswered << shown->doNotShowCheckBox()->isChecked();
    click(shown, 0);
  });
  EXPECT_EQ(0, OvQOptionalMessageBox::critical("/lost", nullptr, "c", "First", "&A", "&B"));
  EXPECT_EQ(2, hook.calls());
  EXPECT_EQ(QList<bool>({true, true}), tickedWhenAnswered);
  EXPECT_FALSE(OvQOptionalMessageBox::isShowMessage("/lost"));
}

TEST_F(OvQOptionalMessageBoxTest, MessageChoicesAreStoredPerKey)
{
  EXPECT_EQ(-1, OvQOptionalMessageBox::getMessageChoice("unknown"));
  EXPECT_EQ(-1, OvQOptionalMessageBox::getMessageChoice(QString()));
  OvQOptionalMessageBox::setMessageChoice("saveMap", 2);
  OvQOptionalMessageBox::setMessageChoice(QString(), 1);
  EXPECT_EQ(2, OvQOptionalMessageBox::getMessageChoice("saveMap"));
  EXPECT_EQ(-1, OvQOptionalMessageBox::getMessageChoice(QString()));
  EXPECT_TRUE(OvQOptionalMessageBox::isShowMessage(QString()));

  std::unique_ptr<QSettings> settings = openNative();
  EXPECT_EQ(2, settings->value("MessageChoices/saveMap").toInt());

  // Resetting with nothing stored changes nothing and the choices stay.
  OvQOptionalMessageBox::resetShowMessages();
  EXPECT_EQ(2, OvQOptionalMessageBox::getMessageChoice("saveMap"));
}

TEST_F(OvQOptionalMessageBoxTest, AShownBoxIsTallEnoughForItsWrappedText)
{
  // A long line wraps in the box's width; the box grows to hold every
  // wrapped line, the check box and the buttons below them.
  bool showAgain = true;
  OvQOptionalMessageBox box(&showAgain, nullptr, "OvQOptionalInfoBox", Qt::WindowFlags(), true);
  box.setText(QString("The battery of the robot is low and it should go to its dock soon. ").repeated(6));
  box.setButtonText(0, "OK");
  box.setButtonText(1, "Details...");
  box.adjustSize();
  box.show();
  ASSERT_TRUE(processEventsUntil([&] { return box.isVisible(); }));
  QApplication::processEvents();

  const QRect inside = box.rect();
  for (int i = 0; i < 2; ++i)
  {
    ASSERT_NE(nullptr, box.button(i));
    EXPECT_TRUE(inside.contains(box.button(i)->geometry())) << "button " << i;
  }
  QLabel *label = messageLabel(&box);
  EXPECT_GE(label->height(), label->heightForWidth(label->width()));
}
