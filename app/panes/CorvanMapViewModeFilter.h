#ifndef CORVANMAPVIEWMODEFILTER_H
#define CORVANMAPVIEWMODEFILTER_H

#include <QObject>

/// The application-wide filter that lets the keyboard switch the map view's
/// interaction modes. The program installs one on the application object.
/// Until the map pane exists it watches events without taking any.
class CorvanMapViewModeFilter : public QObject
{
  Q_OBJECT

public:
  explicit CorvanMapViewModeFilter(QObject *parent = nullptr);
  ~CorvanMapViewModeFilter() override;

  bool eventFilter(QObject *watched, QEvent *event) override;
};

#endif // CORVANMAPVIEWMODEFILTER_H
