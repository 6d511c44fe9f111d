/*
 * Holds the fixed table of import sources and finds an entry by its key with a linear search.
 */
#include "transfer/flow/ImportSources.h"

namespace tamsora {

const QList<ImportSourceEntry>& importSources()
{
    static const QList<ImportSourceEntry> sources{
        {QStringLiteral("Bitwarden"), QStringLiteral("bitwarden"), QStringLiteral("json"), ImportSource::bitwarden},
        {QStringLiteral("LastPass"), QStringLiteral("lastpass"), QStringLiteral("csv"), ImportSource::lastPass},
        {QStringLiteral("1Password"), QStringLiteral("1password"), QStringLiteral("1pux"), ImportSource::onePassword},
        {QStringLiteral("KeePass"), QStringLiteral("keepass"), QStringLiteral("csv"), ImportSource::keePass},
    };
    return sources;
}

// The comparison is case-sensitive: "bitwarden" is found, the label "Bitwarden" is not. The entry
// is returned as a copy.
std::optional<ImportSourceEntry> importSourceForKey(const QString& key)
{
    for (const ImportSourceEntry& entry : importSources())
        if (entry.key == key)
            return entry;
    return std::nullopt;
}

}  // namespace tamsora
