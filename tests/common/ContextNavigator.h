#pragma once
// The shell's navigator for screen tests that need no routes: it only hands out a context.

#include "core/state/AppContext.h"

#include <optional>

namespace tamsora::test {

class ContextNavigator final : public AppNavigator {
public:
    explicit ContextNavigator(AppContext* context) : context_(context) {}
    AppContext* context() override { return context_; }
    std::optional<QString> navigateAndClear(const QString&) override { return std::nullopt; }
    std::optional<QString> replaceTopWithWorkspace() override { return std::nullopt; }

private:
    AppContext* context_;
};

}  // namespace tamsora::test
