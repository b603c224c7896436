#ifndef OVQAPPLICATION_H
#define OVQAPPLICATION_H

#include <QApplication>
#include <QPointer>
#include <QWidget>

/// The client's application object. Qt no longer has a main widget of its
/// own, so the application keeps one and announces when it is first set or
/// replaced: services made before the main window attach to it then. From
/// its start it watches every key (OvQKeyRepeats::watchReleases).
class OvQApplication : public QApplication
{
  Q_OBJECT

public:
  OvQApplication(int &argc, char **argv);
  ~OvQApplication() override;

  /// The running application when it is an OvQApplication, else null.
  static OvQApplication *getApp();

  /// Stores the main widget; emits mainWidgetSet() when it is not null and
  /// differs from the one held before.
  virtual void setMainWidget(QWidget *widget);
  QWidget *mainWidget() const;

signals:
  void mainWidgetSet();

private:
  QPointer<QWidget> myMainWidget;
};

#endif // OVQAPPLICATION_H
