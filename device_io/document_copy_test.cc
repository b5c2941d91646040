// A document sent through a buffer of the caller's, as a program whose
// threads send documents side by side does.
#include "device_io/document_copy.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "device_io/descriptor.h"
#include "testing/bytes.h"
#include "testing/files.h"

namespace device_io {
namespace {

// Takes every write, and where its bytes were.
class RecordingTarget final : public DocumentTarget {
 public:
  explicit RecordingTarget(std::uint64_t offset) : offset_(offset) {}
  Copied CopyFrom(int, Reason*) override { return Copied::kNotHere; }
  bool Write(const void* bytes, std::size_t count, Reason*) override {
    const char* from = static_cast<const char*>(bytes);
    received.append(from, count);
    writes.push_back({from, count});
    return true;
  }
  std::uint64_t OutputOffset() override { return offset_; }

  struct Piece {
    const char* from;
    std::size_t count;
  };
  std::string received;
  std::vector<Piece> writes;

 private:
  std::uint64_t offset_;
};

TEST(DocumentCopyTest, ACallersBufferCarriesEveryPieceOfTheDocument) {
  printer_testing::TemporaryFolder folder;
  const std::string document = printer_testing::bytes_to_print(10 * 1000 + 7);
  std::string path = folder.path("document");
  ASSERT_TRUE(printer_testing::write_file(path, document));
  OwnedFd in(open(path.c_str(), O_RDONLY | O_CLOEXEC));
  ASSERT_TRUE(in.is_open());
  std::vector<char> buffer(1000);
  // 300 bytes of codes ahead: the first read brings the output to the
  // buffer's multiple.
  RecordingTarget target(300);
  Reason why;
  ASSERT_EQ(SendDocument(in.get(), target, buffer, &why), Sent::kSent)
      << why.view();
  EXPECT_EQ(target.received, document);
  ASSERT_EQ(target.writes.size(), 11u);
  EXPECT_EQ(target.writes.front().count, 700u);
  EXPECT_EQ(target.writes.back().count, 307u);
  for (const RecordingTarget::Piece& piece : target.writes) {
    EXPECT_EQ(piece.from, buffer.data());
    EXPECT_LE(piece.count, buffer.size());
  }
}

}  // namespace
}  // namespace device_io
