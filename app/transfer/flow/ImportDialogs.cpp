#include "transfer/flow/ImportDialogs.h"

#include "shell/design/AppTypography.h"
#include "shell/design/CurrentTheme.h"
#include "shell/design/DialogAwait.h"
#include "shell/design/TextLabel.h"
#include "shell/design/UiKit.h"
#include "transfer/flow/ImportSources.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace tamsora {

namespace {

TextLabel* dialogTitle(const QString& text)
{
    auto* title = new TextLabel(text, AppTypography::titleMedium);
    title->setObjectName(QStringLiteral("dialogTitle"));
    title->setWordWrap(true);
    return title;
}

QPushButton* compactTextButton(const QString& text)
{
    auto* button = new QPushButton(text);
    applyButtonStyle(button, [](const AppPalette& p) { return compactTextButtonStyle(p); });
    return button;
}

}  // namespace

ImportPlatformDialog::ImportPlatformDialog(QWidget* context) : OverlayDialog(context, kMaxWidth, true)
{
    setObjectName(QStringLiteral("importPlatformDialog"));
    setWindowTitle(QStringLiteral("选择导入平台"));
    setCardPadding(QMargins(24, 24, 24, 16));
    QVBoxLayout* column = contentLayout();
    column->setSpacing(4);
    column->addWidget(dialogTitle(QStringLiteral("选择导入平台")));
    column->addSpacing(12);
    for (const ImportSourceEntry& source : importSources()) {
        QPushButton* option = compactTextButton(source.label);
        option->setObjectName(QStringLiteral("importSource_") + source.key);
        const QString key = source.key;
        connect(option, &QPushButton::clicked, this, [this, key] { choose(key); });
        column->addWidget(option, 0, Qt::AlignLeft);
        options_.append(option);
    }
}

void ImportPlatformDialog::choose(const QString& key)
{
    if (chosen_)
        return;
    chosen_ = key;
    accept();
}

QCoro::Task<std::optional<QString>> askImportSource(QWidget* context)
{
    QPointer<ImportPlatformDialog> dialog = new ImportPlatformDialog(context);
    const int result = co_await openAndAwait(dialog.data());
    std::optional<QString> key;
    if (dialog) {
        if (result == QDialog::Accepted)
            key = dialog->chosenKey();
        dialog->deleteLater();
    }
    co_return key;
}

ImportProgressBar::ImportProgressBar(QWidget* parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(6);
}

void ImportProgressBar::setValue(double value)
{
    value = std::clamp(value, 0.0, 1.0);
    if (value == value_)
        return;
    value_ = value;
    update();
}

void ImportProgressBar::paintEvent(QPaintEvent*)
{
    const AppPalette& palette = paletteOf(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QRectF track = rect();
    const double radius = track.height() / 2;
    painter.setBrush(palette.primarySubtle);
    painter.drawRoundedRect(track, radius, radius);
    if (value_ <= 0)
        return;
    QRectF done = track;
    done.setWidth(std::max(track.height(), track.width() * value_));
    painter.setBrush(palette.primary);
    painter.drawRoundedRect(done, radius, radius);
}

QString importProgressText(double progress, int total)
{
    const long percent = std::lround(std::clamp(progress, 0.0, 1.0) * 100);
    return QStringLiteral("进度：%1% (%2 项)").arg(percent).arg(total);
}

QString importResultText(const ImportCounts& counts)
{
    return QStringLiteral("成功：%1 条\n更新：%2 条\n跳过：%3 条\n失败：%4 条")
        .arg(counts.created)
        .arg(counts.updated)
        .arg(counts.skipped)
        .arg(counts.failed);
}

ImportProgressDialog::ImportProgressDialog(QWidget* context, int total)
    : OverlayDialog(context, kMaxWidth, false), total_(total)
{
    setObjectName(QStringLiteral("importProgressDialog"));
    setWindowTitle(QStringLiteral("正在导入..."));
    setCardPadding(QMargins(24, 24, 24, 24));
    QVBoxLayout* column = contentLayout();
    column->setSpacing(16);
    column->addWidget(dialogTitle(QStringLiteral("正在导入...")));
    bar_ = new ImportProgressBar;
    bar_->setObjectName(QStringLiteral("importProgressBar"));
    column->addWidget(bar_);
    line_ =
        new TextLabel(importProgressText(0, total_), AppTypography::bodyMedium, ColorRef(&AppPalette::textSecondary));
    line_->setObjectName(QStringLiteral("importProgressText"));
    column->addWidget(line_);
}

void ImportProgressDialog::setProgress(double progress)
{
    progress_ = std::clamp(progress, 0.0, 1.0);
    bar_->setValue(progress_);
    const QString text = importProgressText(progress_, total_);
    if (text != line_->text())
        line_->setText(text);
}

QString ImportProgressDialog::progressText() const { return line_->text(); }

void ImportProgressDialog::finish()
{
    finishing_ = true;
    done(QDialog::Accepted);
}

ImportResultDialog::ImportResultDialog(QWidget* context, const ImportCounts& counts)
    : OverlayDialog(context, kMaxWidth, true)
{
    setObjectName(QStringLiteral("importResultDialog"));
    setWindowTitle(QStringLiteral("导入完成"));
    setCardPadding(QMargins(24, 24, 24, 16));
    QVBoxLayout* column = contentLayout();
    column->setSpacing(16);
    column->addWidget(dialogTitle(QStringLiteral("导入完成")));
    counts_ = new TextLabel(importResultText(counts), AppTypography::bodyMedium, ColorRef(&AppPalette::textSecondary));
    counts_->setObjectName(QStringLiteral("importResultCounts"));
    counts_->setWordWrap(true);
    column->addWidget(counts_);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    ok_ = compactTextButton(QStringLiteral("确定"));
    ok_->setObjectName(QStringLiteral("importResultOk"));
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    row->addWidget(ok_);
    column->addLayout(row);
}

}  // namespace tamsora
