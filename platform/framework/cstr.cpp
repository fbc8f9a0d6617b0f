// CString (see cstr.h).
#include "platform/framework/cstr.h"

#include <cstdio>
#include <cstring>

#include "platform/framework/cwinapp.h"
#include "platform/framework/fwstrings.h"

namespace {
// Implements a byte string on top of std::string, with null text pointers accepted as empty text
// in construction, assignment, appending and comparison. Case changes and trimming touch ASCII
// only, so the bytes of multi-byte UTF-8 characters pass through unchanged, while lengths and
// positions count bytes. Formatting, loading and replacing build their result in a separate buffer
// where needed and then swap it in. A caller that borrows the buffer must call ReleaseBuffer
// before relying on the length again.
bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
}  // namespace

CString::CString(LPCTSTR text) {
  if (text != nullptr) m_str = text;
}
CString::CString(LPCTSTR text, int length) {
  // Copies exactly length bytes without looking for a terminator, so zeros inside are kept and the
  // caller must supply that many readable bytes.
  if (text != nullptr && length > 0) m_str.assign(text, static_cast<size_t>(length));
}
CString::CString(TCHAR ch, int repeat) {
  if (repeat > 0) m_str.assign(static_cast<size_t>(repeat), ch);
}

CString& CString::operator=(LPCTSTR text) {
  if (text == nullptr) {
    m_str.clear();
  } else {
    m_str = text;  // std::string handles text pointing into itself
  }
  return *this;
}
CString& CString::operator=(TCHAR ch) {
  m_str.assign(1, ch);
  return *this;
}

CString& CString::operator+=(const CString& other) {
  m_str += other.m_str;
  return *this;
}
CString& CString::operator+=(LPCTSTR text) {
  if (text != nullptr) m_str += text;
  return *this;
}
CString& CString::operator+=(TCHAR ch) {
  m_str += ch;
  return *this;
}
CString operator+(const CString& a, const CString& b) { return CString(a.m_str + b.m_str); }
CString operator+(const CString& a, LPCTSTR b) {
  CString r(a);
  r += b;
  return r;
}
CString operator+(LPCTSTR a, const CString& b) {
  CString r(a);
  r += b;
  return r;
}
CString operator+(const CString& a, TCHAR b) {
  CString r(a);
  r += b;
  return r;
}

// strcmp stops at the first zero byte, so anything after an embedded zero plays no part in the
// result.
int CString::Compare(LPCTSTR text) const { return std::strcmp(m_str.c_str(), text ? text : ""); }

int CString::CompareNoCase(LPCTSTR text) const {
  const unsigned char* a = reinterpret_cast<const unsigned char*>(m_str.c_str());
  const unsigned char* b = reinterpret_cast<const unsigned char*>(text ? text : "");
  for (;; ++a, ++b) {
    // Going through unsigned char makes bytes above 0x7F sort after ASCII. "B" against "a"
    // compares 98 with 97 and gives 1; a text that ends first compares its zero with a letter and
    // sorts first.
    int ca = static_cast<unsigned char>(Lower(static_cast<char>(*a)));
    int cb = static_cast<unsigned char>(Lower(static_cast<char>(*b)));
    if (ca != cb || ca == 0) return ca - cb;
  }
}

void CString::FormatV(LPCTSTR format, va_list args) {
  // The old text goes before the arguments are read, so no argument may point into this string.
  // AppendFormat has no such limit.
  m_str.clear();
  if (format == nullptr) return;
  char small[256];
  va_list copy;
  // vsnprintf uses up the list it is given. Working on a copy keeps args fresh for a second pass.
  va_copy(copy, args);
  int n = std::vsnprintf(small, sizeof small, format, copy);
  va_end(copy);
  if (n < 0) return;
  // n leaves out the terminating zero: 255 bytes just fit the 256-byte buffer, while 256 need the
  // second pass. For n = 300 that pass gets 301 bytes and the result is then cut back to 300.
  if (static_cast<size_t>(n) < sizeof small) {
    m_str.assign(small, static_cast<size_t>(n));
    return;
  }
  std::string big(static_cast<size_t>(n) + 1, '\0');
  va_copy(copy, args);
  int m = std::vsnprintf(&big[0], big.size(), format, copy);
  va_end(copy);
  if (m < 0) return;
  big.resize(static_cast<size_t>(m));
  m_str.swap(big);
}

void CString::Format(LPCTSTR format, ...) {
  va_list args;
  va_start(args, format);
  FormatV(format, args);
  va_end(args);
}

void CString::AppendFormat(LPCTSTR format, ...) {
  // Formatting into a separate string lets the arguments point into this text, and an invalid
  // format appends nothing.
  CString tail;
  va_list args;
  va_start(args, format);
  tail.FormatV(format, args);
  va_end(args);
  m_str += tail.m_str;
}

BOOL CString::LoadString(UINT nID) {
  HINSTANCE module = AfxGetResourceHandle();
  // The buffer grows from 256 to 1024, 4096 and so on up to 1048576 bytes. At 256 a result of 254
  // is accepted and 255 is tried again; at the largest size the result is taken as it is.
  std::string buffer(256, '\0');
  for (;;) {
    int n = ::LoadString(module, nID, &buffer[0], static_cast<int>(buffer.size()));
    if (n <= 0) break;
    // A result that fills the buffer may have been cut: try again with more room.
    if (static_cast<size_t>(n) + 1 < buffer.size() || buffer.size() >= (1u << 20)) {
      buffer.resize(static_cast<size_t>(n));
      m_str.swap(buffer);
      return TRUE;
    }
    buffer.assign(buffer.size() * 4, '\0');
  }
  // Reached only when the resource module gave nothing, so a program's own string with the same
  // number takes precedence.
  if (LPCTSTR own = tinctra::fw::FrameworkString(nID)) {
    m_str = own;
    return TRUE;
  }
  m_str.clear();
  return FALSE;
}

