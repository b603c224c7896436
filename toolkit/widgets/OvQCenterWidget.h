#ifndef OVQCENTERWIDGET_H
#define OVQCENTERWIDGET_H

#include <QPointer>
#include <QWidget>

class QChildEvent;
class QResizeEvent;

/// A plain container that keeps one child at the child's own width-to-height
/// proportion (its heightForWidth()), as large as the container allows,
/// centred horizontally and touching the top edge. The video controls put
/// the video window in one, so that the picture keeps its aspect when the
/// panel is resized:
///   OvQCenterWidget *center = new OvQCenterWidget(box);
///   videoWindow = new OvQVideoWindow(..., center); // taken as the child
///
/// The first widget child added becomes the centred child; later children
/// are left where their owner puts them. The child is held in a guarded
/// pointer and forgotten when it is removed, so a deleted child is never
/// touched and the next widget child added takes its place. GUI thread only.
class OvQCenterWidget : public QWidget
{
  Q_OBJECT

public:
  explicit OvQCenterWidget(QWidget *parent = nullptr, const char *name = nullptr,
                           Qt::WindowFlags flags = Qt::WindowFlags());
  ~OvQCenterWidget() override;

  /// Fits the child into a container of that size: full width when its
  /// height for the width fits, else full height with the width scaled
  /// down; centred horizontally, at the top. Nothing without a child.
  virtual void layoutChild(int width, int height);

  /// The centred child; null until a widget child arrives.
  QWidget *child() const { return myChild; }

  /// QWidget's resize, unchanged.
  void resize(int width, int height);
  void resize(const QSize &size) { resize(size.width(), size.height()); }

protected:
  void childEvent(QChildEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;

  QPointer<QWidget> myChild;
};

#endif // OVQCENTERWIDGET_H
