#ifndef OVQTABBAR_H
#define OVQTABBAR_H

#include <QFont>
#include <QTabBar>

/// A tab bar whose current tab's label is drawn in bold and the others in
/// the normal font; every tab is sized for a bold label, so a tab keeps its
/// width when it becomes current.
class OvQTabBar : public QTabBar
{
  Q_OBJECT

public:
  explicit OvQTabBar(QWidget *parent = nullptr, const char *name = nullptr);
  ~OvQTabBar() override;

  /// The font the label of the tab is drawn in.
  virtual QFont labelFont(int index) const;

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  QFont myNormalFont;
  QFont myBoldFont;
};

#endif // OVQTABBAR_H
