#include "settings_reader.h"

#include <algorithm>
#include <cstring>
#include <set>

#include "secrets.h"
#include "text.h"

namespace pelmar {
namespace {

// Hands out the file's lines one at a time, each with its line break (if it has one). A line
// ends at a line feed, at CR LF, or at a carriage return alone (old editors, pasted text); the
// carriage returns right before a line feed belong to that one line break (CR CR LF ends one
// line, not two).
class LineReader {
  public:
    explicit LineReader(std::string_view data)
        : data_(data),
          nuls_(data.find('\0') != std::string_view::npos),
          crs_(data.find('\r') != std::string_view::npos) {}

    std::optional<std::string_view> Next() {
        if (pos_ >= data_.size()) {
            return std::nullopt;
        }
        // The line feed ends the line, unless a carriage return before it is a line end of its
        // own: one not followed by more carriage returns up to that line feed.
        const size_t lf = data_.find('\n', pos_);
        const size_t stop = lf == std::string_view::npos ? data_.size() : lf;
        size_t end = lf == std::string_view::npos ? data_.size() : lf + 1;
        if (const void* found =
                crs_ ? std::memchr(data_.data() + pos_, '\r', stop - pos_) : nullptr) {
            const size_t cr = static_cast<size_t>(static_cast<const char*>(found) - data_.data());
            size_t run = cr;
            while (run < stop && data_[run] == '\r') {
                ++run;
            }
            if (run < stop || lf == std::string_view::npos) {
                end = cr + 1;  // a carriage return alone
            }
        }
        const std::string_view line = data_.substr(pos_, end - pos_);
        pos_ = end;
        ++number_;
        if (nuls_ && firstNul_ == 0 && line.find('\0') != std::string_view::npos) {
            firstNul_ = number_;
            nulLine_ = line;
        }
        return line;
    }

    // The number of the line handed out last (the first line is 1).
    int Number() const { return number_; }

    bool AtEnd() const { return pos_ >= data_.size(); }

    // The first line handed out that holds a NUL character (0: none so far), and its text.
    int FirstNul() const { return firstNul_; }
    std::string_view NulLine() const { return nulLine_; }

  private:
    std::string_view data_;
    bool nuls_;  // the text holds a NUL somewhere
    bool crs_;   // the text holds a carriage return somewhere
    size_t pos_ = 0;
    int number_ = 0;
    int firstNul_ = 0;
    std::string_view nulLine_;
};

// Error messages quote offending lines through QuoteLine, so that no password reaches a log:
// a password line, and a line of a password value (a secret line), never show their text.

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

// The value being read: which lines it took in, and whether they are secret.
struct ValueSpan {
    bool keySecret = false;  // a password value, or one that a password refers to
    bool secret = false;     // that, or it took in a password line
    int passwordLine = 0;    // the password line it took in (not being a password value itself)
    int lastLine = 0;
};

class Parser {
  public:
    explicit Parser(std::string_view data) : lines_(data) {
        // The names that password lines refer to: their values are secret too. Found before
        // the file is parsed, so that a line quoted before the password line is masked. A file
        // without references has none.
        if (data.find("%(") == std::string_view::npos) {
            return;
        }
        LineReader all(data);
        std::vector<std::string> names;
        while (const std::optional<std::string_view> line = all.Next()) {
            if (!PasswordKeyPrefix(*line).empty()) {
                ReferencedNames(*line, names);
            }
        }
        secretNames_.insert(names.begin(), names.end());
    }

    SettingsParse Run();

  private:
    bool ParseKeyLine(std::string_view line);
    bool ReadValue(std::string_view keyLine, std::string_view rest, std::string& value);
    bool ReadQuotedLines(std::string_view keyLine, std::string_view quote, std::string& value);
    void ReadContinuation(std::string& value);
    // A line that the value being read takes in beyond its key line.
    void TakeIn(std::string_view line);
    bool Fail(std::string message) {
        error_ = std::move(message);
        return false;
    }
    std::string NulError();

