#ifndef OVQMENULISTBOX_H
#define OVQMENULISTBOX_H

#include <QListWidget>
#include <QString>

/// A list box that serves as the content of a popup menu: the item under the
/// mouse becomes current, choosing an item closes the popup and reports the
/// item's text with itemActivated(const QString&), and the Left key closes
/// the popup. The owner calls calculateSize() after filling the list.
/// GUI thread only.
class OvQMenuListBox : public QListWidget
{
  Q_OBJECT

public:
  explicit OvQMenuListBox(QWidget *parent = nullptr, const char *name = nullptr,
                          Qt::WindowFlags flags = Qt::WindowFlags());

  /// Width: the widest item + 30; height: the sum of the heights of the
  /// first 25 items. Returns the height; 0, and no change, when empty.
  virtual int calculateSize();

  bool eventFilter(QObject *watched, QEvent *event) override;
  QSize sizeHint() const override;

public slots:
  virtual void handleSelected(QListWidgetItem *item);

signals:
  void itemActivated(const QString &text);

protected:
  void mouseMoveEvent(QMouseEvent *event) override;
  void enterEvent(QEnterEvent *event) override;
  void leaveEvent(QEvent *event) override;
  void showEvent(QShowEvent *event) override;

  int mySizeHintWidth;
  int mySizeHintHeight;
};

#endif // OVQMENULISTBOX_H
