// Files for the tests: a temporary folder that is removed with everything
// in it at the end, files read or written whole, and a table of a document
// read by its lines.
#ifndef TESTING_FILES_H_
#define TESTING_FILES_H_

#include <initializer_list>
#include <string>
#include <vector>

namespace printer_testing {

// A fresh folder under /tmp, mode 0700, removed with its contents when the
// object goes, whatever modes the test left on what is inside.
class TemporaryFolder {
 public:
  TemporaryFolder();
  // With an empty file of each name in it.
  explicit TemporaryFolder(std::initializer_list<std::string> empty_files);
  ~TemporaryFolder();
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;

  // Empty when the folder could not be made.
  const std::string& path() const { return path_; }
  // The path of name inside the folder.
  std::string path(const std::string& name) const;

 private:
  std::string path_;
};

// The file's bytes; empty when it cannot be read.
std::string read_file(const std::string& path);
// Replaces the file's contents with bytes (creating it, mode 0666 less the
// umask); false when it cannot be written.
bool write_file(const std::string& path, const std::string& bytes);
bool exists(const std::string& path);
// The lines of the file after the first line that is header, up to the
// first that is end; a line saying so when there is no header.
std::vector<std::string> lines_after(const std::string& path,
                                     const std::string& header,
                                     const std::string& end);
// The options a manual page's OPTIONS section lists, in its order, as
// "-o --output": the letter and the long name of each ".It Fl o ..., Fl
// \-output" line.
std::vector<std::string> manual_options(const std::string& path);
// The same of a program's table of options (rows with letter and name),
// for comparing the two.
template <typename Options>
std::vector<std::string> table_options(const Options& options) {
  std::vector<std::string> shown;
  for (const auto& option : options)
    shown.push_back(std::string("-") + option.letter + " --" +
                    std::string(option.name));
  return shown;
}

}  // namespace printer_testing

#endif  // TESTING_FILES_H_
