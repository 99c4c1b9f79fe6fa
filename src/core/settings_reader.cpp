#include "settings_reader.h"

#include <algorithm>

#include "text.h"

namespace pelmar {
namespace {

// Hands out the file's lines one at a time, each with its line break (if it has one).
class LineReader {
  public:
    explicit LineReader(std::string_view data) : data_(data) {}

    std::optional<std::string_view> Next() {
        if (pos_ >= data_.size()) {
            return std::nullopt;
        }
        const size_t nl = data_.find('\n', pos_);
        const size_t end = nl == std::string_view::npos ? data_.size() : nl + 1;
        const std::string_view line = data_.substr(pos_, end - pos_);
        pos_ = end;
        ++number_;
        return line;
    }

    // The number of the line handed out last (the first line is 1).
    int Number() const { return number_; }

    bool AtEnd() const { return pos_ >= data_.size(); }

  private:
    std::string_view data_;
    size_t pos_ = 0;
    int number_ = 0;
};

// Error messages quote offending lines, and every quoted line passes through QuoteLine. A
// password line shows as its key name and " ****", so that no password reaches a log. A line
// is a password line when it begins with a password key name (Password, Pass, Passwd,
// Passwort, Kennwort) in any letter case. White space, quotes and an opening bracket may
// stand before the name, and characters that do not print (a zero-width space, a stray
// byte-order mark, a NUL) are passed over wherever they stand.
constexpr std::string_view kPasswordNames[] = {"password", "passwort", "kennwort", "passwd",
                                               "pass"};

bool IsPasswordNamePrefix(std::string_view lower) {
    for (std::string_view name : kPasswordNames) {
        if (StartsWith(name, lower)) {
            return true;
        }
    }
    return false;
}

// The line up to the end of its password key name; "" when it is no password line.
std::string_view PasswordKeyPrefix(std::string_view line) {
    std::string lower;  // the name's letters so far
    size_t matched = 0;
    size_t pos = 0;
    while (pos < line.size()) {
        const Utf8Char c = DecodeUtf8(line, pos);
        pos += c.len;
        if (!c.valid || !IsPrint(c.cp)) {
            continue;
        }
        if (lower.empty() &&
            (IsSpace(c.cp) || c.cp == '"' || c.cp == '\'' || c.cp == '`' || c.cp == '[')) {
            continue;
        }
        AppendUtf8(lower, ToLowerChar(c.cp));
        if (!IsPasswordNamePrefix(lower)) {
            break;
        }
        for (std::string_view name : kPasswordNames) {
            if (lower == name) {
                matched = pos;
            }
        }
    }
    return line.substr(0, matched);
}

std::string LineBreakOf(std::string_view line) {
    if (EndsWith(line, "\r\n")) {
        return "\r\n";
    }
    return EndsWith(line, "\n") ? "\n" : "";
}

std::string QuoteLine(std::string_view line) {
    const std::string_view key = PasswordKeyPrefix(line);
    if (key.empty()) {
        return std::string(line);
    }
    return std::string(key) + " ****" + LineBreakOf(line);
}

// A NUL would cut the value where Windows reads it (the net command line, a host name), so a
// file that holds one is refused: "NUL character in line N: " and the line, the NUL shown as
// "\0".
std::optional<std::string> FindNul(std::string_view data) {
    const size_t nul = data.find('\0');
    if (nul == std::string_view::npos) {
        return std::nullopt;
    }
    const size_t lineBreak = data.rfind('\n', nul);
    const size_t start = lineBreak == std::string_view::npos ? 0 : lineBreak + 1;
    size_t end = data.find('\n', nul);
    end = end == std::string_view::npos ? data.size() : end + 1;
    const auto number = 1 + std::count(data.begin(), data.begin() + start, '\n');
    std::string quoted;
    for (const char c : QuoteLine(TrimLeft(data.substr(start, end - start)))) {
        quoted += c == '\0' ? std::string("\\0") : std::string(1, c);
    }
    return "NUL character in line " + std::to_string(number) + ": " + quoted;
}

// The first of the two characters at or after `from` (npos when neither occurs). A plain
// loop: find_first_of looks each character up in the set, which costs the reader a third of
// its time.
size_t FindEither(std::string_view s, char a, char b, size_t from = 0) {
    for (size_t i = from; i < s.size(); ++i) {
        if (s[i] == a || s[i] == b) {
            return i;
        }
    }
    return std::string_view::npos;
}

bool StartsWithTripleQuote(std::string_view s) {
    return s.size() >= 3 && s[0] == '"' && s[1] == '"' && s[2] == '"';
}

class Parser {
  public:
    explicit Parser(std::string_view data) : lines_(data) {}

