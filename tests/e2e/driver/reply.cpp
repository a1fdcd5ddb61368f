// The JSON answer lines of the end-to-end driver.
#include "tests/e2e/driver/reply.h"

#include <cstdio>

// Builds a JSON object as text, field by field. Each adder calls Key, which puts the separating
// comma and the quoted name into body_, then appends its value and returns the same object so that
// calls can be chained. Both forms of Quote produce plain ASCII, escaping whatever JSON or ASCII
// does not allow.
std::string Reply::Quote(const char* value, size_t length) {
  std::string out = "\"";
  for (size_t i = 0; i < length; ++i) {
    const unsigned char c = static_cast<unsigned char>(value[i]);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += char(c);
    } else if (c < 0x20 || c >= 0x7F) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", c);
      out += escape;
    } else {
      out += char(c);
    }
  }
  return out + "\"";
}

std::string Reply::Quote(const std::wstring& value) {
  std::string out = "\"";
  for (wchar_t unit : value) {
    if (unit == L'"' || unit == L'\\') {
      out += '\\';
      out += char(unit);
    } else if (unit < 0x20 || unit >= 0x7F) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", unsigned(unit));
      out += escape;
    } else {
      out += char(unit);
    }
  }
  return out + "\"";
}

Reply& Reply::Text(const char* name, const std::wstring& value) {
  Key(name);
  body_ += Quote(value);
  return *this;
}

void Reply::Key(const char* name) {
  // An empty body_ means this is the first field, which takes no comma.
  if (!body_.empty()) body_ += ',';
  body_ += Quote(name, strlen(name));
  body_ += ':';
}

Reply& Reply::Text(const char* name, const char* value, size_t length) {
  Key(name);
  body_ += Quote(value, length);
  return *this;
}

Reply& Reply::Number(const char* name, long long value) {
  Key(name);
  body_ += std::to_string(value);
  return *this;
}

Reply& Reply::Bool(const char* name, bool value) {
  Key(name);
  body_ += value ? "true" : "false";
  return *this;
}

Reply& Reply::Rect(const char* name, const RECT& r) {
  Key(name);
  body_ += "[" + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom) + "]";
  return *this;
}

Reply& Reply::Raw(const char* name, const std::string& json) {
  // Added unquoted and unchecked: the caller must pass one complete JSON value.
  Key(name);
  body_ += json;
  return *this;
}

std::string JsonArray(const std::string* items, size_t count) {
  std::string out = "[";
  // With a count of 0 `items` is not touched and the result is [].
  for (size_t i = 0; i < count; ++i) {
    if (i) out += ',';
    out += items[i];
  }
  return out + "]";
}
