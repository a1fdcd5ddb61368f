// Writing and reading the history file's lines (the layout is described in the header).
#include "protocol/history_file.h"

#include <cstring>

#include "util/calendar.h"
#include "util/unicode.h"

namespace {

constexpr char kUtcMark[] = " UTC";
constexpr char kIn[] = " in ";
constexpr char kOut[] = " out ";
// "YYYY-MM-DD HH:MM:SS UTC"
constexpr size_t kStampLength = 19 + sizeof kUtcMark - 1;
constexpr uint8_t kTextLead[2] = {' ', ' '};
constexpr uint8_t kLineEnd[2] = {'\r', '\n'};
// The most one UTF-16 unit takes in the file: three bytes of UTF-8 (a surrogate pair's two
// take four), an escape (two), or the line break and the next line's lead (four for two).
constexpr size_t kMostBytesPerUnit = 3;
constexpr size_t kMostHeader = kStampLength + sizeof kOut - 1 + 1 + sizeof kLineEnd;

void PutDigits(uint8_t* at, int value, int count) {
  for (int i = count - 1; i >= 0; --i, value /= 10) at[i] = uint8_t('0' + value % 10);
}

void AppendText(Growable<uint8_t>& out, const char* text) {
  while (*text) out.Add(uint8_t(*text++));
}

bool IsBreak(char16_t u) { return u == u'\r' || u == u'\n'; }

// Characters as they are written on one line: every CR and LF as an escape (the line breaks of
// a text part its lines before this), and a backslash doubled where the reader would otherwise
// take it for the start of an escape.
void AppendEscaped(Growable<uint8_t>& out, const char16_t* text, size_t length) {
  for (size_t i = 0; i < length;) {
    const char16_t u = text[i];
    if (IsBreak(u)) {
      out.Add('\\');
      out.Add(u == u'\r' ? 'r' : 'n');
      ++i;
      continue;
    }
    if (u == u'\\') {
      const char16_t next = i + 1 < length ? text[i + 1] : 0;
      out.Add('\\');
      if (next == u'\\' || next == u'r' || next == u'n' || IsBreak(next)) out.Add('\\');
      ++i;
      continue;
    }
    uint8_t bytes[4];
    const uint32_t c = NextUtf16Char(text, length, &i);
    out.Append(bytes, EncodeUtf8Char(c, bytes));
  }
}

void AppendStamp(Growable<uint8_t>& out, int64_t seconds) {
  const CivilTime t = CivilTimeOfSeconds(seconds);
  uint8_t stamp[19] = {0, 0, 0, 0, '-', 0, 0, '-', 0, 0, ' ', 0, 0, ':', 0, 0, ':', 0, 0};
  PutDigits(stamp, t.year, 4);
  PutDigits(stamp + 5, t.month, 2);
  PutDigits(stamp + 8, t.day, 2);
  PutDigits(stamp + 11, t.hour, 2);
  PutDigits(stamp + 14, t.minute, 2);
  PutDigits(stamp + 17, t.second, 2);
  out.Append(stamp, sizeof stamp);
  AppendText(out, kUtcMark);
}

bool Digits(const uint8_t* at, int count, int* value) {
  *value = 0;
  for (int i = 0; i < count; ++i) {
    if (at[i] < '0' || at[i] > '9') return false;
    *value = *value * 10 + (at[i] - '0');
  }
  return true;
}

bool StartsWith(const uint8_t* line, size_t length, const void* word, size_t wordLength) {
  return length >= wordLength && std::memcmp(line, word, wordLength) == 0;
}

// A header's time, direction and where its name starts. false when the line is no header.
bool ReadHeader(const uint8_t* line, size_t length, int64_t* time, HistoryDirection* direction,
                size_t* nameStart) {
  if (length < kStampLength + sizeof kIn - 1) return false;
  CivilTime t;
  const uint8_t* p = line;
  if (!Digits(p, 4, &t.year) || p[4] != '-' || !Digits(p + 5, 2, &t.month) || p[7] != '-' ||
      !Digits(p + 8, 2, &t.day) || p[10] != ' ' || !Digits(p + 11, 2, &t.hour) || p[13] != ':' ||
      !Digits(p + 14, 2, &t.minute) || p[16] != ':' || !Digits(p + 17, 2, &t.second) ||
      !StartsWith(p + 19, length - 19, kUtcMark, sizeof kUtcMark - 1) || !IsValidCivilTime(t))
    return false;
  const uint8_t* rest = line + kStampLength;
  const size_t restLength = length - kStampLength;
  if (StartsWith(rest, restLength, kIn, sizeof kIn - 1)) {
    *direction = HistoryDirection::kIn;
    *nameStart = kStampLength + sizeof kIn - 1;
  } else if (StartsWith(rest, restLength, kOut, sizeof kOut - 1)) {
    *direction = HistoryDirection::kOut;
    *nameStart = kStampLength + sizeof kOut - 1;
  } else {
    return false;
  }
  *time = SecondsOfCivilTime(t);
  return true;
}

// Appends the UTF-16 form of written characters (escapes undone, malformed UTF-8 as U+FFFD).
bool AppendUnescaped(Growable<char16_t>& out, const uint8_t* bytes, size_t size) {
  for (size_t i = 0; i < size;) {
    uint32_t c;
    if (bytes[i] == '\\' && i + 1 < size &&
        (bytes[i + 1] == '\\' || bytes[i + 1] == 'r' || bytes[i + 1] == 'n')) {
      c = bytes[i + 1] == 'r' ? '\r' : bytes[i + 1] == 'n' ? '\n' : '\\';
      i += 2;
    } else {
      i += DecodeUtf8Char(bytes + i, size - i, &c);
      if (c == kNotUtf8) c = kReplacementChar;
    }
    char16_t units[2];
    if (!out.Append(units, EncodeUtf16Char(c, units))) return false;
  }
  return true;
}

constexpr uint8_t kBreakAfterCr[1] = {'\n'};

}  // namespace

