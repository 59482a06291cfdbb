#include "router/static_client.h"

#include <array>
#include <utility>

namespace tallyfox::router {
namespace {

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
  while (start <= name.size()) {
    size_t slash = name.find('/', start);
    if (slash == std::string_view::npos) slash = name.size();
    auto element = name.substr(start, slash - start);
    if (element.empty() || element == "." || element == "..") return false;
    start = slash + 1;
  }
  return true;
}

std::string withQuery(const Request& req, std::string path) {
  size_t q = req.target.find('?');
  if (q != std::string::npos) path += req.target.substr(q);
  return path;
}

void redirect(Response& res, std::string location) {
  res.status = 301;
  res.setHeader("Location", std::move(location));
}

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

StaticClient::StaticClient(const std::vector<EmbeddedFile>& files) {
  folders_.insert("");
  for (const auto& file : files) {
    files_.emplace(std::string(file.path), file.content);
    for (size_t slash = file.path.find('/'); slash != std::string_view::npos;
         slash = file.path.find('/', slash + 1))
      folders_.insert(std::string(file.path.substr(0, slash)));
  }
}

void StaticClient::serve(const Request& req, Response& res) const {
  std::string path = req.path.empty() ? "/" : req.path;
  std::string lookup = path.substr(1);
  bool trailingSlash = lookup.size() > 1 && lookup.back() == '/';
  if (trailingSlash) lookup.pop_back();
  // Paths that name nothing get the start page, so client routes survive a reload.
  if (!validName(lookup) || !(files_.contains(lookup) || folders_.contains(lookup))) {
    path = "/";
    lookup.clear();
    trailingSlash = false;
  }

  if (path.size() >= 11 && path.ends_with("/index.html")) {
    return redirect(res, withQuery(req, path.substr(0, path.size() - 10)));
  }
  if (auto file = files_.find(lookup); file != files_.end()) {
    if (trailingSlash) return redirect(res, withQuery(req, path.substr(0, path.size() - 1)));
    res.status = 200;
    res.setHeader("Content-Type", std::string(contentTypeFor(lookup)));
    res.body = std::string(file->second);
    return;
  }
  if (path != "/" && !trailingSlash) return redirect(res, withQuery(req, path + "/"));
  serveFolder(lookup, res);
}

// A folder shows its index.html, or else a listing of its entries.
void StaticClient::serveFolder(const std::string& folder, Response& res) const {
  std::string prefix = folder.empty() ? "" : folder + "/";
  if (auto index = files_.find(prefix + "index.html"); index != files_.end()) {
    res.status = 200;
    res.setHeader("Content-Type", "text/html; charset=utf-8");
    res.body = std::string(index->second);
    return;
  }
  std::set<std::string> entries;
  for (const auto& [path, content] : files_) {
    if (!path.starts_with(prefix)) continue;
    std::string rest = path.substr(prefix.size());
    size_t slash = rest.find('/');
    entries.insert(slash == std::string::npos ? rest : rest.substr(0, slash + 1));
  }
  res.status = 200;
  res.setHeader("Content-Type", "text/html; charset=utf-8");
  res.body = "<pre>\n";
  for (const auto& entry : entries) {
    res.body += "<a href=\"" + escapeHTML(entry) + "\">" + escapeHTML(entry) + "</a>\n";
  }
  res.body += "</pre>\n";
}

}  // namespace tallyfox::router
