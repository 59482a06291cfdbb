/*
 * Reads OFX statement files, both the 1.x form with unclosed value tags and the 2.x XML form, into
 * bank and card statements. ParseOfx locates the <OFX> element and reads the character set
 * declared before it. It converts the body to UTF-8 when needed, then feeds each tag from
 * TagReader to StatementBuilder in order. The builder keeps one open statement, one pending
 * transaction and one ledger balance at a time. A new tag of the same kind, its end tag, or the
 * end of the file closes the open one, so missing end tags are tolerated.
 */
#include "csvparse/ofx.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <charconv>

#include "util/charset.h"
#include "util/money.h"
#include "util/quote.h"
#include "util/time.h"
#include "util/unicode.h"

namespace tallyfox::csvparse {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) ==
                  std::toupper(static_cast<unsigned char>(y));
         });
}

// Where the <OFX> element opens (any letter case), or npos.
size_t findOfxElement(std::string_view bytes) {
  constexpr std::string_view kTag = "<OFX>";
  // Checks every '<' in turn. Near the end, substr returns fewer than five bytes, which the size
  // test in equalsIgnoringCase rejects.
  for (size_t at = bytes.find('<'); at != std::string_view::npos; at = bytes.find('<', at + 1)) {
    if (equalsIgnoringCase(bytes.substr(at, kTag.size()), kTag)) return at;
  }
  return std::string_view::npos;
}

