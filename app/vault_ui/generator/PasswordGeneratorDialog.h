#pragma once
// The password generator: a random password from a length and up to four character classes,
// drawn from the secure random source, shown, copied, and handed to the caller on "使用".

#include <QString>
#include <QWidget>

#include <functional>

namespace tamsora {

// Shows the generator over the window of `context` and returns at once; `use` receives the
// password the user chose (the dialog then closes).
void openPasswordGenerator(QWidget* context, std::function<void(const QString& password)> use);

}  // namespace tamsora
