/*
 * Keeps a line edit, a button's colour and a stored colour in step. Typed text and the colour
 * dialog both end in setColor(), which updates whichever parts differ and then emits
 * colorChanged(). Comparison and output use the low 24 bits, so alpha plays no part. A flag shared
 * by setColor() and handleTextChanged() keeps the box's own rewriting of the text from counting as
 * typing.
 */
#include "OvQColorEditBox.h"

#include "OvQAssert.h"
#include "OvQLineEdit.h"
#include "OvQPushButton.h"

#include <QColorDialog>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

namespace {
const QRgb COLOR_RGB_MASK = 0xFFFFFF;

// The one form the box writes and accepts.
const char *const COLOR_PATTERN = "0x[0-9A-Fa-f]{1,6}";

OvQColorEditBox::ColorDialogHook &colorDialogHook()
{
  static OvQColorEditBox::ColorDialogHook hook;
  return hook;
}

QRgb rgbOf(const QColor &color)
{
  return color.rgb() & COLOR_RGB_MASK;
}

// Two invalid colours are equal, an invalid one never equals a valid one, and colours differing
// only in alpha are the same.
bool isSameColor(const QColor &color1, const QColor &color2)
{
  if (color1.isValid() != color2.isValid())
    return false;
  return !color1.isValid() || rgbOf(color1) == rgbOf(color2);
}
}

OvQColorEditBox::OvQColorEditBox(const QColor &color, QWidget *parent, const char *name, int lineEditWidth)
  : OvQHBox(parent, name), myColor(color), myIsSettingColor(false)
{
  setSpacing(1);
  setMargin(0);
  myLineEdit = new OvQLineEdit(colorToText(color), this, nullptr, lineEditWidth);
  auto *validator = new QRegularExpressionValidator(
    QRegularExpression(QRegularExpression::anchoredPattern(QLatin1String(COLOR_PATTERN))), this);
  myLineEdit->setValidator(validator);

  myChooseButton = new OvQPushButton(tr(" "), this);
  myChooseButton->setFixedWidth(50);
  QPalette palette = myChooseButton->palette();
  palette.setColor(QPalette::Button, myColor);
  myChooseButton->setPalette(palette);

  connect(myChooseButton, &QPushButton::clicked, this, &OvQColorEditBox::handleChooseButtonClicked);
  connect(myLineEdit, &QLineEdit::textChanged, this, &OvQColorEditBox::handleTextChanged);
  myChooseButton->setToolTip(tr("Select color"));
}

OvQColorEditBox::~OvQColorEditBox() = default;

OvQLineEdit *OvQColorEditBox::getLineEdit() const
{
  return myLineEdit;
}

OvQPushButton *OvQColorEditBox::getChooseButton() const
{
  return myChooseButton;
}

void OvQColorEditBox::setColorDialogHook(const ColorDialogHook &hook)
{
  colorDialogHook() = hook;
}

QString OvQColorEditBox::colorToText(const QColor &color)
{
  // Padding keeps leading zeros: a value of 10 becomes "A", then "0x00000A".
  return QStringLiteral("0x") + QString::number(rgbOf(color), 16).toUpper().rightJustified(6, QLatin1Char('0'));
}

QColor OvQColorEditBox::textToColor(const QString &text, bool *ok)
{
  static const QRegularExpression pattern(QRegularExpression::anchoredPattern(QLatin1String(COLOR_PATTERN)));
  bool isConverted = pattern.match(text).hasMatch();
  QColor color;
  // Digits fill from the right, so "0xFF" is 0x0000FF, pure blue. Text that does not match, such
  // as a bare "0x", leaves the colour invalid.
  if (isConverted)
    color = QColor::fromRgb(text.mid(2).toUInt(nullptr, 16) & COLOR_RGB_MASK);
  if (ok != nullptr)
    *ok = isConverted;
  return color;
}

QColor OvQColorEditBox::getColor() const
{
  if (!OVQ_ASSERT(myLineEdit != NULL))
    return myColor;
  bool ok = false;
  QColor color = textToColor(myLineEdit->text(), &ok);
  if (!OVQ_ASSERT(ok))
    return myColor;
  return color;
}

QString OvQColorEditBox::getText() const
{
  if (!OVQ_ASSERT(myLineEdit != NULL))
    return QString();
  return myLineEdit->text();
}

void OvQColorEditBox::setColor(const QColor &color)
{
  if (isSameColor(color, myColor))
    return;
  myColor = color.isValid() ? QColor::fromRgb(rgbOf(color)) : color;
  myIsSettingColor = true;
  if (!myLineEdit.isNull()) {
    bool ok = false;
    QColor typed = textToColor(myLineEdit->text(), &ok);
    // Text that already names the colour stays as typed. Otherwise typing "0x1" would turn into
    // "0x000001" at once and get in the way of the next digit.
    if (!ok || !isSameColor(typed, myColor))
      myLineEdit->setText(colorToText(myColor));
  }
  if (!myChooseButton.isNull()) {
    QPalette palette = myChooseButton->palette();
    palette.setColor(QPalette::Button, myColor);
    myChooseButton->setPalette(palette);
  }
  // Cleared before the signal, so a slot that edits the text is heard by handleTextChanged().
  myIsSettingColor = false;
  emit colorChanged(rgbOf(myColor));
}

void OvQColorEditBox::setRgb(QRgb rgb)
{
  setColor(QColor::fromRgb(rgb & COLOR_RGB_MASK));
}

void OvQColorEditBox::handleTextChanged(const QString &text)
{
  // An invalid colour is written as "0x000000"; without this check that text would come back as
  // black and replace it.
  if (myIsSettingColor)
    return;
  bool ok = false;
  QColor color = textToColor(text, &ok);
  if (ok)
    setColor(color);
}

void OvQColorEditBox::handleChooseButtonClicked()
{
  if (!OVQ_ASSERT(myLineEdit != NULL))
    return;
  QColor chosen = colorDialogHook() ? colorDialogHook()(myColor, this)
                                    : QColorDialog::getColor(myColor, this);
  // A cancelled dialog gives an invalid colour, which leaves the box unchanged.
  if (chosen.isValid())
    setRgb(chosen.rgb());
}
