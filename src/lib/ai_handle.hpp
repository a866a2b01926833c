#pragma once
// The AI component handle as the application state holds it, until the link exists: no
// component, nothing to release.

namespace ardel {

struct AiOptions {};

class AiProcess {
 public:
  explicit AiProcess(AiOptions = {}) {}
  AiProcess(const AiProcess&) = delete;
  AiProcess& operator=(const AiProcess&) = delete;
};

}  // namespace ardel
