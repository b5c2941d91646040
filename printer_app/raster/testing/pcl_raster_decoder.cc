/*
 * Walks the stream once, keeping the state a printer would: cursor, resolution, compression method
 * and seed row. Run takes page ends and escapes; Escape splits a combined sequence into values and
 * letters; Command changes the state or hands a row's data to Transfer. That unpacks the row into
 * the seed row, from which Print sets the dots before stepping down a row. The first error stops
 * the reading, with the pages ended before it still in the result.
 */
#include "printer_app/raster/testing/pcl_raster_decoder.h"

#include <algorithm>
#include <optional>

namespace printer_app::raster::testing {

namespace {

constexpr std::uint8_t kEscape = 0x1b;

class Decoder {
 public:
  explicit Decoder(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  // Good for one call: the result is moved out at the end.
  PclDecoding Run() {
    while (at_ < bytes_.size() && result_.error.empty()) {
      std::uint8_t byte = bytes_[at_++];
      if (byte == '\f') {
        EndGraphics();
        result_.pages.push_back(std::move(page_));
        // The method, resolution and cursor are not cleared here: they carry over to the next page
        // until a command or a reset changes them.
        page_ = PclPage{};
        page_open_ = false;
        graphics_started_ = false;
        method_set_on_page_ = false;
      } else if (byte == kEscape) {
        // A reset after the last page's FF opens no page of its own.
        bool reset = at_ < bytes_.size() && bytes_[at_] == 'E';
        Escape();
        if (!reset) page_open_ = true;
      } else {
        Fail("a byte outside any command: " + std::to_string(byte));
      }
    }
    if (result_.error.empty() && page_open_)
      Fail("the last page was not ended with FF");
    return std::move(result_);
  }

 private:
  // Keeps the first error, since a caller may go on after a failure: Command still calls Transfer
  // when StartGraphics has refused the resolution.
  void Fail(const std::string& why) {
    if (result_.error.empty())
      result_.error = why + " (at byte " + std::to_string(at_) + ")";
  }

  void Escape() {
    if (at_ >= bytes_.size()) return Fail("ESC at the end");
    std::uint8_t group = bytes_[at_++];
    if (group == 'E') {
      EndGraphics();
      method_ = 0;
      resolution_ = 75;
      cursor_x_ = cursor_y_ = 0;
      return;
    }
    if (group < 0x21 || group > 0x2f) return Fail("an unknown escape");
    if (at_ >= bytes_.size()) return Fail("a command cut short");
    std::uint8_t parameter = bytes_[at_++];
    if (parameter < 0x60 || parameter > 0x7e)
      return Fail("a command without its parameter character");
    // Values and their letters, lower case going on, upper case ending.
    for (;;) {
      std::optional<long> value = Value();
      if (!value) return Fail("a command without its value");
      if (at_ >= bytes_.size()) return Fail("a command cut short");
      std::uint8_t letter = bytes_[at_++];
      bool last = letter >= 0x40 && letter <= 0x5e;
      if (!last && (letter < 0x60 || letter > 0x7e))
        return Fail("a command with a bad final character");
      // Letters reach Command in upper case: ESC * b 2 m 10 W becomes M with 2, then W with 10. W
      // also moves the place in the stream past its data.
      Command(group, parameter, static_cast<char>(last ? letter : letter - 32),
              *value);
      if (last || !result_.error.empty()) return;
    }
  }

  // Drops a fraction, so 7.5 is 7. Nothing is returned for a number above 1000000; stopping there
  // also keeps the sum from overflowing on a long run of digits.
  std::optional<long> Value() {
    bool negative = false;
    if (at_ < bytes_.size() && (bytes_[at_] == '+' || bytes_[at_] == '-'))
      negative = bytes_[at_++] == '-';
    long value = 0;
    while (at_ < bytes_.size() && bytes_[at_] >= '0' && bytes_[at_] <= '9') {
      value = value * 10 + (bytes_[at_++] - '0');
      if (value > 1000000) return std::nullopt;
    }
    if (at_ < bytes_.size() && bytes_[at_] == '.') {
      ++at_;
      while (at_ < bytes_.size() && bytes_[at_] >= '0' && bytes_[at_] <= '9')
        ++at_;
    }
    // A missing value is 0.
    return negative ? -value : value;
  }

  void Command(std::uint8_t group, std::uint8_t parameter, char letter,
               long value) {
    if (group == '*' && parameter == 'p' && (letter == 'X' || letter == 'Y')) {
      // A cursor move ends graphics.
      EndGraphics();
      (letter == 'X' ? cursor_x_ : cursor_y_) = value;
    } else if (group == '*' && parameter == 't' && letter == 'R') {
      if (in_graphics_) return;  // locked out in graphics
      if (value != 75 && value != 100 && value != 150 && value != 300 &&
          value != 600)
        return Fail("resolution " + std::to_string(value));
      resolution_ = static_cast<unsigned>(value);
    } else if (group == '*' && parameter == 'r' && letter == 'A') {
      if (in_graphics_) return;
      // With 1 graphics start at the cursor's column, with another value at the left edge.
      StartGraphics(value == 1);
    } else if (group == '*' && parameter == 'r' &&
               (letter == 'B' || letter == 'C')) {
      EndGraphics();
      // Both letters end graphics, but B leaves the method as it was.
      if (letter == 'C') method_ = 0;
    } else if (group == '*' && parameter == 'b' && letter == 'M') {
      if (value < 0 || value > 3)
        return Fail("compression method " + std::to_string(value));
      // Setting again a method that was merely left over from the page before is not counted.
      if (method_set_on_page_ && value == method_)
        ++page_.needless_method_changes;
      if (page_.rows_transferred == 0) page_.method_set_before_rows = true;
      method_set_on_page_ = true;
      method_ = static_cast<int>(value);
    } else if (group == '*' && parameter == 'b' && letter == 'Y') {
      if (!in_graphics_) StartGraphics(false);
      if (value < 0) return Fail("a negative Y offset");
      row_ += static_cast<std::size_t>(value);
      // The seed row keeps its length and turns white, so a delta after the offset builds on a
      // blank row.
      std::fill(seed_.begin(), seed_.end(), 0);
      ++page_.y_offsets;
    } else if (group == '*' && parameter == 'b' && letter == 'W') {
      if (value < 0) return Fail("a negative byte count");
      if (bytes_.size() - at_ < static_cast<std::size_t>(value))
        return Fail("a row's data cut short");
      std::span<const std::uint8_t> data =
          bytes_.subspan(at_, static_cast<std::size_t>(value));
      // Moved on before the row is unpacked, so an error in its data is reported at the byte after
      // the transfer.
      at_ += data.size();
      // A transfer outside graphics starts them at the left edge.
      if (!in_graphics_) StartGraphics(false);
      Transfer(data);
    } else if (group == '&' && parameter == 'l' &&
               (letter == 'A' || letter == 'E' || letter == 'X')) {
      // Page size, top margin and copies: the page's frame, not its dots.
      if (in_graphics_) return Fail("a page's format set within graphics");
      page_.page_format += "&l" + std::to_string(value) + letter;
    } else {
      Fail(std::string("an unknown command ESC ") + static_cast<char>(group) +
           static_cast<char>(parameter) + " " + letter);
    }
  }

  void StartGraphics(bool at_cursor) {
    // Graphics may start several times on a page, but its dots share one bitmap and so need one
    // resolution.
    if (graphics_started_ && page_.resolution != resolution_)
      return Fail("two resolutions on one page");
    graphics_started_ = true;
    page_.resolution = resolution_;
    in_graphics_ = true;
    seed_.clear();
    // The cursor counts in 1/300 inch: 150 is dot 300 at 600 dots an inch and dot 37 at 75,
    // rounded down. A negative place counts as 0.
    left_ = at_cursor ? static_cast<std::size_t>(std::max(0L, cursor_x_)) *
                            resolution_ / 300
                      : 0;
    row_ =
        static_cast<std::size_t>(std::max(0L, cursor_y_)) * resolution_ / 300;
  }

  void EndGraphics() {
    in_graphics_ = false;
    seed_.clear();
  }

  // Unpacks one row by the method in force. Methods 0 to 2 build a whole new row for Replace;
  // method 3 changes the seed row where it stands.
  void Transfer(std::span<const std::uint8_t> data) {
    page_.methods_used.push_back(method_);
    ++page_.rows_transferred;
    switch (method_) {
      case 0:
        Replace(std::vector<std::uint8_t>(data.begin(), data.end()));
        break;
      case 1: {
        if (data.size() % 2 != 0) return Fail("run-length data of odd length");
        std::vector<std::uint8_t> row;
        // Pairs of a count less one and a byte: 0x02, 0xaa is three bytes of 0xaa.
        for (std::size_t i = 0; i < data.size(); i += 2)
          row.insert(row.end(), data[i] + 1u, data[i + 1]);
        Replace(std::move(row));
        break;
      }
      case 2: {
        std::vector<std::uint8_t> row;
        for (std::size_t i = 0; i < data.size();) {
          // Read as signed: 0x02 copies the next three bytes, 0xfe (-2) repeats the next one three
          // times, and -128 does nothing.
          auto control = static_cast<std::int8_t>(data[i++]);
          if (control >= 0) {
            std::size_t count = static_cast<std::size_t>(control) + 1;
            if (data.size() - i < count)
              return Fail("PackBits literal cut short");
            row.insert(row.end(), data.begin() + static_cast<std::ptrdiff_t>(i),
                       data.begin() + static_cast<std::ptrdiff_t>(i + count));
            i += count;
          } else if (control != -128) {
            if (i >= data.size()) return Fail("PackBits repeat cut short");
            row.insert(row.end(), static_cast<std::size_t>(1 - control),
                       data[i++]);
          }
        }
        Replace(std::move(row));
        break;
      }
      case 3: {
        // Place runs on across the commands, so each offset counts from the byte after the last
        // one replaced. With no data the loop is passed over and the seed row is printed again.
        std::size_t place = 0;
        for (std::size_t i = 0; i < data.size();) {
          std::uint8_t command = data[i++];
          if (i == data.size()) break;  // a last command byte is ignored
          std::size_t count = (command >> 5) + 1u;
          std::size_t offset = command & 31u;
          if (offset == 31) {
            // A byte of 255 means another follows: 0x1f, 0xff, 0x0e is 31 + 255 + 14 = 300.
            for (;;) {
              if (i == data.size()) return Fail("delta offset cut short");
              std::uint8_t more = data[i++];
              offset += more;
              if (more != 255) break;
            }
          }
          place += offset;
          for (std::size_t k = 0; k < count && i < data.size(); ++k) {
            // The seed row is empty when graphics start and grows as far as the deltas reach, with
            // zeros in between.
            if (place >= seed_.size()) seed_.resize(place + 1, 0);
            seed_[place++] = data[i++];
          }
        }
        Print();
        break;
      }
    }
  }

  // A row in methods 0 to 2: it is the seed row from now on, white where it
  // ends.
  void Replace(std::vector<std::uint8_t> row) {
    // Taken before the move, which replaces the old seed row and its length.
    std::size_t width = std::max(row.size(), seed_.size());
    seed_ = std::move(row);
    seed_.resize(width, 0);
    Print();
  }

  // The top bit is the leftmost dot: 0x40 in byte 2 is dot 17 from the left edge of the graphics.
  // A blank row sets no dots but still moves down one.
  void Print() {
    for (std::size_t i = 0; i < seed_.size(); ++i)
      for (unsigned bit = 0; bit < 8 && seed_[i] != 0; ++bit)
        if ((seed_[i] >> (7 - bit)) & 1)
          page_.dots.Set(left_ + i * 8 + bit, row_);
    ++row_;
  }

  std::span<const std::uint8_t> bytes_;
  std::size_t at_ = 0;
  PclDecoding result_;
  PclPage page_;
  bool page_open_ = false;
  // Tells a page whose resolution is settled from one still holding the 0 it began with.
  bool graphics_started_ = false;
  bool in_graphics_ = false;
  int method_ = 0;
  bool method_set_on_page_ = false;
  unsigned resolution_ = 75;
  long cursor_x_ = 0;
  long cursor_y_ = 0;
  std::size_t left_ = 0;
  std::size_t row_ = 0;
  std::vector<std::uint8_t> seed_;
};

}  // namespace

PclDecoding DecodePclRaster(std::span<const std::uint8_t> bytes) {
  return Decoder(bytes).Run();
}

}  // namespace printer_app::raster::testing
