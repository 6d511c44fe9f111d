#include "api/ApiJsonSerializers.h"

#include "api/records/BasicSerializers.h"
#include "api/records/RecordCatalog.h"

#include <QHash>

#include <unordered_map>

namespace tamsora {

using namespace Qt::StringLiterals;

struct ApiJsonSerializers::Contents {
    std::vector<QString> wireNames;
    QHash<QString, const ValueSerializer*> byWireName;
    std::unordered_map<std::type_index, const ValueSerializer*> byType;
    QHash<QString, const ValueSerializer*> byTypeName;
    // Keyed by full type; each registration also covers the nullable form.
    std::vector<std::pair<FullType, std::shared_ptr<const BuilderFactory>>> factories;
    // Per collection id of the catalogue: is there a factory for it.
    std::vector<char> collectionHasFactory;

    void addSerializer(const ValueSerializer* s)
    {
        const QString name = s->wireName();
        if (!byWireName.contains(name))
            wireNames.push_back(name);
        byWireName.insert(name, s);
        for (const auto& type : s->types())
            byType[type] = s;
        // By the declared type's name up to its first "<".
        const QString typeName = s->fullType().root;
        byTypeName.insert(typeName.left(typeName.indexOf(u'<') < 0 ? typeName.size() : typeName.indexOf(u'<')), s);
    }

    void addBuilderFactory(const FullType& type, const BuilderFactory& factory)
    {
        auto shared = std::make_shared<const BuilderFactory>(factory);
        for (const FullType& key : {type.withNullable(false), type.withNullable(true)}) {
            auto it = std::find_if(factories.begin(), factories.end(), [&](const auto& e) { return e.first == key; });
            if (it == factories.end())
                factories.emplace_back(key, shared);
            else
                it->second = shared;
        }
    }

    const BuilderFactory* factoryFor(const FullType& type) const
    {
        for (const auto& [t, f] : factories)
            if (t == type)
                return f.get();
        return nullptr;
    }
};

namespace {

// The registry's contents, assembled once: the record serializers and the builder factories
// on top of the standard serializers; then the one-of, any-of, date and UTC date-time
// serializers. Reading straight from parsed JSON objects takes the place of a pair-list
// plugin, so no third stage is needed.
std::unique_ptr<ApiJsonSerializers::Contents> assemble()
{
    auto c = std::make_unique<ApiJsonSerializers::Contents>();
    for (const ValueSerializer* s : standardSerializers())
        c->addSerializer(s);
    for (const ValueSerializer* s : records::recordSerializers())
        c->addSerializer(s);
    for (const auto& [type, factory] : records::builderFactoryRegistrations())
        c->addBuilderFactory(type, factory);

    c->addSerializer(&oneOfSerializer());
    c->addSerializer(&anyOfSerializer());
    c->addSerializer(&dateTextSerializer());
    c->addSerializer(&utcDateTimeSerializer());

    for (const FullType& type : records::collectionTypes())
        c->collectionHasFactory.push_back(c->factoryFor(type) ? 1 : 0);
    return c;
}

}  // namespace

ApiJsonSerializers::ApiJsonSerializers(std::unique_ptr<Contents> contents) : contents_(std::move(contents)) {}
ApiJsonSerializers::~ApiJsonSerializers() = default;

const ApiJsonSerializers& ApiJsonSerializers::instance()
{
    // A function-local static is made once, even when threads race to the first use.
    static const ApiJsonSerializers registry(assemble());
    return registry;
}

void ApiJsonSerializers::requireSerializer(std::type_index type, QStringView name, bool reading) const
{
    if (serializerForType(type))
        return;
    const QString text = u"No serializer for '"_s + name.toString() + u"'."_s;
    if (reading)
        throw DeserializationError(text);
    throw SerializationError(text);
}

void ApiJsonSerializers::requireCollectionFactory(int collectionId) const
{
    const auto& has = contents_->collectionHasFactory;
    if (collectionId >= 0 && size_t(collectionId) < has.size() && has[size_t(collectionId)])
        return;
    const auto& types = records::collectionTypes();
    const QString name = collectionId >= 0 && size_t(collectionId) < types.size() ? types[size_t(collectionId)].text()
                                                                                  : u"an unknown collection type"_s;
    throw RecordError(u"No builder factory is registered for '"_s + name + u"', so it cannot be read."_s);
}

const ValueSerializer* ApiJsonSerializers::serializerForWireName(QStringView wireName) const
{
    return contents_->byWireName.value(wireName.toString(), nullptr);
}

const ValueSerializer* ApiJsonSerializers::serializerForType(std::type_index type) const
{
    auto it = contents_->byType.find(type);
    return it == contents_->byType.end() ? nullptr : it->second;
}

const ValueSerializer* ApiJsonSerializers::serializerForTypeName(QStringView typeName) const
{
    return contents_->byTypeName.value(typeName.toString(), nullptr);
}

const BuilderFactory* ApiJsonSerializers::builderFactory(const FullType& type) const
{
    return contents_->factoryFor(type);
}

const std::vector<QString>& ApiJsonSerializers::wireNames() const { return contents_->wireNames; }

int ApiJsonSerializers::builderFactoryCount() const { return int(contents_->factories.size() / 2); }

nlohmann::ordered_json ApiJsonSerializers::serializeAny(const ValueSerializer& serializer, const std::any& value) const
{
    return serializer.writeAny(*this, value);
}

std::any ApiJsonSerializers::deserializeAny(const ValueSerializer& serializer, const nlohmann::ordered_json& json) const
{
    try {
        return serializer.readAny(*this, json);
    } catch (const RecordError& e) {
        throw DeserializationError::wrapping(serializer.fullType().text(), e.text());
    }
}

}  // namespace tamsora
