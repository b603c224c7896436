#ifndef OVQMESSAGEBOX_H
#define OVQMESSAGEBOX_H

#include <QDialog>
#include <QPixmap>
#include <QString>

#include <functional>

class OvQCheckBox;
class OvQLabel;
class OvQPushButton;
class OvQPushButtonBar;
class QCloseEvent;
class QKeyEvent;
class QShowEvent;
class QTimer;

/// The toolkit's message dialog: an icon, a word-wrapped message, an
/// optional "Do not show this message again" check box and up to three push
/// buttons in a centred row, identified by their index 0 to 2 everywhere (in
/// the operations, in buttonClicked(int) and in the dialog result).
///
/// Run modally, a click ends the box with the button's index. A box that
/// ends without a click (its window's close button, a reject) answers its
/// escape button, so that closing a question never reads as its first
/// button; a box without an escape button answers 0. A non-modal
/// owner may switch auto close off: a click then only reports the button and
/// freezes the buttons, and the box stays until the owner calls
/// startClose(), which closes it 2000 ms later (emitting aboutToClose()).
///
/// A box with auto close off and no escape button (isWaitingForAButton())
/// has nothing to answer a close with: Escape and the window's close leave
/// it open until a button is clicked, so its owner always hears a button.
///
/// Each showing answers once: after a click (or, with auto close off, a
/// window close that reported the escape button) no key, late click or
/// further window close reports another button until the owner shows the
/// box again. Showing it again also calls off a delayed close that is
/// still pending and enables the buttons; the window system restoring a
/// minimized box is no new showing.
///
/// A box the operator opened answers a button's letter alone (with Control
/// too), as Alt with it. A box that opens by itself (setUnprompted(): a
/// lost connection, a robot's message) may take the keyboard while the
/// operator types into the window, and is answered only by a click, by
/// Return or Space on its focused button, or by Alt with a button's letter:
/// one stray letter must not end the program or answer a robot.
///
/// The message is plain text unless the caller asks for another format with
/// setTextFormat(): texts that come from a robot server must never be read
/// as markup. GUI thread only.
class OvQMessageBox : public QDialog
{
  Q_OBJECT

public:
  static constexpr int MAX_BUTTON_COUNT = 3;
  /// Milliseconds from startClose() to the close.
  static constexpr int CLOSE_DELAY_MSECS = 2000;

  /// For tests: while set, exec() calls the hook with the box once it is
  /// shown, from inside the box's loop; a box the hook leaves open is then
  /// rejected (answering its escape button), so exec() never waits for a
  /// user. An empty hook switches it off.
  static void setAnswerHook(const std::function<void(OvQMessageBox *)> &hook);

  explicit OvQMessageBox(QWidget *parent = nullptr, const char *name = nullptr,
                         Qt::WindowFlags flags = Qt::WindowFlags());
  OvQMessageBox(bool withCheckBox, QWidget *parent = nullptr, const char *name = nullptr,
                Qt::WindowFlags flags = Qt::WindowFlags());
  ~OvQMessageBox() override;

  virtual bool isAutoClose() const;
  virtual void setAutoClose(bool isAutoClose);
  virtual QString text() const;
  virtual void setText(const QString &text);
  /// Qt::PlainText at first.
  virtual void setTextFormat(Qt::TextFormat format);
  /// 0 none, 1 information, 2 warning, 3 critical, 4 question.
  virtual int icon() const;
  virtual void setIcon(int kind);
  virtual void setIconPixmap(const QPixmap &pixmap);
  virtual void setDefaultButton(int button);
  virtual void setEscapeButton(int button);
  /// Null for a button that does not exist.
  virtual QString buttonText(int button) const;
  /// Makes the button, and every missing one below it, when the text is not
  /// empty.
  virtual void setButtonText(int button, const QString &text);

  int exec() override;
  /// Ends the box with its escape button, unless a button was clicked since
  /// it was shown or the box has no escape button: then with 0.
  void reject() override;
  using QDialog::setFocus;

  /// The button at the index, or null.
  OvQPushButton *button(int index) const;
  /// The check box, or null for a box without one.
  OvQCheckBox *doNotShowCheckBox() const { return myDoNotShowCheckBox; }

