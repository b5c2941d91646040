/*
 * Checks the temporary folder and the whole-file helpers against the real file system. Each test
 * makes its own TemporaryFolder, so none depends on files another has left. Removal is tested in a
 * child process that reports its outcome as a string, which the parent compares.
 */
#include "testing/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "testing/program_run.h"

namespace printer_testing {
namespace {

TEST(FilesTest, FolderIsPrivateAndNamesItsFiles) {
  TemporaryFolder folder;
  ASSERT_FALSE(folder.path().empty());
  struct stat info {};
  ASSERT_EQ(stat(folder.path().c_str(), &info), 0);
  EXPECT_TRUE(S_ISDIR(info.st_mode));
  // The mask drops the file type bits, leaving the permissions alone to compare.
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  EXPECT_EQ(folder.path("a b"), folder.path() + "/a b");
  TemporaryFolder other;
  EXPECT_NE(other.path(), folder.path());
}

TEST(FilesTest, FolderGoesWithWhateverModesItsContentsHave) {
  // As a plain user too, where a folder without write permission would
  // keep its entries from being removed.
  std::string outcome = in_child_process(
      [] {
        // Declared outside the block so that the name outlives the folder and can be looked up
        // after the destructor ran.
        std::string path;
        {
          TemporaryFolder folder;
          path = folder.path();
          mkdir(folder.path("locked").c_str(), 0700);
          mkdir(folder.path("locked/deeper").c_str(), 0700);
          write_file(folder.path("locked/deeper/file"), "x");
          write_file(folder.path("read-only"), "x");
          // Modes are taken away only once the files are in place. With mode 0 a plain user can
          // neither list nor enter "locked/deeper" until the destructor gives the rights back.
          chmod(folder.path("read-only").c_str(), 0444);
          chmod(folder.path("locked/deeper").c_str(), 0);
          chmod(folder.path("locked").c_str(), 0500);
        }
        return exists(path) ? "kept " + path : "removed";
      },
      true);
  EXPECT_EQ(outcome, "removed");
}

TEST(FilesTest, WrittenBytesAreReadBackWhole) {
  TemporaryFolder folder;
  std::string path = folder.path("bytes");
  // The explicit length 5 keeps the leading zero byte, at which the string would otherwise end.
  // The long run of z makes leftovers visible when "short" replaces it.
  std::string bytes =
      std::string("\0\x1b\r\n\xff", 5) + std::string(70000, 'z');
  ASSERT_TRUE(write_file(path, bytes));
  EXPECT_EQ(read_file(path), bytes);
  ASSERT_TRUE(write_file(path, "short"));  // replaces, not appends
  EXPECT_EQ(read_file(path), "short");
  ASSERT_TRUE(write_file(path, ""));
  EXPECT_EQ(read_file(path), "");
  // An empty file and a missing one both read as "", so only this tells them apart.
  EXPECT_TRUE(exists(path));
}

TEST(FilesTest, WhatCannotBeReachedIsEmptyOrFalse) {
  TemporaryFolder folder;
  EXPECT_EQ(read_file(folder.path("missing")), "");
  EXPECT_FALSE(exists(folder.path("missing")));
  // Opening a file for writing creates the file but not the folders above it.
  EXPECT_FALSE(write_file(folder.path("no/such/folder/file"), "x"));
  EXPECT_FALSE(exists(folder.path("no")));
}

}  // namespace
}  // namespace printer_testing
