// Runs the generated completion in bash, as bash runs it: the line up to
// the cursor, split at its word breaks, and what it offers for the word
// being typed.
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <string>
#include <vector>

#include "settings.h"
#include "testing/files.h"
#include "testing/program_run.h"

namespace {

using Words = std::vector<std::string>;

// The files the completion is to offer, in a folder of their own.
const std::string& folder() {
  static const printer_testing::TemporaryFolder files(
      {"memo.pcl", "letter.txt", "prn-notes"});
  return files.path();
}

// What the completion offers after line, typed whole, as bash hands the
// words to it: split at blanks and at its word breaks, ':' and '=' among
// them. Sorted: bash sorts what it shows.
Words offered(const std::string& line) {
  std::string command = "cd '" + folder() +
                        "' && bash -c 'source \"" FONTLOOM_COMPLETION
                        "\"; COMP_LINE=\"$1\"; COMP_POINT=${#1}; "
                        "COMP_WORDS=(fontloom); COMP_CWORD=1; _fontloom; "
                        "printf \"%s\\n\" \"${COMPREPLY[@]}\"' bash '" +
                        line + "'";
  Words words = printer_testing::output_lines(command);
  std::sort(words.begin(), words.end());
  return words;
}

Words sorted(Words words) {
  std::sort(words.begin(), words.end());
  return words;
}

TEST(FontloomCompletionTest, OffersEverySettingAfterSet) {
  Words every;
  for (const fontloom::Setting& setting : fontloom::kSettings) {
    std::string name(setting.name);
    if (setting.kind == fontloom::SettingKind::kValue)
      every.push_back(name + "=");
    else if (setting.kind == fontloom::SettingKind::kSwitch) {
      every.push_back(name + "=on");
      every.push_back(name + "=off");
    } else {
      every.push_back(name);
    }
  }
  EXPECT_EQ(offered("fontloom -s "), sorted(every));
  EXPECT_EQ(offered("fontloom --set "), sorted(every));
}

TEST(FontloomCompletionTest, CompletesWhatIsTypedAsBashPutsItInPlace) {
  const Words options{"--",    "--help",    "--output", "--print",
                      "--set", "--version", "-V",       "-h",
                      "-o",    "-p",        "-s"};
  struct Case {
    std::string line;
    Words offered;
  } cases[] = {
      {"fontloom -", options},
      {"fontloom --s", {"--set"}},
      {"fontloom -s pa", {"page-length=", "paper-feed="}},
      {"fontloom -s COP", {"copies="}},
      {"fontloom -s wr", {"wrap=off", "wrap=on"}},
      // bash replaces what follows the ':' or '=' only.
      {"fontloom -s a:", {"a", "b", "c", "d", "e"}},
      {"fontloom -s wrap=o", {"off", "on"}},
      // After a comma, the next setting of the list (from the last ':').
      {"fontloom -s a:a,re", {"a,reset"}},
      {"fontloom -s a:a,b:", {"a", "b", "c", "d", "e"}},
      {"fontloom -s reset,cop", {"reset,copies="}},
      {"fontloom -sa:a,se", {"a,self-test"}},
      {"fontloom --set=te", {"test-page", "text-length="}},
      {"fontloom -o me", {"memo.pcl"}},
      {"fontloom -o p", {"prn", "prn-notes"}},
      {"fontloom -o lpt", {"lpt1", "lpt2", "lpt3"}},
      {"fontloom -o so", {"socket://"}},
      {"fontloom --output=nu", {"nul"}},
      {"fontloom -p le", {"letter.txt"}},
      {"fontloom -s reset -p m", {"memo.pcl"}},
      {"fontloom -p memo.pcl -", options},
      {"fontloom -s reset -", options},
      // Nothing follows help, the version or --.
      {"fontloom -h ", {}},
      {"fontloom -- -", {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(offered(c.line), sorted(c.offered)) << c.line;
}

}  // namespace