  /// Whether a startClose() is still to close the box.
  bool isClosePending() const;
  /// Stops a pending delayed close: auto close as before it, the box
  /// unanswered and its buttons enabled. Nothing without one. An owner that
  /// raises the box again calls it whether or not the box is shown now.
  void cancelPendingClose();
  /// Whether the box opened by itself rather than at the operator's asking:
  /// a button's letter then answers it only with Alt. False at first.
  bool isUnprompted() const { return myIsUnprompted; }
  void setUnprompted(bool isUnprompted);
  /// Whether the escape button's index is one of the buttons' (0 to 2).
  bool hasEscapeButton() const;
  /// Auto close off without an escape button: the owner waits for a
  /// button, so Escape and the window's close leave the box open.
  bool isWaitingForAButton() const;

public slots:
  /// Closes the box CLOSE_DELAY_MSECS from now, auto close switched on
  /// (show() calls it off and puts auto close back as it was).
  virtual void startClose();
  /// The widget close; whether the box closed.
  virtual bool close();

public:
  virtual void setButtonsEnabled(bool isEnabled);
  virtual void setDoNotShowText(const QString &text);

public slots:
  virtual void handleButtonClicked();
  virtual void handleCloseTimeout();

  virtual void setFocus();
  virtual void setActiveWindow();
  virtual void hide();
  /// While the application has no main widget the box is shown as a tool
  /// window; once shown, its flags are those of a dialog again.
  virtual void show();

signals:
  void buttonClicked(int button);
  void aboutToClose();

protected:
  void keyPressEvent(QKeyEvent *event) override;
  void closeEvent(QCloseEvent *event) override;
  void showEvent(QShowEvent *event) override;

  OvQLabel *myLabel;
  bool myIsAutoClose;
  int myIcon;
  QPixmap myIconPixmap;
  OvQLabel *myIconLabel;
  /// Null for a box without the check box.
  OvQCheckBox *myDoNotShowCheckBox;
  OvQPushButtonBar *myButtonBar;
  OvQPushButton *myPushButtons[MAX_BUTTON_COUNT];
  int myDefaultButton;
  int myEscapeButton;
  /// Made by the first startClose().
  QTimer *myCloseTimer;
  /// Auto close as it was before a pending startClose() switched it on.
  bool myIsAutoCloseBeforeClose;
  /// A button was clicked (or, with auto close off, a close reported the
  /// escape button) since the box was last shown.
  bool myIsAnswered;
  /// The box opened by itself: letters answer only with Alt.
  bool myIsUnprompted;

private:
  void build(bool withCheckBox, const char *name);
};

/// A message box whose check box remembers the user's wish not to see the
/// message again: in the settings entry "/Messages/<key>" (true shows it),
/// written whenever the box hides, or in a flag the caller owns. The statics
/// build, fill and run a box in one call and return the default button
/// without showing anything once the user has asked not to see the message.
///
/// Boxes of one settings key that live at once (one per robot lost
/// together, say) ask one question: a tick or untick in any of them shows
/// in all of them at once, shown or waiting to be shown, and a box made
/// while another of them holds a choice takes it. So whichever of them
/// hides last writes the user's last change, not the empty check box of a
/// box never touched. resetShowMessages() clears the check boxes too.
class OvQOptionalMessageBox : public OvQMessageBox
{
  Q_OBJECT

public:
  OvQOptionalMessageBox(const QString &settingsKey, QWidget *parent = nullptr,
                        const char *name = nullptr, Qt::WindowFlags flags = Qt::WindowFlags(),
                        bool withCheckBox = true);
  /// The caller's flag (true = show this message) follows the check box; not
  /// owned, and it must outlive the box.
  OvQOptionalMessageBox(bool *showAgainFlag, QWidget *parent = nullptr, const char *name = nullptr,
                        Qt::WindowFlags flags = Qt::WindowFlags(), bool withCheckBox = true);
  ~OvQOptionalMessageBox() override;

  virtual void setKey(const QString &key);
  /// The only button left enabled while the check box is checked; -1 none.
  virtual void setRequiredButton(int button);

  /// Whether the message of the key is to be shown; true for an empty key.
  static bool isShowMessage(const QString &key);
  /// Makes every message show again.
  static void resetShowMessages();
  static void setMessageChoice(const QString &key, int choice);
  /// -1 for an empty key or one without a choice.
  static int getMessageChoice(const QString &key);

