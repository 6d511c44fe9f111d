#include "api/records/AnyOf.h"

#include "api/records/RecordHash.h"

namespace tamsora {

using namespace Qt::StringLiterals;

namespace {

const std::shared_ptr<const std::vector<FullType>>& sharedTextOrInteger()
{
    static const auto types =
        std::make_shared<const std::vector<FullType>>(std::vector<FullType>{FullType{u"String"_s}, FullType{u"int"_s}});
    return types;
}

quint32 hashOfValue(const AnyOf::Value& v)
{
    return std::holds_alternative<QString>(v) ? hashOf(std::get<QString>(v)) : hashOf(std::get<qint64>(v));
}

}  // namespace

AnyOf::AnyOf() : types_(std::make_shared<const std::vector<FullType>>()) {}

AnyOf::AnyOf(std::vector<FullType> types, std::vector<Held> values)
    : types_(std::make_shared<const std::vector<FullType>>(std::move(types))), values_(std::move(values))
{}

const std::vector<FullType>& AnyOf::textOrIntegerTypes() { return *sharedTextOrInteger(); }

AnyOf AnyOf::ofText(QString text)
{
    AnyOf a;
    a.types_ = sharedTextOrInteger();
    a.values_.emplace_back(0, std::move(text));
    return a;
}

AnyOf AnyOf::ofInteger(qint64 value)
{
    AnyOf a;
    a.types_ = sharedTextOrInteger();
    a.values_.emplace_back(1, value);
    return a;
}

const AnyOf::Value* AnyOf::valueAt(int position) const
{
    for (const auto& [pos, v] : values_)
        if (pos == position)
            return &v;
    return nullptr;
}

std::optional<QString> AnyOf::text() const
{
    for (const auto& [pos, v] : values_)
        if (std::holds_alternative<QString>(v))
            return std::get<QString>(v);
    return std::nullopt;
}

std::optional<qint64> AnyOf::integer() const
{
    for (const auto& [pos, v] : values_)
        if (std::holds_alternative<qint64>(v))
            return std::get<qint64>(v);
    return std::nullopt;
}

int AnyOf::hashCode() const
{
    quint32 valuesHash = 0;
    for (const auto& [pos, v] : values_)
        valuesHash = hashCombine(hashCombine(valuesHash, quint32(pos)), hashOfValue(v));
    quint32 typesHash = 0;
    for (const auto& t : *types_)
        typesHash = hashCombine(typesHash, hashOf(t.text()));
    return int(hashFinish(hashCombine(hashCombine(0, hashFinish(valuesHash)), hashFinish(typesHash))));
}

QString AnyOf::toString() const
{
    QString s;
    bool first = true;
    for (const auto& [pos, v] : values_) {
        if (!first)
            s += u" | "_s;
        first = false;
        s += std::holds_alternative<QString>(v) ? std::get<QString>(v) : QString::number(std::get<qint64>(v));
    }
    return s;
}

bool operator==(const AnyOf& a, const AnyOf& b)
{
    return (a.types_ == b.types_ || *a.types_ == *b.types_) && a.values_ == b.values_;
}

}  // namespace tamsora
