#pragma once
// The round picture of an item: the brand logo of the site its first usable URL field names,
// else its own icon image, else a two-letter monogram on a colour derived from its name.
// The logo's address comes from core/service/BrandLogos.h and every picture from the
// process-wide image cache; anything not fetched leaves the monogram in place.

#include "core/items/ItemRecord.h"
#include "core/service/BrandLogos.h"
#include "core/service/RemoteImages.h"
#include "shell/design/AppPalette.h"

#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QPainter;

namespace tamsora {

// The monogram: the first two UTF-16 units of the name, and the chart colour index (sum of
// all units modulo the number of chart colours).
QString monogramText(const QString& name);
int monogramColorIndex(const QString& name, int colorCount = 8);
QColor monogramBackground(const QString& name, const AppPalette& palette);
QColor monogramForeground(const QString& name, const AppPalette& palette);

// An icon text is fetched only when it is an https address.
bool isLoadableIconText(const QString& icon);

class ItemAvatar : public QWidget {
    Q_OBJECT
public:
    // The largest image body taken from the network; a larger one is dropped.
    static constexpr qint64 kMaxImageBytes = RemoteImages::kMaxImageBytes;

    ItemAvatar(const QString& icon, const QString& name, double size, std::optional<QList<FieldRecord>> fields,
               QWidget* parent = nullptr);

    // Shows another item; its image comes from the cache at once, or is fetched.
    void setSubject(const QString& icon, const QString& name, std::optional<QList<FieldRecord>> fields);

    // Calls `onLoaded` on `receiver` whenever an avatar image arrived, so that a view that
    // paints avatars of many items can paint again.
    static QMetaObject::Connection onImageLoaded(QObject* receiver, std::function<void()> onLoaded);

    // What the avatar shows now.
    enum class Shown { monogram, logo, icon };
    Shown shown() const;
    std::optional<QString> logoUrl() const { return logoUrl_; }
    QString monogram() const { return monogramText(name_); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    // What paintEvent paints, onto a painter whose origin is the widget's top left: for a
    // view that paints the widget for many rows of its own.
    void paintOn(QPainter& p) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void resolve();
    void fetch(const QString& url, const QString& cacheKey);

    QString icon_;
    QString name_;
    double size_;
    std::optional<QList<FieldRecord>> fields_;
    std::optional<QString> logoUrl_;
    QString cacheKey_;
    bool isLogo_ = false;
    QPixmap image_;
};

}  // namespace tamsora
