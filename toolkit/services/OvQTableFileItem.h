#ifndef OVQTABLEFILEITEM_H
#define OVQTABLEFILEITEM_H

#include <QPointer>
#include <QString>
#include <QTableWidgetItem>

class OvQFileData;

/// The name cell of a file table row: the entry's name, with a folder
/// picture for a directory. It sorts directories before files, each by
/// name. The entry belongs to its directory data and may go away before the
/// cell; the cell then answers a null fileData() and an empty key.
class OvQTableFileItem : public QTableWidgetItem
{
public:
  static constexpr int RTTI = 2101;

  explicit OvQTableFileItem(OvQFileData *fileData);
  ~OvQTableFileItem() override;

  /// Null once the entry is gone.
  OvQFileData *fileData() const;
  /// "0" and the name for a directory, "1" and the name for a file.
  virtual QString key() const;

  bool operator<(const QTableWidgetItem &other) const override;

private:
  QPointer<OvQFileData> myFileData;
  bool myIsDir;
};

#endif // OVQTABLEFILEITEM_H
