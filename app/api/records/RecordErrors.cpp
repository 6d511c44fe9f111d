#include "api/records/RecordErrors.h"

namespace tamsora {

using namespace Qt::StringLiterals;

NullFieldError::NullFieldError(QString recordName, QString fieldName)
    : RecordError(u"Tried to construct class \""_s + recordName + u"\" with null for non-nullable field \""_s
                  + fieldName + u"\"."_s),
      record_(std::move(recordName)),
      field_(std::move(fieldName))
{}

NestedFieldError::NestedFieldError(QString recordName, QString fieldName, QString innerText)
    : RecordError(u"Tried to build class \""_s + recordName + u"\" but nested builder for field \""_s + fieldName
                  + u"\" threw: "_s + innerText),
      record_(std::move(recordName)),
      field_(std::move(fieldName)),
      inner_(std::move(innerText))
{}

RecordArgumentError::RecordArgumentError(QString argumentName, QString message)
    : RecordError(u"Invalid argument ("_s + argumentName + u"): "_s + message),
      name_(std::move(argumentName)),
      message_(std::move(message))
{}

DeserializationError DeserializationError::wrapping(const QString& typeText, const QString& innerText)
{
    return DeserializationError(u"Deserializing to '"_s + typeText + u"' failed due to: "_s + innerText);
}

}  // namespace tamsora
