/*
 * Paints an item's round picture, or its monogram while there is no picture. resolve() picks one
 * address (logo before icon), derives the cache key from it and either takes the picture from the
 * shared cache or starts a fetch. The fetch answers through the cache's loaded signal, which
 * carries the key; the picture is taken over if that key is still the current one. A theme change
 * runs resolve() again, since the logo address depends on whether the palette is dark.
 */
#include "vault_ui/workspace/ItemAvatar.h"

#include "core/service/RemoteImages.h"
#include "shell/design/AppTypography.h"
#include "shell/design/CurrentTheme.h"

#include <QPainter>
#include <QPainterPath>

namespace tamsora {

QString monogramText(const QString& name) { return name.left(2); }

int monogramColorIndex(const QString& name, int colorCount)
{
    if (colorCount <= 0)
        return 0;
    // The name "AB" sums to 65 + 66 = 131, and 131 % 8 = 3. The order of the letters has no
    // influence, so "BA" gets the same colour.
    qint64 sum = 0;
    for (QChar unit : name)
        sum += unit.unicode();
    return static_cast<int>(((sum % colorCount) + colorCount) % colorCount);
}

QColor monogramBackground(const QString& name, const AppPalette& palette)
{
    // The index runs from 0 to 7, so the palette's chart must hold at least eight colours.
    return withOpacity(palette.chart[static_cast<size_t>(monogramColorIndex(name, 8))], 0.16);
}

QColor monogramForeground(const QString& name, const AppPalette& palette)
{
    if (palette.isDark())
        return QColor(Qt::white);
    const QColor c = palette.chart[static_cast<size_t>(monogramColorIndex(name, 8))];
    // Darkens a channel to 72 percent for contrast on the pale background: 200 becomes 144.
    const auto toward = [](int channel) { return static_cast<int>(std::lround(channel * 0.72)); };
    return QColor(toward(c.red()), toward(c.green()), toward(c.blue()), c.alpha());
}

bool isLoadableIconText(const QString& icon) { return isLoadableImageAddress(icon); }

ItemAvatar::ItemAvatar(const QString& icon, const QString& name, double size, std::optional<QList<FieldRecord>> fields,
                       QWidget* parent)
    : QWidget(parent), icon_(icon), name_(name), size_(size), fields_(std::move(fields))
{
    const int side = static_cast<int>(std::ceil(size_));
    setFixedSize(side, side);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(&RemoteImages::instance(), &RemoteImages::loaded, this, [this](const QString& key) {
        // The signal tells of pictures for the whole process. The key check drops those of other
        // avatars and a late answer for a subject that has since been replaced.
        if (key != cacheKey_)
            return;
        if (auto image = RemoteImages::instance().cached(key)) {
            image_ = *image;
            update();
        }
    });
    onThemeChange(this, [this] {
        resolve();
        update();
    });
}

void ItemAvatar::setSubject(const QString& icon, const QString& name, std::optional<QList<FieldRecord>> fields)
{
    icon_ = icon;
    name_ = name;
    fields_ = std::move(fields);
    resolve();
    update();
}

QMetaObject::Connection ItemAvatar::onImageLoaded(QObject* receiver, std::function<void()> onLoaded)
{
    // With the receiver as context the connection ends when the receiver is destroyed; the
    // returned handle lets a caller cut it earlier.
    return connect(&RemoteImages::instance(), &RemoteImages::loaded, receiver,
                   [onLoaded = std::move(onLoaded)](const QString&) { onLoaded(); });
}

void ItemAvatar::resolve()
{
    logoUrl_ = brandLogoUrl(fields_, size_, paletteOf(this).isDark(), BrandLogoConfig::fromAppConfig());
    isLogo_ = logoUrl_.has_value();
    QString url;
    if (logoUrl_) {
        url = *logoUrl_;
        cacheKey_ = brandLogoCacheKey(url);
    } else if (isLoadableIconText(icon_)) {
        url = icon_;
        cacheKey_ = icon_;
    } else {
        cacheKey_.clear();
    }
    // Dropped before the lookup, so that the former subject's picture does not stay up while the
    // new one loads.
    image_ = QPixmap();
    if (cacheKey_.isEmpty())
        return;
    if (auto image = RemoteImages::instance().cached(cacheKey_))
        image_ = *image;
    else
        fetch(url, cacheKey_);
}

void ItemAvatar::fetch(const QString& url, const QString& cacheKey) { RemoteImages::instance().fetch(url, cacheKey); }

ItemAvatar::Shown ItemAvatar::shown() const
{
    if (image_.isNull())
        return Shown::monogram;
    return isLogo_ ? Shown::logo : Shown::icon;
}

QSize ItemAvatar::sizeHint() const
{
    const int side = static_cast<int>(std::ceil(size_));
    return {side, side};
}

void ItemAvatar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintOn(painter);
}

void ItemAvatar::paintOn(QPainter& painter) const
{
    const AppPalette& palette = paletteOf(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF circle(0, 0, size_, size_);
    QPainterPath clip;
    clip.addEllipse(circle);
    if (!image_.isNull()) {
        // Shows through where the picture is transparent.
        painter.fillPath(clip, palette.backgroundSunken);
        // Intersecting keeps a clip the caller has set. Clip, font and pen stay changed
        // afterwards, so a caller painting several avatars with one painter saves and restores it
        // around each call.
        painter.setClipPath(clip, Qt::IntersectClip);
        // Cover: scale to fill the circle, cut what overflows.
        const QSizeF scaled = QSizeF(image_.size()).scaled(circle.size(), Qt::KeepAspectRatioByExpanding);
        // For a size of 40, a 200x100 picture scales to 80x40 and starts at x = 20 - 40 = -20.
        const QRectF target(circle.center().x() - scaled.width() / 2, circle.center().y() - scaled.height() / 2,
                            scaled.width(), scaled.height());
        painter.drawPixmap(target, image_, QRectF(image_.rect()));
        return;
    }
    painter.fillPath(clip, monogramBackground(name_, palette));
    const QString text = monogramText(name_);
    if (text.isEmpty())
        return;
    TextStyle style = AppTypography::labelLarge.withWeight(600);
    style.size = size_ * 0.3;
    style.lineHeight = size_ * 0.3 * 1.4;
    painter.setFont(fontFor(style));
    painter.setPen(monogramForeground(name_, palette));
    painter.drawText(circle, Qt::AlignCenter, text);
}

}  // namespace tamsora
