#pragma once
// The brand logos of items: the address of the logo of the site an item's first usable URL
// field names, at the outside image service whose https origin and client ids are
// configuration values ("brandLogoOrigin", "brandLogoClientIds"). Without a usable origin no
// logo is ever fetched; the pictures themselves come through RemoteImages, cached under
// brandLogoCacheKey so that every size and client id of one site shares one picture.

#include "core/items/ItemRecord.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace tamsora {

// The configured logo service: an https origin and the client ids to pick from.
struct BrandLogoConfig {
    QString origin;
    QStringList clientIds;

    // From appConfig(); an origin that is not https, or ids that are not 19 letters,
    // digits, "_" or "-", are left out.
    static BrandLogoConfig fromAppConfig();
    bool usable() const { return !origin.isEmpty() && !clientIds.isEmpty(); }
};

// The domain of the first URL field with a value whose host (less a leading "www.") holds
// a dot, or none.
std::optional<QString> brandLogoDomain(const std::optional<QList<FieldRecord>>& fields);

// The logo address for the avatar's inputs, or none (no usable field, no usable config).
// `pickClientId` chooses among the ids (a plain random choice unless a test gives one).
std::optional<QString> brandLogoUrl(const std::optional<QList<FieldRecord>>& fields, double size, bool dark,
                                    const BrandLogoConfig& config, int (*pickClientId)(int count) = nullptr);

// The image cache key of a logo address: the address up to its first "fallback".
QString brandLogoCacheKey(const QString& url);

}  // namespace tamsora
