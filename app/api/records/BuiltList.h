#pragma once
// The immutable list of the record family and its builder.
//
// A BuiltList never changes after it is made, so any number of records, builders and
// threads may share it; its hash is computed once and kept. A BuiltListBuilder made from a
// list shares that list's elements until its first change, and building an unchanged
// builder gives back the very same list.

#include "api/records/RecordHash.h"

#include <atomic>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

namespace tamsora {

template <class T>
class BuiltListBuilder;

template <class T>
class BuiltList {
public:
    using value_type = T;
    using const_iterator = typename std::vector<T>::const_iterator;

    BuiltList() : impl_(emptyImpl()) {}
    BuiltList(std::initializer_list<T> items) : BuiltList(std::vector<T>(items)) {}
    explicit BuiltList(std::vector<T> items) : impl_(std::make_shared<const Impl>(std::move(items))) {}

    qsizetype size() const noexcept { return qsizetype(impl_->items.size()); }
    bool isEmpty() const noexcept { return impl_->items.empty(); }
    const T& operator[](qsizetype i) const { return impl_->items[size_t(i)]; }
    const T& at(qsizetype i) const { return impl_->items.at(size_t(i)); }
    const_iterator begin() const noexcept { return impl_->items.begin(); }
    const_iterator end() const noexcept { return impl_->items.end(); }
    const std::vector<T>& toVector() const noexcept { return impl_->items; }

    BuiltListBuilder<T> toBuilder() const { return BuiltListBuilder<T>(*this); }
    template <class F>
    BuiltList rebuild(F&& updates) const
    {
        auto b = toBuilder();
        std::forward<F>(updates)(b);
        return b.build();
    }

    // hashFinish over the elements' hashes combined in order; computed once.
    int hashCode() const
    {
        int h = impl_->hash.load(std::memory_order_relaxed);
        if (h < 0) {
            quint32 acc = 0;
            for (const T& item : impl_->items)
                acc = hashCombine(acc, hashOf(item));
            h = int(hashFinish(acc));
            impl_->hash.store(h, std::memory_order_relaxed);
        }
        return h;
    }

    // Same length and pairwise equal elements; different cached hashes answer at once.
    friend bool operator==(const BuiltList& a, const BuiltList& b)
    {
        if (a.impl_ == b.impl_)
            return true;
        if (a.impl_->items.size() != b.impl_->items.size())
            return false;
        const int ha = a.impl_->hash.load(std::memory_order_relaxed);
        const int hb = b.impl_->hash.load(std::memory_order_relaxed);
        if (ha >= 0 && hb >= 0 && ha != hb)
            return false;
        return a.impl_->items == b.impl_->items;
    }

    // True when both share one element store (no copy was made).
    bool isSameList(const BuiltList& other) const noexcept { return impl_ == other.impl_; }

private:
    friend class BuiltListBuilder<T>;
    struct Impl {
        explicit Impl(std::vector<T> v) : items(std::move(v)) {}
        std::vector<T> items;
        mutable std::atomic<int> hash{-1};
    };
    explicit BuiltList(std::shared_ptr<const Impl> impl) : impl_(std::move(impl)) {}
    static const std::shared_ptr<const Impl>& emptyImpl()
    {
        static const std::shared_ptr<const Impl> empty = std::make_shared<const Impl>(std::vector<T>{});
        return empty;
    }

    std::shared_ptr<const Impl> impl_;
};

template <class T>
class BuiltListBuilder {
public:
    using const_iterator = typename std::vector<T>::const_iterator;

    BuiltListBuilder() : shared_(BuiltList<T>::emptyImpl()) {}
    explicit BuiltListBuilder(const BuiltList<T>& list) : shared_(list.impl_) {}

    qsizetype size() const noexcept { return qsizetype(items().size()); }
    bool isEmpty() const noexcept { return items().empty(); }
    const T& operator[](qsizetype i) const { return items()[size_t(i)]; }
    const_iterator begin() const noexcept { return items().begin(); }
    const_iterator end() const noexcept { return items().end(); }

    BuiltListBuilder& add(T item)
    {
        own().push_back(std::move(item));
        return *this;
    }
    template <class Range>
    BuiltListBuilder& addAll(const Range& range)
    {
        auto& v = own();
        for (const auto& item : range)
            v.push_back(item);
        return *this;
    }
    BuiltListBuilder& insert(qsizetype i, T item)
    {
        auto& v = own();
        v.insert(v.begin() + i, std::move(item));
        return *this;
    }
    BuiltListBuilder& set(qsizetype i, T item)
    {
        own()[size_t(i)] = std::move(item);
        return *this;
    }
    BuiltListBuilder& removeAt(qsizetype i)
    {
        auto& v = own();
        v.erase(v.begin() + i);
        return *this;
    }
    BuiltListBuilder& clear()
    {
        own().clear();
        return *this;
    }
    // Replaces the whole content.
    BuiltListBuilder& replace(std::vector<T> items)
    {
        owned_ = std::move(items);
        isOwned_ = true;
        shared_.reset();
        return *this;
    }
    BuiltListBuilder& replace(const BuiltList<T>& list)
    {
        owned_.clear();
        isOwned_ = false;
        shared_ = list.impl_;
        return *this;
    }
    template <class Range>
    requires(!std::is_same_v<std::decay_t<Range>, BuiltList<T>> && !std::is_same_v<std::decay_t<Range>, std::vector<T>>)
        BuiltListBuilder& replace(const Range& range)
    {
        std::vector<T> v;
        for (const auto& item : range)
            v.push_back(item);
        return replace(std::move(v));
    }

    // The immutable list: the source list itself while nothing changed, else a new list
    // that is kept until the next change.
    BuiltList<T> build()
    {
        if (isOwned_) {
            shared_ = std::make_shared<const typename BuiltList<T>::Impl>(std::move(owned_));
            owned_.clear();
            isOwned_ = false;
        }
        return BuiltList<T>(shared_);
    }

private:
    const std::vector<T>& items() const { return isOwned_ ? owned_ : shared_->items; }
    // Copies the shared elements before the first change, so a list already handed out
    // never changes.
    std::vector<T>& own()
    {
        if (!isOwned_) {
            owned_ = shared_->items;
            shared_.reset();
            isOwned_ = true;
        }
        return owned_;
    }

    std::shared_ptr<const typename BuiltList<T>::Impl> shared_;
    std::vector<T> owned_;
    bool isOwned_ = false;
};

}  // namespace tamsora
