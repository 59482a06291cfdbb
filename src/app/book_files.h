// Book files on disk: the books of one folder, and folder browsing for the book dialog.
#pragma once

#include <string>
#include <vector>

#include "model/company.h"
#include "util/result.h"

namespace tallyfox::app {

// The folder a listing's text names: empty text is the folder holding `openPath` (the
// working directory when no book is open), "~" the home folder and "~/rest" the home folder
// joined with rest. Other text, and "~" forms when $HOME is not set, are used unchanged.
std::string resolveFolder(const std::string& text, const std::string& openPath);

// The files of that folder whose names end in ".db" (letter case counts; hidden files
// included), in byte order of their names. Each path is the resolved folder joined with
// the file name, so a relative folder text gives relative paths. `openPath` is the open
// book, marked active.
Result<std::vector<model::BookFile>> listBookFiles(const std::string& dirText,
                                                   const std::string& openPath);

// The absolute folder that text names, its parent (empty for a root), and its visible
// entries: the sub-folders by name, then the book files by name without ".db", each in
// byte order. Names beginning with "." are left out.
Result<model::BrowseResponse> browseFolder(const std::string& dirText, const std::string& openPath);

// Why the book at `path` cannot be opened, told before anything is created or read:
// something other than a regular file stands there ("not a regular file: <path>"; a FIFO
// would block its reader), or a file that is neither empty nor an SQLite database ("not a book
// file: <path>"). A missing or empty file is a new book.
Status checkBookPath(const std::string& path);

// Why `path` cannot be the book a new chart is copied from: it is missing ("copy source not
// found: <path>"), or fails as a book path does.
Status checkCopySource(const std::string& path);

}  // namespace tallyfox::app
