// One answer line of the end-to-end driver: a flat JSON object built field by field. The
// windows' texts are their UTF-16, every unit outside printable ASCII written as \uXXXX (a
// surrogate pair as two), so the reader's JSON gives back exactly what the window holds. The
// driver's own texts (class names, hexadecimal, errors) are ASCII.
#pragma once
#include <windows.h>

#include <cstring>
#include <string>

class Reply {
 public:
  Reply& Text(const char* name, const char* value, size_t length);
  Reply& Text(const char* name, const std::string& value) { return Text(name, value.data(), value.size()); }
  Reply& Text(const char* name, const std::wstring& value);
  Reply& Number(const char* name, long long value);
  Reply& Bool(const char* name, bool value);
  Reply& Rect(const char* name, const RECT& r);
  // An already formed JSON value (an array or object built with Reply::Json()).
  Reply& Raw(const char* name, const std::string& json);
  std::string Json() const { return "{" + body_ + "}"; }
  const std::string& Body() const { return body_; }

  static std::string Quote(const char* value, size_t length);
  static std::string Quote(const std::wstring& value);

 private:
  void Key(const char* name);
  std::string body_;
};

// Joins JSON values into an array.
std::string JsonArray(const std::string* items, size_t count);
