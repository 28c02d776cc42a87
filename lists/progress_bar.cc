/*
 * Keeps one process-wide progress bar and reports its steps to a registered callback. Steps count
 * only between creating and destroying the bar; the callback stays registered across bars.
 */
#include "lists/progress_bar.h"

namespace {

constexpr int kSteps = 100;

struct progress_state {
  progress_callback callback = nullptr;
  void* context = nullptr;
  int steps = 0;
  bool exists = false;
};

progress_state& bar() {
  static progress_state s;
  return s;
}

}  // namespace

void set_progress_callback(progress_callback callback, void* context) {
  bar().callback = callback;
  bar().context = context;
}

int NUVCreateProgressBar(int32_t*) {
  bar().steps = 0;
  bar().exists = true;
  return 0;
}

int NUVDetroyProgressBar(void) {
  bar().exists = false;
  return 1;
}

void step_progress_bar(long done, long total) {
  progress_state& s = bar();
  if (!s.exists) return;
  // Step 101 switches the bar off without a callback, so the callback sees at most 100.
  if (++s.steps > kSteps) {
    s.exists = false;
    return;
  }
  if (s.callback != nullptr) s.callback(s.steps, done, total, s.context);
}

// A total of 250 gives 2, and 50 gives 1, never 0.
long progress_interval(long total) { return total / kSteps > 0 ? total / kSteps : 1; }

NUV_EXPORT_UNDERSCORE(NUVCreateProgressBar)
NUV_EXPORT_UNDERSCORE(NUVDetroyProgressBar)
