#ifndef OVQCHECKBOX_H
#define OVQCHECKBOX_H

#include <QCheckBox>
#include <QPixmap>
#include <QString>

#include <memory>

class OvQRefreshablePixmapInfo;

/// A fixed-size check box whose picture, when given by icon file name and
/// folder, follows the icon folder (connected once, by the first named
/// pixmap). A picture given as a QPixmap is shown until the next icon folder
/// change brings back the last named one. GUI thread only.
class OvQCheckBox : public QCheckBox
{
  Q_OBJECT

public:
  explicit OvQCheckBox(QWidget *parent = nullptr, const char *name = nullptr);
  OvQCheckBox(const QString &text, QWidget *parent = nullptr, const char *name = nullptr);
  ~OvQCheckBox() override;

public slots:
  /// Shows the pixmap as the box's picture, at its own size.
  virtual void setPixmap(const QPixmap &pixmap);
  virtual void setPixmap(const QString &fileName, const QString &relPathName);
  virtual void refreshPixmaps();

protected:
  /// Null until the first pixmap given by name; owned.
  std::unique_ptr<OvQRefreshablePixmapInfo> myPixmapInfo;
};

#endif // OVQCHECKBOX_H