  static int information(bool *showAgainFlag, QWidget *parent, const QString &caption,
                         const QString &text, const QString &button0Text = QString(),
                         const QString &button1Text = QString(),
                         const QString &button2Text = QString(), int defaultButton = 0,
                         int escapeButton = -1, Qt::TextFormat textFormat = Qt::PlainText);
  static int information(const QString &settingsKey, QWidget *parent, const QString &caption,
                         const QString &text, const QString &button0Text = QString(),
                         const QString &button1Text = QString(),
                         const QString &button2Text = QString(), int defaultButton = 0,
                         int escapeButton = -1, Qt::TextFormat textFormat = Qt::PlainText,
                         bool showAgain = true, const QString &doNotShowText = QString(),
                         int requiredButton = -1);
  static int warning(bool *showAgainFlag, QWidget *parent, const QString &caption,
                     const QString &text, const QString &button0Text = QString(),
                     const QString &button1Text = QString(), const QString &button2Text = QString(),
                     int defaultButton = 0, int escapeButton = -1,
                     Qt::TextFormat textFormat = Qt::PlainText);
  static int warning(const QString &settingsKey, QWidget *parent, const QString &caption,
                     const QString &text, const QString &button0Text = QString(),
                     const QString &button1Text = QString(), const QString &button2Text = QString(),
                     int defaultButton = 0, int escapeButton = -1,
                     Qt::TextFormat textFormat = Qt::PlainText, bool showAgain = true,
                     const QString &doNotShowText = QString(), int requiredButton = -1);
  static int question(const QString &settingsKey, QWidget *parent, const QString &caption,
                      const QString &text, const QString &button0Text = QString(),
                      const QString &button1Text = QString(), const QString &button2Text = QString(),
                      int defaultButton = 0, int escapeButton = -1,
                      Qt::TextFormat textFormat = Qt::PlainText, bool showAgain = true,
                      const QString &doNotShowText = QString(), int requiredButton = -1);
  static int critical(const QString &settingsKey, QWidget *parent, const QString &caption,
                      const QString &text, const QString &button0Text = QString(),
                      const QString &button1Text = QString(), const QString &button2Text = QString(),
                      int defaultButton = 0, int escapeButton = -1,
                      Qt::TextFormat textFormat = Qt::PlainText, bool showAgain = true,
                      const QString &doNotShowText = QString(), int requiredButton = -1);

  /// The box the statics of a settings key show, built and not yet shown,
  /// for a caller that places it before it runs it with exec(): modal, and
  /// deleted once it closes. Null when the user asked not to see the
  /// message again; the caller then takes the default button as the answer,
  /// as the statics do.
  static OvQOptionalMessageBox *makeMessageBox(int iconKind, const QString &settingsKey, QWidget *parent,
                                               const QString &caption, const QString &text,
                                               const QString &button0Text, const QString &button1Text,
                                               const QString &button2Text, int defaultButton,
                                               int escapeButton, Qt::TextFormat textFormat, bool showAgain,
                                               const QString &doNotShowText, int requiredButton);

public slots:
  virtual void handleShowAgainToggled(bool isChecked);

signals:
  void showAgainToggled(bool isShowAgain);

protected:
  void hideEvent(QHideEvent *event) override;

  /// The worker of the statics.
  static int showMessageBox(int iconKind, bool *showAgainFlag, QWidget *parent,
                            const QString &caption, const QString &text,
                            const QString &button0Text, const QString &button1Text,
                            const QString &button2Text, int defaultButton, int escapeButton,
                            const QString &settingsKey, Qt::TextFormat textFormat,
                            const QString &doNotShowText, int requiredButton, bool showAgain);
  /// Builds the box the worker runs; a null flag starts the check box from
  /// showAgain.
  static OvQOptionalMessageBox *buildMessageBox(int iconKind, bool *showAgainFlag, QWidget *parent,
                                                const QString &caption, const QString &text,
                                                const QString &button0Text, const QString &button1Text,
                                                const QString &button2Text, int defaultButton, int escapeButton,
                                                const QString &settingsKey, Qt::TextFormat textFormat,
                                                const QString &doNotShowText, int requiredButton, bool showAgain);

  /// Not owned; null in the key form.
  bool *myShowAgainFlag;
  /// Empty: nothing is stored.
  QString mySettingsKey;
  int myRequiredButton;
  /// The check box holds the user's choice (made in this box or in another
  /// box of the key), not the state the box was made with.
  bool myIsChoiceMade;

private:
  void initCheckBox();
  /// Gives the check box's state to every other box of the key.
  void shareChoice(bool isChecked);
  /// Takes the choice another box of the key holds, if one does.
  void takeChoice();
};

#endif // OVQMESSAGEBOX_H
