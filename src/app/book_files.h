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

}  // namespace tallyfox::app
