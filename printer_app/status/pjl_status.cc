#include "printer_app/status/pjl_status.h"

#include <array>

namespace printer_app::status {

namespace {

struct CodeRange {
  unsigned first;
  unsigned last;
  PrinterCondition condition;
};

// The first range a code falls in holds.
constexpr auto kCodeRanges = std::to_array<CodeRange>({
    {10002, 10002, PrinterCondition::kOffline},
    {10000, 12999, PrinterCondition::kReady},
    {15000, 15999, PrinterCondition::kOther},
    {20000, 27999, PrinterCondition::kReady},
    {30000, 30999, PrinterCondition::kOther},
    {32000, 35999, PrinterCondition::kReady},
    {41000, 41999, PrinterCondition::kMediaEmpty},
    // Operator intervention, jams, hardware, and any category past them.
    {40000, 99999, PrinterCondition::kOther},
});

char Upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
}

bool SameWord(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (Upper(a[i]) != Upper(b[i])) return false;
  return true;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// The next blank-separated word of text, taken off it.
std::string_view NextWord(std::string_view& text) {
  text = Trimmed(text);
  std::size_t end = 0;
  while (end < text.size() && !IsBlank(text[end])) ++end;
  std::string_view word = text.substr(0, end);
  text.remove_prefix(end);
  return word;
}

// The next line of text, taken off it, without its CR LF.
std::string_view NextLine(std::string_view& text) {
  std::size_t end = text.find('\n');
  std::string_view line = text.substr(0, end);
  text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  return Trimmed(line);
}

std::size_t FindPjl(std::string_view text) {
  for (std::size_t at = 0; at + 4 <= text.size(); ++at)
    if (SameWord(text.substr(at, 4), "@PJL")) return at;
  return std::string_view::npos;
}

std::optional<unsigned> Code(std::string_view value) {
  if (value.empty() || value.size() > 5) return std::nullopt;
  unsigned code = 0;
  for (char c : value) {
    if (c < '0' || c > '9') return std::nullopt;
    code = code * 10 + static_cast<unsigned>(c - '0');
  }
  return code;
}

std::optional<PjlStatus> ReadAnswer(std::string_view answer) {
  std::size_t start = FindPjl(answer);
  if (start == std::string_view::npos) return std::nullopt;
  answer.remove_prefix(start + 4);
  std::string_view first = NextLine(answer);
  std::string_view kind = NextWord(first);
  std::string_view what = NextWord(first);
  bool status = (SameWord(kind, "INFO") && SameWord(what, "STATUS")) ||
                (SameWord(kind, "USTATUS") && SameWord(what, "DEVICE"));
  if (!status || !Trimmed(first).empty()) return std::nullopt;

  PjlStatus read;
  bool has_code = false;
  while (!answer.empty()) {
    std::string_view line = NextLine(answer);
    std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) continue;  // a line not known
    std::string_view key = Trimmed(line.substr(0, equals));
    std::string_view value = Trimmed(line.substr(equals + 1));
    if (SameWord(key, "CODE")) {
      std::optional<unsigned> code = Code(value);
      if (!code) return std::nullopt;
      read.code = *code;
      has_code = true;
    } else if (SameWord(key, "DISPLAY")) {
      if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
        value = value.substr(1, value.size() - 2);
      read.display = value;
    } else if (SameWord(key, "ONLINE")) {
      if (SameWord(value, "TRUE")) read.online = true;
      if (SameWord(value, "FALSE")) read.online = false;
    }
  }
  if (!has_code) return std::nullopt;
  read.condition = PjlCondition(read.code, read.online);
  return read;
}

}  // namespace

PrinterCondition PjlCondition(unsigned code, std::optional<bool> online) {
  PrinterCondition condition = PrinterCondition::kReady;
  for (const CodeRange& range : kCodeRanges) {
    if (code >= range.first && code <= range.last) {
      condition = range.condition;
      break;
    }
  }
  if (condition == PrinterCondition::kReady && online == false)
    return PrinterCondition::kOffline;
  return condition;
}

std::optional<PjlStatus> PjlStatusReader::Take(std::string_view bytes) {
  std::optional<PjlStatus> latest;
  for (char byte : bytes) {
    if (byte == '\0') continue;
    if (byte == '\f') {
      if (!too_long_) {
        if (std::optional<PjlStatus> read = ReadAnswer(answer_)) latest = read;
      }
      answer_.clear();
      too_long_ = false;
    } else if (answer_.size() < kMostAnswerBytes) {
      answer_ += byte;
    } else {
      too_long_ = true;
    }
  }
  return latest;
}

void PjlStatusReader::Reset() {
  answer_.clear();
  too_long_ = false;
}

}  // namespace printer_app::status
