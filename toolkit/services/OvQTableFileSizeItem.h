#ifndef OVQTABLEFILESIZEITEM_H
#define OVQTABLEFILESIZEITEM_H

#include <QString>
#include <QTableWidgetItem>

class OvQFileData;

/// The size cell of a file table row: "<n> KB" for a file (bytes / 1024 + 1,
/// 0 for an empty file), one blank for a directory. It sorts by the byte
/// count, directories first.
class OvQTableFileSizeItem : public QTableWidgetItem
{
public:
  static constexpr int RTTI = 2102;

  explicit OvQTableFileSizeItem(OvQFileData *fileData);
  ~OvQTableFileSizeItem() override;

  unsigned int size() const { return mySize; }
  /// The byte count as 20 zero-padded digits for a file, " " for a
  /// directory.
  virtual QString key() const;

  /// The text of a file of that many bytes.
  static QString sizeText(unsigned int size);

  bool operator<(const QTableWidgetItem &other) const override;

private:
  unsigned int mySize;
  QString myKey;
};

#endif // OVQTABLEFILESIZEITEM_H
