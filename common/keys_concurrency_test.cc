// Keys computed by 8 threads at once equal those of one thread, the state
// names' keys computed on first use included.
#include <gtest/gtest.h>

#include <cstdint>
#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "common/meta_key.h"
#include "common/metaphone.h"
#include "common/similarity.h"
#include "common/state_names.h"
#include "common/word_key.h"

namespace {

// Numbers, symbols, two-word texts and the empty text stand beside plain words, so the key
// functions also run on input that is not a single word of letters.
constexpr const char* kWords[] = {
    "SMITH",  "SCHMIDT", "HOUSTON", "LINCOLN",   "CABRILLO", "NEW YORK", "YORK",   "NODAKOTA", "CALIF",
    "FLA",    "TEXIS",   "MISS",    "MAIN ST",   "123",      "#12A",     "1/2",    "21ST",     "BEACH",
    "JOSE",   "ROGIER",  "OMAHA",   "WISCONSIN", "VIRGINIA", "SOCAR",    "PALAU",  "GUAM",     "",
};

// Everything keyed from one word, as one text.
std::string keys_of(const char* word) {
  char primary[META_CODE_SIZE];
  char alternate[META_CODE_SIZE];
  const int has_alternate = double_metaphone(word, primary, alternate);
  uint32_t key1 = 0;
  uint32_t key2 = 0;
  const int result = meta_word_key(word, &key1, &key2);
  int score = 0;
  int continuation = 0;
  const char* code = state_code_of(word, &score, &continuation);
  // The bars keep neighbouring values apart: without them the keys 12 and 3 would read the same as
  // 1 and 23.
  return std::string(primary) + "|" + alternate + "|" + std::to_string(has_alternate) + "|" +
         std::to_string(key1) + "|" + std::to_string(key2) + "|" + std::to_string(result) + "|" +
         std::to_string(fcmn_word_key(word, FCMN_KEY_BY_SHAPE)) + "|" + std::to_string(fcmn_sound_key(word)) +
         "|" + code + "|" + std::to_string(score) + "|" + std::to_string(continuation) + "|" +
         std::to_string(similarity(word, "MAIN"));
}

std::vector<std::string> all_keys() {
  std::vector<std::string> keys;
  for (const char* word : kWords) keys.push_back(keys_of(word));
  return keys;
}

TEST(KeysConcurrency, EightThreadsAgreeWithOne) {
  constexpr int kThreads = 8;
  constexpr int kRounds = 50;
  // Sized before any thread starts, so the vector does not move and each thread writes only its
  // own element, without a lock.
  std::vector<std::vector<std::string>> results(kThreads);
  std::latch start(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      start.arrive_and_wait();  // every thread reaches the first use at once
      for (int round = 0; round < kRounds; ++round) {
        std::vector<std::string> keys = all_keys();
        // The first round becomes the thread's reference. A later difference replaces it with a
        // single text, which cannot equal the 27 keys of the final comparison.
        if (round == 0) {
          results[t] = std::move(keys);
        } else if (keys != results[t]) {
          results[t].assign(1, "changed between rounds");
        }
      }
    });
  }
  for (std::thread& th : threads) th.join();
  // Computed only after the join: done earlier, it would finish the first-use work before the
  // threads could meet in it.
  const std::vector<std::string> single = all_keys();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(results[t], single) << "thread " << t;
}

}  // namespace
