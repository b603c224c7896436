#ifndef OVQBUTTONWITHPOPUP_H
#define OVQBUTTONWITHPOPUP_H

#include "OvQToolButton.h"

/// A tool button carrying a popup menu (the tool button's menu, set by the
/// owner). The Down key opens the popup once; it opens it again only after
/// the owner, having rebuilt the popup's items, clears the flag with
/// setPopupOpenedByKey(false). GUI thread only.
class OvQButtonWithPopup : public OvQToolButton
{
  Q_OBJECT

public:
  explicit OvQButtonWithPopup(QWidget *parent = nullptr, const char *name = nullptr);

  void setPopupOpenedByKey(bool isOpenedByKey);

  bool eventFilter(QObject *watched, QEvent *event) override;

public slots:
  /// Animates a click; owners connect the popup's activation to it.
  void handlePopupActivated(int id);

protected:
  bool myPopupOpenedByKey;
};

#endif // OVQBUTTONWITHPOPUP_H
