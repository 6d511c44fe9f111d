#include "account_ui/AgreementRow.h"

#include "shell/design/AppTypography.h"
#include "shell/design/CurrentTheme.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include <cmath>
#include <memory>

namespace tamsora {

namespace {

const TextStyle& sentenceStyle() { return AppTypography::bodyMedium; }

// The sentence laid out at a width, lines at the style's line height.
struct SentenceLayout {
    std::unique_ptr<QTextLayout> layout;
    QList<double> lineTops;
    double height = 0;
};

SentenceLayout layOut(const QList<AgreementText::Segment>& segments, double width, const AppPalette& palette)
{
    SentenceLayout out;
    QString text;
    QList<QTextLayout::FormatRange> formats;
    for (const auto& s : segments) {
        if (s.link) {
            QTextLayout::FormatRange range;
            range.start = static_cast<int>(text.size());
            range.length = static_cast<int>(s.text.size());
            range.format.setFontUnderline(true);
            range.format.setForeground(palette.textLink);
            formats << range;
        }
        text += s.text;
    }
    out.layout = std::make_unique<QTextLayout>(text, fontFor(sentenceStyle()));
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    out.layout->setTextOption(option);
    out.layout->setFormats(formats);
    const double lineHeight = sentenceStyle().lineHeight;
    out.layout->beginLayout();
    double y = 0;
    for (;;) {
        QTextLine line = out.layout->createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(std::max(1.0, width));
        line.setPosition(QPointF(0, y + (lineHeight - line.height()) / 2.0));
        out.lineTops << y;
        y += lineHeight;
    }
    out.layout->endLayout();
    out.height = y;
    return out;
}

}  // namespace

AgreementCheckBox::AgreementCheckBox(QWidget* parent) : QAbstractButton(parent)
{
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setFixedSize(kTarget, kTarget);
    setAccessibleName(QStringLiteral("同意用户协议和隐私政策"));
    connect(&currentTheme(), &CurrentTheme::changed, this, qOverload<>(&QWidget::update));
}

void AgreementCheckBox::paintEvent(QPaintEvent*)
{
    const AppPalette& pal = paletteOf(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box((width() - kBox) / 2.0, (height() - kBox) / 2.0, kBox, kBox);
    constexpr double radius = 8;
    if (hasFocus() || underMouse()) {
        p.setPen(Qt::NoPen);
        p.setBrush(pal.primarySubtle);
        p.drawEllipse(QRectF(rect()));
    }
    if (isChecked()) {
        p.setPen(Qt::NoPen);
        p.setBrush(isEnabled() ? pal.primary : pal.primaryDisabled);
        p.drawRoundedRect(box, radius, radius);
        QPen tick(pal.textOnAccent, 2);
        tick.setCapStyle(Qt::RoundCap);
        tick.setJoinStyle(Qt::RoundJoin);
        p.setPen(tick);
        QPainterPath path;
        path.moveTo(box.left() + 4.5, box.center().y() + 0.5);
        path.lineTo(box.left() + 7.5, box.bottom() - 5);
        path.lineTo(box.right() - 4, box.top() + 5.5);
        p.setBrush(Qt::NoBrush);
        p.drawPath(path);
    } else {
        p.setPen(QPen(isEnabled() ? pal.textSecondary : pal.textTertiary, 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(box.adjusted(1, 1, -1, -1), radius - 1, radius - 1);
    }
}

AgreementText::AgreementText(QWidget* parent)
    : AgreementText({{QStringLiteral("我已阅读并同意 "), std::nullopt},
                     {agreementTitle(AgreementDocument::userAgreement), AgreementDocument::userAgreement},
                     {QStringLiteral(" 和 "), std::nullopt},
                     {agreementTitle(AgreementDocument::privacyPolicy), AgreementDocument::privacyPolicy}},
                    parent)
{}

AgreementText::AgreementText(QList<Segment> segments, QWidget* parent) : QWidget(parent), segments_(std::move(segments))
{
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setMouseTracking(true);
    setCursor(Qt::PointingHandCursor);
    connect(&currentTheme(), &CurrentTheme::changed, this, qOverload<>(&QWidget::update));
}

QString AgreementText::text() const
{
    QString out;
    for (const auto& s : segments_)
        out += s.text;
    return out;
}

int AgreementText::heightForWidth(int width) const
{
    return static_cast<int>(std::ceil(layOut(segments_, width, paletteOf(this)).height));
}

QSize AgreementText::sizeHint() const
{
    const QFontMetricsF fm(fontFor(sentenceStyle()));
    const int w = static_cast<int>(std::ceil(fm.horizontalAdvance(text()))) + 2;
    return {w, static_cast<int>(std::ceil(sentenceStyle().lineHeight))};
}

QSize AgreementText::minimumSizeHint() const { return {40, static_cast<int>(std::ceil(sentenceStyle().lineHeight))}; }

std::optional<AgreementDocument> AgreementText::linkAt(const QPointF& point) const
{
    const SentenceLayout l = layOut(segments_, width(), paletteOf(this));
    const double lineHeight = sentenceStyle().lineHeight;
    for (int i = 0; i < l.layout->lineCount(); ++i) {
        const double top = l.lineTops[i];
        if (point.y() < top || point.y() >= top + lineHeight)
            continue;
        const QTextLine line = l.layout->lineAt(i);
        if (point.x() < 0 || point.x() > line.naturalTextWidth())
            return std::nullopt;
        const int cursor = line.xToCursor(point.x(), QTextLine::CursorOnCharacter);
        int start = 0;
        for (const auto& s : segments_) {
            const int end = start + static_cast<int>(s.text.size());
            if (cursor >= start && cursor < end)
                return s.link;
            start = end;
        }
        return std::nullopt;
    }
    return std::nullopt;
}

QRectF AgreementText::linkRect(AgreementDocument document) const
{
    const SentenceLayout l = layOut(segments_, width(), paletteOf(this));
    int start = 0;
    for (const auto& s : segments_) {
        const int end = start + static_cast<int>(s.text.size());
        if (s.link == document) {
            for (int i = 0; i < l.layout->lineCount(); ++i) {
                const QTextLine line = l.layout->lineAt(i);
                if (start < line.textStart() || start >= line.textStart() + line.textLength())
                    continue;
                const int stop = std::min(end, line.textStart() + line.textLength());
                const double x1 = line.cursorToX(start);
                const double x2 = line.cursorToX(stop);
                return QRectF(x1, l.lineTops[i], x2 - x1, sentenceStyle().lineHeight);
            }
        }
        start = end;
    }
    return {};
}

void AgreementText::paintEvent(QPaintEvent*)
{
    const AppPalette& pal = paletteOf(this);
    const SentenceLayout l = layOut(segments_, width(), pal);
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setPen(pal.textSecondary);
    l.layout->draw(&p, QPointF(0, 0));
}

void AgreementText::mousePressEvent(QMouseEvent* event)
{
    pressed_ = event->button() == Qt::LeftButton;
    event->accept();
}

void AgreementText::mouseReleaseEvent(QMouseEvent* event)
{
    if (!pressed_ || event->button() != Qt::LeftButton)
        return;
    pressed_ = false;
    if (!rect().contains(event->position().toPoint()))
        return;
    if (const auto link = linkAt(event->position()))
        emit linkTapped(*link);
    else
        emit sentenceTapped();
}

void AgreementText::mouseMoveEvent(QMouseEvent* event)
{
    setCursor(linkAt(event->position()) ? Qt::PointingHandCursor : Qt::ArrowCursor);
    QWidget::mouseMoveEvent(event);
}

AgreementRow::AgreementRow(QWidget* parent) : QWidget(parent), box_(new AgreementCheckBox), text_(new AgreementText)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    row->addWidget(box_, 0, Qt::AlignTop);
    row->addWidget(text_, 1, Qt::AlignVCenter);
    // The box's target is taller than one line of text: the first line sits at its middle.
    text_->setContentsMargins(0, 0, 0, 0);
    connect(box_, &QAbstractButton::clicked, this, [this](bool checked) { emit agreedChanged(checked); });
    connect(text_, &AgreementText::sentenceTapped, this, [this] {
        box_->setChecked(!box_->isChecked());
        emit agreedChanged(box_->isChecked());
    });
    connect(text_, &AgreementText::linkTapped, this,
            [this](AgreementDocument document) { showAgreement(this, document); });
}

bool AgreementRow::isAgreed() const { return box_->isChecked(); }

void AgreementRow::setAgreed(bool agreed) { box_->setChecked(agreed); }

}  // namespace tamsora
