/*
 * Builds the read-only card of one field and the helpers it shares for masking, grouping, copying
 * and opening web addresses. A field record is stored first, then resolveFieldDisplayValue turns
 * the stored text into display_ or sets unopened_, and rebuild replaces the whole content from
 * those two and hidden_. buildValuePart picks the layout by type, and the part it builds records
 * in shownText_ the text it puts on screen, while the copy and open buttons read display_ instead.
 * generation_ ties the asynchronous openings together: a result whose number is no longer current
 * is dropped. When the vault closes, the labels are emptied before the strings are wiped.
 */
#include "vault_ui/fields/FieldValueView.h"

#include "core/clipboard/ClipboardClearState.h"
#include "core/clipboard/ClipboardWriter.h"
#include "core/crypto/VaultKeyService.h"
#include "core/state/AppContext.h"
#include "core/util/DateUtils.h"
#include "core/vault/VaultRecord.h"
#include "platform/ErrorText.h"
#include "platform/Log.h"
#include "platform/PlatformServices.h"
#include "platform/SecretWipe.h"
#include "platform/UrlOpener.h"
#include "shell/design/AppIcons.h"
#include "shell/design/AppTypography.h"
#include "shell/design/CurrentTheme.h"
#include "shell/design/IconView.h"
#include "shell/design/RoundedSurface.h"
#include "shell/design/SnackBar.h"
#include "shell/design/TextLabel.h"
#include "shell/design/Toast.h"
#include "shell/design/UiKit.h"
#include "vault_ui/fields/TotpView.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QUrl>
#include <QVBoxLayout>

#include <exception>

