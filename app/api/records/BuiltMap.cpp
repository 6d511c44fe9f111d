#include "api/records/BuiltMap.h"

#include "api/records/RecordJson.h"

#include <algorithm>

namespace tamsora {

namespace {

std::vector<BuiltMap::Entry> withUniqueKeys(std::vector<BuiltMap::Entry> entries)
{
    std::vector<BuiltMap::Entry> out;
    out.reserve(entries.size());
    for (auto& e : entries) {
        auto it = std::find_if(out.begin(), out.end(), [&](const BuiltMap::Entry& o) { return o.first == e.first; });
        if (it == out.end())
            out.push_back(std::move(e));
        else
            it->second = std::move(e.second);
    }
    return out;
}

const nlohmann::ordered_json* findIn(const std::vector<BuiltMap::Entry>& entries, const QString& key)
{
    for (const auto& e : entries)
        if (e.first == key)
            return &e.second;
    return nullptr;
}

}  // namespace

const std::shared_ptr<const BuiltMap::Impl>& BuiltMap::emptyImpl()
{
    static const std::shared_ptr<const Impl> empty = std::make_shared<const Impl>(std::vector<Entry>{});
    return empty;
}

BuiltMap::BuiltMap() : impl_(emptyImpl()) {}

BuiltMap::BuiltMap(std::vector<Entry> entries) : impl_(std::make_shared<const Impl>(withUniqueKeys(std::move(entries))))
{}

const nlohmann::ordered_json* BuiltMap::find(const QString& key) const { return findIn(impl_->entries, key); }

BuiltMapBuilder BuiltMap::toBuilder() const { return BuiltMapBuilder(*this); }

int BuiltMap::hashCode() const
{
    int h = impl_->hash.load(std::memory_order_relaxed);
    if (h >= 0)
        return h;
    std::vector<quint32> entryHashes;
    entryHashes.reserve(impl_->entries.size());
    for (const auto& [key, value] : impl_->entries)
        entryHashes.push_back(hashFinish(hashCombine(hashCombine(0, hashOf(key)), jsonHash(value))));
    std::sort(entryHashes.begin(), entryHashes.end());
    quint32 acc = 0;
    for (quint32 e : entryHashes)
        acc = hashCombine(acc, e);
    h = int(hashFinish(acc));
    impl_->hash.store(h, std::memory_order_relaxed);
    return h;
}

bool operator==(const BuiltMap& a, const BuiltMap& b)
{
    if (a.impl_ == b.impl_)
        return true;
    if (a.impl_->entries.size() != b.impl_->entries.size())
        return false;
    for (const auto& [key, value] : a.impl_->entries) {
        const nlohmann::ordered_json* other = b.find(key);
        if (!other || !(*other == value))
            return false;
    }
    return true;
}

BuiltMapBuilder::BuiltMapBuilder() : shared_(BuiltMap::emptyImpl()) {}
BuiltMapBuilder::BuiltMapBuilder(const BuiltMap& map) : shared_(map.impl_) {}

const nlohmann::ordered_json* BuiltMapBuilder::find(const QString& key) const { return findIn(entries(), key); }

std::vector<BuiltMap::Entry>& BuiltMapBuilder::own()
{
    if (!isOwned_) {
        owned_ = shared_->entries;
        shared_.reset();
        isOwned_ = true;
    }
    return owned_;
}

BuiltMapBuilder& BuiltMapBuilder::set(const QString& key, nlohmann::ordered_json value)
{
    auto& v = own();
    for (auto& e : v) {
        if (e.first == key) {
            e.second = std::move(value);
            return *this;
        }
    }
    v.emplace_back(key, std::move(value));
    return *this;
}

BuiltMapBuilder& BuiltMapBuilder::remove(const QString& key)
{
    auto& v = own();
    v.erase(std::remove_if(v.begin(), v.end(), [&](const BuiltMap::Entry& e) { return e.first == key; }), v.end());
    return *this;
}

BuiltMapBuilder& BuiltMapBuilder::clear()
{
    own().clear();
    return *this;
}

BuiltMapBuilder& BuiltMapBuilder::replace(const BuiltMap& map)
{
    owned_.clear();
    isOwned_ = false;
    shared_ = map.impl_;
    return *this;
}

BuiltMap BuiltMapBuilder::build()
{
    if (isOwned_) {
        shared_ = std::make_shared<const BuiltMap::Impl>(std::move(owned_));
        owned_.clear();
        isOwned_ = false;
    }
    return BuiltMap(shared_);
}

}  // namespace tamsora
