#ifndef OVQCOMBOBOX_H
#define OVQCOMBOBOX_H

#include <QComboBox>
#include <QString>

#include <map>
#include <memory>

/// A fixed-size combo box whose items may show icons given by file name and
/// folder; the first such item connects the environment's iconPathChanged()
/// to refreshPixmaps(), which loads every named icon again.
///
/// The names are kept per item and follow their item: an item inserted
/// before or removed ahead of it moves its record with it, and a removed or
/// cleared item takes its record away, so a reload never touches an item
/// that was not inserted by name. GUI thread only.
class OvQComboBox : public QComboBox
{
  Q_OBJECT

public:
  /// A read-only box.
  explicit OvQComboBox(QWidget *parent = nullptr, const char *name = nullptr);
  OvQComboBox(bool isReadWrite, QWidget *parent = nullptr, const char *name = nullptr);
  ~OvQComboBox() override;

  /// Appends an item showing the icon.
  virtual void insertPixmapItem(const QString &fileName, const QString &relPathName);
  /// Appends an item showing the icon and the text.
  virtual void insertPixmapItem(const QString &fileName, const QString &relPathName,
                                const QString &text);

public slots:
  virtual void refreshPixmaps();

protected:
  virtual void doInsertPixmapItem(const QString &fileName, const QString &relPathName,
                                  bool isWithText, const QString &text);

  struct OvQComboBoxPixmapItem
  {
    QString myFileName;
    QString myRelPathName;
    bool myIsWithText = false;
    QString myText;
  };

  struct OvQComboBoxPixmapItems
  {
    bool myIsRefreshConnected = false;
    /// By item index.
    std::map<int, OvQComboBoxPixmapItem> myItems;
  };

  std::unique_ptr<OvQComboBoxPixmapItems> myPixmapItems;

private:
  void connectModel();
  void handleRowsInserted(int first, int last);
  void handleRowsRemoved(int first, int last);
};

#endif // OVQCOMBOBOX_H