bool LayOutHistoryEntry(const HistoryEntry& entry, Growable<uint8_t>& out) {
  // Room for the most the entry can take, so nothing below fails halfway.
  constexpr size_t kMostUnits =
      (SIZE_MAX - kMostHeader - sizeof kTextLead - sizeof kLineEnd) / kMostBytesPerUnit / 2;
  if (entry.nameLength > kMostUnits || entry.textLength > kMostUnits) return false;
  const size_t most = kMostHeader + kMostBytesPerUnit * (entry.nameLength + entry.textLength) +
                      sizeof kTextLead + sizeof kLineEnd;
  if (most > SIZE_MAX - out.Count() || !out.Reserve(out.Count() + most)) return false;

  AppendStamp(out, entry.time);
  AppendText(out, entry.direction == HistoryDirection::kIn ? kIn : kOut);
  AppendEscaped(out, entry.name, entry.nameLength);
  out.Add(':');
  out.Append(kLineEnd, sizeof kLineEnd);
  // Every text has at least one line, so an empty text reads back as one empty line.
  const char16_t* text = entry.text;
  const size_t length = entry.textLength;
  size_t start = 0;
  for (size_t i = 0; i <= length; ++i) {
    const bool lineEnds = i == length || (text[i] == u'\r' && i + 1 < length && text[i + 1] == u'\n');
    if (!lineEnds) continue;
    out.Append(kTextLead, sizeof kTextLead);
    AppendEscaped(out, text + start, i - start);
    out.Append(kLineEnd, sizeof kLineEnd);
    start = i + 2;
    ++i;
  }
  return true;
}

HistoryPrefix HistoryRepair(uint64_t fileSize, const uint8_t* last, size_t size) {
  if (fileSize == 0) return {kHistoryFileStart, sizeof kHistoryFileStart};
  // A file that holds only its byte-order mark, or ends with a whole line, needs nothing.
  if (fileSize == sizeof kHistoryFileStart && size == sizeof kHistoryFileStart &&
      StartsWith(last, size, kHistoryFileStart, size))
    return {nullptr, 0};
  if (size >= 2 && last[size - 2] == '\r' && last[size - 1] == '\n') return {nullptr, 0};
  if (size >= 1 && last[size - 1] == '\r') return {kBreakAfterCr, sizeof kBreakAfterCr};
  return {kLineEnd, sizeof kLineEnd};
}

