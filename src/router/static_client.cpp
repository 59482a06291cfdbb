/*
 * Maps request paths onto the embedded file tree. The constructor indexes each file with an ETag
 * computed once and records every folder prefix. serve normalizes the path, sends anything the
 * tree lacks to the root, and then chooses between a redirect, serveFile and serveFolder.
 * serveFile picks the cache policy from the path, chooses the gzip form from Accept-Encoding, and
 * answers 304 when If-None-Match lists the file's tag. The helpers above parse those headers by
 * hand and keep no state between calls.
 */
#include "router/static_client.h"

#include <fmt/format.h>
#include <openssl/evp.h>
#include <strings.h>

#include <array>
#include <cstdlib>
#include <optional>
#include <utility>

namespace tallyfox::router {
namespace {

// Only the text from the last dot on is compared, case-sensitively, so "app.min.js" matches ".js",
// while "LOGO.PNG" or a name with no dot gets application/octet-stream.
std::string_view contentTypeFor(std::string_view name) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 14> kTypes = {{
      {".html", "text/html; charset=utf-8"},
      {".js", "text/javascript; charset=utf-8"},
      {".mjs", "text/javascript; charset=utf-8"},
      {".css", "text/css; charset=utf-8"},
      {".json", "application/json"},
      {".map", "application/json"},
      {".svg", "image/svg+xml"},
      {".png", "image/png"},
      {".jpg", "image/jpeg"},
      {".ico", "image/vnd.microsoft.icon"},
      {".woff", "font/woff"},
      {".woff2", "font/woff2"},
      {".txt", "text/plain; charset=utf-8"},
      {".webp", "image/webp"},
  }};
  size_t dot = name.rfind('.');
  if (dot != std::string_view::npos) {
    for (const auto& [ext, type] : kTypes) {
      if (name.substr(dot) == ext) return type;
    }
  }
  return "application/octet-stream";
}

// Only names the tree could hold: no empty, "." or ".." elements.
bool validName(std::string_view name) {
  if (name.empty()) return false;
  size_t start = 0;
  // start runs one past the end after the last element, so a leading, trailing or doubled slash
  // produces an empty element and rejects the name: "assets/" fails on its second, empty element.
  while (start <= name.size()) {
    size_t slash = name.find('/', start);
    if (slash == std::string_view::npos) slash = name.size();
    auto element = name.substr(start, slash - start);
    if (element.empty() || element == "." || element == "..") return false;
    start = slash + 1;
  }
  return true;
}

// Hashed file names change with their content: a cached copy never needs asking about.
constexpr std::string_view kImmutable = "public, max-age=31536000, immutable";
constexpr std::string_view kRevalidate = "no-cache";
constexpr std::string_view kAssetsFolder = "assets/";

// The first 128 bits of the content's SHA-256, in hex and quotes.
std::string strongETag(std::string_view content) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  EVP_Digest(content.data(), content.size(), digest, &size, EVP_sha256(), nullptr);
  // SHA-256 fills 32 bytes of digest, but only the first 16 are formatted, giving 32 hex digits
  // between the two quotes.
  return fmt::format("\"{:02x}\"", fmt::join(digest, digest + 16, ""));
}

void skipListSeparators(std::string_view& text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == ','))
    text.remove_prefix(1);
}

