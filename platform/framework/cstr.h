// CString: the framework's text type. It holds UTF-8 bytes (the API's text encoding),
// formats with printf rules at any length, loads texts from the string table and lends
// its buffer out for the API's fill-a-buffer calls.
#pragma once

#include <cstdarg>
#include <string>

#include "platform/framework/afxdef.h"

#if defined(__GNUC__)
#define TINCTRA_PRINTF_LIKE(fmt, args) __attribute__((format(printf, fmt, args)))
#else
#define TINCTRA_PRINTF_LIKE(fmt, args)
#endif

class CString {
 public:
  CString() = default;
  CString(const CString& other) = default;
  CString(CString&& other) noexcept = default;
  CString(LPCTSTR text);  // NULL gives the empty text
  CString(LPCTSTR text, int length);
  CString(TCHAR ch, int repeat = 1);
  explicit CString(const std::string& text) : m_str(text) {}
  ~CString() = default;

  CString& operator=(const CString& other) = default;
  CString& operator=(CString&& other) noexcept = default;
  CString& operator=(LPCTSTR text);
  CString& operator=(TCHAR ch);

  // Length in bytes.
  int GetLength() const { return static_cast<int>(m_str.size()); }
  BOOL IsEmpty() const { return m_str.empty(); }
  void Empty() { m_str.clear(); }

  TCHAR GetAt(int index) const { return m_str[static_cast<size_t>(index)]; }
  TCHAR operator[](int index) const { return GetAt(index); }
  void SetAt(int index, TCHAR ch) { m_str[static_cast<size_t>(index)] = ch; }

  operator LPCTSTR() const { return m_str.c_str(); }
  LPCTSTR GetString() const { return m_str.c_str(); }
  const std::string& str() const { return m_str; }

  CString& operator+=(const CString& other);
  CString& operator+=(LPCTSTR text);
  CString& operator+=(TCHAR ch);
  friend CString operator+(const CString& a, const CString& b);
  friend CString operator+(const CString& a, LPCTSTR b);
  friend CString operator+(LPCTSTR a, const CString& b);
  friend CString operator+(const CString& a, TCHAR b);

  // Byte-wise comparison: negative, 0 or positive like strcmp.
  int Compare(LPCTSTR text) const;
  // ASCII letters compared without case; other bytes as they are.
  int CompareNoCase(LPCTSTR text) const;

  // printf rules, result of any length; an invalid format leaves the text empty.
  void Format(LPCTSTR format, ...) TINCTRA_PRINTF_LIKE(2, 3);
  void FormatV(LPCTSTR format, va_list args);
  void AppendFormat(LPCTSTR format, ...) TINCTRA_PRINTF_LIKE(2, 3);
  // Loads string nID of the resource module (AfxGetResourceHandle), or one of the
  // framework's own strings; FALSE and the empty text when there is none.
  BOOL LoadString(UINT nID);

  CString Left(int count) const;
  CString Right(int count) const;
  CString Mid(int first) const;
  CString Mid(int first, int count) const;
  int Find(TCHAR ch, int start = 0) const;
  int Find(LPCTSTR sub, int start = 0) const;
  int ReverseFind(TCHAR ch) const;
  CString& MakeUpper();  // ASCII letters only
  CString& MakeLower();
  CString& TrimLeft();  // ASCII white space
  CString& TrimRight();
  CString& Trim();
  int Replace(LPCTSTR oldText, LPCTSTR newText);

  // A writable buffer of at least minLength bytes plus a terminating zero, holding the
  // current text; ReleaseBuffer takes the new length (-1: up to the first zero).
  LPTSTR GetBuffer(int minLength = 0);
  LPTSTR GetBufferSetLength(int length);
  void ReleaseBuffer(int newLength = -1);

 private:
  std::string m_str;
};

bool operator==(const CString& a, const CString& b);
bool operator==(const CString& a, LPCTSTR b);
bool operator==(LPCTSTR a, const CString& b);
bool operator!=(const CString& a, const CString& b);
bool operator!=(const CString& a, LPCTSTR b);
bool operator!=(LPCTSTR a, const CString& b);
bool operator<(const CString& a, const CString& b);
bool operator>(const CString& a, const CString& b);
bool operator<=(const CString& a, const CString& b);
bool operator>=(const CString& a, const CString& b);