namespace tamsora {

namespace {

// The bullet counts are fixed, so a mask says nothing about the length of the value it covers.
const QString kMask8 = QString(8, QChar(0x2022));
const QString kMask3 = QString(3, QChar(0x2022));
const QString kMask16 = QString(16, QChar(0x2022));

constexpr TextStyle kNameStyle = AppTypography::bodyMedium.withWeight(600).withColor(&AppPalette::textPrimary);
constexpr TextStyle kValueStyle = AppTypography::bodyLarge;
constexpr TextStyle kMonoValueStyle = AppTypography::mono.withColor(&AppPalette::textPrimary);
constexpr TextStyle kKeyStyle{12, 20, 400, 0.6, &AppPalette::textPrimary, true};
constexpr TextStyle kCaptionStyle = AppTypography::bodySmall.withColor(&AppPalette::textSecondary);

constexpr int kIconSize = 20;
constexpr int kButtonBox = 36;
constexpr int kCardRadius = 12;

// The rounded box on the sunken background that notes and key material sit in.
RoundedSurface* sunkenBox(QWidget* parent) { return new RoundedSurface(&AppPalette::backgroundSunken, 8, parent); }

// Regroups from scratch: spaces already in the text are removed first, so "1234 5678" comes out
// unchanged with pieces of 4, and "1234567890" becomes "1234 5678 90" with a short last piece.
// Only the plain space is removed; a dash stays and counts as a character.
QString groupInPieces(const QString& text, int piece)
{
    // Measured before the spaces are removed, so a text this short is returned exactly as typed,
    // spaces included.
    if (text.size() < 4)
        return text;
    QString compact = text;
    compact.remove(QLatin1Char(' '));
    // A single piece needs no separator: with pieces of 6, "12345" comes back as it is, and "123
    // 45" comes back as "12345".
    if (compact.size() <= piece)
        return compact;
    QStringList pieces;
    for (qsizetype i = 0; i < compact.size(); i += piece)
        pieces << compact.mid(i, piece);
    return pieces.join(QLatin1Char(' '));
}

// The mask table doubles as the list of masked types, so a type added there also gets hiding and a
// reveal button in buildPlainRow.
bool isMaskedType(const QString& type) { return !fieldMaskText(type).isEmpty(); }

}  // namespace

// An empty result means the type is never masked. buildKeyBox uses the result without that check,
// so a type shown in a key box needs an entry here, or its hidden state would show a blank line.
QString fieldMaskText(const QString& fieldType)
{
    if (fieldType == u"PASSWORD" || fieldType == u"SECURITY_QUESTION")
        return kMask8;
    if (fieldType == u"CVV")
        return kMask3;
    if (fieldType == u"API_KEY" || fieldType == u"SSH_PRIVATE_KEY" || fieldType == u"RECOVERY_CODE")
        return kMask16;
    return {};
}

QString groupCardNumber(const QString& text) { return groupInPieces(text, 4); }

// An 18-character number becomes three pieces of 6; a 15-character one becomes 6, 6 and 3.
QString groupIdNumber(const QString& text) { return groupInPieces(text, 6); }

// Takes the text as given, so the caller decides which form is copied. The context widget only
// serves to place the toast; the clearing state comes from the application context and does not
// depend on that widget.
void copyFieldValue(QWidget* context, const QString& text)
{
    AppContext* app = appNavigatorKey().currentContext();
    // A missing context and a context without a clearing state are handled alike, by the direct
    // write below.
    ClipboardClearState* clearState = app ? app->clipboardClearState : nullptr;
    StoreStatus written;
    if (clearState) {
        written = clearState->copyAndScheduleClear(text);
    } else {
        // Only before the shell is up; the copy still works, but nothing will wipe it.
        logWarning(QStringLiteral("剪贴板清除未安排: 没有应用上下文"));
        written = makeSystemClipboardWriter()->writeText(text);
    }
    // Both ways of writing end in the same status, so a failed write never shows the success
    // toast. The log gets the error text, not the text being copied.
    if (!written) {
        logError(QStringLiteral("复制到剪贴板失败: ") + written.error());
        showToast(context, QStringLiteral("复制失败"), ToastType::error);
        return;
    }
    showToast(context, QStringLiteral("已复制"), ToastType::success);
}

// Nothing in the body is awaited, so it runs to its end within the call. The text is taken by
// value, so the coroutine owns it however the caller's string changes.
QCoro::Task<void> openUrlField(QWidget* context, QString text)
{
    // The presenter is taken before anything else; it tells whether the view is still shown.
    const QPointer<QWidget> presenter(context);
    auto tell = [&presenter](const QString& message) {
        if (presenter)
            showColoredSnackBar(presenter, message, ColorRef(&AppPalette::error), 4000);
    };
    try {
        // Spaces around a pasted address are dropped and small mistakes tolerated. A blank text
        // gives an empty QUrl, which counts as invalid and ends in the format message.
        const QUrl url(text.trimmed(), QUrl::TolerantMode);
        if (!url.isValid()) {
            tell(QStringLiteral("网址格式错误"));
            co_return;
        }
        const std::shared_ptr<UrlOpener> opener = PlatformServices::urlOpener();
        // Another scheme could start a local program or open a local file.
        if (opener && isOpenableWebAddress(url) && opener->canOpen(url) && opener->open(url))
            co_return;
        tell(QStringLiteral("无法打开此网址"));
    } catch (const std::exception&) {
        tell(QStringLiteral("网址格式错误"));
    }
}

namespace {

// Lets the overloads that take separate strings share the record path. The record's other members
// keep their defaults, unopened included, so those overloads cannot pass on an unopened mark of
// their own.
FieldRecord recordOf(QString fieldType, QString fieldName, QString fieldValue, qint64 isEncrypted)
{
    FieldRecord field;
    field.fieldType = std::move(fieldType);
    field.fieldName = std::move(fieldName);
    field.fieldValue = std::move(fieldValue);
    field.isEncrypted = isEncrypted;
    return field;
}

}  // namespace

FieldValueView::FieldValueView(QString fieldType, QString fieldName, QString fieldValue, qint64 isEncrypted,
                               QWidget* parent)
    : FieldValueView(recordOf(std::move(fieldType), std::move(fieldName), std::move(fieldValue), isEncrypted), parent)
{}

// The layout must exist before rebuild adds content to it. The first rebuild shows the progress
// indicator, then the opening starts: a plain value replaces the indicator before the constructor
// returns, a sealed one when its decryption lands. Signals emitted in here reach no outside
// listener, so a caller that needs the state reads it after construction.
FieldValueView::FieldValueView(const FieldRecord& field, QWidget* parent)
    : QWidget(parent),
      fieldType_(field.fieldType),
      fieldName_(field.fieldName),
      fieldValue_(field.fieldValue),
      isEncrypted_(field.isEncrypted),
      markedUnopened_(field.unopened)
{
    setObjectName(QStringLiteral("FieldValueView"));
    // A value that wraps needs the height its width asks for, which may exceed the one-line
    // hint: the row takes that height and no more (no vertical stretch).
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    cardLayout_ = new QVBoxLayout(this);
    // The right margin is smaller because the buttons bring their own space: a 20 px icon centred
    // in a 36 px box has 8 px on each side, and 8 + 8 matches the 16 on the left.
    cardLayout_->setContentsMargins(16, 12, 8, 12);
    cardLayout_->setSpacing(0);
    // paintEvent reads the palette each time it runs, so a repaint is enough to recolour the card.
    connect(&currentTheme(), &CurrentTheme::changed, this, qOverload<>(&QWidget::update));
    // A locked vault leaves no opened value on screen or in this row's memory.
    connect(&OpenVaultEvents::instance(), &OpenVaultEvents::closed, this, &FieldValueView::forgetOpenedValue);
    rebuild();
    resolveFieldDisplayValue();
}

// The child widgets are still alive here, as the QWidget base destructor deletes them later, so
// their labels can still be reached and emptied.
FieldValueView::~FieldValueView()
{
    blankContent();
    wipeText(shownText_);
    if (display_)
        wipeText(*display_);
}

void FieldValueView::blankContent()
{
    if (!content_)
        return;
    // findChildren searches the whole tree below content_, so labels nested in the boxes and in
    // the one-time code view are covered too.
    for (TextLabel* label : content_->findChildren<TextLabel*>())
        label->setText(QString());
    // The code view holds its own copy of the secret, which emptying the labels does not reach.
    if (totpView_)
        totpView_->setSecret(QString());
}

// The order matters: rebuild only schedules the old content for deletion, so its labels are
// emptied first and do not hold the value until the event loop gets to them. With display_ empty
// and unopened_ false, isLoading is true and the rebuild ends in the progress indicator.
void FieldValueView::forgetOpenedValue()
{
    // An opening still running lands nowhere.
    ++generation_;
    blankContent();
    wipeText(shownText_);
    if (display_)
        wipeText(*display_);
    display_.reset();
    unopened_ = false;
    rebuild();
}

void FieldValueView::setInputs(QString fieldType, QString fieldName, QString fieldValue, qint64 isEncrypted)
{
    setInputs(recordOf(std::move(fieldType), std::move(fieldName), std::move(fieldValue), isEncrypted));
}

// A change of name or type alone redraws the row from the value already opened, without another
// decryption.
void FieldValueView::setInputs(const FieldRecord& field)
{
    // Compared before the assignments below; after them the old and new inputs would be equal and
    // nothing would be opened again.
    const bool reopen =
        field.fieldValue != fieldValue_ || field.isEncrypted != isEncrypted_ || field.unopened != markedUnopened_;
    fieldType_ = field.fieldType;
    fieldName_ = field.fieldName;
    fieldValue_ = field.fieldValue;
    isEncrypted_ = field.isEncrypted;
    markedUnopened_ = field.unopened;
    // Until the new opening lands, the previous value stays on screen under the new name.
    rebuild();
    if (reopen)
        resolveFieldDisplayValue();
}

QCoro::Task<void> FieldValueView::resolveFieldDisplayValue()
{
    // The lambda captures nothing and gets the view as a parameter, because parameters are copied
    // into the coroutine frame while captures would die with the temporary lambda. The QPointer
    // turns null when the view is deleted, so a late result can tell.
    return [](QPointer<FieldValueView> self) -> QCoro::Task<void> {
        if (!self)
            co_return;
        // A run that finds a later one started when it lands leaves the row to that one.
        const quint64 run = ++self->generation_;
        // The number was already raised above, so an opening still running for earlier inputs
        // cannot replace the mark.
        if (self->markedUnopened_) {
            self->display_.reset();
            self->unopened_ = true;
            self->rebuild();
            co_return;
        }
        // Kept in the coroutine frame, because setInputs may replace fieldValue_, or the view may
        // be gone, while the decryption is suspended.
        const QString stored = self->fieldValue_;
        std::shared_ptr<VaultKeyService> key = self->isEncrypted_ != 0 ? currentVaultKey() : nullptr;
        if (!key) {
            // Plain, or no open vault: the stored text is what there is to show.
            self->display_ = stored;
            self->unopened_ = false;
            self->rebuild();
            co_return;
        }

        // Counted only here: plain values, marked records and a row without an open vault key
        // never get this far.
        ++self->openings_;
        std::optional<QString> opened;
        QString failure;
        try {
            auto opening = key->decryptText(stored);
            opened = co_await std::move(opening);
        } catch (...) {
            // The handler only keeps the message; the steps after it treat a failure like any
            // other result, so a stale failure is dropped as well.
            failure = errorText(std::current_exception());
        }
        if (!opened)
            logError(QStringLiteral("解密字段值失败: ") + failure);
        // Example: the first run takes number 1, new inputs start run 2, and run 1 lands last. It
        // finds 2 in generation_ and leaves the row alone. The null check comes first because
        // generation_ is read through self.
        if (!self || run != self->generation_)
            co_return;
        // A value that does not open is marked, never left as an endless progress indicator
        // nor as the value of earlier inputs.
        self->display_ = opened;
        self->unopened_ = !opened.has_value();
        self->rebuild();
    }(QPointer<FieldValueView>(this));
}

// Works on the value already in memory, so revealing never opens it again. The flag lives in the
// row and not in its content, so it outlasts every rebuild.
void FieldValueView::toggleHidden()
{
    hidden_ = !hidden_;
    rebuild();
}

QString FieldValueView::shownText() const { return shownText_; }

void FieldValueView::paintEvent(QPaintEvent*)
{
    const AppPalette& palette = paletteOf(this);
    QPainter painter(this);
    paintRoundedSurface(painter, QRectF(rect()), palette.backgroundCard, kCardRadius, palette.border);
}

IconButton* FieldValueView::makeCopyButton(QWidget* parent)
{
    auto* button = new IconButton(icons::contentCopy, QString(), &AppPalette::textSecondary, parent);
    button->setSizes(kButtonBox, kIconSize);
    button->setObjectName(QStringLiteral("copyButton"));
    // The opened value, never the mask nor the grouped or formatted form.
    connect(button, &QAbstractButton::clicked, this, [this] {
        // Read at the moment of the click, so the button copies the current value; without one the
        // click does nothing.
        if (display_)
            copyFieldValue(this, *display_);
    });
    copyButton_ = button;
    return button;
}

IconButton* FieldValueView::makeRevealButton(QWidget* parent)
{
    // The icon is chosen once, at creation; toggling rebuilds the row, which makes a new button
    // with the other icon.
    auto* button = new IconButton(hidden_ ? icons::visibility : icons::visibilityOff, QString(),
                                  &AppPalette::textSecondary, parent);
    button->setSizes(kButtonBox, kIconSize);
    button->setObjectName(QStringLiteral("revealButton"));
    connect(button, &QAbstractButton::clicked, this, &FieldValueView::toggleHidden);
    revealButton_ = button;
    return button;
}

// Replaces the whole content instead of updating it, so pointers from the button accessors hold
// only until the next rebuild.
void FieldValueView::rebuild()
{
    if (content_) {
        // The click that asked for this rebuild may come from a button inside it.
        content_->hide();
        // Hiding takes the old content out of the layout at once, and deletion waits for the event
        // loop, so a button's click handler can return before the button is destroyed.
        content_->deleteLater();
    }
    // The old widgets live a little longer, but the accessors must not hand them out; a part that
    // has no such button leaves its pointer null.
    copyButton_ = nullptr;
    revealButton_ = nullptr;
    openButton_ = nullptr;
    totpView_ = nullptr;
    shownText_.clear();

    content_ = new QWidget(this);
    auto* column = new QVBoxLayout(content_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    if (isLoading()) {
        column->addWidget(new CircularProgress(24, 2.5, &AppPalette::primary, content_), 0, Qt::AlignCenter);
    } else {
        auto* name = new TextLabel(fieldName_, kNameStyle, content_);
        name->setObjectName(QStringLiteral("fieldName"));
        column->addWidget(name);
        QWidget* value = buildValuePart();
        // The parts are built without a parent; this hands their ownership to the content, so they
        // go with it at the next rebuild.
        value->setParent(content_);
        column->addWidget(value);
    }
    cardLayout_->addWidget(content_);
    // Emitted last, so a listener finds the new buttons and shownText_ in place.
    emit rebuilt();
}

QWidget* FieldValueView::buildValuePart()
{
    // Must come first: rebuild calls this only when the row is not loading, so once unopened_ is
    // ruled out display_ holds a value and the parts below may dereference it.
    if (unopened_)
        return buildUnopenedMark();
    const QString& type = fieldType_;
    if (type == u"TOTP") {
        // shownText_ stays empty for this type, as the code changes by itself and is shown by the
        // view's own labels.
        totpView_ = new TotpView(*display_);
        return totpView_;
    }
    if (type == u"NOTES")
        return buildNotes();
    if (type == u"SSH_PRIVATE_KEY")
        return buildKeyBox(icons::security, QStringLiteral("SSH私钥"));
    if (type == u"RECOVERY_CODE")
        return buildKeyBox(icons::restore, QStringLiteral("恢复代码"));

    struct Look {
        const char16_t* type;
        char32_t icon;
        bool mono;
    };
    // Only the icon and the font come from this table; masking, formatting and buttons are decided
    // in buildPlainRow by type. A type not listed still gets a row, with the info icon and the
    // normal font.
    static constexpr Look kLooks[] = {
        {u"USERNAME", icons::person, false},
        {u"PASSWORD", icons::lock, false},
        {u"URL", icons::link, false},
        {u"EMAIL", icons::email, false},
        {u"PHONE", icons::phone, false},
        {u"CARD_NUMBER", icons::creditCard, true},
        {u"CVV", icons::security, true},
        {u"API_KEY", icons::vpnKey, true},
        {u"SECURITY_QUESTION", icons::helpOutline, false},
        {u"NUMBER", icons::numbers, true},
        {u"STRING", icons::textFields, false},
        {u"TEXT", icons::textFields, false},
        {u"DATETIME", icons::accessTime, false},
        {u"EXPIRATION_DATE", icons::event, false},
        {u"ID_CARD", icons::badge, true},
    };
    for (const Look& look : kLooks) {
        if (type == look.type)
            return buildPlainRow(look.icon, look.mono);
    }
    return buildPlainRow(icons::infoOutline, false);
}

QWidget* FieldValueView::buildPlainRow(char32_t icon, bool mono)
{
    const QString& type = fieldType_;
    const QString& value = *display_;
    // The mask is tested first, so a hidden value never reaches the label. No masked type is also
    // grouped or formatted, so once revealed it falls through to the last branch and shows as
    // stored.
    if (isMaskedType(type) && hidden_)
        shownText_ = fieldMaskText(type);
    else if (type == u"CARD_NUMBER")
        shownText_ = groupCardNumber(value);
    else if (type == u"ID_CARD")
        shownText_ = groupIdNumber(value);
    else if (type == u"DATETIME")
        shownText_ = formatDateTime(value);
    else if (type == u"EXPIRATION_DATE")
        shownText_ = formatDate(value);
    else
        shownText_ = value;

    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(new IconView(icon, kIconSize, &AppPalette::primary, row), 0, Qt::AlignVCenter);

    const bool isUrl = type == u"URL";
    auto* text = new TextLabel(shownText_, mono ? kMonoValueStyle : kValueStyle,
                               isUrl ? ColorRef(&AppPalette::primary) : ColorRef(), row);
    text->setObjectName(QStringLiteral("fieldValue"));
    text->setWordWrap(true);
    if (isUrl) {
        QFont font = text->font();
        font.setUnderline(true);
        text->setFont(font);
    }
    layout->addWidget(text, 1, Qt::AlignVCenter);

    // Room for one button keeps rows of every type the same height.
    row->setMinimumHeight(kButtonBox);
    // An address row offers opening only; the early return leaves it without a copy button.
    if (isUrl) {
        openButton_ = new IconButton(icons::openInNew, QString(), &AppPalette::primary, row);
        openButton_->setSizes(kButtonBox, kIconSize);
        openButton_->setObjectName(QStringLiteral("openButton"));
        connect(openButton_, &QAbstractButton::clicked, this, [this] {
            if (display_)
                openUrlField(this, *display_);
        });
        layout->addWidget(openButton_, 0, Qt::AlignVCenter);
        return row;
    }
    // Date rows have no button at all.
    if (type == u"DATETIME" || type == u"EXPIRATION_DATE")
        return row;
    // Added before the copy button, so copying stays outermost; it works on a hidden value too,
    // without revealing it.
    if (isMaskedType(type))
        layout->addWidget(makeRevealButton(row), 0, Qt::AlignVCenter);
    layout->addWidget(makeCopyButton(row), 0, Qt::AlignVCenter);
    return row;
}

QWidget* FieldValueView::buildNotes()
{
    shownText_ = *display_;
    auto* part = new QWidget;
    auto* column = new QVBoxLayout(part);
    // Notes have no button on the right, so 8 more here brings the card's right margin of 8 up to
    // the 16 on the left.
    column->setContentsMargins(0, 0, 8, 0);
    column->setSpacing(8);
    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    header->addWidget(new IconView(icons::note, kIconSize, &AppPalette::primary, part));
    header->addWidget(new TextLabel(QStringLiteral("备注"), kNameStyle, part), 1);
    column->addLayout(header);

    auto* box = sunkenBox(part);
    auto* boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(12, 10, 12, 10);
    auto* text = new TextLabel(shownText_, kValueStyle, box);
    text->setObjectName(QStringLiteral("fieldValue"));
    text->setWordWrap(true);
    boxLayout->addWidget(text);
    column->addWidget(box);
    return part;
}

// Shared by the private key and recovery code types. Both are masked types, so the reveal button
// is added without a test, and the copy button sits below the box, clear of a long wrapped text.
QWidget* FieldValueView::buildKeyBox(char32_t captionIcon, const QString& caption)
{
    shownText_ = hidden_ ? fieldMaskText(fieldType_) : *display_;
    auto* part = new QWidget;
    auto* column = new QVBoxLayout(part);
    column->setContentsMargins(0, 0, 8, 0);
    column->setSpacing(8);

    auto* box = sunkenBox(part);
    auto* boxColumn = new QVBoxLayout(box);
    boxColumn->setContentsMargins(12, 6, 4, 10);
    boxColumn->setSpacing(4);
    auto* valueRow = new QHBoxLayout;
    valueRow->setSpacing(8);
    auto* text = new TextLabel(shownText_, kKeyStyle, box);
    text->setObjectName(QStringLiteral("fieldValue"));
    text->setWordWrap(true);
    valueRow->addWidget(text, 1, Qt::AlignVCenter);
    valueRow->addWidget(makeRevealButton(box), 0, Qt::AlignTop);
    boxColumn->addLayout(valueRow);
    auto* captionRow = new QHBoxLayout;
    captionRow->setSpacing(6);
    captionRow->addWidget(new IconView(captionIcon, 16, &AppPalette::textSecondary, box));
    captionRow->addWidget(new TextLabel(caption, kCaptionStyle, box), 1);
    boxColumn->addLayout(captionRow);
    column->addWidget(box);

    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    actions->addWidget(makeCopyButton(part));
    column->addLayout(actions);
    return part;
}

// Leaves shownText_ empty and makes no buttons, so the accessors return null and nothing can be
// copied or revealed. The field's name still stands above it, since rebuild adds that.
QWidget* FieldValueView::buildUnopenedMark()
{
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("unopenedMark"));
    row->setMinimumHeight(kButtonBox);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(new IconView(icons::lockOutline, kIconSize, &AppPalette::error, row), 0, Qt::AlignVCenter);
    layout->addWidget(new TextLabel(QStringLiteral("无法解密"), kValueStyle, &AppPalette::error, row), 1,
                      Qt::AlignVCenter);
    return row;
}

}  // namespace tamsora
