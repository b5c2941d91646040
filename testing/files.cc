/*
 * Gives tests a scratch folder under /tmp and helpers that read, write and search whole files. The
 * folder's only state is path_: the constructor sets it once the directory exists, and the
 * destructor does nothing while it is empty. The line helpers build on one another:
 * manual_options() filters what lines_after() cuts out of the text from read_file().
 */
#include "testing/files.h"

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

namespace printer_testing {

TemporaryFolder::TemporaryFolder() {
  char pattern[] = "/tmp/printer-test-XXXXXX";
  // mkdtemp() writes the chosen name over the X's, so pattern has to be a writable array.
  if (mkdtemp(pattern) != nullptr) path_ = pattern;
}

TemporaryFolder::TemporaryFolder(std::initializer_list<std::string> empty_files)
    : TemporaryFolder() {
  // The delegated constructor has finished by now, so the destructor removes the folder even if
  // this loop throws.
  for (const std::string& name : empty_files) write_file(path(name), "");
}

TemporaryFolder::~TemporaryFolder() {
  if (path_.empty()) return;
  namespace fs = std::filesystem;
  std::error_code error;
  // A folder a test made read-only would keep its entries: every folder is
  // made writable again first (skipping what cannot be, which remove_all
  // then reports by leaving it).
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, error);
  for (fs::recursive_directory_iterator entry(path_, error), end;
       !error && entry != end; entry.increment(error)) {
    // The mode changes before the iterator steps into the folder, or a locked one could not be
    // opened. Links are left out because the change would reach their targets.
    if (entry->is_directory(error) && !entry->is_symlink(error))
      fs::permissions(entry->path(), fs::perms::owner_all,
                      fs::perm_options::add, error);
    // The loop condition reads the same error, so one entry that refused must not end the walk.
    error.clear();
  }
  fs::remove_all(path_, error);
}

std::string TemporaryFolder::path(const std::string& name) const {
  return path_ + "/" + name;
}

std::string read_file(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

bool write_file(const std::string& path, const std::string& bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << bytes;
  file.close();
  // close() flushes what is still buffered, so a late failure such as a full disk shows here too.
  return !file.fail();
}

bool exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

std::vector<std::string> lines_after(const std::string& path,
                                     const std::string& header,
                                     const std::string& end) {
  // The added newline lets a header on the very first line match the same search.
  std::string text = "\n" + read_file(path);
  std::size_t at = text.find("\n" + header + "\n");
  if (at == std::string::npos) return {"(no line '" + header + "')"};
  std::vector<std::string> lines;
  // Skips the header and the newline on either side: for ".Sh OPTIONS", 11 characters, at moves on
  // by 13.
  for (at += header.size() + 2; at < text.size();) {
    std::size_t line_end = text.find('\n', at);
    if (line_end == std::string::npos) line_end = text.size();
    std::string line = text.substr(at, line_end - at);
    if (line == end) break;
    lines.push_back(line);
    at = line_end + 1;
  }
  return lines;
}

std::vector<std::string> manual_options(const std::string& path) {
  std::vector<std::string> options;
  for (const std::string& line : lines_after(path, ".Sh OPTIONS", ".Sh")) {
    // lines_after() compares whole lines, so its end ".Sh" does not match ".Sh FILES"; this prefix
    // test ends the section there.
    if (line.rfind(".Sh ", 0) == 0) break;
    const std::string item = ".It Fl ", long_name = "Fl \\-";
    if (line.rfind(item, 0) != 0) continue;
    std::size_t name = line.find(long_name);
    if (name == std::string::npos) {
      options.push_back(line);  // no long form: as it stands
      continue;
    }
    name += long_name.size();
    // ".It Fl o Ar file , Fl \-output Ar file" gives "-o --output". When no space follows the
    // name, substr() takes the rest of the line.
    options.push_back("-" + line.substr(item.size(), 1) + " --" +
                      line.substr(name, line.find(' ', name) - name));
  }
  return options;
}

}  // namespace printer_testing