    LineReader lines_;
    SettingsDocument doc_;
    SettingsSection* section_ = nullptr;
    int autoKey_ = 1;
    bool continued_ = false;  // the value being read took in following lines after a "\"
    std::string_view quote_;  // the quote of a value that runs over several lines
    char comment_ = 0;        // the comment character the value ended before
    ValueSpan span_;
    bool lastKeySecret_ = false;  // the key line read last set a secret value
    std::set<std::string> secretNames_;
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
                error_ = "unclosed section: " + QuoteLine(line);
                break;
            }
            const std::string name(line.substr(1, close - 1));
            if (name.empty()) {
                error_ = "error creating new section: empty section name";
                break;
            }
            section_ = &doc_.Section(name);
            if (section_->line == 0) {
                section_->line = lines_.Number();
            } else {
                section_->laterHeaders.push_back(lines_.Number());
            }
            autoKey_ = 1;
            continue;
        }
        if (!ParseKeyLine(line)) {
            break;
        }
    }
    doc_.MarkReferencedSecrets();
    if (lines_.FirstNul() != 0) {
        result.error = NulError();
        return result;
    }
    if (!error_.empty()) {
        result.error = error_;
        return result;
    }
    result.ok = true;
    result.document = std::move(doc_);
    return result;
}

// A NUL would cut the value where Windows reads it (the net command line, a host name), so a
// file that holds one is refused: "NUL character in line N: " and the line, the NUL shown as
// "\0". Only lines read before a syntax error count: the first fault in the file is named.
std::string Parser::NulError() {
    const int number = lines_.FirstNul();
    std::string quoted;
    for (const char c : QuoteLine(TrimLeft(lines_.NulLine()), doc_.IsSecretLine(number))) {
        quoted += c == '\0' ? std::string("\\0") : std::string(1, c);
    }
    return "NUL character in line " + std::to_string(number) + ": " + quoted;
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
            return Fail("missing closing key quote: " + QuoteLine(line, lastKeySecret_));
        }
        delimiter = FindEither(line, '=', ':', close + quote.size());
        name = Trim(line.substr(quote.size(), close - quote.size()));
    } else {
        delimiter = FindEither(line, '=', ':');
        if (delimiter != std::string_view::npos) {
            name = Trim(line.substr(0, delimiter));
        }
    }
    // A line without a delimiter right after a password may be the password itself, written
    // on the next line.
    if (delimiter == std::string_view::npos) {
        return Fail("key-value delimiter not found: " + QuoteLine(line, lastKeySecret_));
    }
    if (name.size() == 1 && name[0] == '-') {
        name = "#" + std::to_string(autoKey_++);
    }
    if (name.empty()) {
        return Fail("error creating new key: empty key name");
    }
    const int number = lines_.Number();
    const bool keySecret = IsPasswordKey(name) || secretNames_.count(name) != 0;
    span_ = ValueSpan{keySecret, keySecret, 0, number};
    if (span_.secret) {
        doc_.MarkSecretLine(number);
    }
    std::string value;
    continued_ = false;
    quote_ = {};
    comment_ = 0;
    if (!ReadValue(line, line.substr(delimiter + 1), value)) {
        return false;
    }
    SettingsKey& key = section_->Set(name, std::move(value));
    if (key.line != 0) {
        ++key.times;
    } else {
        key.firstLine = number;
    }
    key.line = number;
    key.comment = comment_;
    key.lastLine = span_.lastLine;
    key.continued = continued_;
    key.quote = quote_;
    key.passwordLine = span_.passwordLine;
    lastKeySecret_ = span_.secret;
    return true;
}

