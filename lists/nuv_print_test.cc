/*
 * Takes one 16-byte buffer through its whole life: unregistered, filled, cut, emptied with "^" and
 * unregistered again. Each check builds on the text left by the one before, so their order
 * matters.
 */
#include "lists/nuv_print.h"

#include <gtest/gtest.h>

#include "common/log.h"

namespace {

TEST(NuvPrint, AppendsWithinTheCapacity) {
  NUVLogInit("/dev/null", nullptr, 0);
  char text[16];
  nuv_buffer b;
  EXPECT_EQ(nuv_print(b, nullptr, "%s", "x"), nullptr);  // not registered: nothing
  set_nuv_buffer(b, sizeof text, text);
  EXPECT_EQ(nuv_print(b, nullptr, "%s=%d%c%s", "a", -5, 0, nullptr), text);
  EXPECT_STREQ(text, "a=-5");
  EXPECT_EQ(nuv_print(b, ">", "%ld %q", 7L), text);  // an unknown % sequence is copied
  EXPECT_STREQ(text, "a=-5>7 %q");
  EXPECT_EQ(nuv_print(b, nullptr, "%s", "0123456789"), nullptr);  // cut at the capacity
  EXPECT_STREQ(text, "a=-5>7 %q012345");
  // 15 is the capacity of 16 less the NUL.
  EXPECT_EQ(b.used, 15);
  EXPECT_EQ(nuv_print(b, "^", "%s", "new"), text);  // "^" empties first
  EXPECT_STREQ(text, "new");
  // Unregistering detaches the buffer but leaves its text in place.
  set_nuv_buffer(b, 0, text);
  EXPECT_EQ(nuv_print(b, nullptr, "%s", "x"), nullptr);
  EXPECT_STREQ(text, "new");
}

}  // namespace
