#ifndef OVQCOLOREDITBOX_H
#define OVQCOLOREDITBOX_H

#include "OvQHBox.h"

#include <QColor>
#include <QPointer>
#include <QRgb>

#include <functional>

class OvQLineEdit;
class OvQPushButton;

/// A line edit holding a colour as "0x" and up to six hexadecimal digits,
/// with a button beside it that shows the colour and opens the colour
/// dialog. The box writes and accepts only that form: the alpha byte is
/// never part of the text, and colorChanged(QRgb) carries the 24-bit value.
class OvQColorEditBox : public OvQHBox
{
  Q_OBJECT

public:
  OvQColorEditBox(const QColor &color, QWidget *parent = nullptr, const char *name = nullptr,
                  int lineEditWidth = 0);
  ~OvQColorEditBox() override;

  /// "0x" and the colour's 24-bit value in six upper-case hexadecimal digits.
  static QString colorToText(const QColor &color);
  /// The colour of a text of the box's form ("0x" and one to six
  /// hexadecimal digits); *ok (when given) says whether the text had it.
  static QColor textToColor(const QString &text, bool *ok = nullptr);

  /// The colour the text converts to; the stored colour when it does not.
  virtual QColor getColor() const;
  /// The line edit's text.
  virtual QString getText() const;
  /// Stores the colour, rewrites the text unless it already names the
  /// colour, recolours the button and emits colorChanged(QRgb); nothing
  /// for the colour the box has.
  virtual void setColor(const QColor &color);

  OvQLineEdit *getLineEdit() const;
  OvQPushButton *getChooseButton() const;

  /// Answers the colour dialog in place of the user (for tests): returns the
  /// chosen colour, or an invalid one for a cancel. An empty hook restores
  /// the dialog.
  using ColorDialogHook = std::function<QColor(const QColor &initial, QWidget *parent)>;
  static void setColorDialogHook(const ColorDialogHook &hook);

public slots:
  virtual void setRgb(QRgb rgb);
  virtual void handleChooseButtonClicked();
  virtual void handleTextChanged(const QString &text);

signals:
  void colorChanged(QRgb rgb);

private:
  QColor myColor;
  QPointer<OvQLineEdit> myLineEdit;     // child of the box
  QPointer<OvQPushButton> myChooseButton; // child of the box
  bool myIsSettingColor;
};

#endif // OVQCOLOREDITBOX_H
