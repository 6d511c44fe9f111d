#pragma once
// The multi-line text form of records, for logs and diagnostics:
//
//     TagOut {
//       id=1,
//       name=work,
//       color=#ff0000,
//     }
//
// One indentation counter per thread serves all text forms, so a nested record indents its
// fields two spaces deeper than the record that holds it.

#include "api/records/AnyOf.h"
#include "api/records/BuiltList.h"
#include "api/records/BuiltMap.h"
#include "api/records/DateTime.h"

#include <QLatin1StringView>
#include <QString>

#include <optional>

namespace tamsora::recordtext {

int& indentation();

void appendValue(QString& out, qint64 v);
void appendValue(QString& out, bool v);
void appendValue(QString& out, const QString& v);
void appendValue(QString& out, const DateTime& v);
void appendValue(QString& out, const AnyOf& v);
void appendValue(QString& out, const BuiltMap& v);

template <class R>
requires requires(const R& r, QString& s) { r.appendText(s); }
void appendValue(QString& out, const R& record) { record.appendText(out); }

template <class T>
void appendValue(QString& out, const BuiltList<T>& list)
{
    out += u'[';
    bool first = true;
    for (const T& item : list) {
        if (!first)
            out += QLatin1StringView(", ");
        first = false;
        appendValue(out, item);
    }
    out += u']';
}

// "Name {" and a line break; the counter grows by 2.
void beginRecord(QString& out, QLatin1StringView name);
// The counter shrinks by 2, then the closing brace at its indentation.
void endRecord(QString& out);

template <class V>
void appendField(QString& out, QLatin1StringView name, const V& value)
{
    out += QString(indentation(), u' ');
    out += name;
    out += u'=';
    appendValue(out, value);
    out += QLatin1StringView(",\n");
}

template <class V>
void appendField(QString& out, QLatin1StringView name, const std::optional<V>& value)
{
    if (value)
        appendField(out, name, *value);
}

}  // namespace tamsora::recordtext
