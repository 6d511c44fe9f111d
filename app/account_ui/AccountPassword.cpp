#include "account_ui/AccountPassword.h"

#include <QRegularExpression>

namespace tamsora {

bool isAccountPasswordValid(const QString& password)
{
    // Anchored at both ends of the text: a plain "$" would also match before a final line
    // break. \d is avoided so that only ASCII digits count whatever the options.
    static const QRegularExpression rule(QRegularExpression::anchoredPattern(
        QStringLiteral("(?=[^\\r\\n]*[a-z])(?=[^\\r\\n]*[A-Z])(?=[^\\r\\n]*[0-9])[^\\r\\n]{8,32}")));
    return rule.match(password).hasMatch();
}

QString accountPasswordRuleText() { return QStringLiteral("密码需包含大小写字母和数字，长度8-32位"); }

QString accountPasswordText(const QString& typed) { return typed.trimmed(); }

}  // namespace tamsora
