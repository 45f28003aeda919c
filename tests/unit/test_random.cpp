// The random stream and the radical inverse.
#include <gtest/gtest.h>

#include <random>

#include "driver/ardun.h"
#include "random/prest.h"

namespace tesmo {

TEST(Random, PublishedOutputsForTheFixedKey) {
  Mt19937 g;
  const std::uint32_t key[4] = {0x123, 0x234, 0x345, 0x456};
  init_by_array(g, key, 4);
  // first outputs of the reference implementation for this key
  const std::uint32_t expected[] = {1067595299U, 955945823U, 477289528U, 4107218783U,
                                    4228976476U};
  for (std::uint32_t e : expected) EXPECT_EQ(genrand_int32(g), e);
}

TEST(Random, UnseededGeneratorSeedsItselfWith5489) {
  Mt19937 g;
  std::mt19937 ref(5489U);  // the library engine is the same generator
  for (int i = 0; i < 9999; i++) ASSERT_EQ(genrand_int32(g), ref()) << i;
  EXPECT_EQ(genrand_int32(g), 4123659995U);  // the 10000th output, fixed by the C++ standard
}

TEST(Random, FrandEnds) {
  EXPECT_EQ(frand_of(0U), 0.0f);
  EXPECT_GT(frand_of(1U), 0.0f);
  EXPECT_EQ(frand_of(4294967295U), 1.0f);
  EXPECT_EQ(frand_of(4294967167U), 1.0f);  // the 129 largest values round to 1
  EXPECT_LT(frand_of(4294967166U), 1.0f);
}

TEST(Random, Revers) {
  EXPECT_EQ(revers(0), 0.0);
  EXPECT_EQ(revers(1), 0.5);
  EXPECT_EQ(revers(2), 0.25);
  EXPECT_EQ(revers(3), 0.75);
  EXPECT_EQ(revers(6), 0.375);
  EXPECT_EQ(revers(2097151), 1.0 - 1.0 / 2097152.0);
}

}  // namespace tesmo