std::string upperTrimmed(std::string_view text) {
  std::string out(util::trimSpace(text));
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// The declared character set of the header before <OFX>: the 1.x "KEY:VALUE" lines
// ENCODING and CHARSET, or the 2.x XML declaration's encoding.
struct Declared {
  bool utf8 = false;
  bool singleByte = false;
};

// Sets flags but never clears them, so a header declaring both kinds in different places ends with
// both set; ParseOfx then treats the body as UTF-8.
void readDeclaration(std::string_view value, Declared& declared) {
  const std::string name = upperTrimmed(value);
  constexpr std::string_view kSingleByte[] = {"1252",   "WINDOWS-1252", "CP1252", "ISO-8859-1",
                                              "8859-1", "LATIN1",       "LATIN-1"};
  if (name == "UTF-8" || name == "UTF8") declared.utf8 = true;
  if (std::ranges::find(kSingleByte, name) != std::end(kSingleByte)) declared.singleByte = true;
}

Declared declaredCharset(std::string_view header) {
  Declared declared;
  size_t start = 0;
  while (start < header.size()) {
    // Splitting on either \r or \n makes a CRLF ending produce an empty line, which has no colon
    // and is skipped.
    size_t end = std::min(header.find_first_of("\r\n", start), header.size());
    std::string_view line = header.substr(start, end - start);
    start = end + 1;
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    const std::string key = upperTrimmed(line.substr(0, colon));
    if (key == "ENCODING" || key == "CHARSET") readDeclaration(line.substr(colon + 1), declared);
  }
  // The byte right after "encoding=" is taken as the quote character, and the value runs to its
  // next occurrence. So encoding="UTF-8" and encoding='UTF-8' both give UTF-8. The search is
  // case-sensitive and reads only the first occurrence.
  if (auto at = header.find("encoding="); at != std::string_view::npos && at + 9 < header.size()) {
    std::string_view rest = header.substr(at + 10);
    readDeclaration(rest.substr(0, rest.find(header[at + 9])), declared);
  }
  return declared;
}

// The longest reference read ("&#x10FFFF;"): the search for its end stays short, so a text
// full of '&' is still read in linear time.
constexpr size_t kLongestReference = 10;

// The five XML entities and numeric references; anything else stays as written.
std::string decodeEntities(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    size_t amp = text.find('&');
    out.append(text.substr(0, amp));
    if (amp == std::string_view::npos) break;
    text.remove_prefix(amp);
    // The ';' is searched for only within the first kLongestReference bytes. When none is found,
    // the name is empty, nothing decodes, and the '&' is copied as text.
    size_t semi = text.substr(0, kLongestReference).find(';');
    std::string_view name = text.substr(1, semi == std::string_view::npos ? 0 : semi - 1);
    static constexpr std::pair<std::string_view, char> kNamed[] = {
        {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};
    bool decoded = false;
    for (const auto& [entity, c] : kNamed) {
      if (name == entity) {
        out += c;
        decoded = true;
      }
    }
    // A numeric reference must consume all its digits and name a Unicode scalar value. Zero,
    // surrogates and values from 0x110000 up stay as written.
    if (!decoded && name.size() > 1 && name[0] == '#') {
      const bool hex = name[1] == 'x' || name[1] == 'X';
      std::string_view digits = name.substr(hex ? 2 : 1);
      uint32_t code = 0;
      auto [end, ec] =
          std::from_chars(digits.data(), digits.data() + digits.size(), code, hex ? 16 : 10);
      decoded = ec == std::errc() && end == digits.data() + digits.size() && code > 0 &&
                code < 0x110000 && (code < 0xD800 || code > 0xDFFF);
      if (decoded) util::appendUTF8(out, code);
    }
    // An undecoded '&' is copied and only one byte is skipped, so a later '&' inside the rejected
    // text is still tried. For example, "&&amp;" gives "&&".
    if (decoded) {
      text.remove_prefix(semi + 1);
    } else {
      out += '&';
      text.remove_prefix(1);
    }
  }
  return out;
}

// One tag of the body and the text that follows it up to the next tag, trimmed.
struct Tag {
  std::string name;  // upper case
  bool closing = false;
  std::string_view text;
};

// Reads the body's tags one after another; processing instructions, declarations and comments
// are passed over. Each call moves forward, so reading a whole body is linear in its size.
class TagReader {
 public:
  explicit TagReader(std::string_view body) : body_(body) {}

  // An unclosed comment or tag ends the reading there, and the rest of the body is ignored.
  std::optional<Tag> next() {
    for (;;) {
      size_t open = body_.find('<', at_);
      if (open == std::string_view::npos) return std::nullopt;
      if (body_.substr(open, 4) == "<!--") {
        size_t end = body_.find("-->", open + 4);
        if (end == std::string_view::npos) return std::nullopt;
        at_ = end + 3;
        continue;
      }
      size_t close = body_.find('>', open + 1);
      if (close == std::string_view::npos) return std::nullopt;
      std::string_view inside = body_.substr(open + 1, close - open - 1);
      at_ = close + 1;
      if (inside.empty() || inside[0] == '?' || inside[0] == '!') continue;
      Tag tag;
      tag.closing = inside[0] == '/';
      if (tag.closing) inside.remove_prefix(1);
      // The name stops at whitespace or '/', so attributes are dropped and "<BR/>" reads as an
      // opening BR tag.
      inside = inside.substr(0, inside.find_first_of(" \t\r\n/"));
      tag.name = upperTrimmed(inside);
      // The text runs to the next '<', which lets SGML-style OFX leave value elements unclosed.
      // For example, "<TRNAMT>-4.50" followed by another tag gives the text "-4.50".
      size_t textEnd = std::min(body_.find('<', at_), body_.size());
      tag.text = util::trimSpace(body_.substr(at_, textEnd - at_));
      return tag;
    }
  }

 private:
  std::string_view body_;
  size_t at_ = 0;
};

// A transaction's fields as read, until its end tag.
struct PendingTransaction {
  size_t position = 0;  // 1-based, in the file
  std::string posted, amount, fitid, name, memo;
};

std::optional<std::string> ofxDate(std::string_view text) {
  // Only the first eight characters, YYYYMMDD, are used, and any time and zone after them are
  // ignored. So "20240105120000" gives "2024-01-05", which util::parseDay must then accept.
  if (text.size() < 8 ||
      !std::all_of(text.begin(), text.begin() + 8, [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  std::string date =
      fmt::format("{}-{}-{}", text.substr(0, 4), text.substr(4, 2), text.substr(6, 2));
  if (!util::parseDay(date)) return std::nullopt;
  return date;
}

// Exact decimal to cents: the third decimal decides the rounding, half away from zero.
std::optional<int64_t> parseOfxAmount(std::string_view text) {
  text = util::trimSpace(text);
  bool negative = false;
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  int64_t whole = 0;
  int64_t fraction = 0;
  int fractionDigits = 0;
  bool separated = false;
  bool roundUp = false;
  bool anyDigit = false;
  for (char c : text) {
    // Either '.' or ',' separates the fraction, but only once, so a thousands separator as in
    // "1,234.56" fails.
    if (c == '.' || c == ',') {
      if (separated) return std::nullopt;
      separated = true;
      continue;
    }
    if (c < '0' || c > '9') return std::nullopt;
    anyDigit = true;
    const int digit = c - '0';
    if (!separated) {
      whole = whole * 10 + digit;
      // Checking after each whole digit keeps the accumulation from overflowing on long inputs.
      if (whole > util::kMaxAmountCents) return std::nullopt;
    } else if (fractionDigits < 2) {
      fraction = fraction * 10 + digit;
      ++fractionDigits;
    } else if (fractionDigits++ == 2) {
      roundUp = digit >= 5;
    }
  }
  if (!anyDigit) return std::nullopt;
  // For example, "-1.235" gives whole 1, fraction 23 and rounding digit 5, so 124 cents and then
  // -124. "4.5" is scaled from 5 to 50, giving 450.
  if (fractionDigits == 1) fraction *= 10;
  int64_t cents = whole * 100 + fraction + (roundUp ? 1 : 0);
  if (!util::isAmountInRange(cents)) return std::nullopt;
  return negative ? -cents : cents;
}

// Builds the statements as the tags go by; holds no more than the current transaction and
// ledger balance beside the statements read.
class StatementBuilder {
 public:
  // Statement tags, opening or closing, first finish the current statement, so an unclosed STMTRS
  // is ended by the next one. Tags outside any statement are ignored. STMTTRN likewise finishes
  // the pending transaction before a new one starts.
  Status take(const Tag& tag) {
    if (tag.name == "STMTRS" || tag.name == "CCSTMTRS") {
      if (auto done = endStatement(); !done) return done;
      if (!tag.closing) {
        statements_.push_back(
            {tag.name == "STMTRS" ? OfxStatementType::kBank : OfxStatementType::kCreditCard});
        open_ = true;
      }
      return {};
    }
    if (!open_) return {};
    if (tag.name == "STMTTRN") {
      if (auto done = endTransaction(); !done) return done;
      if (!tag.closing) pending_ = PendingTransaction{.position = ++transactions_};
      return {};
    }
    if (tag.name == "LEDGERBAL") {
      endLedger();
      inLedger_ = !tag.closing;
      return {};
    }
    // Only opening tags with text carry values. Entity decoding happens here, once per value.
    if (!tag.closing && !tag.text.empty()) takeValue(tag.name, decodeEntities(tag.text));
    return {};
  }

  // Closes whatever is still open, so a file cut off before its end tags still yields the rows
  // read. A file with no STMTRS or CCSTMTRS fails.
  Result<std::vector<OfxStatement>> finish() {
    if (auto done = endStatement(); !done) return std::unexpected(done.error());
    if (statements_.empty()) return fail("no bank or card statement in the file");
    return std::move(statements_);
  }

 private:
  // The first value of each field wins. Inside a transaction, ledger and account fields are
  // ignored, and ACCTID and CURDEF count only outside transactions and ledger balances.
  void takeValue(const std::string& name, std::string value) {
    OfxStatement& statement = statements_.back();
    if (pending_) {
      auto field = name == "DTPOSTED" ? &pending_->posted
                   : name == "TRNAMT" ? &pending_->amount
                   : name == "FITID"  ? &pending_->fitid
                   : name == "NAME"   ? &pending_->name
                   : name == "MEMO"   ? &pending_->memo
                                      : nullptr;
      if (field != nullptr && field->empty()) *field = std::move(value);
    } else if (inLedger_) {
      if (name == "BALAMT") balanceAmount_ = std::move(value);
      if (name == "DTASOF") balanceDate_ = std::move(value);
    } else if (name == "ACCTID" && statement.accountId.empty()) {
      statement.accountId = std::move(value);
    } else if (name == "CURDEF" && statement.currency.empty()) {
      statement.currency = std::move(value);
    }
  }

  // Fails on the first of DTPOSTED, TRNAMT and FITID that is empty, naming the transaction by its
  // file-wide number. The description is NAME with MEMO appended after a space when both are set
  // and differ. An empty NAME takes MEMO alone, so NAME "SHOP" with MEMO "REF" gives "SHOP REF".
  Status endTransaction() {
    if (!pending_) return {};
    PendingTransaction trn = std::move(*pending_);
    pending_.reset();
    const size_t n = trn.position;
    for (auto [tag, value] : {std::pair{"DTPOSTED", &trn.posted}, std::pair{"TRNAMT", &trn.amount},
                              std::pair{"FITID", &trn.fitid}}) {
      if (value->empty()) return fail(fmt::format("transaction {}: missing {}", n, tag));
    }
    auto date = ofxDate(trn.posted);
    if (!date)
      return fail(fmt::format("transaction {}: invalid date {}", n, util::quote(trn.posted)));
    auto amount = parseOfxAmount(trn.amount);
    if (!amount)
      return fail(fmt::format("transaction {}: invalid amount {}", n, util::quote(trn.amount)));
    std::string description = std::string(util::trimSpace(trn.name));
    std::string_view memo = util::trimSpace(trn.memo);
    if (description.empty()) {
      description = memo;
    } else if (!memo.empty() && memo != description) {
      description += ' ';
      description += memo;
    }
    OfxStatement& statement = statements_.back();
    statement.rows.push_back({.date = std::move(*date),
                              .description = std::move(description),
                              .amount = *amount,
                              .currency = util::asciiLower(statement.currency),
                              .fitid = std::move(trn.fitid)});
    return {};
  }

  // Unlike a bad transaction, a ledger balance whose amount or date does not parse is dropped
  // without failing the parse.
  void endLedger() {
    if (!inLedger_) return;
    inLedger_ = false;
    auto amount = parseOfxAmount(balanceAmount_);
    auto date = ofxDate(balanceDate_);
    if (amount && date) statements_.back().ledgerBalance = LedgerBalance{*amount, *date};
    balanceAmount_.clear();
    balanceDate_.clear();
  }

  Status endStatement() {
    if (!open_) return {};
    if (auto done = endTransaction(); !done) return done;
    endLedger();
    open_ = false;
    // CURDEF may follow the transactions in a hand-written file; every row carries it.
    for (auto& row : statements_.back().rows)
      row.currency = util::asciiLower(statements_.back().currency);
    return {};
  }

  std::vector<OfxStatement> statements_;
  bool open_ = false;
  std::optional<PendingTransaction> pending_;
  // Never reset between statements, so transaction numbers in error messages count from the start
  // of the file.
  size_t transactions_ = 0;
  bool inLedger_ = false;
  std::string balanceAmount_, balanceDate_;
};

}  // namespace

// Only the start of the bytes is checked for "OFXHEADER:", after trimming and skipping one
// optional kByteOrderMark. The <OFX> element is searched for anywhere.
bool looksLikeOfx(std::string_view bytes) {
  std::string_view start = util::trimSpace(bytes);
  if (start.starts_with(kByteOrderMark))
    start = util::trimSpace(start.substr(kByteOrderMark.size()));
  return start.starts_with("OFXHEADER:") || findOfxElement(bytes) != std::string_view::npos;
}

Result<std::vector<OfxStatement>> ParseOfx(std::string_view bytes) {
  const size_t ofx = findOfxElement(bytes);
  if (ofx == std::string_view::npos) return fail("not an OFX file");
  const Declared declared = declaredCharset(bytes.substr(0, ofx));
  std::string_view body = bytes.substr(ofx);
  std::string converted;
  // A UTF-8 declaration always keeps the bytes as they are. Otherwise the body is converted from
  // Windows-1252 when it is declared single-byte or is not valid UTF-8. Only the part from <OFX>
  // on is converted and read.
  if (!declared.utf8 && (declared.singleByte || !util::isValidUTF8(body))) {
    converted = util::windows1252ToUTF8(body);
    body = converted;
  }
  StatementBuilder builder;
  TagReader reader(body);
  while (auto tag = reader.next()) {
    if (auto taken = builder.take(*tag); !taken) return std::unexpected(taken.error());
  }
  return builder.finish();
}

}  // namespace tallyfox::csvparse
