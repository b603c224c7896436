#ifndef OVQLABEL_H
#define OVQLABEL_H

#include <QLabel>
#include <QPixmap>
#include <QString>

/// A label whose pixmap, when given by icon file name and folder, follows the
/// icon folder: the first named pixmap connects the environment's
/// iconPathChanged() to refreshPixmaps() (once for the label's life), which
/// loads the last named pixmap again. A pixmap given as a QPixmap is shown as
/// it is and not reloaded. GUI thread only.
class OvQLabel : public QLabel
{
  Q_OBJECT

public:
  explicit OvQLabel(QWidget *parent = nullptr, const char *name = nullptr,
                    Qt::WindowFlags flags = Qt::WindowFlags());
  OvQLabel(const QString &text, QWidget *parent = nullptr, const char *name = nullptr,
           Qt::WindowFlags flags = Qt::WindowFlags());
  OvQLabel(QWidget *buddy, const QString &text, QWidget *parent = nullptr,
           const char *name = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

public slots:
  virtual void setPixmap(const QPixmap &pixmap);
  virtual void setPixmap(const QString &fileName, const QString &relPathName);
  virtual void refreshPixmaps();

protected:
  bool myIsRefreshConnected;
  QString myFileName;
  QString myRelPathName;
};

#endif // OVQLABEL_H
