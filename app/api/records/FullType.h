#pragma once
// A declared type of the registry: a root type name, its type arguments and whether it may
// be absent. A list of PasswordItemOut is {"BuiltList", {{"PasswordItemOut"}}}.

#include <QString>

#include <vector>

namespace tamsora {

struct FullType {
    FullType() = default;
    FullType(QString rootType, std::vector<FullType> typeParameters = {}, bool isNullable = false)
        : root(std::move(rootType)), parameters(std::move(typeParameters)), nullable(isNullable)
    {}

    QString root;
    std::vector<FullType> parameters;
    bool nullable = false;

    FullType withNullable(bool on) const;
    // "BuiltList<PasswordItemOut>", "BuiltMap<String, JsonObject?>", "PasswordItemOut".
    QString text() const;
    friend bool operator==(const FullType&, const FullType&) = default;
};

}  // namespace tamsora
