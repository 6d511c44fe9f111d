/*
 * Builds the password generator dialog: a box with the current password, a length slider, four
 * character class tiles and the buttons that replace or hand over the password. The slider and the
 * tiles write into options_ through callbacks, and each change leads to regeneratePassword(),
 * which fills password_ and lets showPassword() bring the box and the use button in line with it.
 * An empty password_ means there is nothing to use or copy, and the actions check for that
 * themselves. The child widgets know nothing of the dialog beyond the callbacks they are given.
 * The constructor must have created the box and the use button before the first password is
 * generated.
 */
#include "vault_ui/generator/PasswordGeneratorDialog.h"

#include "core/clipboard/ClipboardWriter.h"

#include "core/crypto/CryptoError.h"
#include "platform/Log.h"
#include "shell/design/AppIcons.h"
#include "shell/design/ChoiceTile.h"
#include "shell/design/CurrentTheme.h"
#include "shell/design/RoundedSurface.h"
#include "shell/design/SnackBar.h"
#include "shell/design/TextLabel.h"
#include "shell/design/Toast.h"
#include "shell/design/UiKit.h"
#include "shell/design/WrapLayout.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace tamsora {

namespace {

constexpr int kCopySnackMs = 2000;
constexpr int kTileGap = 8;

const QString kEmptyHint = QStringLiteral("请选择至少一种字符类型");

// Fills the whole of `widget` in primaryContainer, its corners rounded by `radius`.
void fillPrimaryContainer(QWidget* widget, double radius)
{
    QPainter p(widget);
    paintRoundedSurface(p, QRectF(widget->rect()), paletteOf(widget).primaryContainer, radius);
}

// An icon button on a primaryContainer disc: the tonal form of the icon button.
class TonalIconButton : public IconButton {
public:
    // The icon colour is onPrimaryContainer because the icon sits on the primaryContainer disc
    // painted below, not on the dialog's background.
    TonalIconButton(char32_t code, const QString& tooltip, QWidget* parent = nullptr)
        : IconButton(code, tooltip, ColorRef(&AppPalette::onPrimaryContainer), parent)
    {
        setSizes(40, 20);
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        {
            // The inner block ends this painter before the base class paints. Qt allows one active
            // painter per widget, so a painter still open here would keep a second one from
            // starting.
            const AppPalette& pal = paletteOf(this);
            QPainter p(this);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            // While disabled, the disc is a 12 % tint of the text colour, so the button still has
            // a shape when there is no password to copy.
            p.setBrush(isEnabled() ? pal.primaryContainer : withOpacity(pal.textPrimary, 0.12));
            p.drawEllipse(QRectF(rect()));
        }
        IconButton::paintEvent(event);
    }
};

// The length badge: the number in weight 600 on a primaryContainer pill.
class LengthBadge : public QWidget {
public:
    // Adding the label to the layout makes the badge its parent. The caller may keep its pointer
    // to change the text, but the label dies with the badge.
    LengthBadge(TextLabel* label, QWidget* parent = nullptr) : QWidget(parent)
    {
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(10, 2, 10, 2);
        layout->addWidget(label);
        // A fixed policy holds the badge at the size of its label plus margins. Stretched by the
        // row, the pill would no longer hug the number.
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

protected:
    // Half the height as the radius gives fully round ends at whatever height the font leads to.
    void paintEvent(QPaintEvent*) override { fillPrimaryContainer(this, height() / 2.0); }
};

}  // namespace

// ---- GeneratedPasswordBox -------------------------------------------------------------------

GeneratedPasswordBox::GeneratedPasswordBox(std::function<void()> copy, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("generatedPasswordBox"));
    text_ = new TextLabel(kEmptyHint, AppTypography::mono, ColorRef(&AppPalette::textSecondary));
    text_->setWordWrap(true);
    copy_ = new TonalIconButton(icons::contentCopyOutlined, QStringLiteral("复制密码"));
    copy_->setToolTip(QStringLiteral("复制密码"));
    // The callback is moved into the lambda, which lives as long as the connection. Calling an
    // empty std::function throws, hence the test.
    connect(copy_, &QAbstractButton::clicked, this, [copy = std::move(copy)] {
        if (copy)
            copy();
    });

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 12, 12, 12);
    row->setSpacing(12);
    row->addWidget(text_, 1);
    row->addWidget(copy_, 0, Qt::AlignVCenter);
    // Starts in the empty state, with the hint shown and the copy button disabled. It must come
    // after text_ and copy_ are created, as setPassword() uses both.
    setPassword(QString());
}