CString CString::Left(int count) const {
  if (count <= 0) return CString();
  // substr stops at the end of the text, so a count that is too large returns all of it.
  return CString(m_str.substr(0, static_cast<size_t>(count)));
}
CString CString::Right(int count) const {
  if (count <= 0) return CString();
  // Without this test the subtraction below would wrap around for a count larger than the text.
  if (static_cast<size_t>(count) >= m_str.size()) return *this;
  return CString(m_str.substr(m_str.size() - static_cast<size_t>(count)));
}
CString CString::Mid(int first) const { return Mid(first, GetLength()); }
CString CString::Mid(int first, int count) const {
  // A negative start moves to 0 but the count stays: Mid(-2, 3) of "hello" gives "hel".
  if (first < 0) first = 0;
  if (count <= 0 || static_cast<size_t>(first) >= m_str.size()) return CString();
  return CString(m_str.substr(static_cast<size_t>(first), static_cast<size_t>(count)));
}
int CString::Find(TCHAR ch, int start) const {
  if (start < 0 || static_cast<size_t>(start) > m_str.size()) return -1;
  size_t at = m_str.find(ch, static_cast<size_t>(start));
  return at == std::string::npos ? -1 : static_cast<int>(at);
}
int CString::Find(LPCTSTR sub, int start) const {
  // A start equal to the length is allowed: an empty sub is found there, any other text gives -1.
  if (sub == nullptr || start < 0 || static_cast<size_t>(start) > m_str.size()) return -1;
  size_t at = m_str.find(sub, static_cast<size_t>(start));
  return at == std::string::npos ? -1 : static_cast<int>(at);
}
int CString::ReverseFind(TCHAR ch) const {
  size_t at = m_str.rfind(ch);
  return at == std::string::npos ? -1 : static_cast<int>(at);
}
CString& CString::MakeUpper() {
  for (char& c : m_str) c = Upper(c);
  return *this;
}
CString& CString::MakeLower() {
  for (char& c : m_str) c = Lower(c);
  return *this;
}
CString& CString::TrimLeft() {
  size_t i = 0;
  while (i < m_str.size() && IsSpace(m_str[i])) ++i;
  m_str.erase(0, i);
  return *this;
}
CString& CString::TrimRight() {
  size_t n = m_str.size();
  while (n > 0 && IsSpace(m_str[n - 1])) --n;
  m_str.resize(n);
  return *this;
}
CString& CString::Trim() { return TrimRight().TrimLeft(); }

int CString::Replace(LPCTSTR oldText, LPCTSTR newText) {
  // An empty search text would match at the same position for ever, since pos would not advance.
  if (oldText == nullptr || *oldText == '\0') return 0;
  std::string with = newText ? newText : "";
  size_t oldLen = std::strlen(oldText);
  int count = 0;
  // The result is collected apart from m_str, so oldText may point into this string until the
  // swap.
  std::string out;
  size_t pos = 0;
  for (;;) {
    size_t at = m_str.find(oldText, pos);
    if (at == std::string::npos) break;
    out.append(m_str, pos, at - pos);
    out += with;
    // The search goes on after the match in the old text, so inserted text is never searched:
    // replacing "a" by "aa" in "aba" gives "aabaa" and a count of 2.
    pos = at + oldLen;
    ++count;
  }
  if (count == 0) return 0;
  out.append(m_str, pos, std::string::npos);
  m_str.swap(out);
  return count;
}

LPTSTR CString::GetBuffer(int minLength) {
  if (minLength > 0 && static_cast<size_t>(minLength) > m_str.size()) {
    // Room past the text, zero-filled, so an unfilled buffer reads as the old text.
    m_str.resize(static_cast<size_t>(minLength), '\0');
  }
  // The pointer holds only until the string is next changed. Until ReleaseBuffer, GetLength also
  // counts the zero fill.
  return &m_str[0];
}
LPTSTR CString::GetBufferSetLength(int length) {
  // Sets the length exactly, cutting longer text and zero-filling shorter text.
  m_str.resize(length > 0 ? static_cast<size_t>(length) : 0, '\0');
  return &m_str[0];
}
void CString::ReleaseBuffer(int newLength) {
  size_t n = newLength < 0 ? std::strlen(m_str.c_str()) : static_cast<size_t>(newLength);
  // The new length cannot exceed the room lent out. After GetBuffer(100) on a short text is filled
  // with "abc", the default call leaves 3 bytes and ReleaseBuffer(200) leaves 100.
  if (n > m_str.size()) n = m_str.size();
  m_str.resize(n);
}

// Compares whole lengths, including bytes after an embedded zero, whereas the overloads taking a
// plain pointer go through Compare.
bool operator==(const CString& a, const CString& b) { return a.str() == b.str(); }
bool operator==(const CString& a, LPCTSTR b) { return a.Compare(b) == 0; }
bool operator==(LPCTSTR a, const CString& b) { return b.Compare(a) == 0; }
bool operator!=(const CString& a, const CString& b) { return !(a == b); }
bool operator!=(const CString& a, LPCTSTR b) { return !(a == b); }
bool operator!=(LPCTSTR a, const CString& b) { return !(a == b); }
bool operator<(const CString& a, const CString& b) { return a.Compare(b) < 0; }
bool operator>(const CString& a, const CString& b) { return a.Compare(b) > 0; }
bool operator<=(const CString& a, const CString& b) { return a.Compare(b) <= 0; }
bool operator>=(const CString& a, const CString& b) { return a.Compare(b) >= 0; }
