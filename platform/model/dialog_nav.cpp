// Navigation among a dialog's controls; see dialog_nav.h.
#include "platform/model/dialog_nav.h"

namespace user {

// Picks the next control by stepping through the item list by index, modulo its length or its
// group's length, until an item qualifies. The tab search covers the whole list and tries
// `current` last; the arrow-key search gets its range from group_bounds and falls back to
// `current`.
int next_tab_item(const std::vector<NavItem>& items, int current, bool previous) {
  const int n = static_cast<int>(items.size());
  if (n == 0) return -1;
  int start = current;
  if (current < 0 || current >= n) start = previous ? 0 : n - 1;  // so that +-1 lands on an end
  for (int step = 1; step <= n; ++step) {
    int i = ((start + (previous ? -step : step)) % n + n) % n;
    if (items[i].usable && items[i].tabstop) return i;
  }
  return -1;
}

void group_bounds(const std::vector<NavItem>& items, int index, int* first, int* end) {
  const int n = static_cast<int>(items.size());
  int f = index;
  while (f > 0 && !items[f].group) --f;
  int e = index + 1;
  while (e < n && !items[e].group) ++e;
  *first = f;
  *end = e;
}

int next_group_item(const std::vector<NavItem>& items, int current, bool previous) {
  const int n = static_cast<int>(items.size());
  if (current < 0 || current >= n) return -1;
  int first, end;
  group_bounds(items, current, &first, &end);
  const int size = end - first;
  for (int step = 1; step < size; ++step) {
    int offset = current - first + (previous ? -step : step);
    // The second modulo is needed because % keeps the sign: in a group of 3, offset -1 gives -1,
    // then 2, the last member.
    int i = first + ((offset % size) + size) % size;
    if (items[i].usable && !items[i].is_static) return i;
  }
  return current;
}

}  // namespace user
