#pragma once
// Names parameterised cases after their `name` member.

#include <string>

#include <gtest/gtest.h>

namespace ardel::testing {

struct CaseName {
  template <class Case>
  std::string operator()(const ::testing::TestParamInfo<Case>& param) const {
    return param.param.name;
  }
};

}  // namespace ardel::testing
