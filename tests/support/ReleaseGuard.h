#pragma once

#include <utility>

namespace testsupport {

// Runs `release` when the test leaves its scope, an early ASSERT return
// included, so held worker threads are let go and waited for before the
// variables they wait on are gone. Declare it after those variables.
template <typename Release>
class [[nodiscard]] ReleaseGuard final {
public:
    explicit ReleaseGuard(Release release) : m_release(std::move(release)) {}
    ReleaseGuard(const ReleaseGuard &) = delete;
    ReleaseGuard &operator=(const ReleaseGuard &) = delete;
    ~ReleaseGuard() { m_release(); }

private:
    Release m_release;
};

} // namespace testsupport
