/*
 * Tests the helpers of util/result.h: andThen on values and on Status, withContext, valueOr and
 * requireFound. Each test checks both the result and whether the following function ran at all.
 */
#include "util/result.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace tallyfox {
namespace {

// Fails on odd input, which gives andThen a function that can fail on its own.
Result<int> half(int value) {
  if (value % 2 != 0) return fail("odd");
  return value / 2;
}

TEST(AndThen, PassesTheValueOnOrKeepsTheFirstError) {
  struct Case {
    const char* name;
    Result<int> start;
    Result<int> after;  // andThen(start, half)
  };
  const Case kCases[] = {
      {"even value", 8, 4},
      {"odd value fails in fn", 7, fail("odd")},
      {"error skips fn", fail("read: locked"), fail("read: locked")},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    int calls = 0;
    auto after = andThen(c.start, [&](int value) {
      ++calls;
      return half(value);
    });
    // Counting the calls shows that andThen runs fn only when start holds a value.
    EXPECT_EQ(calls, c.start ? 1 : 0);
    ASSERT_EQ(after.has_value(), c.after.has_value());
    if (after) {
      EXPECT_EQ(*after, *c.after);
    } else {
      // Errors are compared by message, since Error defines no equality.
      EXPECT_EQ(after.error().message, c.after.error().message);
    }
  }
}

TEST(AndThen, StatusRunsFnOnlyOnSuccessAndValuesMoveThrough) {
  int calls = 0;
  auto counted = [&]() -> Result<int> { return ++calls; };
  // A Status with no error calls fn with no arguments and yields fn's own Result.
  EXPECT_EQ(andThen(Status{}, counted).value(), 1);
  auto failed = andThen(Status(fail("begin: busy")), counted);
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error().message, "begin: busy");
  // Still one call: the failed Status did not run counted.
  EXPECT_EQ(calls, 1);

  // A move-only value reaches fn without a copy.
  auto owned = andThen(Result<std::unique_ptr<int>>(std::make_unique<int>(5)),
                       [](std::unique_ptr<int> value) -> Status {
                         if (*value != 5) return fail("wrong value");
                         return {};
                       });
  EXPECT_TRUE(owned.has_value());
}

TEST(WithContext, WrapsErrorsOnlyAndKeepsValues) {
  EXPECT_EQ(withContext("read source accounts", Result<int>(3)).value(), 3);
  EXPECT_TRUE(withContext("commit", Status{}).has_value());

  auto wrapped = withContext("read source accounts", Result<int>(fail("no such table: accounts")));
  ASSERT_FALSE(wrapped.has_value());
  EXPECT_EQ(wrapped.error().message, "read source accounts: no such table: accounts");
  // Wrapping twice puts the outer context first: "outer: inner: cause".
  auto nested = withContext("outer", withContext("inner", Status(fail("cause"))));
  ASSERT_FALSE(nested.has_value());
  EXPECT_EQ(nested.error().message, "outer: inner: cause");
}

TEST(Lookups, ValueOrAndRequireFound) {
  using Lookup = Result<std::optional<int>>;
  EXPECT_EQ(valueOr(Lookup(7), 0).value(), 7);
  // A lookup that found nothing gives the fallback.
  EXPECT_EQ(valueOr(Lookup(std::nullopt), 0).value(), 0);
  // An error passes through as the error, never as the fallback.
  auto failedValue = valueOr(Lookup(fail("locked")), 0);
  ASSERT_FALSE(failedValue.has_value());
  EXPECT_EQ(failedValue.error().message, "locked");

  EXPECT_EQ(requireFound(Lookup(7), "entry 7 not found").value(), 7);
  auto absent = requireFound(Lookup(std::nullopt), "entry 7 not found");
  ASSERT_FALSE(absent.has_value());
  EXPECT_EQ(absent.error().message, "entry 7 not found");
  auto failedLookup = requireFound(Lookup(fail("locked")), "entry 7 not found");
  ASSERT_FALSE(failedLookup.has_value());
  EXPECT_EQ(failedLookup.error().message, "locked") << "an error is not turned into not-found";
}

}  // namespace
}  // namespace tallyfox