// Switches the label between two looks: the hint in the body face and secondary colour, or the
// password in the mono face and primary colour. Style, colour and text change together, so neither
// look leaves traces in the other.
void GeneratedPasswordBox::setPassword(const QString& password)
{
    if (password.isEmpty()) {
        text_->setTextStyle(AppTypography::bodyMedium);
        text_->setColor(ColorRef(&AppPalette::textSecondary));
        text_->setText(kEmptyHint);
    } else {
        text_->setTextStyle(AppTypography::mono);
        text_->setColor(ColorRef(&AppPalette::textPrimary));
        text_->setText(password);
    }
    copy_->setEnabled(!password.isEmpty());
    // The number of lines follows the length: the dialog's card must measure the box again.
    updateGeometry();
}

void GeneratedPasswordBox::paintEvent(QPaintEvent*)
{
    const AppPalette& pal = paletteOf(this);
    QPainter p(this);
    paintRoundedSurface(p, QRectF(rect()), pal.backgroundSunken, 12, pal.divider);
}

// ---- PasswordLengthSlider -------------------------------------------------------------------

PasswordLengthSlider::PasswordLengthSlider(int length, std::function<void(int)> change, QWidget* parent)
    : QWidget(parent), change_(std::move(change))
{
    setObjectName(QStringLiteral("passwordLengthSlider"));
    auto* label = new TextLabel(QStringLiteral("长度"), AppTypography::labelMedium, ColorRef(&AppPalette::textPrimary));
    badge_ = new TextLabel(QString::number(length), AppTypography::labelMedium.withWeight(600),
                           ColorRef(&AppPalette::onPrimaryContainer));
    badge_->setAlignment(Qt::AlignHCenter);

    // The slider counts steps (28 of them), so only even lengths can be reached.
    slider_ = new QSlider(Qt::Horizontal);
    // The range is in steps, not characters: (64 - 8) / 2 gives positions 0 to 28, and length()
    // converts back.
    slider_->setRange(0, (kMaximum - kMinimum) / kStep);
    slider_->setSingleStep(1);
    slider_->setPageStep(1);
    slider_->setMinimumHeight(32);
    const int clamped = std::clamp(length, kMinimum, kMaximum);
    // Rounds to the nearest step, halves upwards: 16 gives (16 - 8) / 2 = 4 and reads back as 16,
    // while 15 gives 3.5, becomes step 4 and also reads back as 16.
    slider_->setValue(static_cast<int>(std::lround((clamped - kMinimum) / double(kStep))));
    // The constructor's parameter hides the method's name, so this-> is needed to read the length
    // the slider really stands at.
    slider_->setToolTip(QString::number(this->length()));
    slider_->setAccessibleName(QStringLiteral("长度"));
    // Connected after setValue(), so placing the slider does not call change_. The dialog relies
    // on this: its callback regenerates the password, which touches a use button that does not
    // exist yet at that point.
    connect(slider_, &QSlider::valueChanged, this, [this] {
        const int value = this->length();
        badge_->setText(QString::number(value));
        slider_->setToolTip(QString::number(value));
        if (change_)
            change_(value);
    });

    auto* top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    top->addWidget(label, 1, Qt::AlignVCenter);
    top->addWidget(new LengthBadge(badge_), 0, Qt::AlignVCenter);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addLayout(top);
    column->addWidget(slider_);

    // The style sheet holds finished colour values, so it has to be written again when the theme
    // changes.
    onThemeChange(this, [this] { restyle(); });
}

