#pragma once
// The account password rule, shared by the registration, the password reset and the
// password change in the settings.
//
// Every account password field is trimmed as the sign-in trims it before it is checked,
// compared with its confirmation and sent: the text that passed the rule is the text the
// service stores, so it can always be used to sign in.

#include <QString>

namespace tamsora {

// True for 8 to 32 characters, none of them a line break, with at least one ASCII lower-case
// letter, one ASCII upper-case letter and one ASCII digit.
bool isAccountPasswordValid(const QString& password);

// What a password rule failure says: "密码需包含大小写字母和数字，长度8-32位".
QString accountPasswordRuleText();

// An account password as typed, in the form that is checked and sent: without the outer
// white space, exactly as the sign-in sends it.
QString accountPasswordText(const QString& typed);

}  // namespace tamsora
