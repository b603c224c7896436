#ifndef OVQDIRDIALOG_H
#define OVQDIRDIALOG_H

#include <QDialog>
#include <QString>

#include <functional>

class OvQDirBox;
class OvQDirData;
class OvQLabel;
class OvQPushButton;

/// The file dialog of the toolkit: a directory box (OvQDirBox) over a
/// robot's directory data, or over the local disk for robot id 0, with a
/// caption, an optional header text, an accept button of the caller's text,
/// an optional special button and a cancel button.
///
///   OvQDirDialog dialog(caption, robotId, tr("Load"), QString(), parent);
///   dialog.setFilters(labels, patterns);
///   dialog.getDirData()->setPath(folder);
///   dialog.setFileMode(1);                  // an existing file
///   if (dialog.exec() == QDialog::Accepted)
///     use(dialog.getSelectedPath());
///   // dialog.result() == OvQDirDialog::SPECIAL_RESULT: the special button
///
/// Accepting works the chosen path out of the box's file-name field or its
/// selection (updateSelectedPath) and stays open when there is none. On the
/// local disk a typed path is taken from the folder shown (or as it stands
/// when absolute), and one naming a folder opens it. For a robot's files a
/// typed name is only ever a name inside the directory shown: one holding a
/// separator, or "." or "..", is refused with the reason shown in the
/// dialog (noticeLabel). In file mode 1 a typed name that matches an entry
/// without regard to case gives the entry's own name.
///
/// The dialog owns its widgets and the local-disk directory data; a robot's
/// directory data belongs to the robot's toolkit. GUI thread only.
class OvQDirDialog : public QDialog
{
  Q_OBJECT

public:
  /// The dialog's result when the special button ended it.
  static constexpr int SPECIAL_RESULT = 101;

  /// For tests: while set, exec() calls the hook with the dialog once it is
  /// shown, from inside the dialog's loop; a dialog the hook leaves open is
  /// then rejected, so exec() never waits for a user. An empty hook switches
  /// it off.
  static void setAnswerHook(const std::function<void(OvQDirDialog *)> &hook);

  /// Makes the dialog the file chooser of OvQFileEditBox (the local disk).
  static void installAsFileChooser();

  /// The special button exists only for a special text that is not empty.
  OvQDirDialog(const QString &caption, int robotId, const QString &acceptText, const QString &specialText,
               QWidget *parent = nullptr, const char *name = nullptr, bool isModal = false,
               Qt::WindowFlags flags = Qt::WindowFlags());
  ~OvQDirDialog() override;

  /// The path of the last accepted choice; null until one was accepted.
  virtual QString getSelectedPath();
  /// The box's directory data; null when there is none.
  virtual OvQDirData *getDirData();
  /// 0: a typed name is taken as it is (saving); 1: it must name an entry of
  /// the directory (opening).
  virtual void setFileMode(int fileMode);
  virtual int getFileMode();
  /// Puts the name into the box's file-name field.
  virtual void setFileName(const QString &fileName);

  /// The same as getSelectedPath().
  QString selectedFilePathName() { return getSelectedPath(); }

  int getRobotId() const { return myRobotId; }
  OvQPushButton *getSpecialButton() const { return mySpecialButton; }
  OvQPushButton *acceptButton() const { return myAcceptButton; }
  OvQPushButton *cancelButton() const { return myCancelButton; }
  OvQLabel *headerLabel() const { return myHeaderLabel; }
  /// Why the last typed name was refused; hidden while there is nothing to say.
  OvQLabel *noticeLabel() const { return myNoticeLabel; }
  OvQDirBox *dirBox() const { return myDirBox; }

  int exec() override;

public slots:
  /// Labels and their name patterns, each a ";;" list (see OvQDirBox).
  virtual void setFilters(const QString &filters, const QString &strippedFilters);
  virtual void setSelectedFilter(const QString &filter);
  /// Shown as plain text; an empty text hides the header.
  virtual void setHeaderText(const QString &text);
  /// A file chosen in the box accepts the dialog as the accept button does.
  virtual void handleFileSelected(const QString &filePathName);
  /// Ends the dialog with SPECIAL_RESULT.
  virtual void handleSpecial();
  /// Accepted only when updateSelectedPath() finds a path.
  void accept() override;
  void reject() override;

public:
  /// Works the chosen path out and stores it; false, storing nothing, when
  /// there is none.
  virtual bool updateSelectedPath();

protected:
  /// Shows the text as plain text under the header; an empty text hides it.
  void setNoticeText(const QString &text);

protected:
  int myFileMode;
  int myRobotId;
  QString mySelectedPath;
  OvQLabel *myHeaderLabel;       // child of the dialog
  OvQLabel *myNoticeLabel;       // child of the dialog
  OvQDirBox *myDirBox;           // child of the dialog
  OvQPushButton *mySpecialButton; // child of the dialog; null without a special text
  OvQPushButton *myAcceptButton; // child of the dialog
  OvQPushButton *myCancelButton; // child of the dialog
};

#endif // OVQDIRDIALOG_H