// The slider's position is the single source of the length. For example, position 12 gives 8 + 2 *
// 12 = 32.
int PasswordLengthSlider::length() const { return kMinimum + kStep * slider_->value(); }

void PasswordLengthSlider::restyle()
{
    const AppPalette& pal = paletteOf(this);
    // The handle is 20 px high on a 4 px groove, so a margin of -(20 - 4) / 2 = -8 px lets it
    // stand out equally above and below. The radius of 10 px makes it a circle. The sub-page, left
    // of the handle, is the filled part.
    slider_->setStyleSheet(
        QStringLiteral("QSlider::groove:horizontal { height: 4px; border-radius: 2px; background: %1; }"
                       "QSlider::sub-page:horizontal { height: 4px; border-radius: 2px; background: %2; }"
                       "QSlider::add-page:horizontal { height: 4px; border-radius: 2px; background: %1; }"
                       "QSlider::handle:horizontal { width: 20px; height: 20px; margin: -8px 0;"
                       " border-radius: 10px; background: %2; }")
            .arg(cssColor(pal.primaryContainer), cssColor(pal.primary)));
}

// ---- CharacterClassOption -------------------------------------------------------------------

CharacterClassOption::CharacterClassOption(bool selected, const QString& label, std::function<void(bool)> change,
                                           QWidget* parent)
    : QAbstractButton(parent)
{
    setText(label);
    setCheckable(true);
    // Set before toggled is connected, so the initial state is not reported through `change`.
    setChecked(selected);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(kWidth, kHeight);
    setAccessibleName(label);
    // toggled fires for mouse, keyboard and setChecked() alike, so `change` hears of each flip
    // whatever caused it.
    connect(this, &QAbstractButton::toggled, this, [this, change = std::move(change)](bool on) {
        update();
        if (change)
            change(on);
    });
    connect(&currentTheme(), &CurrentTheme::changed, this, qOverload<>(&QWidget::update));
}

