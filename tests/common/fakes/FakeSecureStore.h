#pragma once
// An in-memory secure credential store for tests.

#include "platform/SecureStore.h"
#include "fakes/FakeTextStore.h"

namespace tamsora::fakes {

class FakeSecureStore final : public FakeTextStore<SecureStore> {};

}  // namespace tamsora::fakes
