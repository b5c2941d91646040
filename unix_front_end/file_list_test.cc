/*
 * Fills a FileList through Add and checks what it holds and the line each refusal renders to.
 */
#include "unix_front_end/file_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace unix_front_end {
namespace {

std::string Rendered(const Refusal& refusal) {
  RefusalText text;
  RenderRefusal("prog", refusal, "", text);
  return std::string(text.view());
}

TEST(FileListTest, KeepsTheOrderAndRefusesWhatCannotBeAFile) {
  FileList list;
  Refusal refusal;
  // An ordinary name may come twice, as "b" does; only "-" is limited to once.
  for (const char* name : {"b", "-", "a", "b"})
    ASSERT_TRUE(list.Add(name, refusal)) << name;
  ASSERT_EQ(list.size(), 4u);
  EXPECT_STREQ(list.files()[1], "-");
  EXPECT_STREQ(list.files()[3], "b");

  EXPECT_FALSE(list.Add("-", refusal));
  EXPECT_EQ(Rendered(refusal),
            "prog: file to print '-': standard input is read once only\n");
  // A refusal gathers its pieces in order, so a fresh one keeps the line for "-" out of this one.
  Refusal empty;
  EXPECT_FALSE(list.Add("", empty));
  EXPECT_EQ(Rendered(empty), "prog: file to print '': no name given\n");
  EXPECT_EQ(list.size(), 4u);
}

TEST(FileListTest, HoldsAsManyAsTheDeviceLibrarySends) {
  FileList list;
  Refusal refusal;
  std::vector<std::string> names;
  // One name more than fits. They are all built before any is added, because the list keeps
  // pointers into them and a growing vector may move its strings.
  for (std::size_t i = 0; i <= FileList::kCapacity; ++i)
    names.push_back("f" + std::to_string(i));
  for (std::size_t i = 0; i < FileList::kCapacity; ++i)
    ASSERT_TRUE(list.Add(names[i].c_str(), refusal)) << i;
  EXPECT_FALSE(list.Add(names.back().c_str(), refusal));
  EXPECT_EQ(Rendered(refusal), "prog: more than " +
                                   std::to_string(FileList::kCapacity) +
                                   " files to print\n");
  EXPECT_EQ(list.size(), FileList::kCapacity);
}

}  // namespace
}  // namespace unix_front_end