void Parser::TakeIn(std::string_view line) {
    const int number = lines_.Number();
    span_.lastLine = number;
    if (!span_.secret && LooksLikePasswordLine(line)) {
        span_.secret = true;
        span_.passwordLine = number;
    }
    if (span_.secret) {
        doc_.MarkSecretLine(number);
        if (!span_.keySecret) {
            const std::string_view text = Trim(line);
            doc_.AddSecretText(std::string(text));
            if (const size_t d = FindEither(text, '=', ':'); d != std::string_view::npos) {
                doc_.AddSecretText(std::string(Trim(text.substr(d + 1))));
            }
        }
    }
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
            quote_ = quote;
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
        comment_ = v[comment];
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
            TakeIn(last);
            const size_t close = next->rfind(quote);
            if (close != std::string_view::npos) {
                value += next->substr(0, close);
                return true;
            }
            value += *next;
        }
        if (!next || lines_.AtEnd()) {
            return Fail("missing closing key quote from '" + QuoteLine(keyLine, span_.keySecret) +
                        "' to '" + QuoteLine(last, span_.secret) + "'");
        }
    }
}

void Parser::ReadContinuation(std::string& value) {
    while (const std::optional<std::string_view> next = lines_.Next()) {
        const std::string_view t = Trim(*next);
        if (t.empty()) {
            return;
        }
        TakeIn(t);
        value += t;
        if (value.back() != '\\') {
            return;
        }
        value.pop_back();
    }
}

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// The file's text as UTF-8, line by line: a line that is valid UTF-8 stays as it is; a line
// that is not was written in the ANSI code page (Notepad did so for years) and is converted
// from it. So a stray legacy byte in one line never alters a correct UTF-8 password in
// another, and a legacy "ü" in a password never becomes U+FFFD.
std::string DecodeLines(std::string_view data, AnsiCodePage& ansi, std::vector<int>& ansiLines) {
    if (IsValidUtf8(data)) {
        return std::string(data);
    }
    std::string text;
    text.reserve(data.size() + data.size() / 8);
    LineReader lines(data);
    while (const std::optional<std::string_view> line = lines.Next()) {
        if (IsValidUtf8(*line)) {
            text += *line;
        } else {
            text += ansi.ToUtf8(*line);
            ansiLines.push_back(lines.Number());
        }
    }
    return text;
}

}  // namespace

std::string LineList(const std::vector<int>& numbers) {
    constexpr size_t kShown = 5;
    std::string text = numbers.size() == 1 ? "Zeile " : "Zeilen ";
    for (size_t i = 0; i < numbers.size() && i < kShown; ++i) {
        text += (i > 0 ? ", " : "") + std::to_string(numbers[i]);
    }
    if (numbers.size() > kShown) {
        text += " (+" + std::to_string(numbers.size() - kShown) + " weitere)";
    }
    return text;
}

SettingsParse ParseSettings(std::string_view data) {
    if (StartsWith(data, kUtf8Bom)) {
        data.remove_prefix(3);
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
    std::string_view data = read.data;
    if (StartsWith(data, kUtf8Bom)) {
        found.bom = true;
        data.remove_prefix(kUtf8Bom.size());
    }
    const std::string text = DecodeLines(data, ctx.ansi, found.ansiLines);
    if (!found.ansiLines.empty()) {
        found.codePage = ctx.ansi.Number();
        if (!ctx.ansiLinesNoted) {
            ctx.ansiLinesNoted = true;
            ctx.log.PrintInfo(Format("Einstellungsdatei: %s in der ANSI-Codepage %s gelesen",
                                     {LineList(found.ansiLines), std::to_string(found.codePage)}));
        }
    }
    if (info != nullptr) {
        LineReader lines(text);
        while (const std::optional<std::string_view> line = lines.Next()) {
            const std::string_view lineBreak = LineBreakOf(*line);
            if (!lineBreak.empty()) {
                (lineBreak.back() == '\r' ? found.cr
                 : lineBreak.size() > 1   ? found.crlf
                                          : found.lf) = true;
            }
        }
        *info = found;
    }
    SettingsParse parsed = ParseSettings(text);
    if (!parsed.ok) {
        ctx.log.PrintFatal(parsed.error + "\n");
        return std::nullopt;
    }
    return std::move(parsed.document);
}

}  // namespace pelmar
