#ifndef OVQFILECHOOSER_H
#define OVQFILECHOOSER_H

#include <QString>

#include <functional>
#include <memory>

class QWidget;

/// What the file edit box needs of the toolkit's file chooser dialog, which
/// the dialogs area provides: it installs a factory with
/// OvQFileEditBox::setFileChooserFactory. Tests install a double.
class OvQFileChooser
{
public:
  virtual ~OvQFileChooser() = default;

  /// The filter list and the filter selected first.
  virtual void setFilters(const QString &filters, const QString &selectedFilter) = 0;
  /// The folder to list first (ends with a separator; may be empty).
  virtual void setDirPath(const QString &dirName) = 0;
  /// The name put into the file name field.
  virtual void setFileName(const QString &fileName) = 0;
  /// 0 any file name is accepted, 1 an existing file must be chosen.
  virtual void setMode(int mode) = 0;
  /// Runs the dialog modally; true when it was accepted.
  virtual bool exec() = 0;
  /// The path the dialog was accepted with; null when it was not.
  virtual QString getSelectedFilePathName() const = 0;
};

/// Makes a chooser for the local file system with a caption and an accept
/// button text, as a child of the parent; not modal until exec.
using OvQFileChooserFactory =
  std::function<std::unique_ptr<OvQFileChooser>(const QString &caption, const QString &acceptText, QWidget *parent)>;

#endif // OVQFILECHOOSER_H