// Whether an If-None-Match value ("*", or a list of entity tags, weak ones too) names `etag`.
// The comparison is the weak one, as the header asks: "W/" is ignored on both sides.
bool etagListMatches(std::string_view list, std::string_view etag) {
  // Each pass consumes one item. For W/"a", "b" the first pass drops W/ and compares "a"; the
  // second skips ", " and compares "b". The quotes are part of what is compared, as they are in
  // etag.
  for (skipListSeparators(list); !list.empty(); skipListSeparators(list)) {
    if (list.front() == '*') return true;
    if (list.starts_with("W/")) list.remove_prefix(2);
    if (list.empty() || list.front() != '"') return false;  // malformed: nothing further counts
    size_t close = list.find('"', 1);
    if (close == std::string_view::npos) return false;
    if (list.substr(0, close + 1) == etag) return true;
    list.remove_prefix(close + 1);
  }
  return false;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// The q value among a coding's parameters (";q=0.5"); 1 when none is given.
double qualityOf(std::string_view parameters) {
  // parameters begins with the ';' that ends the coding, so each pass reads up to the next ';'.
  // For ";level=1;q=0.5" the first pass sees "level=1", and the second returns 0.5.
  while (!parameters.empty()) {
    size_t semicolon = parameters.find(';', 1);
    std::string_view parameter = trimmed(parameters.substr(1, semicolon - 1));
    if (parameter.size() > 2 && (parameter[0] == 'q' || parameter[0] == 'Q') && parameter[1] == '=')
      return std::strtod(std::string(parameter.substr(2)).c_str(), nullptr);
    if (semicolon == std::string_view::npos) break;
    parameters.remove_prefix(semicolon);
  }
  return 1;
}

// Whether an Accept-Encoding value takes gzip: named (or "x-gzip") with a q above 0, or, when
// not named, "*" with a q above 0.
bool acceptsGzip(std::string_view accepted) {
  // Later items overwrite earlier ones, and a named q wins over "*". So "gzip;q=0, *" refuses
  // gzip, while "br, *;q=0.5" accepts it. An empty header sets neither and refuses.
  std::optional<double> named, any;
  while (!accepted.empty()) {
    size_t comma = accepted.find(',');
    std::string_view item = accepted.substr(0, comma);
    size_t semicolon = item.find(';');
    std::string_view coding = trimmed(item.substr(0, semicolon));
    double q = semicolon == std::string_view::npos ? 1 : qualityOf(item.substr(semicolon));
    if (equalsIgnoringCase(coding, "gzip") || equalsIgnoringCase(coding, "x-gzip")) named = q;
    if (coding == "*") any = q;
    if (comma == std::string_view::npos) break;
    accepted.remove_prefix(comma + 1);
  }
  return named ? *named > 0 : any.value_or(0) > 0;
}

// Adds `name` to the Vary header the earlier layers wrote.
void addVary(Response& res, std::string_view name) {
  std::string vary = res.header("Vary");
  res.setHeader("Vary", vary.empty() ? std::string(name) : vary + ", " + std::string(name));
}

std::string withQuery(const Request& req, std::string path) {
  // Keeps the query of the original target, so "/docs?x=1" redirects to "/docs/?x=1".
  size_t q = req.target.find('?');
  if (q != std::string::npos) path += req.target.substr(q);
  return path;
}

void redirect(Response& res, std::string location) {
  res.status = 301;
  res.setHeader("Location", std::move(location));
}

// Quotes are escaped as well, because the result goes inside a double-quoted href as well as into
// text.
std::string escapeHTML(std::string_view text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '&':
        out += "&amp;";
        break;
      case '"':
        out += "&#34;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

}  // namespace

// Each slash in a path registers the prefix before it as a folder, so "assets/img/a.png" adds
// "assets" and "assets/img". The root "" is added first so even an empty tree has it. For
// duplicate paths, emplace keeps the first.
StaticClient::StaticClient(const std::vector<EmbeddedFile>& files) {
  folders_.insert("");
  for (const auto& file : files) {
    files_.emplace(std::string(file.path), File{file.content, file.gzip, strongETag(file.content)});
    for (size_t slash = file.path.find('/'); slash != std::string_view::npos;
         slash = file.path.find('/', slash + 1))
      folders_.insert(std::string(file.path.substr(0, slash)));
  }
}

void StaticClient::serve(const Request& req, Response& res) const {
  // trailingSlash needs at least two characters, so "/" does not count, while "/docs/" gives
  // lookup "docs".
  std::string path = req.path.empty() ? "/" : req.path;
  std::string lookup = path.substr(1);
  bool trailingSlash = lookup.size() > 1 && lookup.back() == '/';
  if (trailingSlash) lookup.pop_back();
  // Paths that name nothing get the start page, so client routes survive a reload.
  if (!validName(lookup) || !(files_.contains(lookup) || folders_.contains(lookup))) {
    // The root reaches this branch too, because validName rejects the empty lookup. Either way the
    // request ends in serveFolder for the root, which serves its index.html when there is one.
    path = "/";
    lookup.clear();
    trailingSlash = false;
  }

  // "/docs/index.html" loses its last 10 characters and redirects to "/docs/". Size 11 is exactly
  // "/index.html", which redirects to "/".
  if (path.size() >= 11 && path.ends_with("/index.html")) {
    return redirect(res, withQuery(req, path.substr(0, path.size() - 10)));
  }
  if (auto file = files_.find(lookup); file != files_.end()) {
    if (trailingSlash) return redirect(res, withQuery(req, path.substr(0, path.size() - 1)));
    return serveFile(req, file->first, file->second, res);
  }
  // A folder named without its slash is redirected to include one, so the relative links of its
  // listing resolve inside it.
  if (path != "/" && !trailingSlash) return redirect(res, withQuery(req, path + "/"));
  serveFolder(req, lookup, res);
}

void StaticClient::serveFile(const Request& req, std::string_view path, const File& file,
                             Response& res) const {
  res.setHeader("Cache-Control",
                std::string(path.starts_with(kAssetsFolder) ? kImmutable : kRevalidate));
  res.setHeader("ETag", file.etag);
  // Vary is set even when this request gets the plain bytes, since a cache must still tell the two
  // forms apart.
  if (!file.gzip.empty()) addVary(res, "Accept-Encoding");
  const bool gzip = !file.gzip.empty() && acceptsGzip(req.header("Accept-Encoding"));
  // The 304 below uses sent too, so its length is that of the form a 200 would carry.
  const std::string_view sent = gzip ? file.gzip : file.content;
  if (req.hasHeader("If-None-Match") && etagListMatches(req.header("If-None-Match"), file.etag)) {
    // A 304 may state a length only as the 200's; left out, the server would write 0.
    res.status = 304;
    res.setHeader("Content-Length", std::to_string(sent.size()));
    return;
  }
  res.status = 200;
  res.setHeader("Content-Type", std::string(contentTypeFor(path)));
  if (gzip) res.setHeader("Content-Encoding", "gzip");
  res.body = std::string(sent);
}

// A folder shows its index.html, or else a listing of its entries.
void StaticClient::serveFolder(const Request& req, const std::string& folder, Response& res) const {
  std::string prefix = folder.empty() ? "" : folder + "/";
  if (auto index = files_.find(prefix + "index.html"); index != files_.end())
    return serveFile(req, index->first, index->second, res);
  // Being a set, entries is sorted and lists each subfolder once. Under "assets/", the files
  // "assets/app.js" and "assets/img/a.png" give "app.js" and "img/".
  std::set<std::string> entries;
  for (const auto& [path, file] : files_) {
    if (!path.starts_with(prefix)) continue;
    std::string rest = path.substr(prefix.size());
    size_t slash = rest.find('/');
    entries.insert(slash == std::string::npos ? rest : rest.substr(0, slash + 1));
  }
  res.status = 200;
  res.setHeader("Content-Type", "text/html; charset=utf-8");
  res.setHeader("Cache-Control", std::string(kRevalidate));
  res.body = "<pre>\n";
  for (const auto& entry : entries) {
    res.body += "<a href=\"" + escapeHTML(entry) + "\">" + escapeHTML(entry) + "</a>\n";
  }
  res.body += "</pre>\n";
}

}  // namespace tallyfox::router
