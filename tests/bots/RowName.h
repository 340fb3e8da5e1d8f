// Table-driven tests whose rows carry a name: each instantiated case is named after its row.
//
//     INSTANTIATE_TEST_SUITE_P(Levels, ScoreTest, testing::ValuesIn(SCORE_CASES), test::RowName());
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace bots::test {

struct RowName {
    template <typename Row> std::string operator()(const testing::TestParamInfo<Row>& info) const
    {
        return info.param.name;
    }
};

} // namespace bots::test