void CharacterClassOption::paintEvent(QPaintEvent*)
{
    const AppPalette& pal = paletteOf(this);
    const bool on = isChecked();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Insetting by half a pixel puts the 1 px outline on whole pixels, so it stays sharp and is
    // not cut at the widget's edge.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(on ? pal.primary : pal.divider, 1));
    p.setBrush(on ? pal.primaryContainer : pal.backgroundSunken);
    p.drawRoundedRect(box, 12, 12);
    // Keyboard focus shares the hover tint, and being pressed wins over both. The tint is a second
    // fill over the tile, so it must come before the check box and the label.
    if (hovered_ || isDown() || hasFocus()) {
        p.setPen(Qt::NoPen);
        p.setBrush(isDown() ? pal.statePressed : pal.stateHover);
        p.drawRoundedRect(box, 12, 12);
    }

    // The check box.
    const QRectF check(12, (height() - 18) / 2.0, 18, 18);
    if (on) {
        p.setPen(Qt::NoPen);
        p.setBrush(pal.primary);
        p.drawRoundedRect(check, 4, 4);
        AppIcons::paint(p, check.adjusted(1, 1, -1, -1), icons::check, pal.onPrimary);
    } else {
        // The 2 px pen is centred on its path, so the path is inset by 1 px to keep the outer edge
        // at 18 px, the same size as the filled box.
        p.setPen(QPen(pal.textSecondary, 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(check.adjusted(1, 1, -1, -1), 3, 3);
    }

    // The label: one line, cut with an ellipsis.
    const TextStyle style = AppTypography::labelMedium.withWeight(700);
    const QFont font = fontFor(style);
    p.setFont(font);
    p.setPen(on ? pal.onPrimaryContainer : pal.textPrimary);
    // The label takes what the check box leaves. At the fixed width of 178 the box ends at 30, so
    // the text starts at 40 and gets 178 - 30 - 10 - 12 = 126 px.
    const QRectF textBox(check.right() + 10, 0, width() - check.right() - 10 - 12, height());
    const QString shown = QFontMetrics(font).elidedText(text(), Qt::ElideRight, static_cast<int>(textBox.width()));
    p.drawText(textBox, Qt::AlignVCenter | Qt::AlignLeft, shown);
}

void CharacterClassOption::enterEvent(QEnterEvent* event)
{
    hovered_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void CharacterClassOption::leaveEvent(QEvent* event)
{
    hovered_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

// ---- PasswordGeneratorDialog ----------------------------------------------------------------

PasswordGeneratorDialog::PasswordGeneratorDialog(PasswordUseAction use, QWidget* context)
    : OverlayDialog(context, kMaxWidth, true), useAction_(std::move(use))
{
    // The order below matters: the callbacks given to the slider and the tiles end in
    // regeneratePassword(), which needs box_ and use_. None of them fires during construction,
    // because both widgets set their starting values before connecting.
    setObjectName(QStringLiteral("passwordGeneratorDialog"));

    // Header.
    auto* title =
        new TextLabel(QStringLiteral("密码生成器"), AppTypography::titleMedium, ColorRef(&AppPalette::textPrimary));
    close_ = new IconButton(icons::close, QStringLiteral("关闭"), ColorRef(&AppPalette::textSecondary));
    close_->setToolTip(QStringLiteral("关闭"));
    connect(close_, &QAbstractButton::clicked, this, &QDialog::reject);
    auto* header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(12);
    header->addWidget(new TintedIconBox(icons::passwordOutlined, {40, 22, 12, ColorRef(&AppPalette::onPrimaryContainer),
                                                                  ColorRef(&AppPalette::primaryContainer)}),
                      0, Qt::AlignVCenter);
    header->addWidget(title, 1, Qt::AlignVCenter);
    header->addWidget(close_, 0, Qt::AlignVCenter);

    box_ = new GeneratedPasswordBox([this] { copyGeneratedPassword(); });
    // The slider starts from the length in options_ and writes back to it, so the next password is
    // drawn with the length the user sees.
    slider_ = new PasswordLengthSlider(options_.length, [this](int length) {
        options_.length = length;
        regeneratePassword();
    });

    auto* classesLabel =
        new TextLabel(QStringLiteral("字符类型"), AppTypography::labelMedium, ColorRef(&AppPalette::textSecondary));
    // Fixed-width tiles placed left to right, wrapping onto new rows with a gap between them.
    auto* wrap = new QWidget;
    // Three tiles with their gaps would need 3 * 178 + 2 * 8 = 550 px, more than kMaxWidth (448),
    // so a row holds two at most.
    auto* wrapLayout = new WrapLayout(wrap, kTileGap, kTileGap);
    const struct {
        CharacterClass characterClass;
        const char* label;
        bool on;
    } classes[] = {
        {CharacterClass::upperCase, "大写 A-Z", options_.upperCase},
        {CharacterClass::lowerCase, "小写 a-z", options_.lowerCase},
        {CharacterClass::digits, "数字 0-9", options_.digits},
        {CharacterClass::symbols, "符号 !@#", options_.symbols},
    };
    for (const auto& c : classes) {
        // Copied so the lambda can capture it by value: `c` refers to a local array that is gone
        // once the constructor returns.
        const CharacterClass characterClass = c.characterClass;
        auto* tile = new CharacterClassOption(c.on, QString::fromUtf8(c.label),
                                              [this, characterClass](bool on) { setClass(characterClass, on); });
        // The enum's value is the index, here and in option(). A new character class needs a
        // larger tiles_ array, a row in the table above and a case in setClass().
        tiles_[static_cast<std::size_t>(characterClass)] = tile;
        wrapLayout->addWidget(tile);
    }

    regenerate_ =
        new QPushButton(AppIcons::icon(icons::refresh, ColorRef(&AppPalette::primary)), QStringLiteral("换一个"));
    use_ = new QPushButton(AppIcons::icon(icons::check, ColorRef(&AppPalette::textOnAccent)), QStringLiteral("使用"));
    styleSecondaryButton(regenerate_);
    stylePrimaryButton(use_);
    for (QPushButton* b : {regenerate_, use_}) {
        // Push buttons in a QDialog are auto-default unless told otherwise, and Enter could then
        // press one of these.
        b->setAutoDefault(false);
        b->setIconSize(QSize(20, 20));
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    connect(regenerate_, &QPushButton::clicked, this, &PasswordGeneratorDialog::regeneratePassword);
    connect(use_, &QPushButton::clicked, this, &PasswordGeneratorDialog::useGeneratedPassword);
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(12);
    buttons->addWidget(regenerate_, 1);
    buttons->addWidget(use_, 1);

    QVBoxLayout* column = contentLayout();
    column->addLayout(header);
    column->addSpacing(20);
    column->addWidget(box_);
    column->addSpacing(20);
    column->addWidget(slider_);
    column->addSpacing(20);
    column->addWidget(classesLabel);
    column->addSpacing(8);
    column->addWidget(wrap);
    column->addSpacing(24);
    column->addLayout(buttons);

    // Runs last, as it fills the box and sets the state of the use button, so the dialog opens
    // with a password already drawn.
    regeneratePassword();
}

void PasswordGeneratorDialog::showEvent(QShowEvent* event)
{
    OverlayDialog::showEvent(event);
    // Start on the main action rather than on the close button at the top.
    if (use_->isEnabled())
        use_->setFocus(Qt::OtherFocusReason);
}

CharacterClassOption* PasswordGeneratorDialog::option(CharacterClass characterClass) const
{
    return tiles_[static_cast<std::size_t>(characterClass)];
}

// Each flip stores its flag and draws a new password at once, so the password on screen matches
// the ticked classes. The previous one is not kept.
void PasswordGeneratorDialog::setClass(CharacterClass characterClass, bool on)
{
    switch (characterClass) {
    case CharacterClass::upperCase:
        options_.upperCase = on;
        break;
    case CharacterClass::lowerCase:
        options_.lowerCase = on;
        break;
    case CharacterClass::digits:
        options_.digits = on;
        break;
    case CharacterClass::symbols:
        options_.symbols = on;
        break;
    }
    regeneratePassword();
}

void PasswordGeneratorDialog::regeneratePassword()
{
    // On failure the old password is dropped too. showPassword() still runs after the catch, so
    // the box and the buttons follow the now empty password_.
    try {
        password_ = generatePassword(options_);
    } catch (const CryptoError& error) {
        // Never show a password that did not come from the secure source.
        password_.clear();
        const QString text = QStringLiteral("生成密码失败: ") + error.text();
        logError(text);
        showToast(this, text, ToastType::error);
    }
    showPassword();
}

// Anything that changes password_ must call this afterwards, or the box and the use button would
// show the state of an earlier password.
void PasswordGeneratorDialog::showPassword()
{
    box_->setPassword(password_);
    use_->setEnabled(!password_.isEmpty());
}

void PasswordGeneratorDialog::useGeneratedPassword()
{
    if (password_.isEmpty())
        return;
    // The action runs caller code that may destroy this dialog. The copy keeps the text alive for
    // the whole call, and the QPointer tells afterwards whether the dialog still exists before
    // accept() touches it.
    const QString chosen = password_;
    const QPointer<PasswordGeneratorDialog> self(this);
    if (useAction_)
        useAction_(chosen);
    if (self)
        accept();
}

void PasswordGeneratorDialog::copyGeneratedPassword()
{
    // Checked here as well as through the disabled copy button, since the method is public and can
    // be called without the button.
    if (password_.isEmpty())
        return;
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setMimeData(makeSecretMimeData(password_));
    showSnackBar(this, QStringLiteral("密码已复制到剪贴板"), kCopySnackMs);
}

void openPasswordGenerator(QWidget* context, PasswordUseAction use)
{
    // Without a context no dialog appears and `use` is never called.
    if (!context)
        return;
    auto* dialog = new PasswordGeneratorDialog(std::move(use), context);
    // open() returns at once, so the dialog must live on the heap and delete itself when it
    // closes. Callers that keep a pointer to it need a QPointer.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

}  // namespace tamsora