bool IsHistoryHeader(const uint8_t* line, size_t length) {
  int64_t time;
  HistoryDirection direction;
  size_t nameStart;
  return ReadHeader(line, length, &time, &direction, &nameStart);
}

void HistoryReader::Feed(const uint8_t* bytes, size_t size) {
  size_t start = 0;
  for (size_t i = 0; i < size && !stopped_; ++i) {
    if (bytes[i] != '\n') continue;
    if (partial_.Count() > 0) {
      const bool kept = partial_.Append(bytes + start, i - start);
      if (kept) Line(partial_.Items(), partial_.Count());
      partial_.Free();
    } else {
      Line(bytes + start, i - start);
    }
    start = i + 1;
  }
  if (!stopped_ && start < size && !partial_.Append(bytes + start, size - start)) {
    // A line longer than the memory there is: what is held of it is read as a line.
    Line(partial_.Items(), partial_.Count());
    partial_.Free();
  }
}

void HistoryReader::Finish() {
  if (!stopped_ && partial_.Count() > 0) Line(partial_.Items(), partial_.Count());
  partial_.Free();
  if (!stopped_) HandOn();
}

void HistoryReader::Line(const uint8_t* line, size_t length) {
  if (firstLine_) {
    firstLine_ = false;
    if (StartsWith(line, length, kHistoryFileStart, sizeof kHistoryFileStart)) {
      line += sizeof kHistoryFileStart;
      length -= sizeof kHistoryFileStart;
    }
  }
  if (length > 0 && line[length - 1] == '\r') --length;
  int64_t time;
  HistoryDirection direction;
  size_t nameStart;
  if (ReadHeader(line, length, &time, &direction, &nameStart)) {
    HandOn();
    if (stopped_) return;
    inEntry_ = true;
    broken_ = false;
    hasText_ = false;
    entry_.time = time;
    entry_.direction = direction;
    size_t nameEnd = length;
    if (nameEnd > nameStart && line[nameEnd - 1] == ':') --nameEnd;
    broken_ = !AppendUnescaped(name_, line + nameStart, nameEnd - nameStart);
    return;
  }
  // An empty line is a text line whose two spaces an editor took away.
  const bool textLine = length == 0 || line[0] == ' ';
  if (!inEntry_ || broken_ || !textLine) return;
  const size_t lead = length == 0 ? 0 : length >= 2 && line[1] == ' ' ? 2 : 1;
  if (hasText_) broken_ = !text_.Append(u"\r\n", 2);
  hasText_ = true;
  if (!broken_) broken_ = !AppendUnescaped(text_, line + lead, length - lead);
}

void HistoryReader::HandOn() {
  if (inEntry_ && !broken_) {
    entry_.name = name_.Items() ? name_.Items() : u"";
    entry_.nameLength = name_.Count();
    entry_.text = text_.Items() ? text_.Items() : u"";
    entry_.textLength = text_.Count();
    if (!sink_(context_, entry_)) stopped_ = true;
  }
  inEntry_ = false;
  name_.Free();
  text_.Free();
}

HistoryEntry HistoryEntries::operator[](size_t i) const {
  const Record& r = records_[i];
  const char16_t* chars = chars_.Items() ? chars_.Items() : u"";
  return {r.time, r.direction, chars + r.name, r.nameLength, chars + r.text, r.textLength};
}

bool HistoryEntries::Add(const HistoryEntry& entry) {
  const size_t held = chars_.Count();
  if (entry.nameLength > SIZE_MAX - entry.textLength ||
      entry.nameLength + entry.textLength > SIZE_MAX - held ||
      !chars_.Reserve(held + entry.nameLength + entry.textLength) || !records_.Reserve(records_.Count() + 1))
    return false;
  chars_.Append(entry.name, entry.nameLength);
  chars_.Append(entry.text, entry.textLength);
  return records_.Add(
      {entry.time, entry.direction, held, entry.nameLength, held + entry.nameLength, entry.textLength});
}

bool HistoryEntries::Collect(void* context, const HistoryEntry& entry) {
  static_cast<HistoryEntries*>(context)->Add(entry);
  return true;
}