    SettingsParse Run();

  private:
    bool ParseKeyLine(std::string_view line);
    bool ReadValue(std::string_view keyLine, std::string_view rest, std::string& value);
    bool ReadQuotedLines(std::string_view keyLine, std::string_view quote, std::string& value);
    void ReadContinuation(std::string& value);
    bool Fail(std::string message) {
        error_ = std::move(message);
        return false;
    }

    LineReader lines_;
    SettingsDocument doc_;
    SettingsSection* section_ = nullptr;
    int autoKey_ = 1;
    bool continued_ = false;  // the value being read took in following lines after a "\"
    std::string error_;
};

SettingsParse Parser::Run() {
    section_ = &doc_.Section(SettingsDocument::kDefaultSection);
    SettingsParse result;
    while (const std::optional<std::string_view> raw = lines_.Next()) {
        const std::string_view line = TrimLeft(*raw);
        if (line.empty() || line[0] == '#' || line[0] == ';') {
            continue;
        }
        if (line[0] == '[') {
            const size_t close = line.rfind(']');
            if (close == std::string_view::npos) {
                result.error = "unclosed section: " + QuoteLine(line);
                return result;
            }
            const std::string name(line.substr(1, close - 1));
            if (name.empty()) {
                result.error = "error creating new section: empty section name";
                return result;
            }
            section_ = &doc_.Section(name);
            if (section_->line == 0) {
                section_->line = lines_.Number();
            }
            autoKey_ = 1;
            continue;
        }
        if (!ParseKeyLine(line)) {
            result.error = error_;
            return result;
        }
    }
    result.ok = true;
    result.document = std::move(doc_);
    return result;
}

bool Parser::ParseKeyLine(std::string_view line) {
    std::string_view quote;
    if (line[0] == '"') {
        quote = (line.size() > 6 && StartsWithTripleQuote(line)) ? "\"\"\"" : "\"";
    } else if (line[0] == '`') {
        quote = "`";
    }
    std::string name;
    size_t delimiter;
    if (!quote.empty()) {
        const size_t close = line.find(quote, quote.size());
        if (close == std::string_view::npos) {
            return Fail("missing closing key quote: " + QuoteLine(line));
        }
        delimiter = FindEither(line, '=', ':', close + quote.size());
        name = Trim(line.substr(quote.size(), close - quote.size()));
    } else {
        delimiter = FindEither(line, '=', ':');
        if (delimiter != std::string_view::npos) {
            name = Trim(line.substr(0, delimiter));
        }
    }
    if (delimiter == std::string_view::npos) {
        return Fail("key-value delimiter not found: " + QuoteLine(line));
    }
    if (name.size() == 1 && name[0] == '-') {
        name = "#" + std::to_string(autoKey_++);
    }
    if (name.empty()) {
        return Fail("error creating new key: empty key name");
    }
    const int number = lines_.Number();
    std::string value;
    continued_ = false;
    if (!ReadValue(line, line.substr(delimiter + 1), value)) {
        return false;
    }
    SettingsKey& key = section_->Set(name, std::move(value));
    key.line = number;
    key.continued = continued_;
    return true;
}

bool Parser::ReadValue(std::string_view keyLine, std::string_view rest, std::string& value) {
    std::string_view v = TrimLeft(rest);
    if (v.empty()) {
        value.clear();
        return true;
    }
    std::string_view quote;
    if (v.size() > 3 && StartsWithTripleQuote(v)) {
        quote = "\"\"\"";
    } else if (v[0] == '`') {
        quote = "`";
    }
    if (!quote.empty()) {
        const size_t close = v.rfind(quote);
        if (close == std::string_view::npos || close < quote.size()) {
            value = std::string(v.substr(quote.size()));
            return ReadQuotedLines(keyLine, quote, value);
        }
        value = std::string(v.substr(quote.size(), close - quote.size()));
        return true;
    }
    v = Trim(v);
    if (v.back() == '\\') {
        value = std::string(v.substr(0, v.size() - 1));
        continued_ = true;
        ReadContinuation(value);
        return true;
    }
    if (const size_t comment = FindEither(v, '#', ';'); comment != std::string_view::npos) {
        v = TrimRight(v.substr(0, comment));
    }
    for (const char q : {'\'', '"'}) {
        if (v.size() >= 3 && v.front() == q && v.back() == q &&
            v.substr(1, v.size() - 2).find(q) == std::string_view::npos) {
            v = v.substr(1, v.size() - 2);
            break;
        }
    }
    value.assign(v.data(), v.size());
    return true;
}

bool Parser::ReadQuotedLines(std::string_view keyLine, std::string_view quote, std::string& value) {
    std::string_view last;
    while (true) {
        const std::optional<std::string_view> next = lines_.Next();
        if (next) {
            last = *next;
            const size_t close = next->rfind(quote);
            if (close != std::string_view::npos) {
                value += next->substr(0, close);
                return true;
            }
            value += *next;
        }
        if (!next || lines_.AtEnd()) {
            const bool secret = !PasswordKeyPrefix(keyLine).empty();
            return Fail("missing closing key quote from '" + QuoteLine(keyLine) + "' to '" +
                        (secret ? std::string("****") : QuoteLine(last)) + "'");
        }
    }
}

void Parser::ReadContinuation(std::string& value) {
    while (const std::optional<std::string_view> next = lines_.Next()) {
        const std::string_view t = Trim(*next);
        if (t.empty()) {
            return;
        }
        value += t;
        if (value.back() != '\\') {
            return;
        }
        value.pop_back();
    }
}

}  // namespace

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

SettingsParse ParseSettings(std::string_view data) {
    if (StartsWith(data, kUtf8Bom)) {
        data.remove_prefix(3);
    }
    if (std::optional<std::string> nul = FindNul(data)) {
        SettingsParse refused;
        refused.error = std::move(*nul);
        return refused;
    }
    return Parser(data).Run();
}

std::optional<SettingsDocument> ReadSettings(Context& ctx, const std::string& file,
                                             SettingsFileInfo* info) {
    FileRead read = ctx.fs.ReadFile(file);
    if (!read.ok) {
        ctx.log.PrintFatal(read.error + "\n");
        return std::nullopt;
    }
    SettingsFileInfo found;
    found.encoding = StartsWith(read.data, kUtf8Bom) ? SettingsFileInfo::Encoding::Utf8WithBom
                                                     : SettingsFileInfo::Encoding::Utf8;
    // A file that is not UTF-8 was saved in the legacy code page (Notepad did so for years):
    // read as UTF-8, a "ü" in a password would become U+FFFD and the password would be wrong.
    if (found.encoding == SettingsFileInfo::Encoding::Utf8 && !IsValidUtf8(read.data)) {
        read.data = ctx.ansi.ToUtf8(read.data);
        found.encoding = SettingsFileInfo::Encoding::LegacyCodePage;
        found.codePage = ctx.ansi.Number();
        ctx.log.PrintInfo(Format("settings file is not UTF-8: read in the ANSI code page %s",
                                 {std::to_string(found.codePage)}));
    }
    if (info != nullptr) {
        for (size_t nl = read.data.find('\n'); nl != std::string::npos;
             nl = read.data.find('\n', nl + 1)) {
            (nl > 0 && read.data[nl - 1] == '\r' ? found.crlf : found.lf) = true;
        }
        *info = found;
    }
    SettingsParse parsed = ParseSettings(read.data);
    if (!parsed.ok) {
        ctx.log.PrintFatal(parsed.error + "\n");
        return std::nullopt;
    }
    return std::move(parsed.document);
}

}  // namespace pelmar
