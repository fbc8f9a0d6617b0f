// The API's string and arithmetic helpers: lstrcmpA, lstrlenA, MulDiv. Pure, so that
// they can be tested without X.
#include <climits>
#include <cstring>

#include "platform/api/windows.h"

int lstrcmpA(LPCSTR a, LPCSTR b) {
  if (!a) a = "";
  if (!b) b = "";
  int r = std::strcmp(a, b);
  return r < 0 ? -1 : r > 0 ? 1 : 0;
}

int lstrlenA(LPCSTR s) { return s ? static_cast<int>(std::strlen(s)) : 0; }

// number * numerator / denominator with a 64-bit intermediate, rounded half away from
// zero; -1 when the denominator is 0 or the result does not fit.
int MulDiv(int number, int numerator, int denominator) {
  if (denominator == 0) return -1;
  long long p = static_cast<long long>(number) * numerator;
  long long d = denominator;
  bool negative = (p < 0) != (d < 0);
  unsigned long long ap = p < 0 ? -static_cast<unsigned long long>(p) : p;
  unsigned long long ad = d < 0 ? -static_cast<unsigned long long>(d) : d;
  unsigned long long q = (ap + ad / 2) / ad;
  if (q > static_cast<unsigned long long>(INT_MAX) + (negative ? 1 : 0)) return -1;
  return negative ? static_cast<int>(-static_cast<long long>(q)) : static_cast<int>(q);
}
